#include "base/AtomicFile.h"
#include "base/FileClaim.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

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
    EXPECT_EQ((std::vector<std::string>{"file.txt", "other"}), testsupport::FolderNames(dir.Path()));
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
        vbs::AtomicFile abandoned;
        ASSERT_EQ(0, abandoned.Create(target, 0600));
        ASSERT_EQ(0, abandoned.Write("half", 4));
    }
    EXPECT_EQ("new", testsupport::ReadFile(target));
    EXPECT_EQ((std::vector<std::string>{"key"}), testsupport::FolderNames(dir.Path()));
    EXPECT_EQ(ENOENT, WriteAll(second, dir.File("no/folder/x"), "x", true));
}

TEST(AtomicFile, TemporaryNamesAreRecognisedAndOnlyThoseOfGoneWritersRemoved)
{
    for (const char* name : {".x.pdf.tmp-0123abcd", ".Task1.vbc.tmp-ffffffff"})
        EXPECT_TRUE(vbs::AtomicFile::IsTemporaryName(name)) << name;
    for (const char* name : {"x.pdf.tmp-0123abcd", ".x.pdf.tmp-0123abc", ".x.tmp-0123ABCD", ".tmp-01234567",
                             "Task1.vbc", ".x.pdf.tmp-0123abcdz"})
        EXPECT_FALSE(vbs::AtomicFile::IsTemporaryName(name)) << name;

    testsupport::TempDir dir;
    const std::string stale = dir.File(".out.pdf.tmp-00000001");
    const std::string alive = dir.File(".out.pdf.tmp-00000002");
    testsupport::WriteFile(stale, "left by a killed writer");
    testsupport::WriteFile(alive, "still being written");
    testsupport::WriteFile(dir.File(".out.pdf.tmp-notmine"), "kept");
    // A name of the pattern that is also another name of a file is a user's.
    testsupport::WriteFile(dir.File("linked"), "a user's file");
    ASSERT_EQ(0, link(dir.File("linked").c_str(), dir.File(".out.pdf.tmp-00000003").c_str()));
    std::vector<std::string> kept{".out.pdf.tmp-00000002", ".out.pdf.tmp-00000003", ".out.pdf.tmp-notmine",
                                  "linked", "out.pdf"};
    // So is one of another user (only a privileged process can make one).
    const std::string foreign = dir.File(".out.pdf.tmp-00000004");
    testsupport::WriteFile(foreign, "another user's");
    if (geteuid() == 0 && chown(foreign.c_str(), 65534, 65534) == 0)
        kept.insert(kept.begin() + 2, ".out.pdf.tmp-00000004");
    else
        unlink(foreign.c_str());
    const int held = open(alive.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(0, flock(held, LOCK_EX));
    vbs::AtomicFile file;
    ASSERT_EQ(0, WriteAll(file, dir.File("out.pdf"), "pdf", true));
    EXPECT_EQ(kept, testsupport::FolderNames(dir.Path()));
    close(held);
}

// The names that appear in `folder` while `run` runs (inotify).
template <typename Run>
std::vector<std::string> NamesMadeIn(const std::string& folder, Run run)
{
    std::vector<std::string> names;
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
        ADD_FAILURE() << "no inotify watch on " << folder;
        return names;
    }
    run();
    alignas(inotify_event) char buffer[16 * 1024];
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* p = buffer; p < buffer + n;) {
            const inotify_event* event = reinterpret_cast<const inotify_event*>(p);
            if (event->len > 0)
                names.push_back(event->name);
            p += sizeof(inotify_event) + event->len;
        }
    }
    close(watch);
    return names;
}

TEST(AtomicFile, ANewTargetGetsItsNameAtOnceAndOnlyAReplacementPassesATemporaryName)
{
    testsupport::TempDir dir;
    const std::string target = dir.File("out.pdf");
    vbs::AtomicFile first;
    EXPECT_EQ((std::vector<std::string>{"out.pdf"}),
              NamesMadeIn(dir.Path(), [&] { EXPECT_EQ(0, WriteAll(first, target, "one", true)); }));
    vbs::AtomicFile second;
    const std::vector<std::string> names =
        NamesMadeIn(dir.Path(), [&] { EXPECT_EQ(0, WriteAll(second, target, "two", true)); });
    ASSERT_EQ(2u, names.size());
    EXPECT_TRUE(vbs::AtomicFile::IsTemporaryName(names[0])) << names[0];
    EXPECT_EQ("out.pdf", names[1]);
    EXPECT_EQ("two", testsupport::ReadFile(target));
    EXPECT_EQ((std::vector<std::string>{"out.pdf"}), testsupport::FolderNames(dir.Path()));
}

TEST(AtomicFile, TheModeOfANewFileFollowsTheUmaskWhichStaysAsItWas)
{
    const mode_t saved = umask(027);
    EXPECT_EQ(0640u, vbs::AtomicFile::NewFileMode());
    umask(0);
    EXPECT_EQ(0666u, vbs::AtomicFile::NewFileMode());
    EXPECT_EQ(0u, umask(077)) << "reading it changed the umask";
    EXPECT_EQ(0600u, vbs::AtomicFile::NewFileMode());
    umask(saved);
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

TEST(FileClaim, AReplacementWhoseIdentityCannotBeReadEndsTheClaim)
{
    testsupport::TempDir dir;
    const std::string path = dir.File("Task1.vbc");
    testsupport::WriteFile(path, "one");
    struct stat st;
    ASSERT_EQ(0, ::stat(path.c_str(), &st));
    vbs::FileClaim claim;
    ASSERT_EQ(0, claim.TryClaim(path));
    ASSERT_EQ(&claim, vbs::FileClaim::Find(st.st_dev, st.st_ino));

    // A descriptor that is no longer open.
    const int closed = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(closed, 0);
    ::close(closed);
    errno = 0;
    EXPECT_EQ(-1, claim.LockReplacement(closed));
    EXPECT_EQ(EBADF, errno);
    EXPECT_EQ(EBADF, claim.Adopt(closed));
    // The claim names no file any more, the old one least of all, and the
    // file is free for others.
    EXPECT_FALSE(claim.Held());
    EXPECT_EQ(nullptr, vbs::FileClaim::Find(st.st_dev, st.st_ino));
    EXPECT_TRUE(OtherProcessCanClaim(path));
    EXPECT_EQ(EBADF, claim.Adopt(-1));
    EXPECT_FALSE(claim.Held());

    // A good replacement descriptor gives the claim the new identity.
    ASSERT_EQ(0, claim.TryClaim(path));
    const std::string other = dir.File("other");
    testsupport::WriteFile(other, "two");
    const int fd = ::open(other.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const int locked = claim.LockReplacement(fd);
    ::close(fd);
    ASSERT_GE(locked, 0);
    EXPECT_EQ(0, claim.Adopt(locked));
    struct stat replaced;
    ASSERT_EQ(0, ::stat(other.c_str(), &replaced));
    EXPECT_EQ(&claim, vbs::FileClaim::Find(replaced.st_dev, replaced.st_ino));
    EXPECT_EQ(nullptr, vbs::FileClaim::Find(st.st_dev, st.st_ino));
    EXPECT_TRUE(claim.Held());
}

}  // namespace
