// The acrohost program: its command line, scripts, and the idle loop, with
// no plug-in and with the viewer's test plug-in.
#include "PdfFixtures.h"
#include "TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

using testing::HasSubstr;
using testsupport::CommandResult;
using testsupport::RunCommand;

CommandResult Acrohost(std::vector<std::string> args)
{
    args.insert(args.begin(), ACROHOST_PROGRAM);
    return RunCommand(args);
}

size_t CountLines(const std::string& text, const std::string& prefix)
{
    std::istringstream in(text);
    std::string line;
    size_t n = 0;
    while (std::getline(in, line))
        n += line.compare(0, prefix.size(), prefix) == 0;
    return n;
}

struct UsageCase {
    std::vector<std::string> args;
    int exitCode;
    const char* message;  // in standard error (standard output for --help)
};

void PrintTo(const UsageCase& c, std::ostream* os)
{
    if (c.args.empty())
        *os << "no arguments";
    for (const std::string& a : c.args)
        *os << a << " ";
}

class AcrohostCommandLine : public testing::TestWithParam<UsageCase> {};

TEST_P(AcrohostCommandLine, ExitsWithItsStatusAndSaysWhy)
{
    const UsageCase& c = GetParam();
    const CommandResult r = Acrohost(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_THAT(c.exitCode == 0 ? r.out : r.err, HasSubstr(c.message));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, AcrohostCommandLine,
    testing::Values(UsageCase{{"--help"}, 0, "batch COMMAND-NAME OUTDIR FILE..."},
                    UsageCase{{}, 2, "acrohost: no command given (run or serve)\nTry 'acrohost --help'"},
                    UsageCase{{"--bogus", "run"}, 2, "unknown option --bogus"},
                    UsageCase{{"--without-table", "Nope", "run"}, 2, "the host has no table \"Nope\""},
                    UsageCase{{"run", "/nonexistent/script.txt"}, 3, "cannot read /nonexistent/script.txt"}));

class AcrohostRun : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"a.pdf", "b.pdf"})
            testsupport::WriteFile(mDir.File(name), hostfixtures::MinimalPdfWithoutId());
    }

    CommandResult RunScript(const std::string& script, const std::string& plugins)
    {
        testsupport::WriteFile(mDir.File("script.txt"), script);
        return Acrohost({"--plugins", plugins, "run", mDir.File("script.txt")});
    }

    std::string File(const std::string& name) const { return mDir.File(name); }

    testsupport::TempDir mDir;
};

TEST_F(AcrohostRun, OpenSaveAsAndCloseLeaveAValidPdf)
{
    const CommandResult r = RunScript("# open, save as another file, close\n"
                                      "open " + File("a.pdf") + "\n"
                                      "saveas " + File("copy.pdf") + "\n"
                                      "close\n",
                                      File("no-plugins"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("opened " + File("a.pdf") + "\nsaved " + File("copy.pdf") + "\nclosed " +
                                 File("copy.pdf") + "\n"));
    const CommandResult check = RunCommand({"qpdf", "--check", File("copy.pdf")});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
}

TEST_F(AcrohostRun, ScriptErrorsNameTheLineAndTheRunGoesOn)
{
    const CommandResult r = RunScript("docs\n"
                                      "fly away\n"
                                      "close\n"
                                      "open \"" + File("a.pdf") + "\n"
                                      "batch NoSuchCmd " + File("out") + " " + File("a.pdf") + "\n"
                                      "idle x\n"
                                      "docs\n",
                                      File("no-plugins"));
    EXPECT_EQ(r.exitCode, 1);
    const std::string script = File("script.txt");
    EXPECT_THAT(r.err, HasSubstr(script + ":2: unknown action \"fly\""));
    EXPECT_THAT(r.err, HasSubstr(script + ":3: close: no document is open"));
    EXPECT_THAT(r.err, HasSubstr(script + ":4: a quoted word is not closed"));
    EXPECT_THAT(r.err, HasSubstr(script + ":5: batch: host error: No command handler has that name (NoSuchCmd) "
                                          "(code 0x00070004)"));
    EXPECT_THAT(r.err, HasSubstr(script + ":6: idle: round count \"x\" is not a number"));
    EXPECT_EQ(CountLines(r.out, "docs: none"), 2u);
}

TEST_F(AcrohostRun, PlugInEventsAndHostEventsComeInOrder)
{
    const CommandResult r = RunScript("open " + File("a.pdf") + "\n"
                                      "batch TEST_Cmd " + File("out") + " " + File("b.pdf") + "\n"
                                      "close\n",
                                      VIEWER_TEST_PLUGIN_DIR);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("testplugin: open replaced a.pdf\nopened " + File("a.pdf") +
                                 "\ntestplugin: did-open a.pdf\n"));
    EXPECT_THAT(r.out, HasSubstr("batch TEST_Cmd: saved " + File("out/b.pdf") + "\n"));
    EXPECT_THAT(r.out, HasSubstr("testplugin: cmd terminate\ntestplugin: unloaded\nunloaded TEST:ViewerTest\n"));
    const CommandResult check = RunCommand({"qpdf", "--check", File("out/b.pdf")});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
}

TEST_F(AcrohostRun, ServeRunsTheIdleLoopInTheFolderThenUnloads)
{
    // A relative plug-in folder still counts from where the host started.
    const std::string plugins =
        std::filesystem::relative(VIEWER_TEST_PLUGIN_DIR, std::filesystem::current_path()).string();
    ASSERT_NE(plugins.front(), '/');
    const CommandResult r = Acrohost({"--plugins", plugins, "serve", mDir.Path(), "--seconds", "1"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("loaded TEST:ViewerTest from "));
    EXPECT_THAT(r.out, HasSubstr("serving in " + mDir.Path() + "\n"));
    // 60 ticks in the second: the period-2 procedure runs about 30 times.
    const size_t calls = CountLines(r.out, "testplugin: idle2 call");
    EXPECT_GE(calls, 20u);
    EXPECT_LE(calls, 31u);
    EXPECT_THAT(r.out, HasSubstr("stopped after 60 ticks\n"));
    EXPECT_THAT(r.out, HasSubstr("testplugin: unloaded\n"));
}

TEST_F(AcrohostRun, ReadsTheScriptFromStandardInput)
{
    testsupport::WriteFile(File("script.txt"), "open " + File("a.pdf") + "\nsaveas " + File("copy.pdf") +
                                                   "\nclose\nfly\n");
    // The shell only connects the script to standard input; the arguments pass unchanged.
    const CommandResult r = RunCommand({"sh", "-c", "exec \"$0\" --plugins \"$1\" run < \"$2\"", ACROHOST_PROGRAM,
                                        File("no-plugins"), File("script.txt")});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_THAT(r.out, HasSubstr("opened " + File("a.pdf") + "\nsaved " + File("copy.pdf") + "\nclosed " +
                                 File("copy.pdf") + "\n"));
    EXPECT_THAT(r.err, HasSubstr("<stdin>:4: unknown action \"fly\""));
    EXPECT_EQ(RunCommand({"qpdf", "--check", File("copy.pdf")}).exitCode, 0);
}

TEST_F(AcrohostRun, WithoutAnAnswerTheSaveDialogAsksTheTerminalIfThereIsOne)
{
    testsupport::WriteFile(File("script.txt"), "exec TEST:SaveDialog\n");
    const std::string host = std::string("'") + ACROHOST_PROGRAM + "' --plugins '" + VIEWER_TEST_PLUGIN_DIR +
                             "' run '" + File("script.txt") + "'";

    const CommandResult piped = RunCommand({"sh", "-c", host});
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_THAT(piped.out, HasSubstr("save dialog: cancelled\ntestplugin: save dialog cancelled\n"));
    EXPECT_THAT(piped.out, testing::Not(HasSubstr("path to save to")));

    if (!testsupport::HaveProgram("script"))
        GTEST_SKIP() << "no script program to give the host a terminal";
    // script runs the host on a terminal and types the path into it.
    const CommandResult typed = RunCommand(
        {"sh", "-c", "printf '%s\\n' \"$1\" | script -qec \"$2\" /dev/null", "sh", File("chosen.pdf"), host});
    EXPECT_EQ(typed.exitCode, 0) << typed.out << typed.err;
    EXPECT_THAT(typed.out, HasSubstr("save dialog: path to save to (empty cancels)? save dialog: chose " +
                                     File("chosen.pdf")));
    EXPECT_THAT(typed.out, HasSubstr("testplugin: save dialog chose " + File("chosen.pdf")));
}

TEST(AcrohostLayout, LoadsThePlugInFolderBesideItsProgramByDefault)
{
    const std::string folder =
        std::filesystem::path(ACROHOST_PROGRAM).parent_path().string() + "/../lib/plimopdf";
    ASSERT_TRUE(testsupport::FileExists(folder + "/PlimoPdf.so")) << folder;
    testsupport::TempDir home;
    testsupport::ScopedEnv homeEnv("HOME", home.Path().c_str());
    testsupport::ScopedEnv configEnv("XDG_CONFIG_HOME", home.File("config").c_str());
    const CommandResult r = Acrohost({"run", "/dev/null"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("loaded VEXA:PlimoPDF from " + folder + "/PlimoPdf.so\n"));
    EXPECT_THAT(r.out, HasSubstr("unloaded VEXA:PlimoPDF\n"));
}

class AcrohostServeSignal : public testing::TestWithParam<const char*> {};

TEST_P(AcrohostServeSignal, StopsTheIdleLoopAndUnloadsCleanly)
{
    testsupport::TempDir dir;
    const std::string log = dir.File("serve.log");
    // Signals once the idle loop runs (the plug-in's first idle call is in
    // the log), then waits for the host's own exit status.
    const std::string shell = "\"$0\" --plugins \"$1\" serve \"$2\" >\"$3\" 2>&1 & pid=$!\n"
                              "n=0; until grep -q 'idle2 call' \"$3\" || [ $n -ge 200 ]; do sleep 0.05; n=$((n+1)); done\n"
                              "kill -s \"$4\" $pid; wait $pid";
    const CommandResult r =
        RunCommand({"sh", "-c", shell, ACROHOST_PROGRAM, VIEWER_TEST_PLUGIN_DIR, dir.Path(), log, GetParam()});
    const std::string out = testsupport::ReadFile(log);
    EXPECT_EQ(r.exitCode, 0) << out << r.err;
    EXPECT_THAT(out, HasSubstr("serving in " + dir.Path() + "\n"));
    EXPECT_THAT(out, testing::ContainsRegex("stopped after [0-9]+ ticks\n"));
    EXPECT_THAT(out, HasSubstr("testplugin: cmd terminate\ntestplugin: unloaded\nunloaded TEST:ViewerTest\n"));
}

INSTANTIATE_TEST_SUITE_P(Signals, AcrohostServeSignal, testing::Values("TERM", "INT"));

}  // namespace
