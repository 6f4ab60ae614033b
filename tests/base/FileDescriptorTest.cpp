/*
 * Checks that vbs::FileDescriptor closes the descriptor it owns exactly when ownership ends, and
 * that vbs::ReadUpTo collects short reads. The tests keep the raw number and ask the system about
 * it, independently of the wrapper.
 */
#include "base/FileDescriptor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// F_GETFD fails for a number that is not open. The answer only means something until another open
// reuses the number.
bool IsOpen(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

int OpenNull()
{
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

TEST(FileDescriptor, ClosesWhenItGoes)
{
    int raw = -1;
    {
        const vbs::FileDescriptor fd(OpenNull());
        raw = fd.Get();
        ASSERT_TRUE(fd.IsOpen());
        EXPECT_TRUE(IsOpen(raw));
    }
    EXPECT_FALSE(IsOpen(raw));
}

TEST(FileDescriptor, ResetClosesTheOldOneAndCloseReports)
{
    vbs::FileDescriptor fd(OpenNull());
    const int first = fd.Get();
    // The argument is opened before Reset() closes the old descriptor, so both are open for a
    // moment and their numbers must differ.
    fd.Reset(OpenNull());
    EXPECT_NE(fd.Get(), first);
    EXPECT_FALSE(IsOpen(first));
    EXPECT_TRUE(IsOpen(fd.Get()));
    EXPECT_EQ(fd.Close(), 0);
    EXPECT_FALSE(fd.IsOpen());
    // Close() returns an error number instead of -1; with nothing left to close that is EBADF.
    EXPECT_EQ(fd.Close(), EBADF);
}

TEST(FileDescriptor, ReleaseAndMoveHandOver)
{
    vbs::FileDescriptor fd(OpenNull());
    const int raw = fd.Get();
    vbs::FileDescriptor moved(std::move(fd));
    EXPECT_FALSE(fd.IsOpen());
    EXPECT_EQ(moved.Get(), raw);
    vbs::FileDescriptor assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.Get(), raw);
    // After Release() the wrapper no longer closes the descriptor, so the test does it at the end.
    EXPECT_EQ(assigned.Release(), raw);
    EXPECT_FALSE(assigned.IsOpen());
    EXPECT_TRUE(IsOpen(raw));
    ::close(raw);
}

TEST(FileDescriptor, ReadUpToFillsTheBufferAcrossShortReadsUntilTheEnd)
{
    // Packets: each read gives one at the most, so every read here is short.
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
    vbs::FileDescriptor reader(ends[0]);
    vbs::FileDescriptor writer(ends[1]);
    for (const char* piece : {"abc", "def", "gh"})
        ASSERT_EQ(::write(writer.Get(), piece, std::strlen(piece)), static_cast<ssize_t>(std::strlen(piece)));
    // Without this the last read would wait for more packets instead of seeing the end.
    writer.Close();
    char buffer[8] = {};
    // Six bytes take exactly "abc" and "def" and leave "gh" for the next call.
    ASSERT_EQ(vbs::ReadUpTo(reader.Get(), buffer, 6), 6);
    EXPECT_EQ(std::string(buffer, 6), "abcdef");
    // The end of the file comes first: the bytes that were there.
    EXPECT_EQ(vbs::ReadUpTo(reader.Get(), buffer, sizeof(buffer)), 2);
    EXPECT_EQ(std::string(buffer, 2), "gh");
    EXPECT_EQ(vbs::ReadUpTo(reader.Get(), buffer, sizeof(buffer)), 0);
}

TEST(FileDescriptor, ReadUpToReportsAFailedRead)
{
    vbs::FileDescriptor fd(OpenNull());
    const int raw = fd.Get();
    fd.Close();
    char buffer[4];
    // Cleared so that an EBADF left from earlier cannot pass the check below.
    errno = 0;
    EXPECT_EQ(vbs::ReadUpTo(raw, buffer, sizeof(buffer)), -1);
    EXPECT_EQ(errno, EBADF);
}

}  // namespace
