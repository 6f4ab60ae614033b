/*
 * Runs directory scans over small trees built in a temporary folder and compares the sequence of
 * hook calls with an expected list of text lines. A scan subclass turns its hook calls into those
 * lines and shortens the temporary path, so the expectations hold wherever the folder lies. The
 * fixture's Run helper shows the order a scan needs: fill a FileSpec, pass it to Init, call Scan,
 * then read the lines. Two table-driven suites cover folder order and pattern matching. Single
 * tests cover links, odd folder names, exceptions and repeated scans, and the last two check
 * FileSpec itself and the state that Init leaves behind.
 */
#include "base/FileTreeScan.h"

#include "ScopedCurrentFolder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using vbs::FileSpec;
using vbs::FileString;
using vbs::FileTreeScan;
using Str = vbs::StringBase<char>;

namespace {

// Records every hook call as a line; the root folder is shown as "{root}".
class RecordingScan : public FileTreeScan {
public:
    // Without a root, paths are recorded unshortened.
    explicit RecordingScan(std::string root = "") : mRoot(std::move(root)) {}

    void OnFolder(const Str& folder, const std::vector<FileString>& subFolders) override
    {
        // Each name brings its own leading blank and the closing bracket another, so one subfolder
        // b gives "[ b ]" and no subfolder gives "[ ]".
        std::string line = "folder " + Short(folder) + " [";
        for (const FileString& name : subFolders)
            line += " " + name;
        lines.push_back(line + " ] name " + Short(Name()));
    }
    void OnFile(const FileString& path) override
    {
        // The count is recorded because it is part of the contract: it starts again at #1 in each
        // folder of a recursive scan and runs on within one folder.
        lines.push_back("file " + Short(path) + " #" + std::to_string(GetFileCount()) + " name " +
                        Short(Name()));
        // The line is stored before the throw, so the path that caused the exception is still the
        // last entry afterwards.
        if (path.find("boom") != std::string::npos)
            throw std::runtime_error("boom");
    }
    void OnFolderDone() override { lines.push_back("done " + Short(Name())); }

    std::vector<std::string> lines;

private:
    // The file name; an empty one (the current folder) reads as "".
    std::string Name() const
    {
        try {
            return GetName();
        } catch (const vbs::FileException&) {
            return "";
        }
    }
    std::string Short(const std::string& path) const
    {
        // The test for an empty root is needed because an empty prefix matches any path, which
        // would put "{root}" in front of relative results too. With root /tmp/t, the path /tmp/t/a
        // becomes "{root}/a".
        if (!mRoot.empty() && path.compare(0, mRoot.size(), mRoot) == 0)
            return "{root}" + path.substr(mRoot.size());
        return path;
    }

    std::string mRoot;
};

class FileTreeScanTest : public ::testing::Test {
protected:
    // A failed ASSERT leaves only this helper, not the test that called it. mkdir creates a single
    // level, so callers must make parents first.
    void MakeFolder(const std::string& name) const { ASSERT_EQ(::mkdir(mDir.File(name).c_str(), 0777), 0); }
    void Put(const std::string& name) const { testsupport::WriteFile(mDir.File(name), "x"); }
    // A tree a/b/c with one text file and one other file on each level.
    void MakeTree() const
    {
        MakeFolder("a");
        MakeFolder("a/b");
        MakeFolder("a/b/c");
        for (const char* name : {"a/one.txt", "a/skip.dat", "a/b/two.txt", "a/b/c/three.txt", "a/b/c/x.dat"})
            Put(name);
    }

    // Scans with a fresh spec and a fresh recorder on every call, so one call's lines never mix
    // with another's. Patterns are added flagged, in the order given, which is also the order
    // their matches are listed in.
    std::vector<std::string> Run(const std::string& folder, bool recursive, const std::vector<const char*>& patterns,
                                 std::uint32_t options = 0)
    {
        FileSpec spec;
        spec.SetFolder(folder.c_str(), recursive);
        for (const char* pattern : patterns)
            spec.AddPattern(pattern, true);
        RecordingScan scan(mDir.Path());
        scan.Init(spec, options, 0);
        scan.Scan();
        return scan.lines;
    }

    testsupport::TempDir mDir;
};

struct TreeCase {
    const char* label;
    bool recursive;
    // Passed to Init unchanged; it decides whether a folder's done hook comes before or after its
    // subfolders.
    std::uint32_t options;
    std::vector<std::string> lines;
};

class TreeTable : public FileTreeScanTest, public ::testing::WithParamInterface<TreeCase> {};

// The same tree serves every case, so differences in the expected lines come from the recursive
// flag and the options alone.
TEST_P(TreeTable, ReportsDepthFirst)
{
    MakeTree();
    EXPECT_EQ(Run(mDir.File("a"), GetParam().recursive, {"*.txt"}, GetParam().options), GetParam().lines);
}

// The .dat files are missing from the lists because the pattern is *.txt. With no options a folder
// is finished before its subfolder starts; with kDoneAfterSubFolders the done lines come back in
// reverse, c, b, a. Without recursion the list passed to OnFolder is empty although a does contain
// b. 0xEF sets the low eight bits except 0x10 and must give the same lines as no options.
INSTANTIATE_TEST_SUITE_P(Orders, TreeTable, ::testing::Values(
    TreeCase{"DoneBeforeSubFolders", true, 0, {
        "folder {root}/a [ b ] name {root}/a",
        "file {root}/a/one.txt #1 name {root}/a/one.txt",
        "done {root}/a",
        "folder {root}/a/b [ c ] name {root}/a/b",
        "file {root}/a/b/two.txt #1 name {root}/a/b/two.txt",
        "done {root}/a/b",
        "folder {root}/a/b/c [ ] name {root}/a/b/c",
        "file {root}/a/b/c/three.txt #1 name {root}/a/b/c/three.txt",
        "done {root}/a/b/c"}},
    TreeCase{"DoneAfterSubFolders", true, FileTreeScan::kDoneAfterSubFolders, {
        "folder {root}/a [ b ] name {root}/a",
        "file {root}/a/one.txt #1 name {root}/a/one.txt",
        "folder {root}/a/b [ c ] name {root}/a/b",
        "file {root}/a/b/two.txt #1 name {root}/a/b/two.txt",
        "folder {root}/a/b/c [ ] name {root}/a/b/c",
        "file {root}/a/b/c/three.txt #1 name {root}/a/b/c/three.txt",
        "done {root}/a/b/c",
        "done {root}/a/b",
        "done {root}/a"}},
    TreeCase{"NotRecursive", false, 0, {
        "folder {root}/a [ ] name {root}/a",
        "file {root}/a/one.txt #1 name {root}/a/one.txt",
        "done {root}/a"}},
    TreeCase{"OtherOptionBitsChangeNothing", false, 0xEF, {
        "folder {root}/a [ ] name {root}/a",
        "file {root}/a/one.txt #1 name {root}/a/one.txt",
        "done {root}/a"}}),
    [](const ::testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.label); });

struct PatternCase {
    const char* label;
    std::vector<const char*> patterns;
    // Expected paths in reporting order: sorted within one pattern, but not across patterns.
    std::vector<std::string> files;
};

class PatternTable : public FileTreeScanTest, public ::testing::WithParamInterface<PatternCase> {};

// The entries are those of the system's glob over folder + pattern: sorted,
// dot files only for dot patterns, folders included, one list per pattern.
TEST_P(PatternTable, ListsTheGlobMatches)
{
    // The names are created out of order, so a sorted result cannot simply be the order of
    // creation.
    for (const char* name : {"zeta.txt", "alpha.txt", "Beta.txt", ".hidden.txt", "mid.pdf", "a1.txt", "a22.txt"})
        Put(name);
    MakeFolder("folder.txt");
    std::vector<std::string> lines = Run(mDir.Path(), false, GetParam().patterns);
    // The first and last lines belong to the folder and done hooks. The check must be fatal, since
    // with fewer than two lines the iterator range below would be invalid.
    ASSERT_GE(lines.size(), 2u);
    std::vector<std::string> files(lines.begin() + 1, lines.end() - 1);
    // "file " is 5 characters long. For "file {root}/a1.txt #1 ..." the " #" is found at 18, so 18
    // - 5 = 13 characters remain: "{root}/a1.txt".
    for (std::string& line : files)
        line = line.substr(5, line.find(" #") - 5);  // the path of "file <path> #n ..."
    EXPECT_EQ(files, GetParam().files);
}

// Capital letters sort before small ones, so Beta.txt leads. The "?" stands for exactly one
// character, so a?.txt takes a1.txt but not a22.txt. zeta.txt matches both z* and zeta.* and is
// listed twice, with the match of the pattern between them in the middle.
INSTANTIATE_TEST_SUITE_P(Patterns, PatternTable, ::testing::Values(
    PatternCase{"StarSortedWithFolders", {"*.txt"},
                {"{root}/Beta.txt", "{root}/a1.txt", "{root}/a22.txt", "{root}/alpha.txt", "{root}/folder.txt",
                 "{root}/zeta.txt"}},
    PatternCase{"DotPattern", {".*.txt"}, {"{root}/.hidden.txt"}},
    PatternCase{"Question", {"a?.txt"}, {"{root}/a1.txt"}},
    PatternCase{"Bracket", {"[Bz]*"}, {"{root}/Beta.txt", "{root}/zeta.txt"}},
    PatternCase{"NoMatch", {"*.none"}, {}},
    PatternCase{"TwoPatternsNotMerged", {"z*", "*.pdf", "zeta.*"},
                {"{root}/zeta.txt", "{root}/mid.pdf", "{root}/zeta.txt"}},
    PatternCase{"NoPatterns", {}, {}}),
    [](const ::testing::TestParamInfo<PatternCase>& info) { return std::string(info.param.label); });

// A link to a folder counts as a file entry and is left out of the subfolder list. As the scan is
// recursive, following the link would have added a line for inside.txt.
TEST_F(FileTreeScanTest, LinksToFoldersAreReportedNotDescended)
{
    MakeFolder("top");
    MakeFolder("elsewhere");
    Put("elsewhere/inside.txt");
    // The first argument is the target, the second the link to be created.
    ASSERT_EQ(::symlink(mDir.File("elsewhere").c_str(), mDir.File("top/link").c_str()), 0);
    const std::vector<std::string> expected = {
        "folder {root}/top [ ] name {root}/top",
        "file {root}/top/link #1 name {root}/top/link",
        "done {root}/top"};
    EXPECT_EQ(Run(mDir.File("top"), true, {"*"}), expected);
}

// An empty folder is the current folder: bare patterns, relative results, no
// descent even for a recursive specification.
TEST_F(FileTreeScanTest, EmptyFolderScansTheCurrentFolder)
{
    for (const char* name : {"Task2.vbc", "Task1.vbc", "Other.vbc"})
        Put(name);
    MakeFolder("sub");
    Put("sub/Task3.vbc");
    testsupport::ScopedCurrentFolder enter(mDir.Path());
    // The two blanks after "folder" surround the empty folder text, and the empty names come from
    // GetName throwing, which the recorder turns into "". The file paths are relative, so they
    // carry no "{root}".
    const std::vector<std::string> expected = {
        "folder  [ ] name ",
        "file Task1.vbc #1 name Task1.vbc",
        "file Task2.vbc #2 name Task2.vbc",
        "done "};
    EXPECT_EQ(Run("", true, {"Task*.vbc"}), expected);
}

// Wildcards in the folder part take part in the expansion.
TEST_F(FileTreeScanTest, FolderTextIsPartOfThePattern)
{
    MakeFolder("d1");
    MakeFolder("d2");
    Put("d1/x.txt");
    Put("d2/y.txt");
    const std::vector<std::string> lines = Run(mDir.File("d*"), false, {"*.txt"});
    // The folder hooks get the text d* as it was given, while the files get the real paths. Both
    // matching folders belong to one listing, so the count runs on from #1 to #2.
    const std::vector<std::string> expected = {
        "folder {root}/d* [ ] name {root}/d*",
        "file {root}/d1/x.txt #1 name {root}/d1/x.txt",
        "file {root}/d2/y.txt #2 name {root}/d2/y.txt",
        "done {root}/d*"};
    EXPECT_EQ(lines, expected);
}

// A folder that does not exist is not an error: the scan throws nothing and still calls both
// folder hooks, with no file between them.
TEST_F(FileTreeScanTest, MissingFolderReportsOnlyTheFolderHooks)
{
    const std::vector<std::string> expected = {"folder {root}/none [ ] name {root}/none", "done {root}/none"};
    EXPECT_EQ(Run(mDir.File("none"), true, {"*"}), expected);
}

TEST_F(FileTreeScanTest, HookExceptionEndsTheScan)
{
    for (const char* name : {"a.txt", "boom.txt", "c.txt"})
        Put(name);
    FileSpec spec;
    spec.SetFolder(mDir.Path().c_str(), false);
    spec.AddPattern("*.txt", false);
    RecordingScan scan(mDir.Path());
    scan.Init(spec, 0, 0);
    EXPECT_THROW(scan.Scan(), std::runtime_error);
    // The three lines are the folder, a.txt and boom.txt. c.txt is never reached and the done hook
    // is not called once an exception has left OnFile.
    ASSERT_EQ(scan.lines.size(), 3u);
    EXPECT_EQ(scan.lines.back().substr(0, 19), "file {root}/boom.tx");
    // The name is not reset by the exception, so a caller can still ask which file was being
    // handled.
    EXPECT_EQ(scan.GetName(), mDir.File("boom.txt"));
}

TEST_F(FileTreeScanTest, RepeatedScansReadAfresh)
{
    FileSpec spec;
    spec.SetFolder(mDir.Path().c_str(), false);
    spec.AddPattern("*.txt", true);
    RecordingScan scan(mDir.Path());
    scan.Init(spec, 0, 0);
    scan.Scan();
    // An empty folder gives the folder and done lines only. The recorder is never cleared, so the
    // second scan adds folder, file and done to reach 5.
    EXPECT_EQ(scan.lines.size(), 2u);
    Put("new.txt");
    scan.Scan();
    EXPECT_EQ(scan.lines.size(), 5u);
    // After a finished scan the name is the folder's again, not that of the last file.
    EXPECT_EQ(scan.GetName(), mDir.Path());
}

TEST(FileSpecTest, FieldsAndCopies)
{
    FileSpec spec;
    EXPECT_FALSE(spec.IsRecursive());
    EXPECT_FALSE(spec.IsAnyPatternFlagged());
    EXPECT_EQ(spec.GetFolder(), "");
    // A null folder is stored as empty text, and the recursive flag is still taken over.
    spec.SetFolder(nullptr, true);
    EXPECT_TRUE(spec.IsRecursive());
    EXPECT_EQ(spec.GetFolder(), "");
    spec.SetFolder("/x", false);
    spec.AddPattern("*.a", false);
    EXPECT_FALSE(spec.IsAnyPatternFlagged());
    // A null pattern becomes an empty one that keeps its place in the list and its flag. One
    // flagged pattern is enough for IsAnyPatternFlagged, although the first is unflagged.
    spec.AddPattern(nullptr, true);
    EXPECT_TRUE(spec.IsAnyPatternFlagged());
    EXPECT_EQ(spec.GetPatterns(), (std::vector<Str>{"*.a", ""}));
    EXPECT_FALSE(spec.GetPatternFlag(0));
    EXPECT_TRUE(spec.GetPatternFlag(1));

    FileSpec copy;
    copy = spec;
    // Assigning a spec to itself must keep its folder, patterns and flags, which the checks below
    // read back.
    copy = copy;
    EXPECT_EQ(copy.GetFolder(), "/x");
    EXPECT_EQ(copy.GetPatterns(), spec.GetPatterns());
    EXPECT_TRUE(copy.IsAnyPatternFlagged());
    EXPECT_TRUE(copy.GetPatternFlag(1));
}

TEST(FileTreeScanInit, SetsFlagsNameAndIndex)
{
    testsupport::TempDir dir;
    FileSpec spec;
    spec.SetFolder(dir.Path().c_str(), true);
    spec.AddPattern("*.a", false);
    spec.AddPattern("*.b", false);
    FileTreeScan scan;
    scan.Init(spec, 0x10, 0x3);
    // The passed 0x3 survives and 0x100 is added to it, while the options stay separate and do not
    // enter the flags.
    EXPECT_EQ(scan.GetFlags(), 0x103u);
    EXPECT_EQ(scan.GetOptions(), 0x10u);
    EXPECT_EQ(scan.GetName(), dir.Path());

    // GetFiles advances the pattern index of the spec it is given, so a copy is passed. The index
    // ends at 2, past both patterns.
    FileSpec listing(spec);
    std::vector<FileString> paths{"stale"};
    // Earlier contents of the output list are dropped even when nothing matches, so a caller can
    // reuse one list.
    EXPECT_EQ(scan.GetFiles(FileString(dir.Path()), listing, paths), 0u);
    EXPECT_TRUE(paths.empty());
    EXPECT_EQ(listing.GetPatternIndex(), 2u);
    std::vector<FileString> names{"stale"};
    // An empty folder has no subfolders to report, in keeping with the scan of the current folder,
    // which does not descend.
    EXPECT_EQ(scan.GetSubFolders(FileString(), names), 0u);
    EXPECT_TRUE(names.empty());
}

}  // namespace
