// Threads of the base library and the shared thread-handle records that key
// per-thread data (the error locations).
#ifndef BASE_THREAD_H
#define BASE_THREAD_H

#include <atomic>
#include <cstdint>
#include <pthread.h>

namespace vbs {

// Shared by a Thread and the ThreadHandle objects that copy it. The running
// and ended fields are guarded by the global lock; the holder count is
// atomic.
struct ThreadHandleRecord {
    pthread_t mRunning = 0;                 // the thread while it runs; 0 = none
    pthread_t mEnded = 0;                   // the identity it had when its body returned
    std::atomic<std::int32_t> mFurther{0};  // holders beyond the first
};

// A handle of a thread-handle record. Handles order by the running-thread
// identity of their records.
class ThreadHandle {
public:
    // A handle of the calling thread: a new record whose running thread is
    // the caller.
    ThreadHandle();
    // Shares the record and adds one holder.
    ThreadHandle(const ThreadHandle& other);
    ThreadHandle& operator=(const ThreadHandle& other);
    // Drops one holder; the last one clears the running field (under the
    // global lock) and deletes the record.
    ~ThreadHandle();

    // The running-thread identity of the record (0 when none).
    pthread_t GetRunning() const;
    // The identity stored when the thread's body returned (0 before).
    pthread_t GetEnded() const;

    bool operator<(const ThreadHandle& other) const { return GetRunning() < other.GetRunning(); }

private:
    friend class Thread;
    explicit ThreadHandle(ThreadHandleRecord* record);  // takes one further holder
    static void Release(ThreadHandleRecord*& record);

    ThreadHandleRecord* mpRecord;
};

// A system thread running Run(argument). The object must outlive the thread
// it starts. Cancellation is deferred: Stop takes effect at the thread's next
// cancellation point.
class Thread {
public:
    // A new empty handle record (nothing running).
    Thread();
    // Releases the record; a joinable thread that was never joined is
    // detached so that its resources go when it ends.
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // The thread body; the base returns 0.
    virtual std::int64_t Run(void* argument);

    // Starts a system thread that runs Run(argument): joinable with a stack
    // of 1 MiB, else detached with 512 KiB. False when the thread cannot be
    // created.
    bool Start(void* argument, bool joinable);
    // Cancels the running thread (false when the cancel request fails); true
    // also when nothing runs.
    bool Stop();
    // Waits for the joinable thread of the last Start and gives Run's result
    // (or -1 when it was cancelled). False when there is no thread to join.
    bool Join(std::int64_t* result = nullptr);
    // True while the body of the started thread has not returned and the
    // thread was not stopped.
    bool IsRunning() const;
    // A handle sharing this thread's record.
    ThreadHandle GetHandle() const;

    // Suspends the calling thread for that many milliseconds.
    static void Sleep(int milliseconds);

private:
    static void* Entry(void* start);

    ThreadHandleRecord* mpRecord;
    pthread_t mJoinable = 0;
    bool mHasJoinable = false;
};

}  // namespace vbs

#endif  // BASE_THREAD_H
