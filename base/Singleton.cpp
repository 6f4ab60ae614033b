#include "base/Singleton.h"

#include "base/AutoInit.h"
#include "base/DateTime.h"
#include "base/ErrorLocation.h"
#include "base/Process.h"

#include <memory>
#include <vector>

namespace vbs {

namespace {

// Both lists are leaked on purpose: they must outlive every static object
// whose destructor might still use the library.
std::vector<Singleton*>* gpSingletons = nullptr;
std::vector<AutoInitBase*>* gpAutoInits = nullptr;

std::recursive_mutex& RegistryLock()
{
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

// Hands the list over to the caller and forgets it, so that registrations
// made meanwhile start a new one.
template <typename T>
std::vector<T*>* TakeList(std::vector<T*>*& list)
{
    std::lock_guard<std::recursive_mutex> guard(RegistryLock());
    std::vector<T*>* taken = list;
    list = nullptr;
    return taken;
}

// The library's auto-init objects, registered in this order during static
// initialisation. They live here, in the unit that every user of the library
// links, so that the order does not depend on the link order of units.
struct LibraryAutoInits {
    LibraryAutoInits()
    {
        AutoInitBase::Register(new AutoInit<DateTimeInit>());
        AutoInitBase::Register(new AutoInit<ErrorLocationInit>());
        AutoInitBase::Register(new AutoInit<SystemInfoImpl>());
    }
};

const LibraryAutoInits gLibraryAutoInits;

}  // namespace

// ---- Singleton -------------------------------------------------------------

Singleton::Singleton()
{
    std::lock_guard<std::recursive_mutex> guard(RegistryLock());
    if (!gpSingletons)
        gpSingletons = new std::vector<Singleton*>;
    gpSingletons->push_back(this);
}

Singleton::~Singleton() = default;

void Singleton::DeleteAll()
{
    std::unique_ptr<std::vector<Singleton*>> list(TakeList(gpSingletons));
    if (!list)
        return;
    for (auto it = list->rbegin(); it != list->rend(); ++it)
        delete *it;
}

std::size_t Singleton::Count()
{
    std::lock_guard<std::recursive_mutex> guard(RegistryLock());
    return gpSingletons ? gpSingletons->size() : 0;
}

std::recursive_mutex& Singleton::CreationLock()
{
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

// ---- AutoInitBase ----------------------------------------------------------

AutoInitBase::~AutoInitBase() = default;

AutoInitBase* AutoInitBase::Register(AutoInitBase* object)
{
    std::lock_guard<std::recursive_mutex> guard(RegistryLock());
    if (!gpAutoInits)
        gpAutoInits = new std::vector<AutoInitBase*>;
    gpAutoInits->push_back(object);
    return object;
}

void AutoInitBase::InitAll()
{
    std::vector<AutoInitBase*> snapshot;
    {
        std::lock_guard<std::recursive_mutex> guard(RegistryLock());
        if (gpAutoInits)
            snapshot = *gpAutoInits;
    }
    for (AutoInitBase* object : snapshot)
        object->Init();
}

void AutoInitBase::ExitAll()
{
    std::unique_ptr<std::vector<AutoInitBase*>> list(TakeList(gpAutoInits));
    if (!list)
        return;
    for (auto it = list->rbegin(); it != list->rend(); ++it) {
        (*it)->Exit();
        delete *it;
    }
}

std::size_t AutoInitBase::Count()
{
    std::lock_guard<std::recursive_mutex> guard(RegistryLock());
    return gpAutoInits ? gpAutoInits->size() : 0;
}

}  // namespace vbs
