/*
 * Checks that a descriptor has one owner at a time and is closed when that owner goes. The tests
 * keep the raw number and ask the system about it, because the wrapper cannot tell what happened
 * to a descriptor it gave up.
 */
#include "base/FileDescriptor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool IsOpen(int fd)
{
    // F_GETFD changes nothing and fails for a number that is not open.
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
    fd.Reset(OpenNull());
    // The new descriptor is opened while the old one is still open, so the numbers must differ.
    EXPECT_NE(fd.Get(), first);
    EXPECT_FALSE(IsOpen(first));
    EXPECT_TRUE(IsOpen(fd.Get()));
    EXPECT_EQ(fd.Close(), 0);
    EXPECT_FALSE(fd.IsOpen());
    // A second Close has nothing to close and reports EBADF.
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
    // Release gives up ownership without closing, so the test closes the number itself.
    EXPECT_EQ(assigned.Release(), raw);
    EXPECT_FALSE(assigned.IsOpen());
    EXPECT_TRUE(IsOpen(raw));
    ::close(raw);
}

}  // namespace
