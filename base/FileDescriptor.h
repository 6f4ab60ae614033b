// An owned file descriptor, closed on every way out of its scope.
#ifndef BASE_FILEDESCRIPTOR_H
#define BASE_FILEDESCRIPTOR_H

#include <cstddef>

#include <sys/types.h>

namespace vbs {

// Owns one file descriptor (-1: none) and closes it when it goes, when it is
// given another one and when it is moved over. Moves, no copies.
class FileDescriptor {
public:
    FileDescriptor() = default;
    // Takes `fd` (may be -1).
    explicit FileDescriptor(int fd) : mFd(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : mFd(other.Release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return mFd; }
    bool IsOpen() const { return mFd >= 0; }
    // Closes the descriptor now: 0, or the errno of close(2) (EBADF when
    // there is none). Afterwards there is none.
    int Close();
    // Closes the current descriptor (if any) and takes `fd`.
    void Reset(int fd = -1);
    // Gives the descriptor up unclosed; the caller owns it. Afterwards there
    // is none.
    int Release();

private:
    int mFd = -1;
};

// Reads from `fd` until `size` bytes are in `buffer` or the file ends, taking
// up again a read that a signal cut short: the count of bytes read, or -1
// with errno when a read fails.
ssize_t ReadUpTo(int fd, void* buffer, std::size_t size);

}  // namespace vbs

#endif  // BASE_FILEDESCRIPTOR_H
