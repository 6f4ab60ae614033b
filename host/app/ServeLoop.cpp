#include "host/app/ServeLoop.h"

#include "host/app/HostSession.h"
#include "host/app/TaskWatch.h"

#include <chrono>
#include <csignal>
#include <ostream>
#include <string>
#include <time.h>

namespace acrohost {

namespace {

// Written inside a signal handler, hence this type; cleared before each run so that an earlier
// stop does not end it.
volatile std::sig_atomic_t gStop = 0;

void OnStopSignal(int)
{
    gStop = 1;
}

constexpr long kTicksPerSecond = 60;
// The task files are looked at every this many ticks, and once at the end.
constexpr unsigned long long kTicksPerScan = 6;

}  // namespace

unsigned long long RunServeLoop(HostSession& session, const ServeLimits& limits, std::ostream& out,
                                std::ostream& err)
{
    const long seconds = limits.seconds;
    struct sigaction action {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    struct sigaction oldInt {}, oldTerm {};
    gStop = 0;
    sigaction(SIGINT, &action, &oldInt);
    sigaction(SIGTERM, &action, &oldTerm);

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const unsigned long long limit = seconds >= 0 ? static_cast<unsigned long long>(seconds) * kTicksPerSecond : 0;
    const unsigned long long base = session.GetViewer().GetIdle().Now();
    unsigned long long ticks = 0;
    TaskWatch tasks(".");
    tasks.Scan(out);
    unsigned long long scanned = 0;
    while (!gStop && (seconds < 0 || ticks < limit)) {
        const timespec pause{0, 1000000000L / kTicksPerSecond};
        nanosleep(&pause, nullptr);
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        ticks = static_cast<unsigned long long>(elapsed) * kTicksPerSecond / 1000000;
        if (seconds >= 0 && ticks > limit)
            ticks = limit;
        try {
            session.Guard([&] { session.GetViewer().IdleAt(base + ticks); });
        } catch (const HostSession::HostErrorReport& e) {
            out << "host error in the idle loop: " << e.what() << "\n";
        }
        out.flush();
        for (const std::string& failure : session.GetDialogs().TakeFailures())
            err << "in the idle loop: " << failure << std::endl;
        if (ticks - scanned >= kTicksPerScan) {
            scanned = ticks;
            if (!tasks.Scan(out) && limits.untilIdle)
                break;
        }
    }
    if (scanned != ticks)
        tasks.Scan(out);
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    return ticks;
}

}  // namespace acrohost
