// Message texts: the English table, the translated look-up and placeholder
// filling. The test catalogue (res/PlimoPdf_test.ts) translates message 3
// with non-ASCII text and gives messages 5 and 6 numbered placeholders.
#include "plugin/Resource.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

#include <string>

namespace {

// One row of the English table. The text is compared character for character, so it must be
// spelled exactly as Resource gives it, and that includes the marker for an unknown id.
struct EnglishCase {
    unsigned long long id;
    std::string text;
};

class ResourceEnglishTest : public ::testing::TestWithParam<EnglishCase> {};

TEST_P(ResourceEnglishTest, GivesTheEnglishTextOrUnknown)
{
    const EnglishCase& c = GetParam();
    // The output starts non-empty, so a look-up that appended to it, or left it alone for an
    // unknown id, would fail the comparison.
    vbs::StringBase<char> out("left over");
    Resource::GetString(out, c.id);
    EXPECT_EQ(out, c.text);
    EXPECT_EQ(Resource::GetString(c.id), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ResourceEnglishTest,
    ::testing::Values(EnglishCase{3, "Save encrypted document"},
                      EnglishCase{4, "Save Carobel protected PDF document"},
                      EnglishCase{5, "Carobel"},
                      EnglishCase{6, "Encrypt multiple files"},
                      EnglishCase{7, "VEXAMONT Carobel PDF"},
                      EnglishCase{31, "English"},
                      EnglishCase{0, "<Unkown>"},
                      EnglishCase{2, "<Unkown>"},
                      EnglishCase{8, "<Unkown>"},
                      EnglishCase{1804, "<Unkown>"},
                      EnglishCase{~0ULL, "<Unkown>"}),
    [](const ::testing::TestParamInfo<EnglishCase>& info) {
        // Test names must be unique and may hold letters and digits, so the id itself serves: 3
        // gives "Id3". Two rows with the same id would clash.
        return "Id" + std::to_string(info.param.id);
    });

TEST(ResourceTable, ImplementerTextsAreFilledIn)
{
    // These texts are checked loosely: each id must have an entry, but the wording may change
    // without breaking the test.
    for (unsigned long long id : {1ULL, 23ULL, 24ULL, 1801ULL}) {
        const vbs::StringBase<char> text = Resource::GetString(id);
        EXPECT_FALSE(text.empty()) << id;
        EXPECT_NE(text, "<Unkown>") << id;
    }
    EXPECT_EQ(Resource::GetString(23).substr(0, 1), "\n");
    const std::string newer = Resource::GetString(1805);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: 0 if the text begins this way, npos if not.
    EXPECT_EQ(newer.rfind("This document was encrypted with a newer version of the Carobel PDF "
                          "plugin!\nYou can download the latest software updates from the VEXA "
                          "homepage ",
                          0),
              0u);
    // It ends with the maker's web address.
    const std::string address = newer.substr(newer.rfind(' ') + 1);
    EXPECT_EQ(address.rfind("https://", 0), 0u) << address;
    EXPECT_EQ(address.find_first_of("\n\t"), std::string::npos) << address;
    // The scheme alone has 8 characters, so at least one more must follow it.
    EXPECT_GT(address.size(), std::string("https://").size()) << address;
}

TEST(ResourceNumbers, IntegerToStringIsPlainDecimal)
{
    EXPECT_EQ(IntegerToString(0), "0");
    // The largest 32-bit unsigned value; a conversion through a signed int would print -1.
    EXPECT_EQ(IntegerToString(4294967295u), "4294967295");
}

// The look-ups that go through Qt's translation, first without and then with
// the test catalogue installed.
class ResourceTranslationTest : public ::testing::Test {
protected:
    // Qt needs an application object before a translator can be installed. The suites of this
    // class and of the class derived from it each run this pair, so each has its own application
    // and no two exist at once.
    static void SetUpTestSuite()
    {
        // Static because QCoreApplication keeps a reference to argc, which must stay valid for as
        // long as the application lives.
        static int argc = 0;
        spApplication = new QCoreApplication(argc, nullptr);
    }
    static void TearDownTestSuite()
    {
        delete spApplication;
        spApplication = nullptr;
    }

    void InstallCatalogue()
    {
        ASSERT_TRUE(mTranslator.load(QString::fromUtf8(PLIMO_TEST_CATALOGUE)));
        ASSERT_TRUE(QCoreApplication::installTranslator(&mTranslator));
    }
    // Runs after tests without a catalogue too, where removing a translator that was not installed
    // has no effect. It keeps one test's catalogue out of the next, so the order of the tests does
    // not matter.
    void TearDown() override { QCoreApplication::removeTranslator(&mTranslator); }

    static QCoreApplication* spApplication;
    // Qt stores only the pointer when installing, so the translator has to outlive its use; as a
    // member it lasts until after TearDown.
    QTranslator mTranslator;
};

QCoreApplication* ResourceTranslationTest::spApplication = nullptr;

TEST_F(ResourceTranslationTest, WithoutCatalogueTheEnglishTextComesBack)
{
    vbs::StringBase<char> out;
    Resource::GetStringForAdobe(out, 3);
    EXPECT_EQ(out, "Save encrypted document");
    // An id without an English text yields the same marker on this road as in the plain look-up.
    Resource::GetStringForAdobe(out, 9);
    EXPECT_EQ(out, "<Unkown>");
}

TEST_F(ResourceTranslationTest, WithCatalogueTheTranslationIsUtf8)
{
    InstallCatalogue();
    vbs::StringBase<char> out;
    Resource::GetStringForAdobe(out, 3);
    // The two escaped bytes are the UTF-8 form of one u umlaut. The second escape ends at the s,
    // which is no hex digit; a letter from a to f there would be read as part of it.
    EXPECT_EQ(out, "Verschl\xC3\xBCsseltes Dokument speichern");
    // The English table itself is never translated.
    EXPECT_EQ(Resource::GetString(3), "Save encrypted document");
    // Texts without a catalogue entry stay English.
    Resource::GetStringForAdobe(out, 4);
    EXPECT_EQ(out, "Save Carobel protected PDF document");
}

struct FormatCase {
    const char* name;
    unsigned long long id;
    // Selects the FormatMessage overload at run time; with 1, number2 is not passed at all.
    int numbers;  // 1 or 2
    unsigned int number1;
    unsigned int number2;
    // Null means that no text is given, so the placeholder it would have filled remains in the
    // result.
    const char* text;
    std::string expected;
};

// Takes the parameter interface separately because ResourceTranslationTest already derives from
// Test; TestWithParam would bring in a second Test base.
class ResourceFormatTest : public ResourceTranslationTest,
                           public ::testing::WithParamInterface<FormatCase> {};

TEST_P(ResourceFormatTest, FillsPlaceholdersInOrder)
{
    InstallCatalogue();
    const FormatCase& c = GetParam();
    vbs::StringBase<char> out("left over");
    if (c.numbers == 1)
        FormatMessage(out, c.id, c.number1, c.text);
    else
        FormatMessage(out, c.id, c.number1, c.number2, c.text);
    EXPECT_EQ(out, c.expected);
}

// Numbers are used up first and the text comes last. Message 6 shows it: 1 and 2 fill %1 and %2,
// and "doc.pdf" fills %3 although that stands at the front. With a single number, as for message
// 5, the text moves up to %2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResourceFormatTest,
    ::testing::Values(
        // A placeholder that gets no argument stays.
        FormatCase{"OneNumberNoText", 5, 1, 12, 0, nullptr, "first 12, second %2"},
        FormatCase{"OneNumberAndText", 5, 1, 12, 0, "abc", "first 12, second abc"},
        // Placeholders are filled lowest number first, wherever they stand.
        FormatCase{"TwoNumbersAndText", 6, 2, 1, 2, "doc.pdf", "[doc.pdf] [1] [2]"},
        FormatCase{"TwoNumbersNoText", 6, 2, 1, 2, nullptr, "[%3] [1] [2]"},
        // Arguments without a placeholder are dropped.
        FormatCase{"NoPlaceholders", 3, 2, 7, 8, "x",
                   "Verschl\xC3\xBCsseltes Dokument speichern"},
        FormatCase{"UnknownId", 1804, 1, 7, 0, "x", "<Unkown>"},
        // The text is taken as Latin-1 and comes out as UTF-8.
        FormatCase{"Latin1Text", 5, 1, 0, 0, "\xE9", "first 0, second \xC3\xA9"}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

}  // namespace
