#include "base/Tokenizer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

#include <vector>

namespace {

struct TokenCase {
    const char* text;
    const char* delimiters;
    std::vector<std::string> tokens;
};

void PrintTo(const TokenCase& c, std::ostream* os)
{
    *os << "[";
    // Makes blanks and line ends visible: a blank shows as "." and a line feed as "$".
    for (const char* p = c.text; *p; ++p)
        *os << (*p == ' ' ? '.' : (*p == '\n' ? '$' : *p));
    *os << "] by " << std::strlen(c.delimiters) << " delimiters";
}

class TokenizerTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenizerTest, SplitsUntilEmpty)
{
    const TokenCase& c = GetParam();
    vbs::Tokenizer tokenizer(c.text, c.delimiters);
    std::vector<std::string> tokens;
    // IsEmpty has to end the loop, because an empty token can be a real one between two
    // delimiters.
    while (!tokenizer.IsEmpty())
        tokens.push_back(tokenizer.NextToken());
    EXPECT_EQ(tokens, c.tokens);
}

INSTANTIATE_TEST_SUITE_P(Cases, TokenizerTest,
                         ::testing::Values(TokenCase{"a,,b,", ",", {"a", "", "b"}},
                                           TokenCase{"a b\n", " \t\n", {"a", "b"}},
                                           TokenCase{"a,b", "", {"a,b"}},
                                           TokenCase{"", ",", {}},
                                           TokenCase{",", ",", {""}},
                                           TokenCase{"one", ",", {"one"}}),
                         ([](const auto& info) {
                             static const char* const kNames[] = {"EmptyTokens", "Whitespace", "NoDelimiters",
                                 "EmptyText", "OnlyDelimiter", "OneToken"};
                             return info.index < std::size(kNames) ? std::string(kNames[info.index])
                                                                    : "Case" + std::to_string(info.index);
                         }));

TEST(TokenizerOtherSet, SecondFormUsesItsArgument)
{
    vbs::Tokenizer tokenizer("a;b,c", ",");
    // The argument holds for this call only; the next calls split at the comma again.
    EXPECT_EQ(tokenizer.NextToken(";"), "a");
    EXPECT_EQ(tokenizer.NextToken(), "b");
    EXPECT_EQ(tokenizer.NextToken(), "c");
    EXPECT_TRUE(tokenizer.IsEmpty());
    EXPECT_EQ(tokenizer.NextToken(), "");
}

TEST(TokenizerLargeText, SplitsEightMebibytesOfTokensWholly)
{
    // Each token is taken from where the last one ended, not by cutting the
    // front off the remaining text, so this splits in milliseconds.
    const std::string unit = "COPY|PRINT_LOW,";
    std::string text;
    // The unit has 15 characters, so 8388608 / 15 gives 559240 whole units and 1118480 tokens.
    const std::size_t units = (std::size_t(8) << 20) / unit.size();
    text.reserve(units * unit.size());
    for (std::size_t i = 0; i < units; ++i)
        text += unit;
    vbs::Tokenizer tokenizer(text, "|,");
    std::size_t count = 0;
    std::size_t copies = 0;
    while (!tokenizer.IsEmpty()) {
        const vbs::StringBase<char> token = tokenizer.NextToken();
        // Before the increment, count is the index of this token. Despite its name, copies counts
        // right tokens of both kinds, so it equals count only if each one matched.
        copies += token == (count % 2 == 0 ? "COPY" : "PRINT_LOW") ? 1 : 0;
        ++count;
    }
    EXPECT_EQ(count, 2 * units);
    EXPECT_EQ(copies, count);
}

}  // namespace
