#include "base/settings/IniFile.h"

#include "base/Exception.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

using testsupport::TempDir;
using vbs::StringBase;

namespace {

// Turns the outcome of a read into a number: 0 when nothing was thrown, otherwise the code of the
// exception. On the way it checks that a failed read hands no partial content to the caller.
std::int64_t ReadCode(const std::string& path, std::uint64_t limit)
{
    StringBase<char> bytes;
    try {
        vbs::ReadIniFile(StringBase<char>(path), limit, bytes);
    } catch (const vbs::Exception& e) {
        EXPECT_TRUE(bytes.empty());
        return e.GetCode();
    }
    return 0;
}

}  // namespace

TEST(IniFileRead, MissingEmptyAndWholeFiles)
{
    TempDir dir;
    // Filled beforehand so that the emptiness check after the first read proves that the function
    // clears its output.
    StringBase<char> bytes("stale");

    const std::string missing = dir.File("new.ini");
    EXPECT_EQ(vbs::ReadIniFile(StringBase<char>(missing), 100, bytes), vbs::IniFileRead::Missing);
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(testsupport::FileExists(missing)) << "a missing file is created empty";
    EXPECT_EQ(testsupport::ReadFile(missing), "");

    // Relies on the read above, which created the file: the same path now counts as Empty and no
    // longer as Missing.
    EXPECT_EQ(vbs::ReadIniFile(StringBase<char>(missing), 100, bytes), vbs::IniFileRead::Empty);

    // A missing file in a missing folder cannot be created: nothing to lose.
    EXPECT_EQ(vbs::ReadIniFile(StringBase<char>(dir.File("no/such.ini")), 100, bytes),
              vbs::IniFileRead::Missing);

    const std::string full = dir.File("full.ini");
    // The explicit length carries the zero byte in the middle into the string; without it the text
    // would end after the topic line.
    const std::string content("[A]\n\0k=v\n", 10);
    testsupport::WriteFile(full, content);
    EXPECT_EQ(vbs::ReadIniFile(StringBase<char>(full), content.size(), bytes), vbs::IniFileRead::Text);
    EXPECT_EQ(bytes, content) << "exactly the limit is read";
}

TEST(IniFileRead, MissingFileBehindALinkIsNotCreated)
{
    TempDir dir;
    const std::string victim = dir.File("victim");
    const std::string link = dir.File("link.ini");
    // The link dangles, because its target was never created. Creating the INI file through it
    // would make a file at the target's place, so the read has to report Missing and create
    // nothing.
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    StringBase<char> bytes;
    EXPECT_EQ(vbs::ReadIniFile(StringBase<char>(link), 100, bytes), vbs::IniFileRead::Missing);
    EXPECT_FALSE(testsupport::FileExists(victim));
}

TEST(IniFileRead, FilesThatCannotBeReadCompletelyThrow)
{
    TempDir dir;
    const std::string big = dir.File("big.ini");
    // Eleven bytes against a limit of 10. Together with the read of exactly content.size() bytes
    // above, this fixes the limit as inclusive.
    testsupport::WriteFile(big, std::string(11, 'x'));
    EXPECT_EQ(ReadCode(big, 10), 1009) << "one byte over the limit";
    EXPECT_EQ(ReadCode(dir.Path(), 100), 1003) << "a folder";
}

TEST(IniFileRead, FileWithoutReadPermissionThrows)
{
    TempDir dir;
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads files without read permission";
    const std::string locked = dir.File("locked.ini");
    testsupport::WriteFile(locked, "[A]\nk=v\n");
    chmod(locked.c_str(), 0);
    // Only some error is demanded here, not a particular code.
    EXPECT_NE(ReadCode(locked, 100), 0);
}

TEST(IniFileWrite, ReplacesTheFileAtomically)
{
    TempDir dir;
    const std::string path = dir.File("s.ini");
    testsupport::WriteFile(path, "old");
    chmod(path.c_str(), 0640);
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);

    vbs::WriteIniFileAtomic(StringBase<char>(path), StringBase<char>("[A]\nk=v\n\n"));

    EXPECT_EQ(testsupport::ReadFile(path), "[A]\nk=v\n\n");
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "a new file was renamed over the old one";
    EXPECT_EQ(after.st_mode & 07777, 0640u) << "permission bits are kept";
    EXPECT_EQ(testsupport::FolderNames(dir.Path()), std::vector<std::string>{"s.ini"}) << "no temporary file is left";
}

TEST(IniFileWrite, WritesThroughASymbolicLink)
{
    TempDir dir;
    const std::string target = dir.File("real.ini");
    const std::string link = dir.File("link.ini");
    testsupport::WriteFile(target, "old");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

    vbs::WriteIniFileAtomic(StringBase<char>(link), StringBase<char>("new"));

    struct stat st;
    // lstat examines the link itself. stat would follow it and report a regular file even if the
    // link were intact.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    EXPECT_EQ(testsupport::ReadFile(target), "new");
}

TEST(IniFileWrite, FailureLeavesNothingBehind)
{
    TempDir dir;
    const std::string blocker = dir.File("file");
    testsupport::WriteFile(blocker, "x");
    std::int64_t code = 0;
    try {
        vbs::WriteIniFileAtomic(StringBase<char>(blocker + "/s.ini"), StringBase<char>("text"));
    } catch (const vbs::Exception& e) {
        code = e.GetCode();
    }
    EXPECT_EQ(code, 1004);
    EXPECT_EQ(testsupport::ReadFile(blocker), "x");
    EXPECT_EQ(testsupport::FolderNames(dir.Path()), std::vector<std::string>{"file"});
}

TEST(IniFileWrite, LinkPlantedUnderTheTemporaryNameIsNotFollowed)
{
    TempDir dir;
    const std::string path = dir.File("s.ini");
    const std::string victim = dir.File("victim");
    testsupport::WriteFile(path, "old");
    chmod(path.c_str(), 0600);
    // Links under the names of the first attempts of this second and the next.
    const long long now = static_cast<long long>(time(nullptr));
    for (long long t = now; t <= now + 1; ++t) {
        // The name has to match the one the writer forms, for example s.ini.tmp42-100000 for
        // process 42 in second 1000. If the writer's naming changes, this line has to change too,
        // or the test passes without meeting a link. The second round covers a clock that ticks
        // over before the write.
        const std::string name = path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(t * 100);
        ASSERT_EQ(symlink(victim.c_str(), name.c_str()), 0);
    }

    vbs::WriteIniFileAtomic(StringBase<char>(path), StringBase<char>("[A]\nsecret=1\n\n"));

    // The target did not exist before, so its mere presence would show that the text went through
    // a planted link.
    EXPECT_FALSE(testsupport::FileExists(victim)) << "the link was followed";
    struct stat st;
    // lstat again, so that a planted link renamed onto the path would show up as a link.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(testsupport::ReadFile(path), "[A]\nsecret=1\n\n");
}

TEST(IniFileWrite, OnlyARegularFileIsReplaced)
{
    TempDir dir;
    const std::string pipe = dir.File("pipe.ini");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string link = dir.File("link.ini");
    ASSERT_EQ(symlink(pipe.c_str(), link.c_str()), 0);
    const std::string folder = dir.File("folder.ini");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    for (const std::string& path : {pipe, link, folder}) {
        std::int64_t code = 0;
        try {
            vbs::WriteIniFileAtomic(StringBase<char>(path), StringBase<char>("new"));
        } catch (const vbs::Exception& e) {
            code = e.GetCode();
        }
        EXPECT_EQ(code, 1010) << path;
    }
    struct stat st;
    ASSERT_EQ(stat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe stays a pipe";
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    const std::vector<std::string> left = testsupport::FolderNames(dir.Path());
    EXPECT_EQ(left, (std::vector<std::string>{"folder.ini", "link.ini", "pipe.ini"}))
        << "no temporary file is left";
}

TEST(IniFileWrite, PrivilegedWriterKeepsTheOwner)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only a privileged process can give a file away";
    TempDir dir;
    const std::string path = dir.File("owned.ini");
    testsupport::WriteFile(path, "old");
    // The file has to belong to someone other than root, because a new file made by root belongs
    // to root and the loss of the owner would go unnoticed.
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    vbs::WriteIniFileAtomic(StringBase<char>(path), StringBase<char>("new"));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
}

TEST(IniFileWrite, ReadOnlyFileIsNotReplaced)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write read-only files";
    TempDir dir;
    const std::string path = dir.File("ro.ini");
    testsupport::WriteFile(path, "old");
    chmod(path.c_str(), 0444);
    std::int64_t code = 0;
    try {
        vbs::WriteIniFileAtomic(StringBase<char>(path), StringBase<char>("new"));
    } catch (const vbs::Exception& e) {
        code = e.GetCode();
    }
    EXPECT_EQ(code, 1013);
    EXPECT_EQ(testsupport::ReadFile(path), "old");
    EXPECT_EQ(testsupport::FolderNames(dir.Path()), std::vector<std::string>{"ro.ini"});
}

// Runs `write` in a child process that may write `file` but not create
// files in its folder (as root: as an unprivileged user who owns only the
// file; otherwise in a folder without write permission). The child's exit
// status: 0 when `write` returned, 1 when it threw, 2 when the setting up
// failed.
template <typename Write>
int WriteWhereFilesCannotBeMade(const std::string& folder, const std::string& file, Write write)
{
    const bool root = geteuid() == 0;
    if (root) {
        chmod(folder.c_str(), 0755);
        if (chown(file.c_str(), 65534, 65534) != 0)
            return 2;
    } else {
        chmod(folder.c_str(), 0555);
    }
    const pid_t child = fork();
    if (child == 0) {
        if (root && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        try {
            write();
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    chmod(folder.c_str(), 0700);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

TEST(IniFileWrite, FolderThatRefusesNewFilesGetsTheFileRewrittenInPlace)
{
    TempDir dir;
    const std::string path = dir.File("s.ini");
    testsupport::WriteFile(path, "[A]\nold=a longer text than the new one\n\n");
    chmod(path.c_str(), 0640);
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);

    const int status = WriteWhereFilesCannotBeMade(dir.Path(), path, [&] {
        vbs::WriteIniFileAtomic(StringBase<char>(path), StringBase<char>("[A]\nk=v\n\n"));
    });
    ASSERT_EQ(status, 0);

    EXPECT_EQ(testsupport::ReadFile(path), "[A]\nk=v\n\n");
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, written where it is";
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(testsupport::FolderNames(dir.Path()), std::vector<std::string>{"s.ini"});

    // A longer text grows it.
    const std::string longer = "[A]\n" + std::string(70000, 'x') + "=1\n\n";
    ASSERT_EQ(WriteWhereFilesCannotBeMade(dir.Path(), path, [&] {
                  vbs::WriteIniFileAtomic(StringBase<char>(path), StringBase<char>(longer));
              }),
              0);
    EXPECT_EQ(testsupport::ReadFile(path), longer);
}

TEST(IniFileWrite, MissingFileInAFolderThatRefusesNewFilesIsNotMade)
{
    TempDir dir;
    const std::string other = dir.File("other");
    testsupport::WriteFile(other, "x");
    const std::string path = dir.File("s.ini");
    EXPECT_EQ(WriteWhereFilesCannotBeMade(dir.Path(), other, [&] {
                  vbs::WriteIniFileAtomic(StringBase<char>(path), StringBase<char>("new"));
              }),
              1);
    EXPECT_FALSE(testsupport::FileExists(path));
}

TEST(IniFilePaths, AbsoluteForms)
{
    testsupport::ScopedEnv home("HOME", "/home/tester");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // In the root folder the prefix has to be empty, otherwise the expected path would start with
    // two slashes, as in //rel/x.ini.
    const std::string here = std::string(cwd) == "/" ? "" : cwd;
    // The last case drops the "." and lets "a/.." cancel out. The test creates none of these
    // folders, so the result cannot depend on their existence.
    const struct {
        const char* in;
        std::string out;
    } cases[] = {
        {"", ""},
        {"~", "/home/tester"},
        {"~/a/b.ini", "/home/tester/a/b.ini"},
        {"/etc/x.ini", "/etc/x.ini"},
        {"rel/x.ini", here + "/rel/x.ini"},
        {"rel/./a/../x.ini", here + "/rel/x.ini"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vbs::MakeAbsolutePath(StringBase<char>(c.in)), c.out) << c.in;
}

TEST(IniFilePaths, ScopeFolders)
{
    testsupport::ScopedEnv home("HOME", "/home/tester");
    {
        // Each value lives in its own block, so that one setting ends before the next begins. The
        // value has no final slash, but the returned folder does.
        testsupport::ScopedEnv xdg("XDG_CONFIG_HOME", "/tmp/conf");
        EXPECT_EQ(vbs::UserConfigFolder(), "/tmp/conf/");
    }
    {
        testsupport::ScopedEnv xdg("XDG_CONFIG_HOME", "relative/conf");
        EXPECT_EQ(vbs::UserConfigFolder(), "/home/tester/.config/") << "a relative value is ignored";
    }
    {
        testsupport::ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
        EXPECT_EQ(vbs::UserConfigFolder(), "/home/tester/.config/");
    }
    EXPECT_EQ(vbs::MachineConfigFolder(), "/etc/xdg/");
    vbs::SetMachineConfigFolder(StringBase<char>("/tmp/machine"));
    EXPECT_EQ(vbs::MachineConfigFolder(), "/tmp/machine/");
    // The folder set above outlives the call, so it has to be taken back here or later tests in
    // the same process would see it. An empty name brings back the default, as the next check
    // confirms.
    vbs::SetMachineConfigFolder(StringBase<char>());
    EXPECT_EQ(vbs::MachineConfigFolder(), "/etc/xdg/");
}
