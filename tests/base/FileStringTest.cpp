/*
 * Checks the path functions of vbs::FileString: absolute and resolved forms, joining, extensions,
 * splitting and the shortened form for messages. Many results depend on the current folder and on
 * HOME, both of which belong to the whole process. InFolders therefore points them at temporary
 * folders, and the tables write these as {cur} and {home}, which X() fills in before comparing.
 * Other tests create real files, links and deep folders to reach the file system's edge cases.
 */
#include "base/FileString.h"

#include "base/FileException.h"
#include "ScopedCurrentFolder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using vbs::FileException;
using vbs::FileString;
using Str = vbs::StringBase<char>;

namespace {

// Replaces "{cur}" and "{home}" in a table text by the fixture's folders.
std::string Expand(std::string text, const std::string& cur, const std::string& home)
{
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"{cur}", cur}, {"{home}", home}}) {
        // Searches from the start after each replacement until the key is gone, so a folder name
        // must not contain the key itself.
        for (std::size_t pos; (pos = text.find(key)) != std::string::npos;)
            text.replace(pos, key.size(), value);
    }
    return text;
}

// Runs each case in a temporary current folder ({cur}) with HOME set to a
// second one ({home}).
class InFolders : public ::testing::Test {
protected:
    // The folders are turned into real paths first, since the system reports the current folder
    // without symbolic links and the comparisons would fail if the temporary folder lay behind
    // one.
    InFolders()
        : mCur(testsupport::RealPath(mCurDir.Path())),
          mHome(testsupport::RealPath(mHomeDir.Path())),
          mEnter(mCur),
          mHomeEnv("HOME", mHome.c_str())
    {
    }

    std::string X(const std::string& text) const { return Expand(text, mCur, mHome); }

    // The order of these members matters. The folders must exist before their paths are read and
    // entered, and on destruction HOME and the current folder are given back before the temporary
    // folders go.
    testsupport::TempDir mCurDir;
    testsupport::TempDir mHomeDir;
    std::string mCur;
    std::string mHome;
    testsupport::ScopedCurrentFolder mEnter;
    testsupport::ScopedEnv mHomeEnv;
};

// ---- Absolute form ------------------------------------------------------

struct PathCase {
    const char* path;
    // May contain {cur} and {home}.
    const char* result;
};

class MakeAbsoluteTable : public InFolders, public ::testing::WithParamInterface<PathCase> {};

// MakeAbsolute() changes the object and returns it, while GetAbsolute() gives the same text for an
// object left as it is.
TEST_P(MakeAbsoluteTable, GivesTheAbsoluteForm)
{
    FileString path(GetParam().path);
    EXPECT_EQ(path.MakeAbsolute(), X(GetParam().result));
    EXPECT_EQ(FileString(GetParam().path).GetAbsolute(), X(GetParam().result));
}

// The work is done on the text, so the folders need not exist. "/a/b/c/../../d" loses "c" and then
// "b" and gives "/a/d". A ".." with no folder before it stays, and so does a "." or ".." at the
// very end. Of several "/./" in a row one can remain, and double slashes are kept.
INSTANTIATE_TEST_SUITE_P(Paths, MakeAbsoluteTable, ::testing::Values(
    PathCase{"", "{cur}"},
    PathCase{"~", "{home}"},
    PathCase{"~/doc/./a.pdf", "{home}/doc/a.pdf"},
    PathCase{"~doc", "{home}/doc"},
    PathCase{"a/../b", "{cur}/b"},
    PathCase{"a.txt", "{cur}/a.txt"},
    PathCase{"/../x", "/../x"},
    PathCase{"/a/./././b", "/a/./b"},
    PathCase{"/a/b/..", "/a/b/.."},
    PathCase{"/a/b/.", "/a/b/."},
    PathCase{"/a/b/../c", "/a/c"},
    PathCase{"/a/b/c/../../d", "/a/d"},
    PathCase{"/a//b/../c", "/a//c"},
    PathCase{"/a/../../x", "/../x"}),
    ([](const auto& info) {
        // Names go by position and must follow the order of the cases above.
        static const char* const kNames[] = {"Empty", "Home", "HomeWithDot", "HomeWithoutSlash", "RelativeUp",
            "Relative", "UpFromRoot", "RepeatedDots", "TrailingUp", "TrailingDot", "Up", "TwoUp",
            "DoubleSlash", "UpPastRoot"};
        return info.index < std::size(kNames) ? std::string(kNames[info.index])
                                               : "Case" + std::to_string(info.index);
    }));

// Without a usable HOME the tilde stays and no current folder is put in front, but "/./" is still
// removed. An empty HOME counts the same as a missing one.
TEST_F(InFolders, TildeStaysWithoutHome)
{
    {
        testsupport::ScopedEnv unset("HOME", nullptr);
        EXPECT_EQ(FileString("~/x/./y").MakeAbsolute(), "~/x/y");
    }
    testsupport::ScopedEnv empty("HOME", "");
    EXPECT_EQ(FileString("~").MakeAbsolute(), "~");
}

// The object stores the relative text and looks up the current folder on each call, so the same
// object gives a new result after a change of folder.
TEST_F(InFolders, RelativePathsFollowTheCurrentFolderOfTheCall)
{
    const FileString relative("x/y");
    EXPECT_EQ(relative.GetAbsolute(), mCur + "/x/y");
    ASSERT_EQ(::mkdir("sub", 0777), 0);
    testsupport::ScopedCurrentFolder sub("sub");
    EXPECT_EQ(relative.GetAbsolute(), mCur + "/sub/x/y");
}

// A working folder far beyond 1024 bytes is read whole.
TEST_F(InFolders, LongCurrentFolderIsReadWhole)
{
    std::string expected = mCur;
    const std::string level(100, 'd');
    std::vector<std::unique_ptr<testsupport::ScopedCurrentFolder>> entered;
    // Each level adds 101 characters, so 15 levels add 1515. Every folder is created and entered
    // by its short name, relative to the one before.
    for (int i = 0; i < 15; ++i) {
        ASSERT_EQ(::mkdir(level.c_str(), 0777), 0);
        entered.push_back(std::make_unique<testsupport::ScopedCurrentFolder>(level));
        expected += "/" + level;
    }
    ASSERT_GT(expected.size(), 1500u);
    EXPECT_EQ(FileString("f.txt").MakeAbsolute(), expected + "/f.txt");
    EXPECT_EQ(FileString::GetDirectory(""), expected);
    // Leaves the folders innermost first, the reverse of the way in; the vector's destructor
    // guarantees no order.
    while (!entered.empty())
        entered.pop_back();
}

// A working folder that no longer exists is an error, never a relative path
// posing as an absolute one.
TEST(FileStringCurrentFolder, RemovedCurrentFolderIsAnError)
{
    testsupport::TempDir dir;
    const std::string gone = dir.File("gone");
    ASSERT_EQ(::mkdir(gone.c_str(), 0777), 0);
    testsupport::ScopedCurrentFolder enter(gone);
    // Removes the folder while the process is still in it, after which the system reports ENOENT
    // when asked for the current folder.
    ASSERT_EQ(::rmdir(gone.c_str()), 0);

    try {
        FileString("a.txt").MakeAbsolute();
        FAIL() << "no exception";
    } catch (const FileException& e) {
        EXPECT_EQ(e.GetCode(), 1002);
        EXPECT_EQ(e.GetSystemError(), ENOENT);
        // The dot stands for the current folder, as there is no path to report.
        EXPECT_EQ(e.GetFileName(), ".");
    }
    // An empty path means the current folder and so fails as well.
    EXPECT_THROW(FileString().MakeAbsolute(), FileException);
    EXPECT_THROW(FileString::GetDirectory("a.txt"), FileException);
    // Absolute paths and messages need no current folder.
    EXPECT_EQ(FileString("/a/./b").MakeAbsolute(), "/a/b");
    // The display form is used inside error messages, so it shows the text as given instead of
    // throwing.
    EXPECT_EQ(FileString::DisplayForm("a.txt"), "a.txt");
}

// ---- Append -------------------------------------------------------------

struct AppendCase {
    const char* path;
    const char* component;
    const char* result;
};

class AppendTable : public ::testing::TestWithParam<AppendCase> {};

// Append() drops or adds one slash at the joint. Slashes beyond that stay, so "/a//" and "/b" give
// "/a//b". An empty path or component adds no slash.
TEST_P(AppendTable, JoinsWithExactlyOneSeparator)
{
    FileString path(GetParam().path);
    EXPECT_EQ(path.Append(GetParam().component), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Components, AppendTable, ::testing::Values(
    AppendCase{"/a/", "/b", "/a/b"},
    AppendCase{"/a", "b", "/a/b"},
    AppendCase{"/a/", "b", "/a/b"},
    AppendCase{"/a", "/b", "/a/b"},
    AppendCase{"", "b", "b"},
    AppendCase{"/a", "", "/a"},
    AppendCase{"/", "b", "/b"},
    AppendCase{"/a//", "/b", "/a//b"}),
    ([](const auto& info) {
        static const char* const kNames[] = {"BothSlashes", "NoSlash", "SlashBefore", "SlashAfter",
            "EmptyPath", "EmptyComponent", "Root", "DoubleSlash"};
        return info.index < std::size(kNames) ? std::string(kNames[info.index])
                                               : "Case" + std::to_string(info.index);
    }));

// ---- Extensions and parts -----------------------------------------------

struct ExtensionCase {
    const char* path;
    const char* removed;        // after RemoveExtension
    const char* extension;      // GetExtension
    const char* setTo;          // argument of SetExtension
    const char* afterSet;       // after SetExtension
};

class ExtensionTable : public ::testing::TestWithParam<ExtensionCase> {};

// A fresh object is built for each changing call, because RemoveExtension() and SetExtension()
// alter the path they are called on.
TEST_P(ExtensionTable, HandlesTheLastDotOfTheLastComponent)
{
    const ExtensionCase& c = GetParam();
    EXPECT_EQ(FileString(c.path).RemoveExtension(), c.removed);
    EXPECT_EQ(FileString::GetExtension(c.path), c.extension);
    EXPECT_EQ(FileString(c.path).SetExtension(c.setTo), c.afterSet);
}

// Only a dot after the last slash counts, so "/x.d/file" has no extension. A new extension may
// come with or without its dot, and an empty one leaves the dot: "/a/b.". In ".profile" the whole
// name after the dot is the extension.
INSTANTIATE_TEST_SUITE_P(Paths, ExtensionTable, ::testing::Values(
    ExtensionCase{"/a/b.txt", "/a/b", "txt", "pdf", "/a/b.pdf"},
    ExtensionCase{"/a/b", "/a/b", "", ".pdf", "/a/b.pdf"},
    ExtensionCase{"/a/b.txt", "/a/b", "txt", "", "/a/b."},
    ExtensionCase{"/x.d/file", "/x.d/file", "", "pdf", "/x.d/file.pdf"},
    ExtensionCase{"/a/.profile", "/a/", "profile", "x", "/a/.x"},
    ExtensionCase{"file.", "file", "", "pdf", "file.pdf"},
    ExtensionCase{"/a.b/c", "/a.b/c", "", "d", "/a.b/c.d"},
    ExtensionCase{"b.tar.gz", "b.tar", "gz", "zip", "b.tar.zip"}),
    ([](const auto& info) {
        static const char* const kNames[] = {"Replaced", "DotGiven", "EmptyExtension", "DotInFolder",
            "DotFile", "TrailingDot", "DotInShortFolder", "TwoExtensions"};
        return info.index < std::size(kNames) ? std::string(kNames[info.index])
                                               : "Case" + std::to_string(info.index);
    }));

struct PartCase {
    const char* path;
    // False drops the last extension only: "b.tar.gz" gives "b.tar".
    bool withExtension;
    const char* fileName;
    const char* directory;
};

class PartTable : public InFolders, public ::testing::WithParamInterface<PartCase> {};

// The file name is cut from the text as given, while the directory comes from the absolute form,
// so a relative path or "~" yields a full folder.
TEST_P(PartTable, SplitsFileNameAndDirectory)
{
    const PartCase& c = GetParam();
    EXPECT_EQ(FileString::GetFileName(c.path, c.withExtension), c.fileName);
    EXPECT_EQ(FileString::GetDirectory(c.path), X(c.directory));
}

// A file directly in the root has the directory "", not "/". With a trailing slash the file name
// is empty and the directory is all that stands before the slash.
INSTANTIATE_TEST_SUITE_P(Paths, PartTable, ::testing::Values(
    PartCase{"/a/b.tar.gz", false, "b.tar", "/a"},
    PartCase{"/a/b.tar.gz", true, "b.tar.gz", "/a"},
    PartCase{"Task1.vbc", true, "Task1.vbc", "{cur}"},
    PartCase{"Task1.vbc", false, "Task1", "{cur}"},
    PartCase{"/a/b/c.pdf", true, "c.pdf", "/a/b"},
    PartCase{"/c.pdf", true, "c.pdf", ""},
    PartCase{"/a/b/", true, "", "/a/b"},
    PartCase{"", true, "", "{cur}"},
    PartCase{"~/x.pdf", true, "x.pdf", "{home}"}),
    ([](const auto& info) {
        static const char* const kNames[] = {"WithoutExtension", "WithExtension", "RelativeWithExtension",
            "RelativeWithoutExtension", "Nested", "InRoot", "TrailingSlash", "Empty", "Home"};
        return info.index < std::size(kNames) ? std::string(kNames[info.index])
                                               : "Case" + std::to_string(info.index);
    }));

// ---- Home folder --------------------------------------------------------

TEST(FileStringHome, GetHomeFolderReadsHome)
{
    {
        testsupport::ScopedEnv home("HOME", "/home/u");
        EXPECT_EQ(FileString::GetHomeFolder(), "/home/u");
    }
    {
        testsupport::ScopedEnv home("HOME", "");
        EXPECT_EQ(FileString::GetHomeFolder(), "");
    }
    testsupport::ScopedEnv home("HOME", nullptr);
    try {
        FileString::GetHomeFolder();
        FAIL() << "no exception";
    } catch (const FileException& e) {
        EXPECT_EQ(e.GetCode(), 1002);
        EXPECT_EQ(e.GetFileName(), "$HOME");
        EXPECT_EQ(e.GetSystemError(), 0);
    }
}

// ---- Display form -------------------------------------------------------

struct DisplayCase {
    const char* path;
    // Greatest length of the result in characters; 0 selects the default limit.
    std::uint64_t maximum;
    const char* result;
};

class DisplayTable : public InFolders, public ::testing::WithParamInterface<DisplayCase> {};

// Leading folders are replaced by "/..." until the rest fits.
TEST_P(DisplayTable, ShortensLeadingFolders)
{
    EXPECT_EQ(FileString::DisplayForm(GetParam().path, GetParam().maximum), X(GetParam().result));
}

// "/aa/bb/cc/dd.txt" has 16 characters. With a limit of 15, "/.../cc/dd.txt" fits with 14, whereas
// keeping "bb" would need 17. The last component is never cut, so the result can exceed the limit:
// "/.../dd.txt" has 11 characters for a limit of 10. A name without leading folders stays whole.
INSTANTIATE_TEST_SUITE_P(Paths, DisplayTable, ::testing::Values(
    DisplayCase{"", 0, "<none>"},
    DisplayCase{"/aa/bb/cc/dd.txt", 10, "/.../dd.txt"},
    DisplayCase{"/aa/bb/cc/dd.txt", 0, "/aa/bb/cc/dd.txt"},
    DisplayCase{"/aa/bb/cc/dd.txt", 16, "/aa/bb/cc/dd.txt"},
    DisplayCase{"/aa/bb/cc/dd.txt", 15, "/.../cc/dd.txt"},
    DisplayCase{"/a/b/c", 5, "/.../c"},
    DisplayCase{"/a/b/c", 6, "/a/b/c"},
    DisplayCase{"/aaaaa/b/c", 9, "/.../b/c"},
    DisplayCase{"/averylongname", 5, "/averylongname"},
    DisplayCase{"x.txt", 0, "{cur}/x.txt"}),
    ([](const auto& info) {
        static const char* const kNames[] = {"Empty", "Shortened", "NoLimit", "FitsExactly", "OneShort",
            "ShortPath", "ShortPathFits", "LongFolder", "OneLongName", "Relative"};
        return info.index < std::size(kNames) ? std::string(kNames[info.index])
                                               : "Case" + std::to_string(info.index);
    }));

// Works just around the limit: 489 characters are shown in full, and the 528 of the longest path
// lose their first folder of 21, which gives 4 plus 507, or 511.
TEST(FileStringDisplay, DefaultLimitIs512)
{
    std::string path;
    for (int i = 0; i < 60; ++i)
        path += "/folder" + std::to_string(i % 10);  // 8 characters each
    path += "/file.pdf";
    ASSERT_EQ(path.size(), 489u);
    EXPECT_EQ(FileString::DisplayForm(path, 0), path);
    const std::string longer = "/extra/extra/extra" + path;  // 507 characters
    const std::string longest = std::string("/") + std::string(20, 'x') + longer;  // 528
    const Str shown = FileString::DisplayForm(longest, 0);
    EXPECT_EQ(shown, "/..." + longer);
    EXPECT_LE(shown.size(), 512u);
}

// The third argument only matters for an empty path.
TEST(FileStringDisplay, ShowNoneSwitchesTheEmptyText)
{
    EXPECT_EQ(FileString::DisplayForm("", 0, true), "<none>");
    EXPECT_EQ(FileString::DisplayForm("", 0, false), "");
    EXPECT_EQ(FileString::DisplayForm("/a", 0, false), "/a");
}

// ---- File system --------------------------------------------------------

TEST(FileStringStatus, IsFileAndIsFolderFollowLinks)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.File("f"), "x");
    ASSERT_EQ(::mkdir(dir.File("d").c_str(), 0777), 0);
    ASSERT_EQ(::symlink(dir.File("f").c_str(), dir.File("lf").c_str()), 0);
    ASSERT_EQ(::symlink(dir.File("d").c_str(), dir.File("ld").c_str()), 0);
    ASSERT_EQ(::symlink(dir.File("none").c_str(), dir.File("dangling").c_str()), 0);

    struct Case {
        std::string path;
        bool isFile;
        bool isFolder;
    };
    // Links are judged by their target, so a dangling one is neither file nor folder. Whatever
    // exists and is no folder counts as a file, even the device "/dev/null".
    const std::vector<Case> cases = {
        {dir.File("f"), true, false},      {dir.File("d"), false, true},
        {dir.File("lf"), true, false},     {dir.File("ld"), false, true},
        {dir.File("dangling"), false, false}, {dir.File("none"), false, false},
        {"/dev/null", true, false},        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileString(c.path).IsFile(), c.isFile) << c.path;
        EXPECT_EQ(FileString(c.path).IsFolder(), c.isFolder) << c.path;
    }
}

TEST(FileStringResolve, ReplacesByTheRealPath)
{
    testsupport::TempDir dir;
    // The temporary folder may itself lie behind a link, which Resolve() would replace too.
    const std::string real = testsupport::RealPath(dir.Path());
    ASSERT_EQ(::mkdir(dir.File("d").c_str(), 0777), 0);
    testsupport::WriteFile(dir.File("d/f.txt"), "x");
    ASSERT_EQ(::symlink(dir.File("d").c_str(), dir.File("link").c_str()), 0);

    FileString path(dir.File("link/./../d/f.txt"));
    EXPECT_EQ(path.Resolve(), real + "/d/f.txt");

    FileString empty;
    // Unlike MakeAbsolute(), Resolve() leaves an empty path empty and does not turn it into the
    // current folder.
    EXPECT_EQ(empty.Resolve(), "");
}

// A failed Resolve() must leave the path unchanged, so that the caller can still use or report it.
// The exception names the path and carries no system error.
TEST(FileStringResolve, UnresolvablePathIsErrorAndStays)
{
    testsupport::TempDir dir;
    FileString path(dir.File("missing/f.txt"));
    try {
        path.Resolve();
        FAIL() << "no exception";
    } catch (const FileException& e) {
        EXPECT_EQ(e.GetCode(), 1003);
        EXPECT_EQ(e.GetFileName(), dir.File("missing/f.txt"));
        EXPECT_EQ(e.GetSystemError(), 0);
    }
    EXPECT_EQ(path, dir.File("missing/f.txt"));
}

TEST(FileStringResolve, LongPathsResolveWhole)
{
    testsupport::TempDir dir;
    std::string path = testsupport::RealPath(dir.Path());
    for (int i = 0; i < 15; ++i) {
        path += "/" + std::string(100, 'r');
        ASSERT_EQ(::mkdir(path.c_str(), 0777), 0);
    }
    ASSERT_GT(path.size(), 1500u);
    // Resolve() also removes the "." at the very end, which MakeAbsolute() keeps.
    FileString dotted(path + "/./.");
    EXPECT_EQ(dotted.Resolve(), path);
}

TEST_F(InFolders, SplitGivesTheNonEmptyComponents)
{
    // Filled beforehand to show that Split() replaces the old contents instead of adding to them.
    std::vector<Str> parts{"stale"};
    FileString("/a//b/").Split(parts);
    EXPECT_EQ(parts, (std::vector<Str>{"a", "b"}));

    // A relative path is made absolute before it is split, so the parts begin with those of the
    // current folder.
    FileString("x/y").Split(parts);
    std::vector<Str> expected;
    FileString(mCur + "/x/y").Split(expected);
    EXPECT_EQ(parts, expected);
    EXPECT_EQ(parts.back(), "y");
}

TEST(FileStringAssign, TakesEveryTextType)
{
    FileString path;
    path = std::string("/a") + "/b";
    EXPECT_EQ(path, "/a/b");
    path = Str("/c");
    EXPECT_EQ(path, "/c");
    // A null pointer is accepted and gives an empty path.
    path = static_cast<const char*>(nullptr);
    EXPECT_EQ(path, "");
    // Assign() returns the path itself, so calls can be chained.
    EXPECT_EQ(path.Assign(Str("/d")).Append("e"), "/d/e");
}

// Comparing the addresses shows that the function returns a reference to one lasting object, not a
// new text for each call.
TEST(FileStringSeparator, IsOneSharedSlash)
{
    EXPECT_EQ(FileString::GetSeparator(), "/");
    EXPECT_EQ(&FileString::GetSeparator(), &FileString::GetSeparator());
}

}  // namespace
