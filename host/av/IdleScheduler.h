// The host's idle procedures and its clock in ticks of 1/60 second.
#ifndef HOST_AV_IDLESCHEDULER_H
#define HOST_AV_IDLESCHEDULER_H

#include <cstdint>
#include <functional>
#include <vector>

namespace acrohost {

// Keeps the registered idle procedures with their periods and runs each one
// when its period has passed on the host clock. A procedure registered at
// time T with period P is first due at T + P and, after a run at time R,
// again at R + P; a period of 0 counts as 1 tick.
class IdleScheduler {
public:
    // Calls one procedure with its client data.
    using Invoker = std::function<void(void* proc, void* clientData)>;

    // Adds a procedure. The same procedure and client data may be added
    // more than once; each registration runs on its own.
    void Register(void* proc, void* clientData, uint32_t period);

    // Removes the oldest registration of this procedure and client data.
    // Answers false when there is none. Safe inside a running procedure:
    // a removed procedure is not called again in the same round.
    bool Unregister(void* proc, void* clientData);
    // Removes every registration whose procedure `drop` answers true for;
    // answers how many.
    size_t UnregisterIf(const std::function<bool(void* proc)>& drop);

    // One idle round: the clock moves on to the earliest time a procedure is
    // due, but at least one tick, and every procedure due then runs once, in
    // the order of registration. Answers how many ran.
    size_t RunRound(const Invoker& invoke);

    // Moves the clock to `ticks` (never back) and runs every procedure that
    // is due then, each at most once. For the host's real-time loop.
    size_t RunAt(uint64_t ticks, const Invoker& invoke);

    uint64_t Now() const { return mNow; }
    size_t Count() const { return mEntries.size(); }

private:
    struct Entry {
        uint64_t id;
        void* proc;
        void* clientData;
        uint32_t period;
        uint64_t due;
    };

    size_t RunDue(const Invoker& invoke);

    std::vector<Entry> mEntries;
    uint64_t mNow = 0;
    uint64_t mNextId = 1;
};

}  // namespace acrohost

#endif  // HOST_AV_IDLESCHEDULER_H
