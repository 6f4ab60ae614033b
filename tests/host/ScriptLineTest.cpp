#include "host/app/ScriptLine.h"

#include "host/core/WipeText.h"

#include <gtest/gtest.h>

namespace acrohost {
namespace {

struct SplitCase {
    const char* text;
    std::vector<std::string> words;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SplitCase.
void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << "line \"" << c.text << "\"";
}

class ScriptLineSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(ScriptLineSplit, GivesTheWords)
{
    std::vector<std::string> words;
    std::string error;
    ASSERT_TRUE(SplitScriptLine(GetParam().text, words, error)) << error;
    EXPECT_EQ(words, GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptLineSplit,
    testing::Values(SplitCase{"", {}}, SplitCase{"   \t ", {}}, SplitCase{"# a comment", {}},
                    SplitCase{"open a.pdf", {"open", "a.pdf"}},
                    SplitCase{"  saveas\t b.pdf  # keep it\r", {"saveas", "b.pdf"}},
                    SplitCase{"open \"my file.pdf\"", {"open", "my file.pdf"}},
                    SplitCase{"open dir/\"a b\"c.pdf", {"open", "dir/a bc.pdf"}},
                    SplitCase{"open \"say \\\"hi\\\" \\\\ there\"", {"open", "say \"hi\" \\ there"}},
                    SplitCase{"open a#b.pdf", {"open", "a#b.pdf"}},
                    SplitCase{"open \"#not a comment\"", {"open", "#not a comment"}},
                    SplitCase{"answer-save \"\"", {"answer-save", ""}}),
    ([](const auto& info) {
        static const char* const kNames[] = {"Empty", "Blanks", "Comment", "Plain", "TabsCommentReturn",
            "Quoted", "QuotedInside", "Escapes", "HashInWord", "HashQuoted", "EmptyQuoted"};
        return info.index < std::size(kNames) ? std::string(kNames[info.index])
                                               : "Case" + std::to_string(info.index);
    }));

TEST(ScriptLine, AnOpenQuoteIsAnError)
{
    std::vector<std::string> words;
    std::string error;
    EXPECT_FALSE(SplitScriptLine("open \"a.pdf", words, error));
    EXPECT_FALSE(error.empty());
}

// The words grow in arrays that are wiped when left behind: long words and
// a reused list of words still come out whole and alone.
TEST(ScriptLine, LongWordsAndAReusedListComeOutWhole)
{
    const std::string typed(3000, 'x');
    std::vector<std::string> words{"left", "from", "before"};
    std::string error;
    ASSERT_TRUE(SplitScriptLine("dialog-type d f \"" + typed + " \\\"y\\\"\" " + typed, words, error)) << error;
    EXPECT_EQ(words, (std::vector<std::string>{"dialog-type", "d", "f", typed + " \"y\"", typed}));
    ASSERT_TRUE(SplitScriptLine("docs", words, error));
    EXPECT_EQ(words, std::vector<std::string>{"docs"});
}

TEST(WipeText, AppendSecretAppendsAsPlusDoesAndLeavesTheTextUsable)
{
    std::string grown;
    std::string plain;
    for (int i = 0; i < 2000; ++i) {
        const char c = static_cast<char>('a' + i % 26);
        AppendSecret(grown, c);
        plain += c;
    }
    AppendSecret(grown, "tail", 4);
    plain += "tail";
    EXPECT_EQ(grown, plain);
    WipeText(grown);
    EXPECT_TRUE(grown.empty());
    AppendSecret(grown, "again", 5);
    EXPECT_EQ(grown, "again");
}

}  // namespace
}  // namespace acrohost
