#include "host/av/IdleScheduler.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace acrohost {
namespace {

int gTag[3];

struct PeriodCase {
    std::vector<uint32_t> periods;
    size_t rounds;
    uint64_t clock;              // the clock after the rounds
    std::vector<int> calls;      // calls of each procedure
};

void PrintTo(const PeriodCase& c, std::ostream* os)
{
    *os << "periods";
    for (uint32_t p : c.periods)
        *os << " " << p;
}

class IdleSchedulerPeriods : public testing::TestWithParam<PeriodCase> {};

TEST_P(IdleSchedulerPeriods, RunsEachProcedureAtItsPeriod)
{
    const PeriodCase& c = GetParam();
    IdleScheduler idle;
    for (size_t i = 0; i < c.periods.size(); ++i)
        idle.Register(&gTag[i], nullptr, c.periods[i]);
    std::map<void*, int> calls;
    // A missing entry reads as 0, so the first run is also held to a full period after the clock's
    // start.
    std::map<void*, uint64_t> lastRun;
    for (size_t r = 0; r < c.rounds; ++r) {
        idle.RunRound([&](void* proc, void*) {
            const size_t i = static_cast<int*>(proc) - gTag;
            const uint64_t period = c.periods[i] == 0 ? 1 : c.periods[i];
            // Never earlier than its period after the previous run.
            EXPECT_GE(idle.Now(), lastRun[proc] + period);
            lastRun[proc] = idle.Now();
            ++calls[proc];
        });
    }
    EXPECT_EQ(idle.Now(), c.clock);
    for (size_t i = 0; i < c.calls.size(); ++i)
        EXPECT_EQ(calls[&gTag[i]], c.calls[i]) << "procedure " << i;
}

INSTANTIATE_TEST_SUITE_P(Periods, IdleSchedulerPeriods,
                         testing::Values(PeriodCase{{2}, 7, 14, {7}},
                                         // 2, 4, 5, 6, 8, 10 (both), 12
                                         PeriodCase{{2, 5}, 7, 12, {6, 2}},
                                         // a period of 0 runs every tick
                                         PeriodCase{{0, 3}, 6, 6, {6, 2}},
                                         PeriodCase{{}, 4, 4, {}}),
                         ([](const auto& info) {
                             static const char* const kNames[] = {"OnePeriod", "TwoPeriods", "ZeroPeriod",
                                 "NoTasks"};
                             return info.index < std::size(kNames) ? std::string(kNames[info.index])
                                                                    : "Case" + std::to_string(info.index);
                         }));

TEST(IdleScheduler, UnregisteringInsideARoundStopsTheOtherAtOnce)
{
    IdleScheduler idle;
    idle.Register(&gTag[0], nullptr, 1);
    idle.Register(&gTag[1], nullptr, 1);
    std::vector<void*> ran;
    // Both are due in this round, and the first removes the second before its turn. RunRound
    // therefore has to cope with its registrations changing while it walks them.
    idle.RunRound([&](void* proc, void*) {
        ran.push_back(proc);
        if (proc == &gTag[0]) {
            EXPECT_TRUE(idle.Unregister(&gTag[1], nullptr));
        }
    });
    EXPECT_EQ(ran, std::vector<void*>{&gTag[0]});
    EXPECT_FALSE(idle.Unregister(&gTag[1], nullptr));
    EXPECT_EQ(idle.Count(), 1u);
}

TEST(IdleScheduler, ClientDataTellsRegistrationsApart)
{
    IdleScheduler idle;
    int a = 0, b = 0;
    idle.Register(&gTag[0], &a, 1);
    idle.Register(&gTag[0], &b, 1);
    ASSERT_TRUE(idle.Unregister(&gTag[0], &a));
    std::vector<void*> data;
    idle.RunRound([&](void*, void* clientData) { data.push_back(clientData); });
    EXPECT_EQ(data, std::vector<void*>{&b});
}

TEST(IdleScheduler, RealTimeRunsDueProceduresOnceAndNeverGoesBack)
{
    IdleScheduler idle;
    idle.Register(&gTag[0], nullptr, 2);
    int calls = 0;
    auto count = [&](void*, void*) { ++calls; };
    EXPECT_EQ(idle.RunAt(1, count), 0u);
    EXPECT_EQ(idle.RunAt(9, count), 1u);  // late: runs once, not four times
    EXPECT_EQ(idle.RunAt(3, count), 0u);  // the clock stays at 9
    EXPECT_EQ(idle.Now(), 9u);
    // From 9 to 11 is a full period of 2, so the procedure is due again, which makes two calls in
    // total.
    EXPECT_EQ(idle.RunAt(11, count), 1u);
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace acrohost
