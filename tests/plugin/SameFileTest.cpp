// Paths compared as files, also where the file is yet to be made.
#include "plugin/SameFile.h"

#include "TestSupport.h"
#include "../base/ScopedCurrentFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <sys/stat.h>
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

}  // namespace
