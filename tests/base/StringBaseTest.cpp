#include "base/StringBase.h"

#include <gtest/gtest.h>

#include <ostream>

#include <stdexcept>

using vbs::StringBase;
using Str = StringBase<char>;

namespace {

// The fields left and right are the results of two separate trims of the same text, not of one
// trim after the other.
struct TrimCase {
    const char* text;
    const char* set;
    const char* left;
    const char* right;
};

// Blanks show as ".", tabs as ">".
std::string Visible(const char* text)
{
    std::string out;
    // Runs to the terminator, so text must not be null.
    for (const char* p = text; *p; ++p)
        out += *p == ' ' ? '.' : (*p == '\t' ? '>' : *p);
    return out;
}

void PrintTo(const TrimCase& c, std::ostream* os) { *os << "[" << Visible(c.text) << "] set [" << Visible(c.set) << "]"; }

class TrimTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimTest, TrimsByCharacterSet)
{
    const TrimCase& c = GetParam();
    // Two copies, so that each trim starts from the whole text.
    Str left(c.text), right(c.text);
    EXPECT_EQ(left.TrimLeft(c.set), c.left);
    EXPECT_EQ(right.TrimRight(c.set), c.right);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrimTest,
                         ::testing::Values(TrimCase{"  x ", " \t", "x ", "  x"},
                                           TrimCase{" \t ", " \t", "", ""},
                                           TrimCase{"  x ", "", "  x ", "  x "},
                                           TrimCase{"", " ", "", ""},
                                           TrimCase{"x", " ", "x", "x"},
                                           TrimCase{"abcba", "ab", "cba", "abc"}),
                         ([](const auto& info) {
                             static const char* const kNames[] = {"Blanks", "OnlyBlanks", "EmptySet",
                                 "EmptyText", "NothingToTrim", "Letters"};
                             return info.index < std::size(kNames) ? std::string(kNames[info.index])
                                                                    : "Case" + std::to_string(info.index);
                         }));

struct FormatCase {
    const char* format;
    // An entry may be null; its placeholder is then replaced by the empty text.
    std::vector<const char*> args;
    const char* result;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << Visible(c.format) << " gives " << Visible(c.result); }

class FormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, ReplacesPlaceholders)
{
    const FormatCase& c = GetParam();
    // Starts with a text so that a result that was appended instead of assigned would show.
    Str s("old");
    s.FormatArgs(c.format, c.args.data(), c.args.size());
    EXPECT_EQ(s, c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatTest,
    ::testing::Values(FormatCase{"file %1 not found", {"a.txt"}, "file a.txt not found"},
                      FormatCase{"%2 of %1", {"x", "y"}, "y of x"},
                      FormatCase{"100%% %1%", {"done"}, "100% done%"},
                      FormatCase{"%10", {"a"}, "a0"},
                      FormatCase{"%x%0", {}, "%x%0"},
                      FormatCase{"%%1", {}, "%1"},
                      FormatCase{"%1 %3", {"a", "b", "c"}, "a c"},
                      FormatCase{"50%", {}, "50%"},
                      FormatCase{"%3", {"a", "b", "c"}, "c"},
                      FormatCase{"%%%%", {}, "%%"},
                      FormatCase{"%1%1", {"ab"}, "abab"},
                      // The inserted text is never searched again.
                      FormatCase{"%1-%2", {"%2", "z"}, "%2-z"},
                      // Placeholders beyond the arguments get the empty text.
                      FormatCase{"[%4][%9]", {"a"}, "[][]"},
                      FormatCase{"%1|%2", {nullptr, "b"}, "|b"},
                      FormatCase{"\xC3\xA9%\xC3\xA9", {}, "\xC3\xA9%\xC3\xA9"}),
    ([](const auto& info) {
        static const char* const kNames[] = {"One", "Swapped", "Percent", "TwoDigits", "NoDigit",
            "DoublePercent", "Skipped", "TrailingPercent", "Third", "FourPercents", "Repeated",
            "NotSearchedAgain", "BeyondArguments", "NullArgument", "Utf8"};
        return info.index < std::size(kNames) ? std::string(kNames[info.index])
                                               : "Case" + std::to_string(info.index);
    }));

// Here the number of arguments comes from the call itself. With only "a" given, %2 and %3 become
// empty, which leaves the two blanks in a row in the first result. A null format gives the empty
// text.
TEST(StringBaseFormat, VariadicFormReadsOnlyItsArguments)
{
    Str s;
    EXPECT_EQ(s.Format("%1 and %2 and %3", "a"), "a and  and ");
    EXPECT_EQ(s.Format("%3", "a", "b", "c"), "c");
    EXPECT_EQ(s.Format(nullptr, "a"), "");
    EXPECT_EQ(s.Format("plain"), "plain");
}

struct ReplaceCase {
    const char* text;
    const char* find;
    const char* by;
    const char* result;
    // Number of replacements made, which ReplaceAll returns.
    std::uint64_t count;
};

void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.text << " find [" << c.find << "] by " << c.by; }

class ReplaceAllTest : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceAllTest, ReplacesLeftToRight)
{
    const ReplaceCase& c = GetParam();
    Str s(c.text);
    EXPECT_EQ(s.ReplaceAll(c.find, c.by), c.count);
    EXPECT_EQ(s, c.result);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceAllTest,
                         ::testing::Values(ReplaceCase{"aaa", "aa", "b", "ba", 1},
                                           ReplaceCase{"/././", "/./", "/", "/./", 1},
                                           ReplaceCase{"abc", "", "x", "abc", 0},
                                           ReplaceCase{"a.b.c", ".", "..", "a..b..c", 2},
                                           ReplaceCase{"xyz", "q", "r", "xyz", 0}),
                         ([](const auto& info) {
                             static const char* const kNames[] = {"Overlapping", "OverlappingSlashes",
                                 "EmptyFind", "Growing", "NotFound"};
                             return info.index < std::size(kNames) ? std::string(kNames[info.index])
                                                                    : "Case" + std::to_string(info.index);
                         }));

TEST(StringBaseNumbers, AppendPlainDecimal)
{
    Str s;
    s.AppendNumber(std::int32_t(-5)).AppendChar(' ').AppendNumber(std::uint32_t(4294967295u));
    // The smallest 64-bit value is written as a subtraction because 9223372036854775808 alone
    // doesn't fit a signed 64-bit literal.
    s.AppendChar(' ').AppendNumber(std::int64_t(-9223372036854775807LL - 1));
    s.AppendChar(' ').AppendNumber(std::uint64_t(0));
    EXPECT_EQ(s, "-5 4294967295 -9223372036854775808 0");
}

TEST(StringBaseParts, LeftAndRight)
{
    const Str s("abcdef");
    EXPECT_EQ(s.Left(2), "ab");
    EXPECT_EQ(s.Left(99), "abcdef");
    EXPECT_EQ(s.Right(2), "ef");
    EXPECT_EQ(s.Right(6), "abcdef");
    // Unlike Left, which cuts a count that is too large down to the length, Right throws when
    // asked for more than the six characters there are.
    EXPECT_THROW(s.Right(7), std::out_of_range);
}

TEST(StringBaseAssign, Sources)
{
    Str s("x");
    // The cast chooses the overload that takes a terminated text.
    EXPECT_EQ(s.Assign(static_cast<const char*>(nullptr)), "");
    s = "abc";
    // Assigning a text to itself must not lose its content.
    EXPECT_EQ(s.Assign(s), "abc");
    const char bytes[] = {'a', '\0', 'b'};
    // The form with a length keeps the zero byte in the middle; stopping at the terminator would
    // give a size of 1.
    EXPECT_EQ(s.Assign(bytes, 3).size(), 3u);
    EXPECT_EQ(s.Assign(nullptr, 3), "");
    EXPECT_EQ(s.Assign(Str()), "");
}

struct WideCase {
    std::wstring wide;
    std::string utf8;
};

void PrintTo(const WideCase& c, std::ostream* os)
{
    *os << "U";
    // Writes each unit in hexadecimal, so L"ab" shows as U+61+62. The stream goes back to decimal
    // so that later numbers print normally.
    for (wchar_t w : c.wide)
        *os << "+" << std::hex << static_cast<unsigned long>(w) << std::dec;
}

class AssignWideTest : public ::testing::TestWithParam<WideCase> {};

// Runs each case through both forms, pointer with length and wide text object, which must agree.
TEST_P(AssignWideTest, EncodesUtf8)
{
    const WideCase& c = GetParam();
    Str s("old");
    s.AssignWide(c.wide.data(), c.wide.size());
    EXPECT_EQ(s, c.utf8);
    Str t("old");
    t.AssignWide(StringBase<wchar_t>(c.wide.data(), c.wide.size()));
    EXPECT_EQ(t, c.utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AssignWideTest,
    ::testing::Values(WideCase{L"", ""},
                      WideCase{L"abc", "abc"},
                      WideCase{L"\u00e9", "\xC3\xA9"},
                      // Three CJK characters are kept whole (nine bytes).
                      WideCase{L"\u4e2d\u6587\u5b57", "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97"},
                      WideCase{L"\U0001F600x", "\xF0\x9F\x98\x80x"},
                      WideCase{std::wstring{L'a', wchar_t(0xD800), L'b'}, "a?b"},
                      WideCase{std::wstring{wchar_t(0x110000)}, "?"},
                      WideCase{std::wstring{L'a', L'\0', L'b'}, std::string("a\0b", 3)}),
    ([](const auto& info) {
        static const char* const kNames[] = {"Empty", "Ascii", "Latin", "Cjk", "Astral", "LoneSurrogate",
            "OutOfRange", "EmbeddedNul"};
        return info.index < std::size(kNames) ? std::string(kNames[info.index])
                                               : "Case" + std::to_string(info.index);
    }));

TEST(StringBaseAssignWide, NullBufferClears)
{
    Str s("x");
    EXPECT_EQ(s.AssignWide(nullptr, 5), "");
    EXPECT_EQ(StringBase<wchar_t>(nullptr, 4).size(), 0u);
}

TEST(StringBaseShared, EmptyAndNewLine)
{
    EXPECT_EQ(Str::GetEmptyString(), "");
    EXPECT_EQ(Str::GetNewLine(), "\n");
    // Compares addresses: repeated calls must return the same object, not equal copies.
    EXPECT_EQ(&Str::GetEmptyString(), &Str::GetEmptyString());
}

TEST(StringBaseOld, HoldsExactBytes)
{
    // Holds a, b, a zero byte and c. A copy that stopped at the zero byte would have size 2.
    const vbs::StringOld old("ab\0c", 4);
    const Str copy(old);
    EXPECT_EQ(copy.size(), 4u);
}

struct NoCaseCase {
    const char* a;
    const char* b;
    int sign;
};

void PrintTo(const NoCaseCase& c, std::ostream* os) { *os << "[" << Visible(c.a) << "] vs [" << Visible(c.b) << "]"; }

class CompareNoCaseTest : public ::testing::TestWithParam<NoCaseCase> {};

TEST_P(CompareNoCaseTest, ComparesUpperCased)
{
    const NoCaseCase& c = GetParam();
    const int r = vbs::CompareNoCase(c.a, c.b);
    // Reduces the result to -1, 0 or 1, because only its sign matters here.
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
    EXPECT_EQ(vbs::lessStringNoCase()(c.a, c.b), c.sign < 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, CompareNoCaseTest,
                         ::testing::Values(NoCaseCase{"Topic", "TOPIC", 0},
                                           NoCaseCase{"abc", "ABD", -1},
                                           NoCaseCase{"ab", "AB c", -1},
                                           NoCaseCase{"b", "A", 1},
                                           NoCaseCase{"", "", 0},
                                           NoCaseCase{"", "a", -1},
                                           NoCaseCase{"\xC3\xA4x", "\xC3\xA4X", 0},
                                           NoCaseCase{"\xFF", "a", 1}),
                         ([](const auto& info) {
                             static const char* const kNames[] = {"Equal", "Less", "Prefix", "Greater",
                                 "BothEmpty", "EmptyFirst", "Utf8", "HighByte"};
                             return info.index < std::size(kNames) ? std::string(kNames[info.index])
                                                                    : "Case" + std::to_string(info.index);
                         }));

}  // namespace
