/*
 * Keeps one owned descriptor, any negative value meaning none, and adds a read loop that borrows
 * its descriptor.
 */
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
    // Cleared on failure too, so the destructor cannot close a number the system may have handed
    // out again.
    mFd = -1;
    return result == 0 ? 0 : errno;
}

void FileDescriptor::Reset(int fd)
{
    // Passing the number already held keeps it open.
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

ssize_t ReadUpTo(int fd, void* buffer, std::size_t size)
{
    char* const bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, bytes + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        // The count of bytes already read is lost here, though the file position has moved.
        if (got < 0)
            return -1;
        // End of file: with size 10, reads of 4, 3 and 0 return 7.
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

}  // namespace vbs
