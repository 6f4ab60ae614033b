// A host with the viewer's test plug-in loaded, for the viewer's tests:
// script lines run through the acrohost script runner and everything the
// host and the plug-in print is captured.
#ifndef TESTS_HOST_VIEWERTESTSESSION_H
#define TESTS_HOST_VIEWERTESTSESSION_H

#include "host/app/HostOptions.h"
#include "host/app/HostSession.h"
#include "TestSupport.h"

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

// The text helpers the viewer's tests use.
using testsupport::CountLines;
using testsupport::LineAfter;
using testsupport::LinesStartingWith;

}  // namespace viewertest

#endif  // TESTS_HOST_VIEWERTESTSESSION_H
