#include "base/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

using vbs::Thread;
using vbs::ThreadHandle;

namespace {

class AddingThread : public Thread {
public:
    std::int64_t Run(void* argument) override
    {
        ran = true;
        return *static_cast<int*>(argument) + 1;
    }
    std::atomic<bool> ran{false};
};

class WaitingThread : public Thread {
public:
    std::int64_t Run(void*) override
    {
        started = true;
        for (;;)
            Thread::Sleep(5);  // nanosleep is a cancellation point
        return 0;
    }
    std::atomic<bool> started{false};
};

// Spins without a cancellation point until released, then waits in Sleep.
class BusyThread : public Thread {
public:
    std::int64_t Run(void*) override
    {
        started = true;
        while (!release) {
        }
        passed = true;
        for (;;)
            Thread::Sleep(5);
        return 0;
    }
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    std::atomic<bool> passed{false};
};

// Starts a joinable waiting thread and returns once its body runs.
void StartWaiting(WaitingThread& thread)
{
    ASSERT_TRUE(thread.Start(nullptr, true));
    while (!thread.started)
        Thread::Sleep(1);
}

TEST(Thread, StartAndJoinGivesTheResult)
{
    AddingThread thread;
    int argument = 41;
    ASSERT_TRUE(thread.Start(&argument, true));
    std::int64_t result = 0;
    ASSERT_TRUE(thread.Join(&result));
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(thread.ran);
    // A body that returned leaves no running thread behind.
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_NE(thread.GetHandle().GetEnded(), pthread_t(0));
    EXPECT_FALSE(thread.Join());
}

TEST(Thread, ThreadsThatEndAtOnceLeaveNoStaleRunningHandle)
{
    for (int i = 0; i < 200; ++i) {
        Thread thread;  // the base body returns 0 at once
        ASSERT_TRUE(thread.Start(nullptr, true));
        ASSERT_TRUE(thread.Join());
        ASSERT_FALSE(thread.IsRunning()) << "round " << i;
    }
}

TEST(Thread, DetachedThreadRuns)
{
    AddingThread thread;
    int argument = 1;
    ASSERT_TRUE(thread.Start(&argument, false));
    for (int i = 0; i < 400 && thread.IsRunning(); ++i)
        Thread::Sleep(5);
    EXPECT_TRUE(thread.ran);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.Join());
}

TEST(Thread, StopCancelsAtTheNextCancellationPoint)
{
    WaitingThread thread;
    StartWaiting(thread);
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_TRUE(thread.Stop());
    EXPECT_FALSE(thread.IsRunning());
    std::int64_t result = 0;
    ASSERT_TRUE(thread.Join(&result));
    EXPECT_EQ(result, -1);
}

// A stopped thread runs on to its next cancellation point; it is never cut
// off in the middle of its work.
TEST(Thread, CancellationWaitsForACancellationPoint)
{
    BusyThread thread;
    ASSERT_TRUE(thread.Start(nullptr, true));
    while (!thread.started)
        Thread::Sleep(1);
    EXPECT_TRUE(thread.Stop());
    Thread::Sleep(50);
    EXPECT_FALSE(thread.passed);
    thread.release = true;
    std::int64_t result = 0;
    ASSERT_TRUE(thread.Join(&result));
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(thread.passed);
}

TEST(Thread, StopOfAThreadThatNeverStarted)
{
    Thread thread;
    EXPECT_TRUE(thread.Stop());
    EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, StopWithAnotherHolderGivesTheObjectANewRecord)
{
    WaitingThread thread;
    StartWaiting(thread);
    ThreadHandle held = thread.GetHandle();
    const pthread_t running = held.GetRunning();
    EXPECT_NE(running, pthread_t(0));
    EXPECT_TRUE(thread.Stop());
    // The other holder keeps the old record; the object starts afresh.
    EXPECT_EQ(held.GetRunning(), running);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(thread.Join());
}

TEST(ThreadHandle, CopiesShareTheRecord)
{
    ThreadHandle self;
    EXPECT_TRUE(pthread_equal(self.GetRunning(), pthread_self()));
    {
        ThreadHandle copy(self);
        EXPECT_FALSE(copy < self);
        EXPECT_FALSE(self < copy);
        ThreadHandle assigned;
        assigned = copy;
        EXPECT_TRUE(pthread_equal(assigned.GetRunning(), pthread_self()));
    }
    // Releasing the copies leaves the record alive for this holder.
    EXPECT_TRUE(pthread_equal(self.GetRunning(), pthread_self()));
}

TEST(Thread, SleepWaitsAtLeastTheTime)
{
    timespec before{}, after{};
    clock_gettime(CLOCK_MONOTONIC, &before);
    Thread::Sleep(30);
    clock_gettime(CLOCK_MONOTONIC, &after);
    const long elapsedMs = (after.tv_sec - before.tv_sec) * 1000 + (after.tv_nsec - before.tv_nsec) / 1000000;
    EXPECT_GE(elapsedMs, 29);
}

}  // namespace
