#include "host/app/HostOptions.h"

#include "host/app/ScriptRunner.h"

#include <gtest/gtest.h>

#include <climits>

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
    EXPECT_TRUE(ParseHostOptions({"run", "-"}).script.empty());
    const HostOptions serve = ParseHostOptions({"serve", "/tasks", "--seconds", "3"});
    EXPECT_EQ(serve.command, HostOptions::Command::Serve);
    EXPECT_EQ(serve.serveFolder, "/tasks");
    EXPECT_EQ(serve.serveSeconds, 3);
    EXPECT_EQ(ParseHostOptions({"serve"}).serveSeconds, -1);
    EXPECT_FALSE(ParseHostOptions({"serve"}).untilIdle);
    EXPECT_TRUE(ParseHostOptions({"serve", "--until-idle", "/tasks"}).untilIdle);
    EXPECT_EQ(ParseHostOptions({"serve", "--seconds", "86400"}).serveSeconds, 86400);
    const HostOptions version = ParseHostOptions({"--host-version", "8.1", "--version"});
    EXPECT_EQ(version.command, HostOptions::Command::Version);
    EXPECT_EQ(HostVersionText("acrohost", version).find("acrohost "), 0u);
    EXPECT_NE(HostVersionText("acrohost", version).find("host version 8.1 (as the plug-ins see it)\n"), std::string::npos);
    EXPECT_NE(HostVersionText("acrohost", version).find("plug-in interface: handshake version 0x00020000\n"),
              std::string::npos);
    EXPECT_EQ(ParseHostOptions({"--no-file-menu", "--help"}).command, HostOptions::Command::Help);
}

class HostOptionsRefused : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(HostOptionsRefused, IsAUsageError)
{
    EXPECT_THROW(ParseHostOptions(GetParam()), UsageError);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HostOptionsRefused,
    testing::Values(std::vector<std::string>{}, std::vector<std::string>{"--plugins"},
                    std::vector<std::string>{"--host-version", "x.1", "run"},
                    std::vector<std::string>{"--host-version", "99999.0", "run"},
                    std::vector<std::string>{"--bogus", "run"}, std::vector<std::string>{"walk"},
                    std::vector<std::string>{"run", "a", "b"}, std::vector<std::string>{"run", "--seconds", "1"},
                    std::vector<std::string>{"serve", "--seconds", "soon"},
                    std::vector<std::string>{"serve", "--seconds", "-1"},
                    std::vector<std::string>{"serve", "--seconds", "86401"},
                    std::vector<std::string>{"run", "--until-idle"},
                    std::vector<std::string>{"--version", "run"},
                    std::vector<std::string>{"--host-version", "8.32768", "run"},
                    std::vector<std::string>{"--dialog-timeout", "run"},
                    std::vector<std::string>{"--dialog-timeout", "-1", "run"},
                    std::vector<std::string>{"--dialog-timeout", "1s", "run"},
                    std::vector<std::string>{"--dialog-timeout", "nan", "run"},
                    std::vector<std::string>{"--dialog-timeout", "1e9", "run"}),
    ([](const auto& info) {
        static const char* const kNames[] = {"Nothing", "PluginsWithoutFolder", "HostVersionNotNumber",
            "HostVersionTooHigh", "UnknownOption", "UnknownCommand", "RunTwoScripts", "SecondsForRun",
            "SecondsNotNumber", "DialogTimeoutMissing", "DialogTimeoutNegative", "DialogTimeoutUnit",
            "DialogTimeoutNan", "DialogTimeoutTooLarge"};
        return info.index < std::size(kNames) ? std::string(kNames[info.index])
                                               : "Case" + std::to_string(info.index);
    }));

// The number reader of the command line and the script actions.
TEST(ReadCount, TakesWholeNumbersWithinTheirRangeAndSaysWhyNot)
{
    const struct {
        const char* text;
        long value;  // -1: refused
        const char* why;
    } cases[] = {
        {"0", 0, ""},
        {"12", 12, ""},
        {"007", 7, ""},
        {"100", 100, ""},
        {"-0", 0, ""},
        {"101", -1, "\"101\" is out of range (0 to 100)"},
        {"-1", -1, "\"-1\" is out of range (0 to 100)"},
        {"99999999999999999999", -1, "\"99999999999999999999\" is out of range (0 to 100)"},
        {"", -1, "\"\" is not a number"},
        {"-", -1, "\"-\" is not a number"},
        {"3x", -1, "\"3x\" is not a number"},
        {"x", -1, "\"x\" is not a number"},
        {"1.5", -1, "\"1.5\" is not a number"},
        {" 5", -1, "\" 5\" is not a number"},
        {"+5", -1, "\"+5\" is not a number"},
        {"-9x", -1, "\"-9x\" is not a number"},
    };
    for (const auto& c : cases) {
        long value = 5;
        std::string why;
        EXPECT_EQ(ReadCount(c.text, 100, value, why), c.value >= 0) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value >= 0 ? c.value : 5) << '"' << c.text << '"';
        EXPECT_EQ(why, c.why) << '"' << c.text << '"';
    }
    long value = 0;
    std::string why;
    EXPECT_FALSE(ReadCount("1", 0, value, why));
    EXPECT_EQ(why, "\"1\" is out of range (0 to 0)");
    EXPECT_TRUE(ReadCount("9223372036854775807", LONG_MAX, value, why));
    EXPECT_EQ(value, LONG_MAX);
    EXPECT_FALSE(ReadCount("9223372036854775808", LONG_MAX, value, why));
}

TEST(HostOptions, HelpNamesEveryActionAndOption)
{
    const std::string help = HostHelpText("acrohost");
    for (const char* word : {"open PATH", "close", "docs", "activate N", "menus", "toolbar", "enabled NAME",
                             "exec MENU-ITEM-NAME", "press BUTTON-NAME", "answer-save PATH|cancel", "save",
                             "saveas [PATH]", "link PATH", "idle N", "batch COMMAND-NAME OUTDIR FILE...", "unload",
                             "--plugins DIR", "--host-version", "--no-file-menu", "--no-about-menu",
                             "--without-table NAME", "serve [FOLDER]", "--seconds N", "run [SCRIPT]",
                             "dialog-click DIALOG BUTTON", "dialog-tick DIALOG BOX", "dialog-untick DIALOG BOX",
                             "dialog-choose DIALOG LIST ENTRY", "dialog-type DIALOG FIELD TEXT", "dialog-print DIALOG",
                             "dialog-picture DIALOG PNG-FILE", "--dialog-timeout SECONDS", "left unused", "--until-idle",
                             "--version"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace acrohost
