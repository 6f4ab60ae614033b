#include "ViewerTestSession.h"

#include "host/app/ScriptRunner.h"

#include <gtest/gtest.h>

#include <iostream>

namespace viewertest {

Session::Session(acrohost::HostOptions options)
{
    options.command = acrohost::HostOptions::Command::Run;
    if (options.pluginFolder.empty())
        options.pluginFolder = VIEWER_TEST_PLUGIN_DIR;
    testing::internal::CaptureStdout();
    try {
        mSession = std::make_unique<acrohost::HostSession>(options, std::cout, false);
        mSession->LoadPlugins(std::string());
    } catch (...) {
        // The capture has to end before the exception leaves, since gtest allows one stdout
        // capture at a time.
        std::cout.flush();
        mStartup = testing::internal::GetCapturedStdout();
        throw;
    }
    std::cout.flush();
    mStartup = testing::internal::GetCapturedStdout();
}

Session::~Session()
{
    // mSession is null once a test has called Shutdown itself.
    if (mSession)
        Shutdown();
}

std::string Session::Run(const std::string& lines)
{
    testing::internal::CaptureStdout();
    acrohost::ScriptRunner runner(*mSession, std::cout, mErr);
    std::istringstream in(lines);
    // Failures add up over several runs, as do the texts in mErr.
    mFailures += runner.Run(in, "test");
    std::cout.flush();
    return testing::internal::GetCapturedStdout();
}

std::string Session::Shutdown()
{
    testing::internal::CaptureStdout();
    mSession->Shutdown();
    mSession.reset();
    std::cout.flush();
    return testing::internal::GetCapturedStdout();
}

}  // namespace viewertest
