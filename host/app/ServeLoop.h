// The host's own idle loop for `acrohost serve`.
#ifndef HOST_APP_SERVELOOP_H
#define HOST_APP_SERVELOOP_H

#include <iosfwd>

namespace acrohost {

class HostSession;

// Runs the idle procedures at the real tick rate (60 a second) until SIGINT
// or SIGTERM arrives or, with seconds >= 0, that many seconds have passed.
// The signals are caught only for the length of the loop. Answers the ticks
// the loop ran. Host errors go to `out`; modal dialogs closed for want of an
// answer are reported on `err`.
unsigned long long RunServeLoop(HostSession& session, long seconds, std::ostream& out, std::ostream& err);

}  // namespace acrohost

#endif  // HOST_APP_SERVELOOP_H
