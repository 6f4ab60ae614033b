/*
 * Checks how vbs::Exception turns a code, up to three parameters and a location into its message
 * line. The line consists of the program name, the location, the severity, the prefixed number and
 * the catalogue text. The message prefix is static state shared by the whole program, so the
 * fixture sets it before each of its tests and clears it afterwards.
 */
#include "base/Exception.h"

#include "base/ErrorLocation.h"
#include "base/MessageCatalogue.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstring>

using vbs::Exception;
using Str = vbs::StringBase<char>;

namespace {

// No start-up object exists in this program, so messages begin with the
// program's file name.
class ExceptionMessage : public ::testing::Test {
protected:
    void SetUp() override { Exception::SetMessagePrefix("VX"); }
    void TearDown() override { Exception::SetMessagePrefix(""); }
};

// Constructor arguments of one exception and the complete line that what() has to return for them.
struct MessageCase {
    std::int64_t code;
    const char* p1;
    const char* p2;
    const char* p3;
    const char* location;
    const char* message;
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << "code " << c.code << " [" << c.p1 << "]"; }

// Joins the prefix fixture with the parameter interface, so table cases run with the prefix "VX"
// too.
class ExceptionMessageTable : public ExceptionMessage, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(ExceptionMessageTable, BuildsTheMessageLine)
{
    const MessageCase& c = GetParam();
    const Exception e(c.code, c.p1, c.p2, c.p3, c.location);
    EXPECT_STREQ(e.what(), c.message);
}

// The severity follows the code: below 2000 fatal error, from 2000 to 3999 error, from 4000 on
// warning. Codes 1000, 2000 and 4000 take parameter 1 as the text itself and print no number.
// Codes without a catalogue text list the code and the parameters that are not empty. In the last
// case the code is 4294968297: its low half prints as 1001, but the whole value makes it a
// warning.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExceptionMessageTable,
    ::testing::Values(
        MessageCase{1147, "", "", "", "task x", "ExceptionTest, task x: fatal error VX1147 - item not found."},
        MessageCase{2020, "abc", "", "", "", "ExceptionTest: error VX2020 - decimal number expected: abc."},
        MessageCase{1000, "Invalid profiling mode!", "", "", "", "ExceptionTest: fatal error - Invalid profiling mode!."},
        MessageCase{5000, "p", "", "", "", "ExceptionTest: warning VX5000 - Undocumented/internal (5000, p)."},
        MessageCase{5000, "", "", "", "", "ExceptionTest: warning VX5000 - Undocumented/internal (5000)."},
        MessageCase{5001, "a", "", "c", "", "ExceptionTest: warning VX5001 - Undocumented/internal (5001, a, c)."},
        // Free texts: "%1" takes parameter 2, "%2" parameter 3; "%3" is never filled.
        MessageCase{2000, "bad %1", "x", "y", "", "ExceptionTest: error - bad x."},
        MessageCase{4000, "%1/%2/%3", "x", "y", "", "ExceptionTest: warning - x/y/."},
        MessageCase{1999, "", "", "", "", "ExceptionTest: fatal error VX1999 - Undocumented/internal (1999)."},
        MessageCase{3999, "", "", "", "", "ExceptionTest: error VX3999 - Undocumented/internal (3999)."},
        MessageCase{4001, "", "", "", "", "ExceptionTest: warning VX4001 - Undocumented/internal (4001)."},
        MessageCase{-1, "", "", "", "", "ExceptionTest: fatal error VX-1 - Undocumented/internal (-1)."},
        MessageCase{1313, "2011-2-30", "", "", "", "ExceptionTest: fatal error VX1313 - Invalid date/time: 2011-2-30."},
        // A catalogue text never reads a fourth argument.
        MessageCase{1126, "a", "b", "c", "", "ExceptionTest: fatal error VX1126 - \"c\" in registry for a cannot be changed (system error b)."},
        // The printed number is the low 32 bits as a signed number; the
        // severity uses the whole code.
        MessageCase{0x100000000LL + 1001, "f", "", "", "", "ExceptionTest: warning VX1001 - file f not found."}),
    [](const auto& info) {
        // Test names may not contain a minus sign, so -1 becomes "CodeMinus1". The suffix tells
        // apart the two cases with code 5000.
        const std::string code = std::to_string(info.param.code);
        return "Code" + (code[0] == '-' ? "Minus" + code.substr(1) : code) + (*info.param.p1 ? "_WithText" : "");
    });

// The catalogue is searched by the low 32 bits as an unsigned decimal number, so -2 finds the key
// "4294967294", while the message still prints -2.
TEST_F(ExceptionMessage, NegativeCodeUsesTheUnsignedKey)
{
    vbs::RegisterMessageTable(new vbs::MessageTable{{"4294967294", "minus two %1"}});
    const Exception e(-2, "x");
    EXPECT_STREQ(e.what(), "ExceptionTest: fatal error VX-2 - minus two x.");
}

TEST_F(ExceptionMessage, WhatTwiceGivesTheSameText)
{
    const Exception e(1001, "a");
    // Copied into a string, because a second call to what() could write to the same buffer.
    const std::string first = e.what();
    EXPECT_EQ(first, e.what());
    EXPECT_EQ(first, e.GetText());
}

// A copy builds its message in a buffer of its own, so its pointer differs from the original's
// although the texts match. Self-assignment must leave the fields intact.
TEST_F(ExceptionMessage, CopiesTakeTheFieldsNotTheBuffer)
{
    Exception e(1001, "a", "b", "c", "here");
    const char* original = e.what();
    Exception copy(e);
    EXPECT_NE(copy.what(), original);
    EXPECT_STREQ(copy.what(), e.what());
    Exception assigned;
    assigned = e;
    EXPECT_EQ(assigned.GetCode(), 1001);
    EXPECT_EQ(assigned.GetParameter(3), "c");
    EXPECT_EQ(assigned.GetLocation(), "here");
    assigned = assigned;
    EXPECT_EQ(assigned.GetCode(), 1001);
}

// The message reflects the fields as they are after the setters, not as they were at construction.
// A parameter number past the third gives an empty text.
TEST_F(ExceptionMessage, CatchersMayRewriteTheFields)
{
    Exception e(1001, "a");
    e.SetCode(1003);
    e.SetParameter(1, "b");
    e.SetLocation("loc");
    EXPECT_STREQ(e.what(), "ExceptionTest, loc: fatal error VX1003 - file b cannot be opened.");
    EXPECT_EQ(e.GetParameter(4), "");
}

TEST_F(ExceptionMessage, DefaultIsCodeZero)
{
    const Exception e;
    EXPECT_EQ(e.GetCode(), 0);
    EXPECT_STREQ(e.what(), "ExceptionTest: fatal error VX0 - Undocumented/internal (0).");
}

TEST_F(ExceptionMessage, TakesTheLocationOfTheScopes)
{
    vbs::ErrorLocation outer("task x", false);
    {
        // The location is picked up while the exception is constructed, from the scopes open at
        // that moment.
        const Exception e(1147);
        EXPECT_EQ(e.GetLocation(), "task x");
    }
    // A given location is shown after the enclosing scope.
    const Exception given(1147, "", "", "", "value y");
    EXPECT_EQ(given.GetLocation(), "task x, value y");
    EXPECT_STREQ(given.what(), "ExceptionTest, task x, value y: fatal error VX1147 - item not found.");
}

// Runs without the fixture and so has to leave the prefix empty itself, which the null pointer
// does. With an empty prefix the bare number is printed.
TEST(ExceptionPrefix, CutToElevenCharacters)
{
    Exception::SetMessagePrefix("ABCDEFGHIJKLMNOP");
    EXPECT_STREQ(Exception::GetMessagePrefix(), "ABCDEFGHIJK");
    Exception::SetMessagePrefix(nullptr);
    EXPECT_STREQ(Exception::GetMessagePrefix(), "");
    const Exception e(1147);
    EXPECT_STREQ(e.what(), "ExceptionTest: fatal error 1147 - item not found.");
}

}  // namespace
