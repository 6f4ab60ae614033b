/*
 * Checks how a command line becomes a HostOptions value and which lines are refused.
 * ParseHostOptions gets the arguments without the program name and returns a new value, so the
 * tests share no state and may run in any order. Lines that must fail are parameters of a single
 * test that expects UsageError. The number reader and the help text are checked on their own, the
 * latter by searching for fixed phrases.
 */
#include "host/app/HostOptions.h"

#include "host/app/ScriptRunner.h"

#include <gtest/gtest.h>

namespace acrohost {
namespace {

TEST(HostOptions, ReadsEveryOption)
{
    const HostOptions o = ParseHostOptions({"--plugins", "/p", "--host-version", "8.1", "--no-file-menu",
                                            "--no-about-menu", "--without-table", "ASExtra", "--without-table",
                                            "Cos", "--dialog-timeout", "0.25", "run", "script.txt"});
    EXPECT_EQ(o.command, HostOptions::Command::Run);
    EXPECT_EQ(o.pluginFolder, "/p");
    EXPECT_EQ(o.versionMajor, 8);
    EXPECT_EQ(o.versionMinor, 1);
    EXPECT_FALSE(o.fileMenu);
    EXPECT_FALSE(o.aboutMenu);
    EXPECT_EQ(o.withoutTables, (std::vector<std::string>{"ASExtra", "Cos"}));
    EXPECT_EQ(o.script, "script.txt");
    // The option is given in seconds and stored in milliseconds, so 0.25 becomes 250.
    EXPECT_EQ(o.dialogTimeoutMs, 250);
}

TEST(HostOptions, Defaults)
{
    const HostOptions run = ParseHostOptions({"run"});
    EXPECT_EQ(run.versionMajor, 11);
    EXPECT_EQ(run.versionMinor, 0);
    EXPECT_TRUE(run.fileMenu);
    EXPECT_TRUE(run.aboutMenu);
    EXPECT_TRUE(run.script.empty());
    EXPECT_EQ(run.dialogTimeoutMs, 10000);
    // A dash as the script means the same as no script: the field stays empty.
    EXPECT_TRUE(ParseHostOptions({"run", "-"}).script.empty());
    const HostOptions serve = ParseHostOptions({"serve", "/tasks", "--seconds", "3"});
    EXPECT_EQ(serve.command, HostOptions::Command::Serve);
    EXPECT_EQ(serve.serveFolder, "/tasks");
    EXPECT_EQ(serve.serveSeconds, 3);
    // Without --seconds the value is -1, which cannot be confused with a given count because
    // counts start at zero.
    EXPECT_EQ(ParseHostOptions({"serve"}).serveSeconds, -1);
    EXPECT_EQ(ParseHostOptions({"--no-file-menu", "--help"}).command, HostOptions::Command::Help);
}

class HostOptionsRefused : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(HostOptionsRefused, IsAUsageError)
{
    EXPECT_THROW(ParseHostOptions(GetParam()), UsageError);
}

// Several lines fail for reasons that are easy to miss. "--dialog-timeout" followed by "run" takes
// "run" as its value. "--seconds" belongs to serve, not to run. "nan" and "1e9" are valid
// floating-point texts and must still be refused as timeouts. An empty line fails because a
// command is required.
INSTANTIATE_TEST_SUITE_P(
    Lines, HostOptionsRefused,
    testing::Values(std::vector<std::string>{}, std::vector<std::string>{"--plugins"},
                    std::vector<std::string>{"--host-version", "x.1", "run"},
                    std::vector<std::string>{"--host-version", "99999.0", "run"},
                    std::vector<std::string>{"--bogus", "run"}, std::vector<std::string>{"walk"},
                    std::vector<std::string>{"run", "a", "b"}, std::vector<std::string>{"run", "--seconds", "1"},
                    std::vector<std::string>{"serve", "--seconds", "soon"},
                    std::vector<std::string>{"--dialog-timeout", "run"},
                    std::vector<std::string>{"--dialog-timeout", "-1", "run"},
                    std::vector<std::string>{"--dialog-timeout", "1s", "run"},
                    std::vector<std::string>{"--dialog-timeout", "nan", "run"},
                    std::vector<std::string>{"--dialog-timeout", "1e9", "run"}));

// The number reader of the command line and the script actions.
TEST(ReadCount, TakesWholeNumbersFromZeroOnly)
{
    const struct {
        const char* text;
        bool ok;
        long value;
    } cases[] = {
        {"0", true, 0}, {"12", true, 12}, {"007", true, 7}, {"", false, 5},
        {"-1", false, 5}, {"3x", false, 5}, {"x", false, 5}, {"1.5", false, 5},
    };
    for (const auto& c : cases) {
        // The starting value 5 shows whether a refused text leaves the variable alone: "3x" must
        // not store the 3 it begins with. "007" is read as decimal 7.
        long value = 5;
        EXPECT_EQ(ReadCount(c.text, value), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
}

TEST(HostOptions, HelpNamesEveryActionAndOption)
{
    const std::string help = HostHelpText("acrohost");
    // The phrases are matched literally, placeholders included, and the list is kept by hand. A
    // new action or option needs an entry here, and a reworded help line needs the same change.
    for (const char* word : {"open PATH", "close", "docs", "activate N", "menus", "toolbar", "enabled NAME",
                             "exec MENU-ITEM-NAME", "press BUTTON-NAME", "answer-save PATH|cancel", "save",
                             "saveas [PATH]", "link PATH", "idle N", "batch COMMAND-NAME OUTDIR FILE...", "unload",
                             "--plugins DIR", "--host-version", "--no-file-menu", "--no-about-menu",
                             "--without-table NAME", "serve [FOLDER]", "--seconds N", "run [SCRIPT]",
                             "dialog-click DIALOG BUTTON", "dialog-tick DIALOG BOX", "dialog-untick DIALOG BOX",
                             "dialog-choose DIALOG LIST ENTRY", "dialog-type DIALOG FIELD TEXT", "dialog-print DIALOG",
                             "dialog-picture DIALOG PNG-FILE", "--dialog-timeout SECONDS", "left unused"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace acrohost
