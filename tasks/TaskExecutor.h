// The task-folder poll: finds task files "Task*.vbc" in the host process's
// current folder while the host is idle and carries them out.
#ifndef TASKS_TASKEXECUTOR_H
#define TASKS_TASKEXECUTOR_H

#include "base/FileString.h"
#include "base/StringBase.h"
#include "base/settings/IniFile.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

// Created and owned by the plug-in implementation; Idle is called on every
// idle call of the plug-in. Host main thread only.
class TaskExecutor {
public:
    TaskExecutor();
    virtual ~TaskExecutor();
    TaskExecutor(const TaskExecutor&) = delete;
    TaskExecutor& operator=(const TaskExecutor&) = delete;

    // Scans on the 7th call after loading and then on every 6th: every
    // match is executed, in name order, before the call returns. Subfolders
    // are not searched. Never throws: what a scan or a task throws goes to
    // the system log.
    void Idle();
    // Executes the task file at `path` (an AcrobatTask); a path that is not
    // a regular file (a symbolic link, FIFO, device, folder) is skipped. A
    // file that the task leaves alone (it throws) is logged once, and again
    // only when the file (its identity, size or modification time) or the
    // reason changes. A file that a task answered or left alone without
    // throwing is not read again while it stays as the task last read or
    // wrote it (identity, size, modification time).
    void OnNextFile(const vbs::FileString& path);

    // The folder of the scan: empty, the current folder.
    vbs::FileString SearchPath() const;
    vbs::FileString GetTaskFolder() const;
    // "Task*.vbc".
    vbs::StringBase<char> SearchFileSpec() const;

    // Idle calls since the last scan; 0 when the plug-in is loaded.
    static std::uint64_t msiIdleCalls;

private:
    // What was logged of a file that was left alone.
    struct LoggedFile {
        vbs::IniFileState state;
        std::string reason;
    };

    // Logs the reason for the file at `path` unless it was logged for the
    // file as it is now.
    void LogLeftAlone(const vbs::FileString& path, const std::string& reason);

    std::map<std::string, LoggedFile> mLogged;
    // The files that a task answered or left alone without throwing, as it
    // left them.
    std::map<std::string, vbs::IniFileState> mSettled;
    // The files found by the scan that runs; what was logged or settled of
    // the others is forgotten after it.
    std::set<std::string> mFound;
};

#endif  // TASKS_TASKEXECUTOR_H
