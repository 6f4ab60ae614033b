// Facts about the running process and the system: the current process
// record with its name and loaded libraries, the program name, the shared
// system-information record, errno and the millisecond clock.
#ifndef BASE_PROCESS_H
#define BASE_PROCESS_H

#include "base/StringBase.h"

#include <cstdint>
#include <vector>

namespace vbs {

class DynamicLibrary;
class FileString;

// One process: its name (empty until known) and its id. A value: a copy
// takes the name and the id (and is never the current record).
class Process {
public:
    Process(std::int64_t id, const StringBase<char>& name);
    Process(const Process& other);
    Process& operator=(const Process& other);
    // Destroying the current record also forgets it as the current one.
    ~Process();

    // The record of the running process, created on the first call (id =
    // getpid(), name = GetProgramName()); then always the same one.
    static Process* GetCurrent();
    // Deletes the current record and forgets it; nothing when there is none.
    static void ReleaseCurrent();

    // The name; an empty one is first looked up by id (/proc/<id>/comm, at
    // most 16 characters). Stays empty when not found.
    FileString GetName();
    std::int64_t GetId() const { return mId; }

    // For the current record only (false for any other, `list` untouched):
    // empties `list` (without deleting what it pointed to) and appends a new
    // DynamicLibrary for every image the dynamic loader lists, in its order,
    // whose extension is "so" in any letter case (a failed load is appended
    // unloaded). The caller owns and deletes the objects.
    bool GetLoadedModules(std::vector<DynamicLibrary*>& list) const;

private:
    StringBase<char> mName;
    std::int64_t mId;
};

// The absolute path of the running program, read from the process itself
// (/proc/self/exe); empty when it cannot be read.
FileString GetProgramName();

// The shared system-information record; it holds nothing that any
// operation reads.
class SystemInfoImpl {
public:
    SystemInfoImpl() = default;
};

// A handle of the shared SystemInfoImpl (created on first use, owned by its
// singleton); owns nothing.
class SystemInfo {
public:
    SystemInfo();
    ~SystemInfo();
    SystemInfo(const SystemInfo&) = delete;
    SystemInfo& operator=(const SystemInfo&) = delete;

    // Always true: carriage return and line feed may be skipped like blanks.
    bool LineEndIsBlank() const { return true; }

private:
    SystemInfoImpl* mpImpl;
};

// The calling thread's errno.
std::int32_t GetLastSystemError();
// Sets the calling thread's errno; returns the previous value.
std::int32_t SetLastSystemError(std::int32_t value);
// The current 32-bit time (seconds since 2000-01-01 UTC) times 1000.
std::uint64_t GetMilliseconds();

}  // namespace vbs

#endif  // BASE_PROCESS_H
