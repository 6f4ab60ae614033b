/*
 * Checks that the lock is recursive, shuts out other threads and reports misuse by throwing.
 * Helper threads play the outsider, and their results are read after join, which makes the plain
 * variables they write visible here.
 */
#include "base/CriticalSection.h"

#include "base/Exception.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST(CriticalSection, IsRecursiveAndMakesOthersWait)
{
    vbs::CriticalSection section;
    section.Enter();
    section.Enter();
    std::atomic<bool> entered{false};
    std::thread other([&] {
        vbs::CriticalSectionLock lock(section);
        entered = true;
    });
    // The wait gives the other thread time to reach the lock. If it is slow to start, the check
    // below still passes.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered);
    // One Leave undoes one of the two Enters, so the section is still held.
    section.Leave();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered);
    section.Leave();
    other.join();
    EXPECT_TRUE(entered);
}

TEST(CriticalSection, FailuresThrowCode1000)
{
    vbs::CriticalSection section;
    try {
        section.Leave();
        FAIL() << "leave without enter succeeded";
    } catch (const vbs::Exception& e) {
        EXPECT_EQ(e.GetCode(), 1000);
        EXPECT_EQ(e.GetParameter(1), "");
    }
    // Leave by a thread that does not hold the lock.
    section.Enter();
    bool threw = false;
    std::thread other([&] {
        try {
            section.Leave();
        } catch (const vbs::Exception& e) {
            threw = e.GetCode() == 1000;
        }
    });
    other.join();
    EXPECT_TRUE(threw);
    // Deleting a held lock fails and keeps it.
    EXPECT_THROW(section.Delete(), vbs::Exception);
    section.Leave();
    section.Delete();
    // After Delete there is no lock to leave, so this throws as well.
    EXPECT_THROW(section.Leave(), vbs::Exception);
    // Enter creates the lock again.
    section.Enter();
    section.Leave();
}

TEST(CriticalSection, CreateReplacesTheLock)
{
    vbs::CriticalSection section;
    section.Create();
    vbs::CriticalSectionLock lock(section);
    // The same thread takes the section twice, and the two guards release it in reverse order.
    vbs::CriticalSectionLock again(section);
}

TEST(CriticalSection, GlobalLockIsOneObject)
{
    // Each thread writes its own element, so the array needs no lock.
    vbs::CriticalSection* seen[2] = {};
    std::thread a([&] { seen[0] = &vbs::GetGlobalLock(); });
    std::thread b([&] { seen[1] = &vbs::GetGlobalLock(); });
    a.join();
    b.join();
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], &vbs::GetGlobalLock());
    vbs::CriticalSectionLock lock(vbs::GetGlobalLock());
}

}  // namespace
