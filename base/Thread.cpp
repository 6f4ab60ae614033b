/*
 * Runs a Thread object's Run on a POSIX thread and tracks it in a reference-counted record that
 * ThreadHandle objects share. Start creates the thread and notes its id as running; Entry calls
 * Run, then moves the id to the ended field. Stop requests cancellation, and Join collects the
 * result of the latest joinable start. The global lock guards the record's running and ended ids,
 * while the holder count is atomic.
 */
#include "base/Thread.h"

#include "base/CriticalSection.h"

#include <cerrno>
#include <ctime>

namespace vbs {

namespace {

// Carries both values through the single pointer that pthread_create passes on. Entry deletes it
// once the thread exists; Start does so only when creation failed.
struct StartRecord {
    Thread* thread;
    void* argument;
};

}  // namespace

// ---- ThreadHandle ----------------------------------------------------------

ThreadHandle::ThreadHandle() : mpRecord(new ThreadHandleRecord)
{
    // A default-built handle stands for the calling thread, with a record of its own.
    mpRecord->mRunning = pthread_self();
}

ThreadHandle::ThreadHandle(ThreadHandleRecord* record) : mpRecord(record)
{
    mpRecord->mFurther.fetch_add(1);
}

ThreadHandle::ThreadHandle(const ThreadHandle& other) : mpRecord(other.mpRecord)
{
    mpRecord->mFurther.fetch_add(1);
}

ThreadHandle& ThreadHandle::operator=(const ThreadHandle& other)
{
    if (other.mpRecord != mpRecord) {
        // The new record is counted before the old one is released; comparing records also covers
        // self-assignment.
        other.mpRecord->mFurther.fetch_add(1);
        Release(mpRecord);
        mpRecord = other.mpRecord;
    }
    return *this;
}

ThreadHandle::~ThreadHandle()
{
    Release(mpRecord);
}

// `mFurther` counts the holders beyond the first. With two holders it is 1: the first release sees
// 1 and leaves the record, the second sees 0 and deletes it.
void ThreadHandle::Release(ThreadHandleRecord*& record)
{
    if (!record)
        return;
    // A previous count above 0 means other holders remain.
    if (record->mFurther.fetch_sub(1) > 0) {
        record = nullptr;
        return;
    }
    {
        CriticalSectionLock lock(GetGlobalLock());
        record->mRunning = 0;
    }
    delete record;
    record = nullptr;
}

pthread_t ThreadHandle::GetRunning() const
{
    CriticalSectionLock lock(GetGlobalLock());
    return mpRecord->mRunning;
}

pthread_t ThreadHandle::GetEnded() const
{
    CriticalSectionLock lock(GetGlobalLock());
    return mpRecord->mEnded;
}

// ---- Thread ----------------------------------------------------------------

Thread::Thread() : mpRecord(new ThreadHandleRecord)
{
}

Thread::~Thread()
{
    // Detaching does not stop the thread; it lets the system reclaim its resources without a join.
    if (mHasJoinable) {
        pthread_detach(mJoinable);
        mHasJoinable = false;
    }
    ThreadHandle::Release(mpRecord);
}

std::int64_t Thread::Run(void* /*argument*/)
{
    return 0;
}

bool Thread::Start(void* argument, bool joinable)
{
    StartRecord* start = new StartRecord{this, argument};
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        delete start;
        return false;
    }
    // 1 MiB of stack for a joinable thread, 512 KiB for a detached one.
    pthread_attr_setstacksize(&attributes, joinable ? 0x100000 : 0x80000);
    pthread_attr_setdetachstate(&attributes, joinable ? PTHREAD_CREATE_JOINABLE : PTHREAD_CREATE_DETACHED);

    // The global lock is held over the creation and the record update, so a
    // thread that ends at once cannot clear its running field before it was
    // set (which would leave a stale running thread behind).
    pthread_t id = 0;
    int rc = 0;
    {
        CriticalSectionLock lock(GetGlobalLock());
        rc = pthread_create(&id, &attributes, &Thread::Entry, start);
        if (rc == 0)
            mpRecord->mRunning = id;
    }
    pthread_attr_destroy(&attributes);
    if (rc != 0) {
        delete start;
        return false;
    }
    if (joinable) {
        // Only the latest joinable thread can be joined, so an earlier one still unjoined is
        // detached here.
        if (mHasJoinable)
            pthread_detach(mJoinable);
        mJoinable = id;
        mHasJoinable = true;
    }
    return true;
}

void* Thread::Entry(void* startRecord)
{
    StartRecord* start = static_cast<StartRecord*>(startRecord);
    Thread* thread = start->thread;
    void* argument = start->argument;
    // Freed before the cancellation point below, where the thread may end and would otherwise leak
    // it.
    delete start;

    pthread_testcancel();
    int previous = 0;
    pthread_setcanceltype(PTHREAD_CANCEL_DEFERRED, &previous);
    pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, &previous);

    const std::int64_t result = thread->Run(argument);
    {
        CriticalSectionLock lock(GetGlobalLock());
        ThreadHandleRecord* record = thread->mpRecord;
        // The ids differ when Stop cleared or replaced the record, or a later Start listed another
        // thread; the record is then left alone.
        if (record && pthread_equal(record->mRunning, pthread_self())) {
            record->mEnded = record->mRunning;
            record->mRunning = 0;
        }
    }
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(result));
}

bool Thread::Stop()
{
    // Under the global lock a thread whose body returned cannot clear its
    // record meanwhile, and one that is still listed as running is alive.
    CriticalSectionLock lock(GetGlobalLock());
    const pthread_t running = mpRecord->mRunning;
    // This only requests cancellation and does not wait; the thread ends at its next cancellation
    // point. A joinable thread can still be joined afterwards.
    if (running != 0 && pthread_cancel(running) != 0)
        return false;
    // Other holders keep the old record while this object continues with a fresh one; without them
    // the record is reused.
    if (mpRecord->mFurther.load() > 0) {
        ThreadHandle::Release(mpRecord);
        mpRecord = new ThreadHandleRecord;
    } else {
        mpRecord->mRunning = 0;
    }
    return true;
}

bool Thread::Join(std::int64_t* result)
{
    if (!mHasJoinable)
        return false;
    void* value = nullptr;
    const int rc = pthread_join(mJoinable, &value);
    // Cleared even when the join fails, so each start can be joined at most once.
    mHasJoinable = false;
    if (rc != 0)
        return false;
    // A cancelled thread reports -1, the same as a Run that returns -1.
    if (result)
        *result = value == PTHREAD_CANCELED ? -1 : static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(value));
    return true;
}

bool Thread::IsRunning() const
{
    CriticalSectionLock lock(GetGlobalLock());
    return mpRecord->mRunning != 0;
}

ThreadHandle Thread::GetHandle() const
{
    return ThreadHandle(mpRecord);
}

void Thread::Sleep(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    // 1500 gives 1 second and 500000000 nanoseconds. When a signal interrupts the wait, nanosleep
    // stores the remaining time in `wait`, so the loop sleeps only the rest.
    timespec wait{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

}  // namespace vbs
