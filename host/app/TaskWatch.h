// What `acrohost serve` tells of the task files in its folder: one line per
// task that ends while it serves, and whether any request is left.
#ifndef HOST_APP_TASKWATCH_H
#define HOST_APP_TASKWATCH_H

#include <ctime>
#include <iosfwd>
#include <map>
#include <string>
#include <sys/types.h>

namespace acrohost {

// Reads the states of the regular files named Task*.vbc in one folder as
// the plug-in sees them: from their "Task" topic. A file is read
// again only when its identity, size or modification time changed.
class TaskWatch {
public:
    // The state of one task file.
    struct TaskState {
        std::string state;      // the value of State in [Task]; empty when none
        std::string lastError;  // the value of LastError there; empty when none
    };

    // Watches `folder`; the first Scan only learns the states found.
    explicit TaskWatch(std::string folder);

    // Looks at every task file, in name order (the plug-in's). For each that
    // was written since the last scan and now says "Finished" or "Error",
    // prints "task NAME: STATE" and, when the file gives one,
    // ", LastError CODE". Answers whether a file is left
    // that says "Request" or "Accepted" (work not yet done or not ended).
    bool Scan(std::ostream& out);

    // The state that a task file's text gives, read by the settings store
    // as the plug-in reads it: the topic name in any letter case, lines
    // ended by CR or LF, the last of a key given twice.
    static TaskState ReadState(const std::string& text);

private:
    struct Seen {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        timespec modified{};
        TaskState state;
    };

    std::string mFolder;
    bool mFirst = true;
    std::map<std::string, Seen> mSeen;
};

}  // namespace acrohost

#endif  // HOST_APP_TASKWATCH_H
