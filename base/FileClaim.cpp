#include "base/FileClaim.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vbs {

namespace {

std::mutex gClaimsLock;
// Not owned. A claim is listed from a successful TryClaim until Release, which the destructor also
// runs.
std::vector<FileClaim*> gClaims;

}  // namespace

FileClaim::~FileClaim()
{
    Release();
}

int FileClaim::TryClaim(const std::string& path)
{
    Release();
    // O_NONBLOCK keeps the open from waiting on a named pipe; the type check below then refuses it
    // with EINVAL.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno;
    struct stat held;
    struct stat named;
    int error = 0;
    if (::fstat(fd, &held) != 0)
        error = errno;
    else if (!S_ISREG(held.st_mode))
        error = EINVAL;
    else if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        error = errno == EAGAIN ? EWOULDBLOCK : errno;
    // The file may have been replaced between the open and the lock: the
    // claim is good only for the file that still has the name.
    else if (::lstat(path.c_str(), &named) != 0 || named.st_dev != held.st_dev || named.st_ino != held.st_ino)
        error = EWOULDBLOCK;
    // Closing also drops a lock just taken, as when the name passed from inode 10 to 11 after the
    // open.
    if (error != 0) {
        ::close(fd);
        return error;
    }
    mFd = fd;
    mDev = held.st_dev;
    mIno = held.st_ino;
    std::lock_guard<std::mutex> guard(gClaimsLock);
    gClaims.push_back(this);
    return 0;
}

void FileClaim::Release()
{
    if (mFd < 0)
        return;
    {
        std::lock_guard<std::mutex> guard(gClaimsLock);
        gClaims.erase(std::remove(gClaims.begin(), gClaims.end(), this), gClaims.end());
    }
    ::close(mFd);
    mFd = -1;
}

FileClaim* FileClaim::Find(dev_t dev, ino_t ino)
{
    std::lock_guard<std::mutex> guard(gClaimsLock);
    for (FileClaim* claim : gClaims)
        if (claim->mDev == dev && claim->mIno == ino)
            return claim;
    return nullptr;
}

int FileClaim::LockReplacement(int newFd) const
{
    const int fd = ::fcntl(newFd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

int FileClaim::Adopt(int lockedFd)
{
    struct stat st;
    if (::fstat(lockedFd, &st) != 0) {
        // Without the new file's identity the claim would name a file that
        // no longer has the path: it lets both go.
        const int error = errno;
        if (lockedFd >= 0 && error != EBADF)
            ::close(lockedFd);
        Release();
        return error;
    }
    std::lock_guard<std::mutex> guard(gClaimsLock);
    mDev = st.st_dev;
    mIno = st.st_ino;
    ::close(mFd);
    mFd = lockedFd;
    return 0;
}

}  // namespace vbs
