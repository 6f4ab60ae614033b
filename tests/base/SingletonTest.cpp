// First use of the library's shared objects from several threads at once.
// A separate program, so that these really are the first uses.
#include "base/Singleton.h"

#include "base/CriticalSection.h"
#include "base/Process.h"
#include "base/StringBase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(SharedObjects, FirstUseFromManyThreadsCreatesEachOnce)
{
    ASSERT_EQ(vbs::Singleton::Count(), 0u);
    constexpr int kThreads = 16;
    std::atomic<int> waiting{kThreads};
    std::vector<const void*> empties(kThreads), newLines(kThreads), locks(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            --waiting;
            while (waiting > 0) {
            }
            empties[i] = &vbs::StringBase<char>::GetEmptyString();
            newLines[i] = &vbs::StringBase<char>::GetNewLine();
            locks[i] = &vbs::GetGlobalLock();
            vbs::SystemInfo info;
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(std::set<const void*>(empties.begin(), empties.end()).size(), 1u);
    EXPECT_EQ(std::set<const void*>(newLines.begin(), newLines.end()).size(), 1u);
    EXPECT_EQ(std::set<const void*>(locks.begin(), locks.end()).size(), 1u);
    // The empty text, the newline text, the global lock, the system record.
    EXPECT_EQ(vbs::Singleton::Count(), 4u);
}

}  // namespace
