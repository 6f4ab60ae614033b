// A host with the viewer's test plug-in loaded, for the viewer's tests:
// script lines run through the acrohost script runner and everything the
// host and the plug-in print is captured.
#ifndef TESTS_HOST_VIEWERTESTSESSION_H
#define TESTS_HOST_VIEWERTESTSESSION_H

#include "host/app/HostOptions.h"
#include "host/app/HostSession.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace viewertest {

class Session {
public:
    // Starts a host with the options (its plug-in folder set to the test
    // plug-in's) and loads the plug-ins; Startup() holds what that printed.
    explicit Session(acrohost::HostOptions options = acrohost::HostOptions());
    ~Session();

    // Runs the lines; answers what they printed on standard output. The
    // failures they reported are in Errors(), their number in Failures().
    std::string Run(const std::string& lines);
    // Closes the views and unloads; answers what that printed.
    std::string Shutdown();

    const std::string& Startup() const { return mStartup; }
    std::string Errors() const { return mErr.str(); }
    int Failures() const { return mFailures; }
    acrohost::HostSession& Host() { return *mSession; }

private:
    std::unique_ptr<acrohost::HostSession> mSession;
    std::ostringstream mErr;
    std::string mStartup;
    int mFailures = 0;
};

// The lines of a text that begin with the prefix, in order.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix);
// Number of lines that begin with the prefix.
size_t CountLines(const std::string& text, const std::string& prefix);
// The line after the first line that begins with the prefix; empty when none.
std::string LineAfter(const std::string& text, const std::string& prefix);

}  // namespace viewertest

#endif  // TESTS_HOST_VIEWERTESTSESSION_H
