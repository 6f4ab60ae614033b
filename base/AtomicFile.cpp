#include "base/AtomicFile.h"

#include "base/FileClaim.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vbs {

namespace {

constexpr char kTempMark[] = ".tmp-";
constexpr std::size_t kTempDigits = 8;

// "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".". The temporary file has to share the
// target's folder because link and rename cannot cross file systems.
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string TempPath(const std::string& folder, const std::string& target)
{
    static std::atomic<unsigned> counter{0};
    unsigned value = 0;
    // With GRND_NONBLOCK the call can fail instead of waiting for entropy. The fallback mixes in a
    // counter so that calls within one second still differ. Uniqueness is not assumed: callers
    // create or link the name exclusively and retry on EEXIST.
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value))
        value = static_cast<unsigned>(::getpid()) * 2654435761u ^ static_cast<unsigned>(std::time(nullptr)) ^
                (counter++ << 20);
    char digits[kTempDigits + 1];
    std::snprintf(digits, sizeof digits, "%08x", value);
    return folder + "/." + NameOf(target) + kTempMark + digits;
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// Whether `path` names the open file `fd` (same device and inode).
bool IsNamedFile(int fd, const std::string& path)
{
    struct stat held;
    struct stat named;
    errno = 0;
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

}  // namespace

AtomicFile::AtomicFile() = default;

AtomicFile::~AtomicFile()
{
    Discard();
}

int AtomicFile::Create(const std::string& target, mode_t mode)
{
    Discard();
    mTarget = target;
    mFolder = FolderOf(target);
    RemoveStale(mFolder);
    // Unnamed until the commit: nothing is left when the process dies.
    mFd = ::open(mFolder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (mFd < 0) {
        if (errno != EOPNOTSUPP && errno != EISDIR)
            return errno;
        // A file system without unnamed files: a recognisable name, locked
        // at once so that no other writer takes it for a stale one.
        // Another writer's RemoveStale may take the name in the instant
        // before the lock: then the name is no longer this file, and a new
        // one is tried.
        for (int attempt = 0; mFd < 0; ++attempt) {
            mTempPath = TempPath(mFolder, target);
            mFd = ::open(mTempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (mFd < 0 && (errno != EEXIST || attempt >= 99))
                return errno;
            if (mFd >= 0 && (::flock(mFd, LOCK_EX | LOCK_NB) != 0 || !IsNamedFile(mFd, mTempPath))) {
                const int lost = errno;
                ::close(mFd);
                mFd = -1;
                if (attempt >= 99)
                    return lost != 0 ? lost : EEXIST;
            }
        }
        mNamed = true;
    }
    int error = 0;
    if ((!mNamed && ::flock(mFd, LOCK_EX | LOCK_NB) != 0) || ::fchmod(mFd, mode) != 0)
        error = errno;
    if (error != 0)
        Discard();
    return error;
}

int AtomicFile::Write(const void* data, std::size_t size)
{
    if (mFd < 0)
        return EBADF;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(mFd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes no bytes becomes EIO, since repeating it could loop forever.
        if (n <= 0)
            return n < 0 ? errno : EIO;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

int AtomicFile::LinkTemporary(const std::string& name)
{
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", mFd);
    if (::linkat(AT_FDCWD, self, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    // ENOENT can also mean that the destination folder is missing, so the fallback runs only when
    // /proc/self/fd is absent too.
    const int error = errno;
    // Without /proc: the descriptor itself, which needs privilege.
    if (error != ENOENT || ::access("/proc/self/fd", F_OK) == 0)
        return error;
    return ::linkat(mFd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ? 0 : error;
}

int AtomicFile::Commit(bool replace, bool durable)
{
    if (mFd < 0)
        return EBADF;
    int error = 0;
    if (durable && ::fdatasync(mFd) != 0 && errno != EINVAL && errno != EROFS)
        error = errno;
    if (error == 0 && !replace) {
        if (mNamed) {
            if (::link(mTempPath.c_str(), mTarget.c_str()) != 0)
                error = errno;
        } else {
            error = LinkTemporary(mTarget);
        }
    } else if (error == 0) {
        // The claim of the replaced file moves to the new one before the
        // new one gets the name.
        FileClaim* claim = nullptr;
        struct stat st;
        const bool present = ::lstat(mTarget.c_str(), &st) == 0;
        if (present)
            claim = FileClaim::Find(st.st_dev, st.st_ino);
        int locked = -1;
        if (claim != nullptr && (locked = claim->LockReplacement(mFd)) < 0)
            error = errno;
        // No file at the target: the unnamed file gets the target's name
        // in one step, and no temporary name is ever seen. Only where a
        // file is replaced does a named instant remain, as a rename needs
        // a name to move.
        bool linked = false;
        if (error == 0 && !present && !mNamed) {
            const int direct = LinkTemporary(mTarget);
            linked = direct == 0;
            if (direct != 0 && direct != EEXIST)
                error = direct;
        }
        for (int attempt = 0; error == 0 && !linked && !mNamed; ++attempt) {
            mTempPath = TempPath(mFolder, mTarget);
            error = LinkTemporary(mTempPath);
            mNamed = error == 0;
            if (error == EEXIST && attempt < 99)
                error = 0;
        }
        if (error == 0 && !linked && ::rename(mTempPath.c_str(), mTarget.c_str()) != 0)
            error = errno;
        if (error == 0) {
            mNamed = false;
            if (claim != nullptr)
                claim->Adopt(locked);
        } else if (locked >= 0) {
            ::close(locked);
        }
    }
    Discard();
    if (error != 0 || !durable)
        return error;
    // Make the new name durable; a failure here loses nothing.
    const int dir = ::open(mFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

void AtomicFile::Discard()
{
    if (mNamed)
        ::unlink(mTempPath.c_str());
    mNamed = false;
    if (mFd >= 0)
        ::close(mFd);
    mFd = -1;
}

bool AtomicFile::IsTemporaryName(const std::string& name)
{
    const std::size_t markLength = sizeof kTempMark - 1;
    // The shortest match has 15 characters: the dot, one character of the target's name, the 5 of
    // the mark and 8 digits. For ".a.tmp-0123abcd" the mark starts at 15 - 8 - 5 = 2 and the
    // digits at 7.
    if (name.size() < 2 + markLength + kTempDigits || name[0] != '.')
        return false;
    const std::size_t mark = name.size() - kTempDigits - markLength;
    if (name.compare(mark, markLength, kTempMark) != 0)
        return false;
    for (std::size_t i = mark + markLength; i < name.size(); ++i)
        if (!IsHexDigit(name[i]))
            return false;
    return true;
}

void AtomicFile::RemoveStale(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    const int dirFd = ::dirfd(dir);
    while (const struct dirent* entry = ::readdir(dir)) {
        if (!IsTemporaryName(entry->d_name))
            continue;
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            continue;
        // A living writer holds its file locked; the name must still be
        // the file that was found free. Only a file of this user with no
        // other name is taken: a temporary file never has another.
        struct stat held;
        struct stat named;
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_nlink == 1 &&
            held.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

mode_t AtomicFile::NewFileMode()
{
    // The umask is read where the kernel shows it: setting it to read it
    // would change it for every thread for that instant.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "Umask:") != 0)
            continue;
        char* end = nullptr;
        const unsigned long mask = std::strtoul(line.c_str() + 6, &end, 8);
        if (end != line.c_str() + 6 && mask <= 0777)
            return 0666 & ~static_cast<mode_t>(mask);
    }
    // A kernel that does not show it: the strictest usual mask.
    return 0600;
}

}  // namespace vbs
