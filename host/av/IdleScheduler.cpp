/*
 * Runs registered procedures when their time comes on a tick clock that its callers move. RunRound
 * and RunAt first set the clock, then hand over to RunDue, which calls what is due. Registrations
 * stay in the order they were added and carry a growing id, which identifies them while procedures
 * change the list.
 */
#include "host/av/IdleScheduler.h"

#include <algorithm>

namespace acrohost {

namespace {

uint64_t EffectivePeriod(uint32_t period)
{
    return period == 0 ? 1 : period;
}

}  // namespace

void IdleScheduler::Register(void* proc, void* clientData, uint32_t period)
{
    mEntries.push_back(Entry{mNextId++, proc, clientData, period, mNow + EffectivePeriod(period)});
}

bool IdleScheduler::Unregister(void* proc, void* clientData)
{
    auto it = std::find_if(mEntries.begin(), mEntries.end(), [&](const Entry& e) {
        return e.proc == proc && e.clientData == clientData;
    });
    if (it == mEntries.end())
        return false;
    mEntries.erase(it);
    return true;
}

size_t IdleScheduler::UnregisterIf(const std::function<bool(void* proc)>& drop)
{
    const size_t before = mEntries.size();
    mEntries.erase(std::remove_if(mEntries.begin(), mEntries.end(), [&](const Entry& e) { return drop(e.proc); }),
                   mEntries.end());
    return before - mEntries.size();
}

size_t IdleScheduler::RunRound(const Invoker& invoke)
{
    uint64_t next = mNow + 1;
    if (!mEntries.empty()) {
        uint64_t earliest = mEntries.front().due;
        for (const Entry& e : mEntries)
            earliest = std::min(earliest, e.due);
        // With the clock at 10 and the earliest due time at 15, the round lands on 15; an overdue
        // entry still moves the clock to 11.
        next = std::max(next, earliest);
    }
    mNow = next;
    return RunDue(invoke);
}

size_t IdleScheduler::RunAt(uint64_t ticks, const Invoker& invoke)
{
    mNow = std::max(mNow, ticks);
    return RunDue(invoke);
}

size_t IdleScheduler::RunDue(const Invoker& invoke)
{
    // Pick the due registrations first: a procedure may register or
    // unregister others while it runs.
    std::vector<uint64_t> due;
    for (const Entry& e : mEntries) {
        if (e.due <= mNow)
            due.push_back(e.id);
    }
    size_t ran = 0;
    for (uint64_t id : due) {
        // Looked up afresh by id, since an earlier procedure may have shifted or removed entries.
        auto it = std::find_if(mEntries.begin(), mEntries.end(), [&](const Entry& e) { return e.id == id; });
        if (it == mEntries.end())
            continue;
        // Set before the call, which may invalidate the iterator. Missed periods are not made up:
        // period 10, due at 20 but run at 35, is next due at 45.
        it->due = mNow + EffectivePeriod(it->period);
        void* proc = it->proc;
        void* clientData = it->clientData;
        invoke(proc, clientData);
        ++ran;
    }
    return ran;
}

}  // namespace acrohost
