/*
 * Checks that vbs::FileException puts its file name into the message as "%1" and moves the
 * caller's parameters up by one place. File name and system error are set after construction
 * through chained setters, and what() then builds the text. The message prefix is shared by the
 * whole program, so the fixture sets and clears it.
 */
#include "base/FileException.h"

#include <gtest/gtest.h>

#include <string>

using vbs::FileException;

namespace {

// No start-up object exists in this program, so messages begin with the
// program's file name.
class FileExceptionMessage : public ::testing::Test {
protected:
    void SetUp() override { vbs::Exception::SetMessagePrefix("VX"); }
    void TearDown() override { vbs::Exception::SetMessagePrefix(""); }
};

// One exception and the part of its message that depends on the file name and parameters.
struct MessageCase {
    std::int64_t code;
    const char* fileName;
    const char* parameter1;
    const char* parameter2;
    const char* body;  // the message after the prefix and number
};

class FileExceptionTable : public FileExceptionMessage, public ::testing::WithParamInterface<MessageCase> {};

// Only the end of the message is compared, so the program name in front does not matter. The third
// parameter has no place left once the file name comes first, and the system error 13 must not
// appear by itself: "(system error p1)" shows parameter 1.
TEST_P(FileExceptionTable, ShowsTheFileForPercentOne)
{
    const MessageCase& c = GetParam();
    FileException e(c.code, c.parameter1, c.parameter2, "never shown");
    e.SetFileName(c.fileName).SetSystemError(13);
    const std::string message = e.what();
    const std::string tail = std::to_string(c.code) + " - " + c.body + ".";
    // Stops here if the message is too short; otherwise the subtraction below would wrap around
    // and substr() would throw.
    ASSERT_GE(message.size(), tail.size()) << message;
    EXPECT_EQ(message.substr(message.size() - tail.size()), tail) << message;
    EXPECT_NE(message.find(": fatal error VX"), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(Codes, FileExceptionTable, ::testing::Values(
    MessageCase{1001, "/Users/a/Task1.vbc", "", "", "file /Users/a/Task1.vbc not found"},
    MessageCase{1001, "", "", "", "file <none> not found"},
    MessageCase{1002, "/a/b", "", "", "folder not found: /a/b"},
    MessageCase{1125, "/etc/x", "p1", "p2", "registry parameter setting for /etc/x cannot be accessed (system error p1)"},
    MessageCase{1138, "/f", "p1", "p2", "/f cannot be installed: file p2 not found"}),
    [](const auto& info) {
        // Code 1001 occurs twice, and test names have to be unique.
        return "Code" + std::to_string(info.param.code) + (*info.param.fileName ? "" : "_NoFile");
    });

// The name has 100 times 7 plus 9, that is 709 characters. The message drops leading folders and
// puts "/..." in their place but keeps the end, while GetFileName() still returns the full name.
TEST_F(FileExceptionMessage, LongNamesAreShortened)
{
    std::string name;
    for (int i = 0; i < 100; ++i)
        name += "/folder";
    name += "/file.txt";
    FileException e(1001);
    e.SetFileName(name);
    const std::string message = e.what();
    const std::string tail = "/folder/file.txt not found.";
    EXPECT_NE(message.find(" - file /.../folder/"), std::string::npos) << message;
    EXPECT_EQ(message.substr(message.size() - tail.size()), tail) << message;
    EXPECT_LT(message.size(), name.size());
    EXPECT_EQ(e.GetFileName(), name);
}

// Copy construction and assignment have to carry the two fields added to those of the base class.
TEST(FileExceptionFields, CopiesKeepFileAndSystemError)
{
    FileException e(1010, "a");
    e.SetFileName("/x").SetSystemError(28);
    const FileException copy(e);
    EXPECT_EQ(copy.GetCode(), 1010);
    EXPECT_EQ(copy.GetParameter(1), "a");
    EXPECT_EQ(copy.GetFileName(), "/x");
    EXPECT_EQ(copy.GetSystemError(), 28);
    FileException assigned;
    assigned = e;
    EXPECT_EQ(assigned.GetFileName(), "/x");
    EXPECT_EQ(assigned.GetSystemError(), 28);
    EXPECT_STREQ(assigned.what(), e.what());
}

}  // namespace
