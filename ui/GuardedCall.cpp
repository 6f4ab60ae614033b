/*
 * Turns the exception being handled into a short text and writes such texts to the system log.
 */
#include "ui/GuardedCall.h"

#include "sdk/ASExcept.h"

#include <cstdint>

#include <syslog.h>

vbs::StringBase<char> CurrentExceptionText() noexcept
{
    try {
        try {
            // Rethrowing lets the clauses below sort the exception by type; with none being
            // handled, this would end the process.
            throw;
        } catch (const _miExceptionInfo& e) {
            vbs::StringBase<char> text("host error ");
            text.AppendNumber(static_cast<std::int64_t>(e.ErrorCode()));
            return text;
        } catch (const std::exception& e) {
            return vbs::StringBase<char>(e.what());
        } catch (...) {
            return vbs::StringBase<char>("unknown exception");
        }
    } catch (...) {
        // No memory for the text.
        return vbs::StringBase<char>();
    }
}

void LogFailure(const char* where, const vbs::StringBase<char>& text) noexcept
{
    // The text is an argument, not the format, so a percent sign in it is printed as it stands.
    syslog(LOG_ERR, "PlimoPdf: %s: %s", where, text.c_str());
}
