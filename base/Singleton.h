// Owners of the library's shared objects. Each shared object is created on
// first use by its accessor and owned by a TSingleton, which appends itself to
// the process-wide singleton list; module shut-down deletes the list, last
// created first, and every accessor then forgets its object.
#ifndef BASE_SINGLETON_H
#define BASE_SINGLETON_H

#include <cstddef>
#include <mutex>

namespace vbs {

class Singleton {
public:
    // Appends this object to the singleton list (created on first use).
    Singleton();
    // Does not remove the object from the list.
    virtual ~Singleton();
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    // Deletes every registered singleton, last created first, then forgets
    // the list. Singletons created meanwhile go into a new list.
    static void DeleteAll();
    // Number of singletons in the current list.
    static std::size_t Count();

    // The lock under which accessors create shared objects and owners clear
    // their accessors' records. Recursive: a shared object's constructor may
    // use another accessor.
    static std::recursive_mutex& CreationLock();
};

// Owns one heap T. `record` is the accessor's pointer to the object; the
// destructor deletes the object and nulls the record when it still points
// to it, so that a later request creates a new object.
template <typename T>
class TSingleton : public Singleton {
public:
    TSingleton(T* object, T** record) : mpObject(object), mppRecord(record) {}
    ~TSingleton() override
    {
        std::lock_guard<std::recursive_mutex> guard(CreationLock());
        if (mppRecord && *mppRecord == mpObject)
            *mppRecord = nullptr;
        delete mpObject;
        mpObject = nullptr;
    }

    T* Get() const { return mpObject; }

private:
    T* mpObject;
    T** mppRecord;
};

// The usual accessor: returns *record, first creating it with make() (which
// returns a new heap T) and its TSingleton owner. Thread-safe.
template <typename T, typename Make>
T& GetSharedObject(T*& record, Make make)
{
    std::lock_guard<std::recursive_mutex> guard(Singleton::CreationLock());
    if (!record) {
        T* object = make();
        record = object;
        new TSingleton<T>(object, &record);
    }
    return *record;
}

}  // namespace vbs

#endif  // BASE_SINGLETON_H
