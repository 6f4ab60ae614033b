#include "tasks/TaskExecutor.h"

#include "base/Exception.h"
#include "base/FileException.h"
#include "base/settings/IniFile.h"
#include "tasks/AcrobatTask.h"
#include "tasks/PlimoPdfTreeScan.h"
#include "tasks/TaskLogText.h"

#include <cstring>
#include <exception>
#include <iterator>
#include <memory>

#include <syslog.h>

std::uint64_t TaskExecutor::msiIdleCalls = 0;

namespace {

constexpr std::uint64_t kScanEvery = 6;

// "PlimoPdf: WHAT PATH: REASON." at LOG_ERR, the module's name and the full
// stop said once. The path is absolute (the scan finds it relative to the
// current folder).
void LogFailure(const char* what, const vbs::FileString& path, const vbs::StringBase<char>& reason)
{
    const vbs::StringBase<char> where = EscapeLogText(vbs::MakeAbsolutePath(path));
    const vbs::StringBase<char> why = EscapeLogText(ReasonText(reason));
    ::syslog(LOG_ERR, "%s: %s%s%s: %s.", kPlugInModuleName, what, where.empty() ? "" : " ", where.c_str(),
             why.c_str());
}

// Forgets what `known` holds of the files that the scan did not find.
template <typename Files>
void ForgetUnfound(Files& known, const std::set<std::string>& found)
{
    for (auto it = known.begin(); it != known.end();)
        it = found.count(it->first) != 0 ? std::next(it) : known.erase(it);
}

}  // namespace

TaskExecutor::TaskExecutor() = default;

TaskExecutor::~TaskExecutor() = default;

void TaskExecutor::Idle()
{
    if (msiIdleCalls >= kScanEvery) {
        msiIdleCalls = 0;
        try {
            mFound.clear();
            PlimoPdfTreeScan<TaskExecutor> scan(*this);
            scan.Scan();
            ForgetUnfound(mLogged, mFound);
            ForgetUnfound(mSettled, mFound);
        } catch (const vbs::Exception& e) {
            LogFailure("task-folder scan failed", vbs::FileString(), e.GetText());
        } catch (const std::exception& e) {
            LogFailure("task-folder scan failed", vbs::FileString(), e.what());
        } catch (...) {
            LogFailure("task-folder scan failed", vbs::FileString(), "unknown exception");
        }
    }
    ++msiIdleCalls;
}

void TaskExecutor::OnNextFile(const vbs::FileString& path)
{
    mFound.insert(path);
    if (!Task::IsTaskFile(path))
        return;
    const auto settled = mSettled.find(path);
    if (settled != mSettled.end()) {
        if (vbs::IniFileStateOf(path) == settled->second)
            return;
        mSettled.erase(settled);
    }
    std::unique_ptr<AcrobatTask> task;
    bool failed = true;
    vbs::StringBase<char> reason;
    try {
        task = std::make_unique<AcrobatTask>(path);
        task->Execute();
        failed = false;
    } catch (const vbs::FileException& e) {
        // The system's reason too: a full disk, a missing right.
        reason = ReasonText(e.GetText());
        if (e.GetSystemError() != 0)
            reason += vbs::StringBase<char>(" (") + std::strerror(static_cast<int>(e.GetSystemError())) + ")";
    } catch (const vbs::Exception& e) {
        reason = e.GetText();
    } catch (const std::exception& e) {
        reason = e.what();
    } catch (...) {
        reason = "unknown exception";
    }
    vbs::IniFileState left;
    const bool known = task && task->LastFileState(left);
    task.reset();
    if (failed)
        LogLeftAlone(path, reason);
    // Only an answered file, and only when nobody changed it since the task
    // last read or wrote it: a request written meanwhile is carried out at
    // the next scan, and one whose answer could not be written (a full disk)
    // is tried again.
    if (!failed && known && vbs::IniFileStateOf(path) == left)
        mSettled[path] = left;
}

void TaskExecutor::LogLeftAlone(const vbs::FileString& path, const std::string& reason)
{
    LoggedFile now;
    now.state = vbs::IniFileStateOf(path);
    now.reason = reason;
    const auto known = mLogged.find(path);
    if (known != mLogged.end() && known->second.state == now.state && known->second.reason == now.reason)
        return;
    LogFailure("task file", path, reason);
    mLogged[path] = now;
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
