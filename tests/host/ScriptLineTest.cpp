/*
 * Checks how one line of script text is cut into words. A table of lines with their expected words
 * runs through SplitScriptLine, which returns its words and its error text through the two
 * arguments; a separate test takes the failing path.
 */
#include "host/app/ScriptLine.h"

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

// A # starts a comment only at the start of an unquoted word, so a#b.pdf stays whole. Quoted and
// bare pieces that touch form one word, and "" gives an empty word instead of none.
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
                    SplitCase{"answer-save \"\"", {"answer-save", ""}}));

TEST(ScriptLine, AnOpenQuoteIsAnError)
{
    std::vector<std::string> words;
    std::string error;
    EXPECT_FALSE(SplitScriptLine("open \"a.pdf", words, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace acrohost
