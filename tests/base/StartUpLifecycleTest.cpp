// Runs the fixture program StartUpProgram, whose module object and start-up
// guard are static objects, and checks the order of what it printed from
// static initialisation to process exit.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> RunProgram(const char* mode)
{
    testsupport::ScopedEnv env("STARTUP_MODE", mode);
    const testsupport::CommandResult result = testsupport::RunCommand({STARTUP_PROGRAM});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> lines;
    std::istringstream in(result.out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(StartUpLifecycle, BaseModuleShutsTheLibraryDownAtExit)
{
    const std::vector<std::string> expected{
        // The guard runs before the library's own auto-init objects register.
        "oninit autoinits=0",
        "main autoinits=3",
        "main ends",
        // The exit hook runs before the module's destructor.
        "onexit",
        // Objects registered after the guard ran get no Init, but Exit.
        "exit late2",
        "exit late1",
        "delete second",
        "delete first",
        "after shutdown singletons=0 autoinits=0",
        "empty text again=1 singletons=1",
        "module destroyed",
    };
    EXPECT_EQ(RunProgram("base"), expected);
}

TEST(StartUpLifecycle, FalseOnInitRunsOnExitAtOnceAndAgainAtExit)
{
    const std::vector<std::string> expected{
        "oninit autoinits=0", "oninit answers false", "onexit", "main autoinits=3", "main ends", "onexit",
        "module destroyed",
    };
    EXPECT_EQ(RunProgram("false"), expected);
}

}  // namespace
