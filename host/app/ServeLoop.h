// The host's own idle loop for `acrohost serve`.
#ifndef HOST_APP_SERVELOOP_H
#define HOST_APP_SERVELOOP_H

#include <iosfwd>

namespace acrohost {

class HostSession;

// How long the serve loop runs.
struct ServeLimits {
    long seconds = -1;       // stop after that many seconds; -1: no limit
    bool untilIdle = false;  // stop once no task file of the folder is left open
};

// Runs the idle procedures at the real tick rate (60 a second) until SIGINT
// or SIGTERM arrives or a limit is reached. The signals are caught only for
// the length of the loop. The task files of the current folder are watched
// (TaskWatch): each that ends prints its line on `out`. Answers the ticks
// the loop ran. Host errors go to `out`; modal dialogs closed for want of an
// answer are reported on `err`.
unsigned long long RunServeLoop(HostSession& session, const ServeLimits& limits, std::ostream& out,
                                std::ostream& err);

}  // namespace acrohost

#endif  // HOST_APP_SERVELOOP_H
