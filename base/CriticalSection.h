// The base library's lock: a recursive mutex whose failures are reported as
// exceptions, its scoped lock, and the process-wide global lock.
#ifndef BASE_CRITICALSECTION_H
#define BASE_CRITICALSECTION_H

#include <pthread.h>

namespace vbs {

// A recursive lock: the thread that holds it may enter again, and each Enter
// needs its own Leave. Enter waits without time limit. Every failure of the
// platform lock (create, enter, leave by a thread that does not hold it,
// delete of a held lock) throws vbs::Exception 1000 with empty texts.
class CriticalSection {
public:
    // Creates the lock (Create).
    CriticalSection();
    // Deletes the lock; never throws.
    ~CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    // Deletes an existing lock first, then creates a new one.
    void Create();
    // Creates the lock first when there is none.
    void Enter();
    void Leave();
    // Deletes the lock; nothing when there is none.
    void Delete();

private:
    pthread_mutex_t* mpMutex = nullptr;  // owned; null when no lock exists
};

// Enters the section on construction and leaves it on destruction (which
// never throws).
class CriticalSectionLock {
public:
    explicit CriticalSectionLock(CriticalSection& section);
    ~CriticalSectionLock();
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CriticalSection& mSection;
};

// The global lock, created with its singleton on the first call
// (thread-safe). It guards the thread-handle records.
CriticalSection& GetGlobalLock();

}  // namespace vbs

#endif  // BASE_CRITICALSECTION_H
