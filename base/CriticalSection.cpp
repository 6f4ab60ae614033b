/*
 * Wraps a heap-allocated recursive pthread mutex and turns its error codes into exceptions. Create
 * publishes the pointer only after initialisation succeeds, so a non-null mpMutex stands for a
 * usable lock; Enter, Leave and Delete rely on that. CriticalSectionLock pairs Enter with Leave
 * over a scope.
 */
#include "base/CriticalSection.h"

#include "base/Exception.h"
#include "base/Singleton.h"

namespace vbs {

namespace {

[[noreturn]] void ThrowLockFailure()
{
    const StringBase<char>& empty = StringBase<char>::GetEmptyString();
    throw Exception(1000, empty, empty, empty, empty);
}

CriticalSection* gpGlobalLock = nullptr;

}  // namespace

CriticalSection::CriticalSection()
{
    Create();
}

CriticalSection::~CriticalSection()
{
    // Delete is not used here because it throws when the mutex is still held, and a destructor
    // must not throw.
    if (mpMutex) {
        pthread_mutex_destroy(mpMutex);
        delete mpMutex;
        mpMutex = nullptr;
    }
}

void CriticalSection::Create()
{
    Delete();
    pthread_mutexattr_t attributes;
    if (pthread_mutexattr_init(&attributes) != 0)
        ThrowLockFailure();
    // A recursive mutex in glibc also checks the owner on unlock, so a Leave
    // by a thread that does not hold the lock is reported.
    int rc = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_t* mutex = new pthread_mutex_t;
    if (rc == 0)
        rc = pthread_mutex_init(mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
    if (rc != 0) {
        // The mutex was never initialised at this point, so it is freed without
        // pthread_mutex_destroy.
        delete mutex;
        ThrowLockFailure();
    }
    mpMutex = mutex;
}

void CriticalSection::Enter()
{
    if (!mpMutex)
        Create();
    if (pthread_mutex_lock(mpMutex) != 0)
        ThrowLockFailure();
}

void CriticalSection::Leave()
{
    if (!mpMutex || pthread_mutex_unlock(mpMutex) != 0)
        ThrowLockFailure();
}

void CriticalSection::Delete()
{
    if (!mpMutex)
        return;
    if (pthread_mutex_destroy(mpMutex) != 0)
        ThrowLockFailure();
    delete mpMutex;
    mpMutex = nullptr;
}

CriticalSectionLock::CriticalSectionLock(CriticalSection& section) : mSection(section)
{
    // If Enter throws, the object was never constructed and its destructor does not run, so no
    // unmatched Leave follows.
    mSection.Enter();
}

CriticalSectionLock::~CriticalSectionLock()
{
    try {
        mSection.Leave();
    } catch (...) {
    }
}

CriticalSection& GetGlobalLock()
{
    return GetSharedObject(gpGlobalLock, [] { return new CriticalSection(); });
}

}  // namespace vbs
