#include "host/app/TaskWatch.h"

#include "base/settings/ProfilingIniMemBuff.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace acrohost {

namespace {

// The whole file, read without following a symbolic link or waiting on a
// FIFO; false when it cannot be read or is no regular file.
bool ReadRegularFile(const std::string& path, std::string& text)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    text.clear();
    char buffer[65536];
    while (ok) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return ok;
}

bool IsFinal(const std::string& state)
{
    return state == "Finished" || state == "Error";
}

bool IsOpen(const std::string& state)
{
    return state == "Request" || state == "Accepted";
}

}  // namespace

TaskWatch::TaskWatch(std::string folder) : mFolder(std::move(folder))
{
    if (mFolder.empty())
        mFolder = ".";
}

TaskWatch::TaskState TaskWatch::ReadState(const std::string& text)
{
    TaskState found;
    try {
        vbs::ProfilingIniMemBuff store;
        store.LoadFromMemory(text.data(), text.size());
        store.SelectTopic("Task");
        vbs::StringBase<char> value;
        store.ReadString("State", value);
        found.state = value;
        store.ReadString("LastError", value);
        found.lastError = value;
    } catch (const std::exception&) {
        // Text that the store cannot take in gives no state, as to the plug-in.
        found = TaskState();
    }
    return found;
}

bool TaskWatch::Scan(std::ostream& out)
{
    DIR* dir = opendir(mFolder.c_str());
    if (!dir)
        return false;
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        if (fnmatch("Task*.vbc", entry->d_name, FNM_PERIOD) == 0)
            names.emplace_back(entry->d_name);
    }
    closedir(dir);
    // In the order in which the plug-in carries the tasks out: its scan
    // sorts the names as glob does.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return strcoll(a.c_str(), b.c_str()) < 0; });
    std::map<std::string, Seen> now;
    for (const std::string& name : names) {
        const std::string path = mFolder + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        Seen seen;
        seen.device = st.st_dev;
        seen.inode = st.st_ino;
        seen.size = st.st_size;
        seen.modified = st.st_mtim;
        const auto before = mSeen.find(name);
        const bool unchanged = before != mSeen.end() && before->second.device == seen.device &&
                               before->second.inode == seen.inode && before->second.size == seen.size &&
                               before->second.modified.tv_sec == seen.modified.tv_sec &&
                               before->second.modified.tv_nsec == seen.modified.tv_nsec;
        if (unchanged) {
            seen.state = before->second.state;
        } else {
            std::string text;
            if (!ReadRegularFile(path, text))
                continue;
            seen.state = ReadState(text);
        }
        // Written since the last scan, and ended: the plug-in carried it
        // out or ended it meanwhile (it rewrites a file it answers).
        const bool ended = IsFinal(seen.state.state) && !unchanged && !mFirst;
        if (ended) {
            out << "task " << name << ": " << seen.state.state;
            if (!seen.state.lastError.empty())
                out << ", LastError " << seen.state.lastError;
            out << "\n" << std::flush;
        }
        now.emplace(name, std::move(seen));
    }
    mFirst = false;
    mSeen.swap(now);
    for (const auto& entry : mSeen) {
        if (IsOpen(entry.second.state.state))
            return true;
    }
    return false;
}

}  // namespace acrohost
