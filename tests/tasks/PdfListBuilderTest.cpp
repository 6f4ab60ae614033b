/*
 * Checks which paths a search specification yields on a small real folder tree. ListOf runs the
 * whole path: it builds a PdfListBuilder from the specification, lets PlimoPdfTreeScan fill it,
 * and returns the files as plain strings. The fixture makes a new tree for each test, and the
 * expected lists are compared in order.
 */
#include "tasks/PdfListBuilder.h"

#include "TestSupport.h"
#include "tasks/PlimoPdfTreeScan.h"
#include "../base/ScopedCurrentFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using testsupport::RealPath;
using testsupport::ScopedCurrentFolder;
using testsupport::TempDir;
using testsupport::WriteFile;

// The scan works on `list`, so Scan() has to run before GetFiles() is read.
std::vector<std::string> ListOf(const std::string& spec)
{
    PdfListBuilder list{vbs::FileString(spec)};
    PlimoPdfTreeScan<PdfListBuilder> scan(list);
    scan.Scan();
    std::vector<std::string> paths;
    for (const vbs::FileString& path : list.GetFiles())
        paths.push_back(path);
    return paths;
}

class PdfListBuilderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Expected paths are built from this resolved form, since a temporary folder may be
        // reached through a symbolic link.
        mRoot = RealPath(mDir.Path());
        ::mkdir((mRoot + "/one").c_str(), 0700);
        ::mkdir((mRoot + "/two").c_str(), 0700);
        ::mkdir((mRoot + "/b.pdf").c_str(), 0700);
        ::mkdir((mRoot + "/one/deeper").c_str(), 0700);
        for (const char* name : {"a.pdf", "c.pdf", "notes.txt", "one/report1.pdf", "one/report22.pdf",
                                 "two/report2.pdf", "two/other.pdf", "one/deeper/d.pdf"})
            WriteFile(mRoot + "/" + name, "%PDF-1.4\n");
    }

    TempDir mDir;
    std::string mRoot;
};

TEST_F(PdfListBuilderTest, RelativeSpecificationIsTakenInTheCurrentFolder)
{
    ScopedCurrentFolder here(mRoot);
    PdfListBuilder list{vbs::FileString("*.pdf")};
    EXPECT_EQ(std::string(list.SearchPath()), mRoot);
    EXPECT_EQ(std::string(list.SearchFileSpec()), "*.pdf");
    // A folder that matches is listed like a file; subfolders are not searched.
    EXPECT_EQ(ListOf("*.pdf"),
              (std::vector<std::string>{mRoot + "/a.pdf", mRoot + "/b.pdf", mRoot + "/c.pdf"}));
}

// "?" stands for exactly one character, so report22.pdf is left out, and "*" covers one folder
// level.
TEST_F(PdfListBuilderTest, WildcardsInTheFolderPartListEveryMatchingFolder)
{
    EXPECT_EQ(ListOf(mRoot + "/*/report?.pdf"),
              (std::vector<std::string>{mRoot + "/one/report1.pdf", mRoot + "/two/report2.pdf"}));
}

TEST_F(PdfListBuilderTest, SpecificationInTheRootFolderSearchesTheRoot)
{
    ScopedCurrentFolder here(mRoot);
    // This file would be found if the search wrongly used the current folder in place of "/", so
    // the empty list below is meaningful.
    WriteFile(mRoot + "/only-here.plimo-list-test", "x");
    PdfListBuilder list{vbs::FileString("/*.plimo-list-test")};
    EXPECT_EQ(std::string(list.SearchPath()), "/");
    EXPECT_EQ(std::string(list.SearchFileSpec()), "*.plimo-list-test");
    EXPECT_TRUE(ListOf("/*.plimo-list-test").empty());
}

TEST_F(PdfListBuilderTest, MissingFolderOrNoMatchGivesAnEmptyList)
{
    EXPECT_TRUE(ListOf(mRoot + "/missing/*.pdf").empty());
    EXPECT_TRUE(ListOf(mRoot + "/*.doc").empty());
}

TEST_F(PdfListBuilderTest, TwoBuildersGiveTheSameList)
{
    const std::string spec = mRoot + "/*/*.pdf";
    const std::vector<std::string> first = ListOf(spec);
    // The four are report1 and report22 in "one", report2 and other in "two"; a.pdf lies too high
    // and deeper/d.pdf too low for the pattern.
    EXPECT_EQ(first.size(), 4u);
    EXPECT_EQ(first, ListOf(spec));
}

}  // namespace
