// The task-folder poll: finds task files "Task*.vbc" in the host process's
// current folder while the host is idle and carries them out.
#ifndef TASKS_TASKEXECUTOR_H
#define TASKS_TASKEXECUTOR_H

#include "base/FileString.h"
#include "base/StringBase.h"

#include <cstdint>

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
    // a regular file (a symbolic link, FIFO, device, folder) is skipped.
    void OnNextFile(const vbs::FileString& path);

    // The folder of the scan: empty, the current folder.
    vbs::FileString SearchPath() const;
    vbs::FileString GetTaskFolder() const;
    // "Task*.vbc".
    vbs::StringBase<char> SearchFileSpec() const;

    // Idle calls since the last scan; 0 when the plug-in is loaded.
    static std::uint64_t msiIdleCalls;
};

#endif  // TASKS_TASKEXECUTOR_H
