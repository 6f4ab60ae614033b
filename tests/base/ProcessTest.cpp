/*
 * Checks the record of the running process, the lookup of process names by id, and the wrappers
 * around errno. The record is created on demand, shared between calls and dropped by
 * ReleaseCurrent, after which the next GetCurrent makes a new one. Expected paths are read from
 * /proc/self/exe, independently of the class under test.
 */
#include "base/Process.h"

#include "base/FileString.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cerrno>
#include <climits>
#include <unistd.h>

namespace {

std::string OwnPath()
{
    char path[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return std::string(path, n > 0 ? static_cast<std::size_t>(n) : 0);
}

TEST(Process, CurrentRecordHasTheOwnIdAndProgram)
{
    vbs::Process* current = vbs::Process::GetCurrent();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current, vbs::Process::GetCurrent());
    EXPECT_EQ(current->GetId(), getpid());
    EXPECT_EQ(current->GetName(), OwnPath());
    EXPECT_EQ(vbs::GetProgramName(), OwnPath());
    EXPECT_EQ(vbs::FileString::GetFileName(vbs::GetProgramName(), false), "ProcessTest");
}

TEST(Process, ReleaseForgetsTheRecord)
{
    vbs::Process::GetCurrent();
    vbs::Process::ReleaseCurrent();
    // The second release finds no record and must do nothing.
    vbs::Process::ReleaseCurrent();
    vbs::Process* fresh = vbs::Process::GetCurrent();
    EXPECT_EQ(fresh->GetId(), getpid());
}

TEST(Process, EmptyNameIsLookedUpById)
{
    vbs::Process self(getpid(), "");
    // A name looked up by id comes without its folder, unlike that of the current record.
    EXPECT_EQ(self.GetName(), "ProcessTest");
    vbs::Process init(1, "");
    EXPECT_FALSE(init.GetName().empty());
    // No process has a negative id, so the name stays empty. A name that was given, as below, is
    // kept without a lookup.
    vbs::Process none(-5, "");
    EXPECT_EQ(none.GetName(), "");
    vbs::Process named(1, "given");
    EXPECT_EQ(named.GetName(), "given");
}

TEST(Process, NameIsReadFromTheProcessEvenWithoutPs)
{
    // With no programs on PATH nothing can be run; the name still comes.
    testsupport::ScopedEnv noPrograms("PATH", "/nonexistent");
    // Drops a record an earlier test may have left, so the name is really read again under the
    // changed PATH.
    vbs::Process::ReleaseCurrent();
    EXPECT_EQ(vbs::Process::GetCurrent()->GetName(), OwnPath());
}

TEST(SystemErrors, SetReturnsThePrevious)
{
    errno = EACCES;
    EXPECT_EQ(vbs::GetLastSystemError(), EACCES);
    EXPECT_EQ(vbs::SetLastSystemError(0), EACCES);
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(vbs::SetLastSystemError(ENOENT), 0);
    EXPECT_EQ(vbs::GetLastSystemError(), ENOENT);
}

TEST(SystemInfo, LineEndsCountAsBlanks)
{
    vbs::SystemInfo first;
    vbs::SystemInfo second;
    EXPECT_TRUE(first.LineEndIsBlank());
    EXPECT_TRUE(second.LineEndIsBlank());
}

}  // namespace
