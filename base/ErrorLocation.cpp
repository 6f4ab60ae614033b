#include "base/ErrorLocation.h"

#include "base/CriticalSection.h"
#include "base/Thread.h"

#include <map>
#include <vector>

namespace vbs {

namespace {

using LocationStack = std::vector<ErrorLocationEntry>;
using LocationMap = std::map<ThreadHandle, LocationStack>;

LocationMap* gpMap = nullptr;

// The map's own lock; leaked so that it outlives every static object.
CriticalSection& MapLock()
{
    static CriticalSection* lock = new CriticalSection();
    return *lock;
}

// The calling thread's stack, created empty on first use. Nodes of the map
// do not move when other threads add theirs, so the caller may use the
// stack without the lock.
LocationStack& CurrentStack()
{
    CriticalSectionLock lock(MapLock());
    if (!gpMap)
        gpMap = new LocationMap;
    ThreadHandle self;
    auto it = gpMap->find(self);
    if (it == gpMap->end())
        it = gpMap->emplace(self, LocationStack()).first;
    return it->second;
}

}  // namespace

ErrorLocation::ErrorLocation(const StringBase<char>& name, bool chained)
    : mChained(chained), mPushed(0), mOnStack(false)
{
    CurrentStack().push_back(ErrorLocationEntry{name, chained});
    mPushed = 1;
    mOnStack = true;
}

ErrorLocation::~ErrorLocation()
{
    if (!mOnStack)
        return;
    mOnStack = false;
    try {
        LocationStack& stack = CurrentStack();
        for (std::size_t i = 0; i < mPushed && !stack.empty(); ++i)
            stack.pop_back();
    } catch (...) {
    }
}

StringBase<char> ErrorLocation::GetText()
{
    const LocationStack& stack = CurrentStack();
    StringBase<char> text;
    if (stack.empty())
        return text;
    std::size_t index = stack.size() - 1;
    text = stack[index].mName;
    while (stack[index].mChained && index > 0) {
        --index;
        text = stack[index].mName + ", " + text;
    }
    return text;
}

ErrorLocationInit::ErrorLocationInit()
{
    CriticalSectionLock lock(MapLock());
    if (!gpMap)
        gpMap = new LocationMap;
}

ErrorLocationInit::~ErrorLocationInit()
{
    try {
        CriticalSectionLock lock(MapLock());
        delete gpMap;
        gpMap = nullptr;
    } catch (...) {
    }
}

}  // namespace vbs
