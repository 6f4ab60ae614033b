/*
 * Exercises atomic file replacement and file claims on real files in a temporary folder. A
 * complete write goes through Create, Write and Commit, whose flag chooses between replacing the
 * target and failing if it exists. Results are judged from outside: by reading the target back,
 * listing the folder for left-over files, and forking a child that tries the same claim.
 */
#include "base/AtomicFile.h"
#include "base/FileClaim.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Sorted because readdir gives names in no fixed order and the tests compare whole lists. A folder
// that cannot be opened gives an empty list.
std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Stops at the first error and returns it, so Commit runs only after Create and Write both gave 0.
int WriteAll(vbs::AtomicFile& file, const std::string& target, const std::string& text, bool replace)
{
    int error = file.Create(target, 0640);
    if (error == 0)
        error = file.Write(text.data(), text.size());
    return error != 0 ? error : file.Commit(replace);
}

// Whether another process can claim the file now.
bool OtherProcessCanClaim(const std::string& path)
{
    // The child leaves by _exit, so it runs no exit handlers and does not flush output buffers
    // copied from the parent.
    const pid_t pid = fork();
    if (pid == 0) {
        vbs::FileClaim claim;
        _exit(claim.TryClaim(path) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal counts as unable to claim.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(AtomicFile, CommitReplacesOrCreatesWithTheGivenModeAndLeavesNoOtherFile)
{
    testsupport::TempDir dir;
    const std::string target = dir.File("file.txt");
    {
        vbs::AtomicFile file;
        ASSERT_EQ(0, WriteAll(file, target, "first", true));
    }
    testsupport::WriteFile(dir.File("other"), "x");
    vbs::AtomicFile file;
    ASSERT_EQ(0, WriteAll(file, target, "second", true));
    EXPECT_EQ("second", testsupport::ReadFile(target));
    struct stat st;
    ASSERT_EQ(0, stat(target.c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 07777);
    EXPECT_EQ((std::vector<std::string>{"file.txt", "other"}), Entries(dir.Path()));
}

TEST(AtomicFile, ALinkNeverReplacesAndADiscardLeavesTheTargetAlone)
{
    testsupport::TempDir dir;
    const std::string target = dir.File("key");
    vbs::AtomicFile fresh;
    ASSERT_EQ(0, WriteAll(fresh, target, "new", false));
    vbs::AtomicFile second;
    EXPECT_EQ(EEXIST, WriteAll(second, target, "other", false));
    EXPECT_EQ("new", testsupport::ReadFile(target));

    vbs::AtomicFile dropped;
    ASSERT_EQ(0, dropped.Create(target, 0600));
    ASSERT_EQ(0, dropped.Write("half", 4));
    dropped.Discard();
    {
        // Goes out of scope with neither Commit nor Discard, so the destructor has to remove the
        // temporary file.
        vbs::AtomicFile abandoned;
        ASSERT_EQ(0, abandoned.Create(target, 0600));
        ASSERT_EQ(0, abandoned.Write("half", 4));
    }
    EXPECT_EQ("new", testsupport::ReadFile(target));
    EXPECT_EQ((std::vector<std::string>{"key"}), Entries(dir.Path()));
    EXPECT_EQ(ENOENT, WriteAll(second, dir.File("no/folder/x"), "x", true));
}

TEST(AtomicFile, TemporaryNamesAreRecognisedAndOnlyThoseOfGoneWritersRemoved)
{
    for (const char* name : {".x.pdf.tmp-0123abcd", ".Task1.vbc.tmp-ffffffff"})
        EXPECT_TRUE(vbs::AtomicFile::IsTemporaryName(name)) << name;
    // A temporary name is a dot, a non-empty name, ".tmp-" and exactly eight lower-case hex
    // digits. These lack the dot, have seven digits, use capitals, have no name, have no suffix at
    // all, or carry a ninth character.
    for (const char* name : {"x.pdf.tmp-0123abcd", ".x.pdf.tmp-0123abc", ".x.tmp-0123ABCD", ".tmp-01234567",
                             "Task1.vbc", ".x.pdf.tmp-0123abcdz"})
        EXPECT_FALSE(vbs::AtomicFile::IsTemporaryName(name)) << name;

    testsupport::TempDir dir;
    const std::string stale = dir.File(".out.pdf.tmp-00000001");
    const std::string alive = dir.File(".out.pdf.tmp-00000002");
    testsupport::WriteFile(stale, "left by a killed writer");
    testsupport::WriteFile(alive, "still being written");
    testsupport::WriteFile(dir.File(".out.pdf.tmp-notmine"), "kept");
    const int held = open(alive.c_str(), O_RDONLY | O_CLOEXEC);
    // The lock marks this file as having a living writer. The write of out.pdf below clears the
    // unlocked 00000001 file but must keep this one, and also the one whose suffix is not hex.
    ASSERT_EQ(0, flock(held, LOCK_EX));
    vbs::AtomicFile file;
    ASSERT_EQ(0, WriteAll(file, dir.File("out.pdf"), "pdf", true));
    EXPECT_EQ((std::vector<std::string>{".out.pdf.tmp-00000002", ".out.pdf.tmp-notmine", "out.pdf"}),
              Entries(dir.Path()));
    close(held);
}

TEST(FileClaim, AClaimIsExclusiveAndFollowsTheFileWhenItIsReplaced)
{
    testsupport::TempDir dir;
    const std::string path = dir.File("Task1.vbc");
    testsupport::WriteFile(path, "one");
    vbs::FileClaim claim;
    ASSERT_EQ(0, claim.TryClaim(path));
    vbs::FileClaim again;
    EXPECT_EQ(EWOULDBLOCK, again.TryClaim(path)) << "a second claim in the same process";
    EXPECT_FALSE(OtherProcessCanClaim(path));

    // Each commit puts a new file under the path, so a claim tied to the old file alone would let
    // the child in. Three rounds show that the claim moves on repeatedly.
    for (int round = 0; round < 3; ++round) {
        vbs::AtomicFile file;
        ASSERT_EQ(0, WriteAll(file, path, "replaced " + std::to_string(round), true));
        EXPECT_FALSE(OtherProcessCanClaim(path)) << "round " << round;
    }
    EXPECT_EQ("replaced 2", testsupport::ReadFile(path));
    claim.Release();
    EXPECT_TRUE(OtherProcessCanClaim(path));

    EXPECT_EQ(ENOENT, again.TryClaim(dir.File("missing")));
    ASSERT_EQ(0, symlink(path.c_str(), dir.File("link").c_str()));
    EXPECT_NE(0, again.TryClaim(dir.File("link"))) << "a link is not followed";
    EXPECT_NE(0, again.TryClaim(dir.Path())) << "a folder is no file to claim";
}

}  // namespace
