/*
 * Polls for task files from the host's idle calls and runs each regular file it finds. Idle counts
 * calls and, when a scan is due, builds a PlimoPdfTreeScan over this object, which reads the
 * folder and pattern here and returns each match through OnNextFile. Exceptions of one task end in
 * OnNextFile, so the scan goes on to the next match.
 */
#include "tasks/TaskExecutor.h"

#include "base/Exception.h"
#include "base/FileException.h"
#include "tasks/AcrobatTask.h"
#include "tasks/PlimoPdfTreeScan.h"
#include "tasks/TaskLogText.h"

#include <cstring>
#include <exception>

#include <syslog.h>

std::uint64_t TaskExecutor::msiIdleCalls = 0;

namespace {

constexpr std::uint64_t kScanEvery = 6;

void LogFailure(const char* what, const vbs::StringBase<char>& path, const char* reason)
{
    // Both texts are escaped so that a line break in a path or reason cannot split the log entry.
    // An empty path also drops the blank before it.
    const vbs::StringBase<char> where = EscapeLogText(path);
    const vbs::StringBase<char> why = EscapeLogText(reason);
    ::syslog(LOG_ERR, "PlimoPdf: %s%s%s: %s", what, where.empty() ? "" : " ", where.c_str(),
             why.c_str());
}

}  // namespace

TaskExecutor::TaskExecutor() = default;

TaskExecutor::~TaskExecutor() = default;

void TaskExecutor::Idle()
{
    // Starting from 0, six calls raise the counter to 6 and the seventh scans. That call leaves it
    // at 1, so the next scan comes at call 13.
    if (msiIdleCalls >= kScanEvery) {
        msiIdleCalls = 0;
        try {
            PlimoPdfTreeScan<TaskExecutor> scan(*this);
            scan.Scan();
        } catch (const vbs::Exception& e) {
            LogFailure("task-folder scan failed", "", e.GetText());
        } catch (const std::exception& e) {
            LogFailure("task-folder scan failed", "", e.what());
        } catch (...) {
            LogFailure("task-folder scan failed", "", "unknown exception");
        }
    }
    ++msiIdleCalls;
}

void TaskExecutor::OnNextFile(const vbs::FileString& path)
{
    if (!Task::IsTaskFile(path))
        return;
    try {
        AcrobatTask task(path);
        task.Execute();
    } catch (const vbs::FileException& e) {
        // The system's reason too: a full disk, a missing right.
        vbs::StringBase<char> text(e.GetText());
        // A system code of 0 means there is no system reason, so no suffix is added.
        if (e.GetSystemError() != 0)
            text += vbs::StringBase<char>(" (") + std::strerror(static_cast<int>(e.GetSystemError())) + ")";
        LogFailure("task file", path, text.c_str());
    } catch (const vbs::Exception& e) {
        LogFailure("task file", path, e.GetText());
    } catch (const std::exception& e) {
        LogFailure("task file", path, e.what());
    } catch (...) {
        LogFailure("task file", path, "unknown exception");
    }
}

vbs::FileString TaskExecutor::SearchPath() const
{
    return vbs::FileString();
}

vbs::FileString TaskExecutor::GetTaskFolder() const
{
    return vbs::FileString();
}

vbs::StringBase<char> TaskExecutor::SearchFileSpec() const
{
    return "Task*.vbc";
}
