// Paths compared as files, also where the file is yet to be made.
#include "plugin/SameFile.h"

#include "TestSupport.h"
#include "../base/ScopedCurrentFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class SameFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char* real = ::realpath(mDir.Path().c_str(), nullptr);
        ASSERT_NE(real, nullptr);
        mRoot = real;
        std::free(real);
        ASSERT_EQ(::mkdir((mRoot + "/folder").c_str(), 0700), 0);
        ASSERT_EQ(::symlink((mRoot + "/folder").c_str(), (mRoot + "/link").c_str()), 0);
        testsupport::WriteFile(mRoot + "/folder/there.txt", "there\n");
        ASSERT_EQ(::link((mRoot + "/folder/there.txt").c_str(), (mRoot + "/hard.txt").c_str()), 0);
    }
    std::string At(const std::string& name) const { return mRoot + "/" + name; }

    testsupport::TempDir mDir;
    std::string mRoot;
};

struct Spelling {
    const char* path;   // below the test's folder
    const char* place;  // what PlaceOfPath gives, below the test's folder
};

TEST_F(SameFileTest, APathThatIsNotThereYetIsPlacedByItsNearestFolder)
{
    const Spelling spellings[] = {
        {"folder/there.txt", "folder/there.txt"},
        {"link/there.txt", "folder/there.txt"},
        {"folder//new.txt", "folder/new.txt"},
        {"link/new.txt", "folder/new.txt"},
        {"./folder/./new.txt", "folder/new.txt"},
        {"folder/../folder/new.txt", "folder/new.txt"},
        {"missing/deeper/new.txt", "missing/deeper/new.txt"},
        {"link/missing//../new.txt", "folder/new.txt"},
        {"link/missing/../../folder/new.txt", "folder/new.txt"},
    };
    for (const Spelling& s : spellings) {
        SCOPED_TRACE(s.path);
        EXPECT_EQ(PlaceOfPath(At(s.path)), At(s.place));
    }
}

TEST_F(SameFileTest, RelativePathsAreTakenFromTheCurrentFolder)
{
    testsupport::ScopedCurrentFolder here(At("folder"));
    EXPECT_EQ(PlaceOfPath("new.txt"), At("folder/new.txt"));
    EXPECT_EQ(PlaceOfPath("../link/x/../new.txt"), At("folder/new.txt"));
    EXPECT_TRUE(SameFile("there.txt", At("hard.txt")));
    EXPECT_EQ(PlaceOfPath(""), "");
}

TEST_F(SameFileTest, FilesAreTheSameByIdentityOrByPlace)
{
    EXPECT_TRUE(SameFile(At("hard.txt"), At("folder/there.txt")));
    EXPECT_TRUE(SameFile(At("link//there.txt"), At("folder/there.txt")));
    EXPECT_TRUE(SameFile(At("link/new.txt"), At("folder/sub/../new.txt")));
    EXPECT_FALSE(SameFile(At("folder/new.txt"), At("folder/other.txt")));
    EXPECT_FALSE(SameFile(At("folder/there.txt"), At("folder/there.txt.pdf")));
    EXPECT_FALSE(SameFile(At("folder/new.txt"), ""));
    EXPECT_FALSE(SameFile("", ""));
}

// A folder bound elsewhere is the same folder, also for files yet to be
// made in it. The mount is made in a child with a mount namespace of its own.
TEST_F(SameFileTest, AFolderReachedThroughABindMountIsTheSameFolder)
{
    ASSERT_EQ(::mkdir(At("bound").c_str(), 0700), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(At("folder").c_str(), At("bound").c_str(), nullptr, MS_BIND, nullptr) != 0)
            ::_exit(77);
        const bool right = SameFile(At("bound/new.txt"), At("folder/new.txt")) &&
                           SameFile(At("bound/missing/new.txt"), At("link/missing/new.txt")) &&
                           SameFile(At("bound/there.txt"), At("folder/there.txt")) &&
                           !SameFile(At("bound/new.txt"), At("folder/other.txt")) &&
                           !SameFile(At("bound/new.txt"), At("new.txt"));
        ::_exit(right ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no bind mount can be made here (it needs root and a mount namespace)";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a path through the bind was taken for another file";
}

}  // namespace
