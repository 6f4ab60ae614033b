#include "base/settings/IniText.h"

#include "base/Exception.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using vbs::StringBase;

namespace {

// Pointer and length are passed separately, so zero bytes inside the input, which UTF-16 text is
// full of, do not end it.
std::string Decode(const std::string& bytes)
{
    return vbs::DecodeIniBytes(bytes.data(), bytes.size());
}

// "ab" as UTF-16 little-endian code units.
std::string Le(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) {
        // Low byte first: the euro sign U+20AC becomes AC 20.
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

// The counterpart of Le with the high byte first, so U+20AC becomes 20 AC.
std::string Be(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) {
        out.push_back(static_cast<char>(c >> 8));
        out.push_back(static_cast<char>(c & 0xFF));
    }
    return out;
}

// Parses and writes in one go. The result is the normalised form, so it may differ from the input
// in line ends, outer blanks and the blank line after each topic.
std::string Rewrite(const std::string& text)
{
    vbs::IniTables tables;
    vbs::ParseIniText(StringBase<char>(text), tables);
    return vbs::BuildIniText(tables);
}

}  // namespace

// ---- Decoding ---------------------------------------------------------------

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::string text;
};

TEST(IniTextDecode, DecodesEveryEncodingAndBadInput)
{
    // The same text as in wide below, so every UTF-16 form of it has to decode to exactly these
    // bytes.
    const std::string utf8 = "[A]\nk=\xC3\xA4\xE2\x82\xAC";  // a-umlaut, euro sign
    const std::u16string wide = u"[A]\nk=\u00E4\u20AC";
    // Bytes that are not valid UTF-8, such as E4 FC, pass through unchanged as 8-bit text. In
    // UTF-16 an odd last byte is dropped, and a surrogate without its partner becomes U+FFFD,
    // written EF BF BD; the letter after it has to survive. Some literals are split before "b"
    // because a hexadecimal escape would otherwise take the letter as another digit. Strings with
    // a zero byte need an explicit length.
    const std::vector<DecodeCase> cases = {
        {"empty", "", ""},
        {"one byte", "a", "a"},
        {"one zero byte", std::string(1, '\0'), std::string(1, '\0')},
        {"UTF-8 mark alone", "\xEF\xBB\xBF", ""},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + utf8, utf8},
        {"UTF-8 without mark", utf8, utf8},
        {"8-bit text", "k=\xE4\xFC", "k=\xE4\xFC"},
        {"UTF-16 LE mark alone", "\xFF\xFE", ""},
        {"UTF-16 BE mark alone", "\xFE\xFF", ""},
        {"UTF-16 LE with mark", "\xFF\xFE" + Le(wide), utf8},
        {"UTF-16 BE with mark", "\xFE\xFF" + Be(wide), utf8},
        {"UTF-16 LE without mark", Le(wide), utf8},
        {"UTF-16 BE without mark", Be(wide), utf8},
        {"UTF-16 odd length", Le(u"ab") + "c", "ab"},
        {"UTF-16 BE odd length", "\xFE\xFF" + Be(u"ab") + "c", "ab"},
        {"surrogate pair", Le(u"a\U0001F600"), "a\xF0\x9F\x98\x80"},
        {"lone high surrogate at the end", Le(u"a") + "\x3D\xD8", "a\xEF\xBF\xBD"},
        {"lone low surrogate inside", Le(u"a") + std::string("\x00\xDC", 2) + Le(u"b"), "a\xEF\xBF\xBD" "b"},
        {"high surrogate before a letter", Le(u"a") + "\x3D\xD8" + Le(u"b"), "a\xEF\xBF\xBD" "b"},
        {"U+0000 inside", Le(u"a") + std::string(2, '\0') + Le(u"b"), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decode(c.bytes), c.text) << c.name;
        // The overload that takes a whole string has to agree with the one for pointer and length.
        EXPECT_EQ(vbs::DecodeIniBytes(StringBase<char>(c.bytes)), c.text) << c.name << ", moved";
    }
}

TEST(IniTextDecode, LongUtf16TextIsNotCut)
{
    // Three UTF-8 bytes per character: more than twice the UTF-16 length.
    const std::u16string wide(5000, u'\u4E2D');
    std::string expected;
    for (int i = 0; i < 5000; ++i)
        expected += "\xE4\xB8\xAD";
    // The input has 10,002 bytes including the mark, the result 15,000. An output buffer sized
    // after the input would cut the text.
    EXPECT_EQ(Decode("\xFF\xFE" + Le(wide)), expected);
}

// ---- Splitting and writing --------------------------------------------------

struct RewriteCase {
    const char* name;
    std::string in;
    std::string out;
};

TEST(IniTextParse, WritesBackInFileOrder)
{
    // A topic is written as its line, its entries and one blank line. A key repeated within one
    // topic keeps both places, and both show the last value: k=1, j=0, k=2 gives k=2, j=0, k=2.
    // When a topic appears again, known keys are updated at their old place and new ones are
    // appended, so a=9 replaces a=1 and d=4 comes last. The second heading may differ in case; the
    // first spelling is written.
    const std::vector<RewriteCase> cases = {
        {"empty text", "", ""},
        {"no topic line", "a=1\nb=2\n", ""},
        {"CR LF like LF", "[A]\r\na=1\r\n;note\r\nb\r\n", "[A]\na=1\n;note\nb\n\n"},
        {"CR alone ends a line", "[A]\ra=1\rb=2", "[A]\na=1\nb=2\n\n"},
        {"comments and order kept", "[Z]\n;c1\nz=1\na=2\n[A]\n; c2\nk = v \n",
         "[Z]\n;c1\nz=1\na=2\n\n[A]\n; c2\nk = v\n\n"},
        {"blanks and tabs trimmed", "  [A]\t\n\t a = 1 \t\n", "[A]\na = 1\n\n"},
        {"lines before the first topic join it", "x=1\n;top\n[A]\na=2\n", "[A]\nx=1\n;top\na=2\n\n"},
        {"empty topic name joins the next", "[A]\na=1\n[]\nb=2\n[B]\nc=3\n",
         "[A]\na=1\n\n[B]\nb=2\nc=3\n\n"},
        {"empty last topic dropped", "[A]\na=1\n[B]\n", "[A]\na=1\n\n"},
        {"empty topic between others kept", "[A]\na=1\n[B]\n[C]\nc=1\n",
         "[A]\na=1\n\n[B]\n\n[C]\nc=1\n\n"},
        {"text after ] ignored, no ] takes the rest", "[A] x\na=1\n[B c\nb=1\n",
         "[A]\na=1\n\n[B c]\nb=1\n\n"},
        {"line beginning with = loaded, not written", "[A]\n=x\na=1\n", "[A]\na=1\n\n"},
        {"line beginning with a zero byte skipped", std::string("[A]\n\0x\na=1\n", 11), "[A]\na=1\n\n"},
        {"key twice in one topic keeps the last value", "[A]\nk=1\nj=0\nk=2\n", "[A]\nk=2\nj=0\nk=2\n\n"},
        {"topic twice is merged and written once", "[A]\na=1\nb=2\n[B]\nc=3\n[a]\na=9\nd=4\n",
         "[A]\na=9\nb=2\nd=4\n\n[B]\nc=3\n\n"},
        {"merged topic keeps the comments of both", "[A]\n;x\na=1\n[A]\n;x\na=2\n", "[A]\n;x\na=2\n;x\n\n"},
        {"value with = kept whole", "[A]\np=a=b==\n", "[A]\np=a=b==\n\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rewrite(c.in), c.out) << c.name;
}

// Loaded with the text kept (topics split when used), the tables write the
// same text as split at once, and hold the same keys once looked up.
TEST(IniTextLoad, TopicsLeftWholeWriteAndReadAsSplitOnes)
{
    const std::vector<std::string> texts = {
        "",
        "[A]\r\na=1\r\n;note\r\nb\r\n",
        "x=1\n;top\n[A]\na=2\n[B]\nb=1\n",
        "[A]\na=1\n[]\nb=2\n[B]\nc=3\n",
        "[A]\na=1\n[B]\n[C]\nc=1\n",
        "[A] x\na=1\n[B c\nb=1\n",
        "[A]\n=x\na=1\n",
        std::string("[A]\n\0x\na=1\n", 11),
        "[A]\nk=1\nj=0\nk=2\n",
        "[A]\nk=1\nj=0\nk =1\n",
        // The earlier occurrence, left whole, is split while the text is
        // still being read.
        "[A]\na=1\nb=2\n[B]\nc=3\n[a]\na=9\nd=4\n[C]\ne=5\n",
        "[A]\n;x\na=1\n[A]\n;x\na=2\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        vbs::IniTables split;
        vbs::ParseIniText(StringBase<char>(text), split);
        vbs::IniTables whole;
        vbs::LoadIniText(StringBase<char>(text), whole);
        EXPECT_EQ(vbs::BuildIniText(whole), vbs::BuildIniText(split));
        EXPECT_EQ(whole.order, split.order);
        for (const auto& name : split.order) {
            const vbs::IniTopic* a = split.Find(name);
            const vbs::IniTopic* b = whole.Find(name);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->values, a->values);
            EXPECT_EQ(b->order, a->order);
        }
        EXPECT_EQ(whole.lazyTopics, 0u);
        EXPECT_TRUE(whole.source.empty()) << "released once every topic is split";
    }
}

TEST(IniTextLoad, TopicsByPrefixGoInOnePassAndTheRestKeepsItsOrder)
{
    vbs::IniTables tables;
    vbs::LoadIniText(StringBase<char>("[Task]\ns=1\n[Permissions a]\nk=1\n[Log]\nl\n[permissions b\\c]\nk=2\n"
                                      "[Permissions]\nd=1\n[PermissionsX]\nx=1\n"),
                     tables);
    EXPECT_EQ(tables.RemoveStartingWith(StringBase<char>("Permissions ")), 2u);
    EXPECT_EQ(tables.order, (std::vector<StringBase<char>>{StringBase<char>("Task"), StringBase<char>("Log"),
                                                           StringBase<char>("Permissions"),
                                                           StringBase<char>("PermissionsX")}));
    EXPECT_EQ(vbs::BuildIniText(tables), "[Task]\ns=1\n\n[Log]\nl\n\n[Permissions]\nd=1\n\n[PermissionsX]\nx=1\n\n");
    EXPECT_EQ(tables.RemoveStartingWith(StringBase<char>("Permissions ")), 0u);
}

TEST(IniTextParse, TopicsCaseInsensitiveKeysCaseSensitive)
{
    vbs::IniTables tables;
    vbs::ParseIniText(StringBase<char>("[Main]\nKey=1\nkey=2\nk  =3\n"), tables);
    const vbs::IniTopic* topic = tables.Find(StringBase<char>("MAIN"));
    // An assertion that ends the test, because the pointer is dereferenced below.
    ASSERT_NE(topic, nullptr);
    // The stored value includes its equals sign, so code that reads the map directly has to skip
    // the first character.
    EXPECT_EQ(topic->values.at(StringBase<char>("Key")), "=1");
    EXPECT_EQ(topic->values.at(StringBase<char>("key")), "=2");
    // The line "k  =3" and the lookup with "k " meet at the same key, because both lose their
    // trailing blanks.
    EXPECT_EQ(topic->values.at(vbs::NormalizeKey(StringBase<char>("k "))), "=3");
    EXPECT_EQ(topic->order.size(), 3u);
    // The spelling from the file is kept for writing, even though the lookup above succeeded with
    // MAIN.
    EXPECT_EQ(tables.order, std::vector<StringBase<char>>{StringBase<char>("Main")});
}

// ---- Names ---------------------------------------------------------------------

TEST(IniTextNames, TopicOrderIsLocaleFreeAndStrict)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // Only the ASCII letters are folded: E4 and C4 would be equal under Latin-1 rules but have to
    // differ here. Bytes count as unsigned, which puts "z" (folded to 5A) before E4; with a signed
    // char E4 would be negative and the order would flip.
    const std::vector<Case> cases = {
        {"abc", "ABC", 0},      {"ab", "abc", -1},        {"abd", "ABC", 1},
        {"", "", 0},            {"\xE4", "\xC4", 1},      {"z", "\xE4", -1},
        {"_", "a", 1},  // "a" is folded to "A" (0x41), which comes before "_" (0x5F)
    };
    for (const auto& c : cases) {
        const int r = vbs::CompareTopicNames(StringBase<char>(c.a), StringBase<char>(c.b));
        // Swapping the arguments has to swap the sign. An ordered container that used a comparison
        // without this property could lose entries.
        const int back = vbs::CompareTopicNames(StringBase<char>(c.b), StringBase<char>(c.a));
        // Reduces the result to -1, 0 or 1, since only its sign is part of the contract.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " / " << c.a;
    }
}

TEST(IniTextNames, KeysLoseTrailingBlanksOnly)
{
    EXPECT_EQ(vbs::NormalizeKey(StringBase<char>("key  ")), "key");
    // Only blanks are removed, not tabs, although the parser trims both at the ends of a line.
    EXPECT_EQ(vbs::NormalizeKey(StringBase<char>("key\t")), "key\t");
    EXPECT_EQ(vbs::NormalizeKey(StringBase<char>("   ")), "");
    EXPECT_EQ(vbs::NormalizeKey(StringBase<char>(" k")), " k");
}

// ---- Checks of writes ------------------------------------------------------------

TEST(IniTextChecks, RefusesWhatWouldChangeTheStructure)
{
    struct Case {
        const char* what;
        std::string text;
        bool ok;
    };
    // Runs one check and gives its error code, or 0 when it accepts the text.
    auto codeOf = [](auto check) -> std::int64_t {
        try {
            check();
        } catch (const vbs::Exception& e) {
            return e.GetCode();
        }
        return 0;
    };
    // A name ends at the first "]", so A]B would be written as [A]B] and read back as topic A. An
    // inner "[" does no harm.
    const std::vector<Case> topics = {
        {"plain", "Main", true},        {"sub-topic", "A\\B", true}, {"blank", "A B", true},
        {"LF", "A\nB", false},          {"CR", "A\r", false},        {"]", "A]B", false},
        {"[ inside", "A[B", true},
    };
    for (const auto& c : topics)
        EXPECT_EQ(codeOf([&] { vbs::CheckTopicName(StringBase<char>(c.text)); }), c.ok ? 0 : 1146)
            << "topic " << c.what;
    // A key a=b with the value v would be written as a=b=v and read back as key a with the value
    // b=v. A leading "[" would turn the line into a topic, even after blanks, since those are
    // trimmed on reading. Comment lines are exempt from the rule about "=".
    const std::vector<Case> keys = {
        {"plain", "Key", true},          {"trailing blank", "Key ", true}, {"comment with =", ";a=b", true},
        {"LF", "a\nb", false},           {"CR", "a\r", false},            {"[ first", "[x", false},
        {"[ after blanks", " \t[x", false}, {"[ later", "a[x]", true},    {"=", "a=b", false},
    };
    for (const auto& c : keys)
        EXPECT_EQ(codeOf([&] { vbs::CheckKey(StringBase<char>(c.text)); }), c.ok ? 0 : 1146)
            << "key " << c.what;
    // The value starts after the first "=", so further signs and brackets are plain text. A line
    // break of either kind would start a new line when the file is read.
    const std::vector<Case> values = {
        {"plain", "v", true}, {"= and [", "[a]=b", true}, {"LF", "a\nb", false}, {"CR", "\r", false},
    };
    for (const auto& c : values)
        EXPECT_EQ(codeOf([&] { vbs::CheckValue(StringBase<char>("k"), StringBase<char>(c.text)); }),
                  c.ok ? 0 : 1146)
            << "value " << c.what;
}

// ---- Numbers -----------------------------------------------------------------------

TEST(IniTextNumbers, ParsesWithOverflowChecks)
{
    const std::uint64_t umax = std::numeric_limits<std::uint64_t>::max();
    // Reading stops at the first character that is no digit, and too large a number gives the
    // maximum instead of wrapping. Base 0 lets the prefix decide: 0x1F is 31 and 010 is 8, while
    // base 10 reads 010 as 10. A minus sign negates in unsigned arithmetic, so -1 becomes the
    // maximum.
    const struct {
        const char* text;
        int base;
        std::uint64_t value;
    } unsignedCases[] = {
        {"", 10, 0},           {"abc", 10, 0},          {"  42x", 10, 42},
        {"4294967295", 10, 4294967295u},                {"18446744073709551615", 10, umax},
        {"99999999999999999999999", 10, umax},          {"0x1F", 0, 31},
        {"010", 0, 8},         {"010", 10, 10},         {"-1", 10, umax},
    };
    for (const auto& c : unsignedCases)
        EXPECT_EQ(vbs::ParseUnsigned(StringBase<char>(c.text), c.base), c.value) << c.text;

    // 4294967295 has to stay positive, which a detour through 32 bits would turn into -1. Overflow
    // stops at the limit on its own side.
    const struct {
        const char* text;
        std::int64_t value;
    } signedCases[] = {
        {"", 0},
        {"x1", 0},
        {" -17", -17},
        {"4294967295", 4294967295LL},
        {"99999999999999999999", std::numeric_limits<std::int64_t>::max()},
        {"-99999999999999999999", std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& c : signedCases)
        EXPECT_EQ(vbs::ParseSigned(StringBase<char>(c.text)), c.value) << c.text;
}
