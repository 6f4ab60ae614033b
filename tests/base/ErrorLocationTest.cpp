/*
 * Checks the text that nested ErrorLocation objects build for the current thread. Constructing one
 * adds an entry and destroying it takes the entry away, so the objects have to go in reverse
 * order. GetText() starts at the innermost entry and reaches outwards for as long as the entries
 * are chained.
 */
#include "base/ErrorLocation.h"

#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <thread>
#include <vector>

using vbs::ErrorLocation;

namespace {

struct Scope {
    const char* name;
    // True if the text of the enclosing scope goes in front of this name.
    bool chained;
};

struct ChainCase {
    std::vector<Scope> scopes;  // outermost first
    const char* text;
};

void PrintTo(const ChainCase& c, std::ostream* os) { *os << "[" << c.text << "]"; }

class LocationChain : public ::testing::TestWithParam<ChainCase> {};

// The objects live on the heap so that they outlast the loop that opens them. They are then
// removed from the back, innermost first, as real scopes would end; the vector's own clean-up
// promises no such order.
TEST_P(LocationChain, JoinsChainedEntries)
{
    std::vector<std::unique_ptr<ErrorLocation>> open;
    for (const Scope& s : GetParam().scopes)
        open.emplace_back(new ErrorLocation(s.name, s.chained));
    EXPECT_EQ(ErrorLocation::GetText(), GetParam().text);
    while (!open.empty())
        open.pop_back();
    EXPECT_EQ(ErrorLocation::GetText(), "");
}

// In ChainAfterMiddle, C is chained and brings in B, but B is not chained and hides A: "B, C". A
// chained entry with nothing around it shows just its own name.
INSTANTIATE_TEST_SUITE_P(Cases, LocationChain,
                         ::testing::Values(ChainCase{{}, ""},
                                           ChainCase{{{"A", false}, {"B", true}, {"C", true}}, "A, B, C"},
                                           ChainCase{{{"A", true}, {"B", false}, {"C", true}}, "B, C"},
                                           ChainCase{{{"A", false}, {"B", false}}, "B"},
                                           ChainCase{{{"A", true}}, "A"}),
                         ([](const auto& info) {
                             static const char* const kNames[] = {"NoScope", "ChainAfterOuter",
                                 "ChainAfterMiddle", "InnermostUnchained", "OneChained"};
                             return info.index < std::size(kNames) ? std::string(kNames[info.index])
                                                                    : "Case" + std::to_string(info.index);
                         }));

TEST(ErrorLocationScopes, ClosingRestoresTheText)
{
    ErrorLocation outer("outer", false);
    {
        ErrorLocation inner("inner", true);
        EXPECT_EQ(ErrorLocation::GetText(), "outer, inner");
    }
    EXPECT_EQ(ErrorLocation::GetText(), "outer");
}

TEST(ErrorLocationScopes, OtherThreadsNeverShow)
{
    ErrorLocation mine("main", false);
    // A start value that GetText() would not give, so the check for "" proves that the thread
    // really stored its result.
    std::string seen = "unset";
    std::string seenInside;
    std::thread other([&] {
        seen = ErrorLocation::GetText();
        ErrorLocation theirs("worker", false);
        seenInside = ErrorLocation::GetText();
    });
    // The strings may be read only after the join, since the other thread writes them.
    other.join();
    EXPECT_EQ(seen, "");
    EXPECT_EQ(seenInside, "worker");
    EXPECT_EQ(ErrorLocation::GetText(), "main");
}

TEST(ErrorLocationScopes, InitAndExitRecreateTheMap)
{
    {
        // Declared before the scope and therefore destroyed after it, so the entry is gone by the
        // time the map is.
        vbs::ErrorLocationInit init;
        ErrorLocation scope("x", false);
        EXPECT_EQ(ErrorLocation::GetText(), "x");
    }
    // The map went with the Exit; a later use creates a new one.
    EXPECT_EQ(ErrorLocation::GetText(), "");
    ErrorLocation again("y", false);
    EXPECT_EQ(ErrorLocation::GetText(), "y");
}

}  // namespace
