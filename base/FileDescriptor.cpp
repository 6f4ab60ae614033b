#include "base/FileDescriptor.h"

#include <cerrno>

#include <unistd.h>

namespace vbs {

FileDescriptor::~FileDescriptor()
{
    Reset();
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other)
        Reset(other.Release());
    return *this;
}

int FileDescriptor::Close()
{
    if (mFd < 0)
        return EBADF;
    // The descriptor is gone after close(2) even when it reports an error.
    const int result = ::close(mFd);
    mFd = -1;
    return result == 0 ? 0 : errno;
}

void FileDescriptor::Reset(int fd)
{
    if (mFd >= 0 && mFd != fd)
        ::close(mFd);
    mFd = fd;
}

int FileDescriptor::Release()
{
    const int fd = mFd;
    mFd = -1;
    return fd;
}

}  // namespace vbs
