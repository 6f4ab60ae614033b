/*
 * Exercises the Parsing scanner, which walks a cursor through a text and reads numbers,
 * hexadecimal bytes, GUIDs and single characters. Scan runs one read and records either the value
 * with the remaining text or the error code with the quoted text, and the table tests compare that
 * record with the expected one. Flags passed to each read change its rules, so many cases repeat a
 * text with other flags. The tests at the end drive a scanner directly, because there the cursor
 * left by one call is the start of the next.
 */
#include "base/settings/Parsing.h"

#include "base/Exception.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace {

using vbs::Parsing;

// What one read gives: a value and where the cursor stands, or an error code
// with its offending text.
struct Outcome {
    // Kept apart from the code so that a test can tell a successful read from an exception before
    // it looks at the other fields.
    bool threw = false;
    std::int64_t code = 0;
    std::string offending;
    std::uint32_t value = 0;
    std::string rest;  // the text from the cursor on
};

// When the read throws, value and rest keep their defaults and mean nothing; callers have to look
// at threw first.
Outcome Scan(const std::string& text, const std::function<std::uint32_t(Parsing&)>& read)
{
    Outcome outcome;
    Parsing scanner(text.c_str());
    try {
        outcome.value = read(scanner);
        outcome.rest = scanner.GetCursor();
    } catch (const vbs::Exception& e) {
        outcome.threw = true;
        outcome.code = e.GetCode();
        outcome.offending = e.GetParameter(1);
        // The reads in these tables give no detail text of their own, so the second parameter has
        // to be empty.
        EXPECT_EQ(e.GetParameter(2), "");
    }
    return outcome;
}

struct NumberCase {
    // Becomes part of the name of the generated test, so it has to be unique and made of letters
    // and digits.
    const char* name;
    std::string text;
    bool number;  // ReadNumber, else ReadDecimal
    // The bits combine. As the cases show, 0x1 skips blanks around the number, 0x4 accepts an
    // overflow, 0x8 reads a leading zero as octal and 0x800 reads hexadecimal digits without a
    // prefix.
    int flags;
    // 0 sets no limit beyond the 32 bits of the result, as DecimalLimit shows.
    std::uint32_t maximum;
    std::uint32_t value;   // when no error
    std::string rest;      // when no error
    std::int64_t code;     // 0: no error
    std::string offending;
};

class ParsingNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ParsingNumbers, ReadsOrThrows)
{
    const NumberCase& c = GetParam();
    const Outcome o = Scan(c.text, [&](Parsing& p) {
        return c.number ? p.ReadNumber(c.flags, c.maximum) : p.ReadDecimal(c.flags, c.maximum);
    });
    if (c.code == 0) {
        // Ends the test on an unexpected exception, since the comparisons below would only see
        // default values.
        ASSERT_FALSE(o.threw) << "code " << o.code << " for " << o.offending;
        EXPECT_EQ(o.value, c.value);
        EXPECT_EQ(o.rest, c.rest);
    } else {
        ASSERT_TRUE(o.threw) << "value " << o.value;
        EXPECT_EQ(o.code, c.code);
        EXPECT_EQ(o.offending, c.offending);
    }
}

const bool kDec = false;
const bool kNum = true;

// With 0x4 a decimal overflow stops at FFFFFFFF, while octal and hexadecimal wrap: hexadecimal
// 100000001 is 2 to the power 32 plus 1 and gives 1. Without that flag both throw 2005, but they
// quote differently. Decimal quotes the whole number; octal and bare hexadecimal quote only the
// digits before the one that overflowed, so 100000000 is reported as 10000000. A value above the
// maximum is quoted whole. Octal reading stops at a digit it does not know, so 09 gives 0 and
// leaves the 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParsingNumbers,
    ::testing::Values(
        // Decimal: the 32-bit limit, saturation, a maximum, blanks.
        NumberCase{"DecimalLimit", "4294967295", kDec, 0, 0, 0xFFFFFFFFu, "", 0, ""},
        NumberCase{"DecimalOverflow", "4294967296", kDec, 0, 0, 0, "", 2005, "4294967296"},
        NumberCase{"DecimalSaturates", "4294967296", kDec, 0x4, 0, 0xFFFFFFFFu, "", 0, ""},
        NumberCase{"DecimalTwoToSixtyFour", "18446744073709551616 x", kDec, 0, 0, 0, "", 2005,
                   "18446744073709551616"},
        NumberCase{"DecimalAboveMaximum", "65536", kDec, 0, 0xFFFF, 0, "", 2005, "65536"},
        NumberCase{"DecimalAtMaximum", "65535", kDec, 0, 0xFFFF, 65535, "", 0, ""},
        NumberCase{"DecimalSkipsBlanks", "  12  x", kDec, 0x1, 0, 12, "x", 0, ""},
        NumberCase{"DecimalKeepsBlanks", "12  x", kDec, 0, 0, 12, "  x", 0, ""},
        NumberCase{"DecimalMinusOne", "-1", kDec, 0, 0, 0, "", 2020, "-1"},
        NumberCase{"DecimalLetters", "abc def", kDec, 0, 0, 0, "", 2020, "abc"},
        NumberCase{"DecimalWordEndsAtLineEnd", "a\nxyz", kDec, 0, 0, 0, "", 2020, "a"},
        NumberCase{"DecimalEmpty", "", kDec, 0, 0, 0, "", 2020, ""},
        // Numbers: hexadecimal, octal, decimal with a leading zero.
        NumberCase{"HexPrefix", "0x1F", kNum, 0, 0, 31, "", 0, ""},
        NumberCase{"HexPrefixUpper", "0X1f;", kNum, 0, 0, 31, ";", 0, ""},
        NumberCase{"LeadingZeroDecimal", "017", kNum, 0, 0, 17, "", 0, ""},
        NumberCase{"LeadingZeroOctal", "017", kNum, 0x8, 0, 15, "", 0, ""},
        NumberCase{"OctalStopsAtNine", "09", kNum, 0x8, 0, 0, "9", 0, ""},
        NumberCase{"OctalOverflow", "040000000000", kNum, 0x8, 0, 0, "", 2005, "04000000000"},
        NumberCase{"OctalWraps", "040000000001", kNum, 0xC, 0, 1, "", 0, ""},
        NumberCase{"HexWithoutDigit", "0xg", kNum, 0, 0, 0, "", 2021, "0xg"},
        NumberCase{"NumberLetters", "abc", kNum, 0, 0, 0, "", 2021, "abc"},
        NumberCase{"NumberMinusOne", "-1", kNum, 0, 0, 0, "", 2021, "-1"},
        NumberCase{"NumberDecimalOverflow", "99999999999", kNum, 0, 0, 0, "", 2005,
                   "99999999999"},
        NumberCase{"BareHexMax", "FFFFFFFF", kNum, 0x800, 0, 0xFFFFFFFFu, "", 0, ""},
        NumberCase{"BareHexOverflow", "100000000", kNum, 0x800, 0, 0, "", 2005, "10000000"},
        NumberCase{"BareHexWraps", "100000001", kNum, 0x804, 0, 1, "", 0, ""},
        NumberCase{"BareHexLoneZero", "0", kNum, 0x800, 0, 0, "", 0, ""},
        NumberCase{"BareHexNoDigit", "xyz", kNum, 0x800, 0, 0, "", 2021, "xyz"},
        NumberCase{"HexAboveMaximum", "0x10000", kNum, 0, 0xFFFF, 0, "", 2005, "0x10000"},
        NumberCase{"NumberSkipsBlanks", " 0x10 ,", kNum, 0x1, 0, 16, ",", 0, ""}),
    [](const ::testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

TEST(Parsing, HexBytesRightAligned)
{
    unsigned char buffer[6];
    Parsing scanner("C06B5161-");
    // Eight digits make four bytes, which go to the end of the buffer; the two bytes in front are
    // set to zero. The result counts the bytes that came from digits, not the size of the buffer.
    EXPECT_EQ(scanner.ReadHexBytes(buffer, 6, 0), 4u);
    const unsigned char expected[6] = {0x00, 0x00, 0xC0, 0x6B, 0x51, 0x61};
    EXPECT_EQ(0, memcmp(buffer, expected, 6));
    EXPECT_STREQ(scanner.GetCursor(), "-");

    unsigned char two[2] = {0xFF, 0xFF};
    Parsing odd("abc");
    // An odd number of digits is filled up on the left: abc is read as 0A BC and counts as two
    // bytes.
    EXPECT_EQ(odd.ReadHexBytes(two, 2, 0), 2u);
    EXPECT_EQ(two[0], 0x0A);
    EXPECT_EQ(two[1], 0xBC);

    // At most twice as many digits as bytes are read.
    Parsing longer("123456");
    EXPECT_EQ(longer.ReadHexBytes(two, 2, 0), 2u);
    EXPECT_EQ(two[0], 0x12);
    EXPECT_EQ(two[1], 0x34);
    EXPECT_STREQ(longer.GetCursor(), "56");

    // No digit: zero bytes, buffer zeroed.
    Parsing none("-x");
    // The buffer still holds 12 34 from the read before, so the zeros below prove that it is
    // cleared even when no digit is found.
    EXPECT_EQ(none.ReadHexBytes(two, 2, 0), 0u);
    EXPECT_EQ(two[0], 0);
    EXPECT_EQ(two[1], 0);
}

TEST(Parsing, HexBytesExactCount)
{
    unsigned char buffer[6];
    // With 0x20000 the digits have to fill the buffer. Six bytes need twelve digits, so these
    // eight are refused, and the error quotes them without the text that follows.
    const Outcome o = Scan("C06B5161 rest", [&](Parsing& p) { return p.ReadHexBytes(buffer, 6, 0x20000); });
    ASSERT_TRUE(o.threw);
    EXPECT_EQ(o.code, 2021);
    EXPECT_EQ(o.offending, "C06B5161");
    // Sixteen digits cover the twelve that are needed; having more than enough is no error.
    Parsing exact("00000000C06B5161");
    EXPECT_EQ(exact.ReadHexBytes(buffer, 6, 0x20000), 6u);
}

struct GuidCase {
    const char* name;
    std::string text;
    // 0x80000 demands the braces; without it the bare form is read.
    int flags;
    std::int64_t code;  // 0: read
    std::string offending;
};

class ParsingGuids : public ::testing::TestWithParam<GuidCase> {};

TEST_P(ParsingGuids, ReadsOrThrows)
{
    const GuidCase& c = GetParam();
    vbs::Guid guid{};
    const Outcome o = Scan(c.text, [&](Parsing& p) {
        p.ReadGuid(guid, c.flags);
        return 0u;
    });
    if (c.code == 0) {
        ASSERT_FALSE(o.threw) << o.code << " " << o.offending;
        // All cases that succeed spell this one GUID. The fourth group, 8000, fills the first two
        // of the eight bytes and the last group the other six. The short form C06B5161 gives the
        // same bytes because it is right-aligned behind two zeros.
        const vbs::Guid expected = {0, 0, 0x1100, {0x80, 0, 0, 0, 0xC0, 0x6B, 0x51, 0x61}};
        EXPECT_TRUE(guid == expected);
    } else {
        ASSERT_TRUE(o.threw);
        EXPECT_EQ(o.code, c.code);
        EXPECT_EQ(o.offending, c.offending);
    }
}

// Structural errors give 2023 and quote the text from the point where the expected character was
// missing: after the group 8000 a hyphen is due, so the quote starts at 0000C06B5161}. If the text
// simply ends, the quote is empty. A group with too large a value gives 2005 instead and quotes
// only that group, here 10000, which does not fit into 16 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParsingGuids,
    ::testing::Values(
        GuidCase{"Braced", "{00000000-0000-1100-8000-0000C06B5161}", 0x80000, 0, ""},
        GuidCase{"LowerCase", "{00000000-0000-1100-8000-0000c06b5161}", 0x80000, 0, ""},
        GuidCase{"Bare", "00000000-0000-1100-8000-0000C06B5161", 0, 0, ""},
        GuidCase{"ShortGroups", "{0-0-1100-8000-C06B5161}", 0x80000, 0, ""},
        GuidCase{"HexPrefixInGroup", "{0x0-0-0x1100-8000-C06B5161}", 0x80000, 0, ""},
        GuidCase{"NoBraces", "00000000-0000-1100-8000-0000C06B5161", 0x80000, 2023,
                 "00000000-0000-1100-8000-0000C06B5161"},
        GuidCase{"NoClosingBrace", "{00000000-0000-1100-8000-0000C06B5161", 0x80000, 2023, ""},
        GuidCase{"MissingHyphen", "{00000000-0000-1100-80000000C06B5161}", 0x80000, 2023,
                 "0000C06B5161}"},
        GuidCase{"GroupTooLarge", "{00000000-10000-1100-8000-0000C06B5161}", 0x80000, 2005,
                 "10000"},
        GuidCase{"NotHex", "{0000000g-0000-1100-8000-0000C06B5161}", 0x80000, 2023,
                 "g-0000-1100-8000-0000C06B5161}"}),
    [](const ::testing::TestParamInfo<GuidCase>& info) { return std::string(info.param.name); });

TEST(Parsing, ExpectCharAndEnd)
{
    Parsing scanner(" 1.0  ");
    EXPECT_EQ(scanner.ReadDecimal(0x1, 0), 1u);
    // A mismatch returns false and leaves the cursor alone, which is why the next line still finds
    // the dot.
    EXPECT_FALSE(scanner.ExpectChar(',', 0));
    EXPECT_TRUE(scanner.ExpectChar('.', 0));
    EXPECT_EQ(scanner.ReadDecimal(0, 0), 0u);
    EXPECT_FALSE(scanner.IsAtEnd(0));
    // Skips the two trailing blanks and moves the cursor past them, so the following check
    // succeeds without the blank flag.
    EXPECT_NO_THROW(scanner.ExpectEnd(0x1));
    EXPECT_TRUE(scanner.IsAtEnd(0));

    Parsing cased("X");
    EXPECT_FALSE(cased.ExpectChar('x', 0));
    // The failed attempt above consumed nothing; with 0x800000 upper and lower case match.
    EXPECT_TRUE(cased.ExpectChar('x', 0x800000));

    const Outcome o = Scan("1.0 x y", [](Parsing& p) {
        p.ReadDecimal(0, 0);
        p.ExpectChar('.', 0);
        p.ReadDecimal(0, 0);
        p.ExpectEnd(0x1);
        return 0u;
    });
    ASSERT_TRUE(o.threw);
    EXPECT_EQ(o.code, 2022);
    // The whole rest of the text is quoted.
    EXPECT_EQ(o.offending, "x y");
}

TEST(Parsing, ErrorTextModes)
{
    Parsing scanner("  12ab cd");
    scanner.ReadDecimal(0x1, 0);  // error start on "1", cursor on "a"
    // The flag selects where the quote ends, always counted from the start of the last read: at
    // the end of the word, at the cursor, or at the end of the text. Values without one of these
    // bits, such as 0x123, quote the whole rest.
    EXPECT_EQ(scanner.GetErrorText(0x100000), "12ab");
    EXPECT_EQ(scanner.GetErrorText(0x200000), "12");
    EXPECT_EQ(scanner.GetErrorText(0x300000), "12");
    EXPECT_EQ(scanner.GetErrorText(0x400000), "12ab cd");
    EXPECT_EQ(scanner.GetErrorText(0x123), "12ab cd");
    EXPECT_EQ(scanner.GetErrorText(0), "12ab cd");

    try {
        // The quoted text is the whole rest here, although a failed ReadDecimal reports the same
        // code with only one word, such as abc from "abc def".
        scanner.ThrowError(2020, "detail");
        FAIL() << "no exception";
    } catch (const vbs::Exception& e) {
        EXPECT_EQ(e.GetCode(), 2020);
        EXPECT_EQ(e.GetParameter(1), "12ab cd");
        EXPECT_EQ(e.GetParameter(2), "detail");
    }
}

TEST(Parsing, ScannerWithoutText)
{
    Parsing scanner;
    EXPECT_EQ(scanner.GetCursor(), nullptr);
    EXPECT_TRUE(scanner.IsAtEnd(0x1));
    // Reading without a text has to end in an exception, not in an access through the null cursor.
    EXPECT_THROW(scanner.ReadDecimal(0, 0), vbs::Exception);
    Parsing null(nullptr);
    EXPECT_TRUE(null.IsAtEnd(0));
}

}  // namespace
