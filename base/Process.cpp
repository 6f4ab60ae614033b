/*
 * Represents processes by number and name, lists the shared libraries loaded into this one, and
 * gives access to errno. The object for the running process is created on demand by GetCurrent and
 * shared by its callers. Creating, releasing and destroying it happen under the Singleton creation
 * lock.
 */
#include "base/Process.h"

#include "base/DynamicLibrary.h"
#include "base/FileString.h"
#include "base/Singleton.h"

#include <cerrno>
#include <climits>
#include <fstream>
#include <link.h>
#include <unistd.h>

namespace vbs {

namespace {

Process* gpCurrent = nullptr;
SystemInfoImpl* gpSystemInfo = nullptr;

// The absolute path of the running program; empty when it cannot be read.
StringBase<char> ProgramPath()
{
    std::vector<char> buffer(PATH_MAX + 1);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return StringBase<char>();
        // readlink neither terminates the text nor reports truncation, so a completely filled
        // buffer may hold a cut path. It is doubled and read again: 4097 bytes filled lead to a
        // try with 8194.
        if (static_cast<std::size_t>(n) < buffer.size())
            return StringBase<char>(buffer.data(), static_cast<std::size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

int CollectImage(dl_phdr_info* info, size_t /*size*/, void* data)
{
    auto* paths = static_cast<std::vector<StringBase<char>>*>(data);
    // The main program is usually reported with an empty name and is skipped. Returning 0 keeps
    // the iteration going.
    if (info->dlpi_name && *info->dlpi_name)
        paths->emplace_back(info->dlpi_name);
    return 0;
}

bool IsSharedObjectExtension(const StringBase<char>& extension)
{
    return extension.size() == 2 && (extension[0] == 's' || extension[0] == 'S') &&
           (extension[1] == 'o' || extension[1] == 'O');
}

}  // namespace

// ---- Process ---------------------------------------------------------------

Process::Process(std::int64_t id, const StringBase<char>& name) : mName(name), mId(id)
{
}

Process::Process(const Process& other) : mName(other.mName), mId(other.mId)
{
}

Process& Process::operator=(const Process& other)
{
    mName = other.mName;
    mId = other.mId;
    return *this;
}

Process::~Process()
{
    // ReleaseCurrent already holds this lock when its delete arrives here, so the mutex has to be
    // recursive. Destroying a copy leaves the shared pointer alone.
    std::lock_guard<std::recursive_mutex> guard(Singleton::CreationLock());
    if (gpCurrent == this)
        gpCurrent = nullptr;
}

Process* Process::GetCurrent()
{
    // Exceptions built on any thread may ask for it first.
    std::lock_guard<std::recursive_mutex> guard(Singleton::CreationLock());
    if (!gpCurrent)
        gpCurrent = new Process(static_cast<std::int64_t>(getpid()), ProgramPath());
    return gpCurrent;
}

void Process::ReleaseCurrent()
{
    std::lock_guard<std::recursive_mutex> guard(Singleton::CreationLock());
    delete gpCurrent;
    gpCurrent = nullptr;
}

FileString Process::GetName()
{
    // The name is read when first asked for and then kept. If reading fails it stays empty, and
    // the next call tries again.
    if (mName.empty()) {
        // The kernel keeps at most 16 characters of the command name.
        std::ifstream comm("/proc/" + std::to_string(mId) + "/comm");
        std::string line;
        if (comm && std::getline(comm, line))
            mName = line;
    }
    return FileString(mName);
}

bool Process::GetLoadedModules(std::vector<DynamicLibrary*>& list) const
{
    // Compares addresses, not process numbers: even a copy of the current object gets false, with
    // the list untouched.
    if (this != gpCurrent)
        return false;
    list.clear();
    std::vector<StringBase<char>> paths;
    // The callback just collects names; libraries are opened after the walk, not from inside it.
    dl_iterate_phdr(&CollectImage, &paths);
    for (const StringBase<char>& path : paths) {
        if (!IsSharedObjectExtension(FileString::GetExtension(path)))
            continue;
        // The caller must delete these objects. One whose loading throws is still added, so an
        // entry is not proof of a loaded library.
        DynamicLibrary* library = new DynamicLibrary();
        try {
            library->Load(path, false);
        } catch (...) {
        }
        list.push_back(library);
    }
    return true;
}

FileString GetProgramName()
{
    return FileString(ProgramPath());
}

// ---- SystemInfo ------------------------------------------------------------

SystemInfo::SystemInfo() : mpImpl(&GetSharedObject(gpSystemInfo, [] { return new SystemInfoImpl(); }))
{
}

SystemInfo::~SystemInfo()
{
    // Drops the pointer without deleting, because other SystemInfo objects share the same
    // implementation.
    mpImpl = nullptr;
}

// ---- errno and clock -------------------------------------------------------

std::int32_t GetLastSystemError()
{
    return errno;
}

std::int32_t SetLastSystemError(std::int32_t value)
{
    // Returning the old value lets a caller put it back later. errno belongs to the calling
    // thread.
    const std::int32_t previous = errno;
    errno = value;
    return previous;
}

}  // namespace vbs
