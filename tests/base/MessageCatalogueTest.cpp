#include "base/MessageCatalogue.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <ostream>

using Str = vbs::StringBase<char>;

namespace {

// The preset text stays when the code is unknown, which tells a missing text from an empty one.
Str TextOf(std::int64_t code)
{
    Str text("<none>");
    vbs::GetMessageText(text, code);
    return text;
}

struct TextCase {
    std::int64_t code;
    const char* text;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TextCase. Without it, a failing case would be printed as raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << "code " << c.code; }

class EnglishTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(EnglishTexts, AreRegisteredExactly)
{
    EXPECT_EQ(TextOf(GetParam().code), GetParam().text);
}

// A sample over every group, with the texts' own spelling.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnglishTexts,
    ::testing::Values(TextCase{1001, "file %1 not found"}, TextCase{1002, "folder not found: %1"},
                      TextCase{1003, "file %1 cannot be opened"}, TextCase{1004, "file %1 cannot be created"},
                      TextCase{1009, "cannot read from file %1"}, TextCase{1010, "cannot write to file %1"},
                      TextCase{1012, "too many opened files"}, TextCase{1013, "access to %1 denied"},
                      TextCase{1014, "no more RAM available"}, TextCase{1016, "bad file/folder: %1"},
                      TextCase{1029, "file %1 already exists"},
                      TextCase{1038, "remote computer access not suported"},
                      TextCase{1126, "\"%3\" in registry for %1 cannot be changed (system error %2)"},
                      TextCase{1131, "language module contains invalid version information"},
                      TextCase{1146, "item contains bad data \"%1\""}, TextCase{1313, "Invalid date/time: %1"},
                      TextCase{2102, "options only permitted after first file specification: %1"},
                      TextCase{4004, "file is packed"}, TextCase{55296, "Undocumented/internal (%1)"},
                      TextCase{55297, "error"}, TextCase{55298, "warning"}, TextCase{55299, "fatal error"},
                      TextCase{55312, "JanFebMarAprMayJunJulAugSepOctNovDec"}, TextCase{55321, "%2/%3/%1"},
                      TextCase{55330, "What's This?"},
                      TextCase{55361, "file \"%1\", topic [%2], value \"%3\""},
                      TextCase{57089, "Module ignored. Embedded English language is used."}),
    [](const auto& info) {
        return "Code" + std::to_string(info.param.code);
    });

TEST(MessageCatalogue, FreeTextCodesHaveNoText)
{
    // These codes must report false and leave the caller's text alone, so a caller can preset a
    // fallback.
    for (std::int64_t code : {1000, 2000, 4000, 3509, 1023}) {
        Str text("kept");
        EXPECT_FALSE(vbs::GetMessageText(text, code)) << code;
        EXPECT_EQ(text, "kept");
    }
}

TEST(MessageCatalogue, FirstRegistrationWins)
{
    // The code alone decides whether a text exists: a different first argument does not make room
    // for a second text, as m1 and m2 show below.
    EXPECT_FALSE(vbs::RegisterMessageText("other", vbs::MessageEntry(1001, "another text")));
    EXPECT_EQ(TextOf(1001), "file %1 not found");
    EXPECT_TRUE(vbs::RegisterMessageText("m1", vbs::MessageEntry(70001, "first")));
    EXPECT_FALSE(vbs::RegisterMessageText("m2", vbs::MessageEntry(70001, "second")));
    EXPECT_EQ(TextOf(70001), "first");
    // A null text is accepted and registered as an empty one, so the lookup gives "" and not the
    // preset.
    EXPECT_TRUE(vbs::RegisterMessageText("m", vbs::MessageEntry(70002, nullptr)));
    EXPECT_EQ(TextOf(70002), "");
}

TEST(MessageCatalogue, TableReplacesTexts)
{
    // The table below changes 1005 for the rest of the process. The code is not among the
    // EnglishTexts cases, so they hold whichever test runs first.
    EXPECT_EQ(TextOf(1005), "file %1 cannot be closed");
    // Table keys are decimal text, the form that MessageKey produces. One entry replaces a known
    // text and the other adds a new code.
    const vbs::MessageTable table{{"1005", "Datei %1 nicht geschlossen"}, {"70010", "neu"}};
    EXPECT_TRUE(vbs::RegisterMessageTable(&table));
    EXPECT_EQ(TextOf(1005), "Datei %1 nicht geschlossen");
    EXPECT_EQ(TextOf(70010), "neu");
    // A later English registration of the same code does not win.
    EXPECT_FALSE(vbs::RegisterMessageText("vbs", vbs::MessageEntry(1005, "file %1 cannot be closed")));
    EXPECT_EQ(TextOf(1005), "Datei %1 nicht geschlossen");
}

TEST(MessageCatalogue, LookupWithoutTextLeavesOrClears)
{
    Str text("kept");
    // The third argument decides what a failed lookup does to the output: false keeps it, true
    // empties it. GetMessageText behaves like false.
    EXPECT_FALSE(vbs::LoadMessageText("vbs", 77777, false, text));
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(vbs::LoadMessageText("vbs", 77777, true, text));
    EXPECT_EQ(text, "");
    Str out("kept");
    EXPECT_FALSE(vbs::GetMessageText(out, 77777));
    EXPECT_EQ(out, "kept");
}

// Only the low 32 bits of a code count. -1 becomes 2^32 - 1 = 4294967295, and 2^32 + 5 becomes 5,
// so codes that lie 2^32 apart share one key.
TEST(MessageCatalogue, KeysAreUnsignedDecimal)
{
    EXPECT_EQ(vbs::MessageKey(1001), "1001");
    EXPECT_EQ(vbs::MessageKey(-1), "4294967295");
    EXPECT_EQ(vbs::MessageKey(0x100000000LL + 5), "5");
}

struct LocaleCase {
    const char* identifier;
    std::int64_t language;
    const char* suffix;
};

void PrintTo(const LocaleCase& c, std::ostream* os) { *os << "[" << c.identifier << "]"; }

class LocaleLanguage : public ::testing::TestWithParam<LocaleCase> {};

// The suffix is derived from the expected number, not from the result of the first call, so the
// two steps fail independently.
TEST_P(LocaleLanguage, MapsIdentifierAndSuffix)
{
    const LocaleCase& c = GetParam();
    EXPECT_EQ(vbs::LanguageFromLocale(c.identifier), c.language);
    EXPECT_EQ(vbs::LanguageSuffix(c.language), c.suffix);
}

INSTANTIATE_TEST_SUITE_P(Cases, LocaleLanguage,
                         ::testing::Values(LocaleCase{"de_CH", 7, "De"}, LocaleCase{"zh_CN", 2052, "Cn"},
                                           LocaleCase{"zh_TW", 9, "Us"}, LocaleCase{"pt_BR", 9, "Us"},
                                           LocaleCase{"C", 9, "Us"}, LocaleCase{"POSIX", 9, "Us"},
                                           LocaleCase{"ru_RU", 25, "Ru"}, LocaleCase{"en_GB", 9, "Us"},
                                           LocaleCase{"fr_FR", 12, "Fr"}, LocaleCase{"es_ES", 10, "Es"},
                                           LocaleCase{"ja_JP", 17, "Jp"}, LocaleCase{"", 9, "Us"},
                                           LocaleCase{"Cx", 9, "Us"}),
                         [](const auto& info) {
                             return *info.param.identifier ? std::string(info.param.identifier) : std::string("Empty");
                         });

// A null or empty variable makes the search go on to the next one.
struct EnvironmentCase {
    const char* all;
    const char* messages;
    const char* lang;
    const char* identifier;
};

void PrintTo(const EnvironmentCase& c, std::ostream* os) { *os << "gives [" << c.identifier << "]"; }

class LocaleEnvironment : public ::testing::TestWithParam<EnvironmentCase> {};

// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty, without
// codeset and modifier.
TEST_P(LocaleEnvironment, TakesTheFirstSetVariable)
{
    const EnvironmentCase& c = GetParam();
    // The three guards need names: an unnamed temporary would be destroyed at the end of its own
    // statement, before the identifier is read.
    testsupport::ScopedEnv all("LC_ALL", c.all);
    testsupport::ScopedEnv messages("LC_MESSAGES", c.messages);
    testsupport::ScopedEnv lang("LANG", c.lang);
    EXPECT_EQ(vbs::GetLocaleIdentifier(), c.identifier);
}

INSTANTIATE_TEST_SUITE_P(Cases, LocaleEnvironment,
                         ::testing::Values(EnvironmentCase{"de_DE.UTF-8", "fr_FR", "es_ES", "de_DE"},
                                           EnvironmentCase{nullptr, "fr_FR.UTF-8", "es_ES", "fr_FR"},
                                           EnvironmentCase{"", "", "es_ES.ISO-8859-1", "es_ES"},
                                           EnvironmentCase{nullptr, nullptr, "de_AT@euro", "de_AT"},
                                           EnvironmentCase{nullptr, nullptr, "C.UTF-8", "C"},
                                           EnvironmentCase{nullptr, nullptr, nullptr, ""}),
                         ([](const auto& info) {
                             static const char* const kNames[] = {"AllFirst", "MessagesNext",
                                 "LangWithCharset", "LangWithModifier", "PlainC", "Nothing"};
                             return info.index < std::size(kNames) ? std::string(kNames[info.index])
                                                                    : "Case" + std::to_string(info.index);
                         }));

TEST(LanguageSuffix, FullIdentifierFirstThenPrimaryLanguage)
{
    // The primary language is the low ten bits. 1028 is 4 + 1024 and must be found whole, since 4
    // has no row. 7 | (2 << 10) is 2055, which is found through its primary language 7. 0x3FE lies
    // within the ten bits and has no row, so the suffix is empty.
    EXPECT_EQ(vbs::LanguageSuffix(1028), "Tw");
    EXPECT_EQ(vbs::LanguageSuffix(7 | (2 << 10)), "De");
    EXPECT_EQ(vbs::LanguageSuffix(2052 + 1024), "");  // primary language 4 has no row
    EXPECT_EQ(vbs::LanguageSuffix(0x3FE), "");
}

}  // namespace
