/*
 * Formats each syslog call into a 1024-byte buffer, which cuts longer messages to 1023 characters,
 * and appends it with its priority to one static list shared by all callers.
 */
#include "SystemLogCapture.h"

#include <cstdarg>
#include <cstdio>

namespace plugintest {

std::vector<std::pair<int, std::string>>& CapturedSystemLog()
{
    static std::vector<std::pair<int, std::string>> log;
    return log;
}

}  // namespace plugintest

extern "C" void syslog(int priority, const char* format, ...)
{
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    plugintest::CapturedSystemLog().emplace_back(priority, text);
}
