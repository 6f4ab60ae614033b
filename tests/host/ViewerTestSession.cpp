/*
 * Runs one host inside the test process and returns what it and its plug-ins print as strings.
 * Construction, Run and Shutdown each put their own gtest capture around standard output and flush
 * std::cout before ending it. The host exists from construction until Shutdown, so Run and Host
 * must not be used afterwards.
 */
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

std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(line);
    }
    return lines;
}

size_t CountLines(const std::string& text, const std::string& prefix)
{
    return LinesStartingWith(text, prefix).size();
}

std::string LineAfter(const std::string& text, const std::string& prefix)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            // If the prefix line is the last one, this read fails and the answer is empty.
            std::getline(in, line);
            return in ? line : std::string();
        }
    }
    return std::string();
}

}  // namespace viewertest
