// acrohost serve as scripts and CI use it: a line for each task that ends,
// a stop once no request is left, the plug-in's system log on standard
// error, and no noise from Qt.
#include "HostDocuments.h"
#include "TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

using testing::HasSubstr;
using testing::Not;
using testsupport::CommandResult;
using testsupport::CountOccurrences;
using testsupport::FileExists;
using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::WriteFile;

const char kKeyHex[] = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

std::string TaskFile(const std::string& state, const std::string& parameters,
                     const std::string& guid = "{00000000-0000-1100-8000-0000C06B5161}")
{
    return "[VEXAMONT Control File]\nGuid=" + guid +
           "\nDescription=VEXA Plimo Pdf Task File\nVersion=1.00\nEncoding=UTF-8\n\n"
           "[Task]\nState=" + state + "\nMajorVersion=11\nMinorVersion=15\n\n[Parameter]\n" + parameters;
}

class ServeE2ETest : public testing::Test {
protected:
    void SetUp() override
    {
        testsupport::WriteKeyFile(mConfig.Path(), kKeyHex);
        testhost::WriteSamplePdf(mTasks.File("in.pdf"), "serve");
    }

    // Serves the task folder until no request is left (at most a minute),
    // with no runtime folder set and a temporary folder of the test's own.
    CommandResult Serve(const std::vector<std::string>& environment = {})
    {
        ScopedEnv config("XDG_CONFIG_HOME", mConfig.Path().c_str());
        ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
        ScopedEnv tmp("TMPDIR", mTemporary.Path().c_str());
        std::vector<std::string> argv{"env"};
        argv.insert(argv.end(), environment.begin(), environment.end());
        for (const char* word : {PLIMO_ACROHOST, "--plugins", PLIMO_PLUGIN_DIR, "serve"})
            argv.push_back(word);
        argv.push_back(mTasks.Path());
        for (const char* word : {"--until-idle", "--seconds", "60"})
            argv.push_back(word);
        return RunCommand(argv);
    }

    TempDir mConfig;
    TempDir mTasks;
    TempDir mTemporary;
};

TEST_F(ServeE2ETest, PrintsALineForEachTaskThatEndsAndStopsWhenNoRequestIsLeft)
{
    WriteFile(mTasks.File("Task1.vbc"), TaskFile("Request", "i=in.pdf\no=out.pdf\ncomp=6\n"));
    WriteFile(mTasks.File("Task2.vbc"), TaskFile("Request", "i=missing.pdf\no=out2.pdf\n"));
    WriteFile(mTasks.File("Task3.vbc"), TaskFile("Request", "i=in.pdf\n", "{wrong}"));
    // Ended before the host came, and in a state that asks nothing: no line.
    WriteFile(mTasks.File("Task4.vbc"), TaskFile("Finished", "i=in.pdf\no=old.pdf\n"));
    WriteFile(mTasks.File("Task5.vbc"), TaskFile("Draft", "i=in.pdf\no=draft.pdf\n"));
    const CommandResult r = Serve();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("\ntask Task1.vbc: Finished\n"));
    EXPECT_THAT(r.out, HasSubstr("\ntask Task2.vbc: Error, LastError 3502\n"));
    EXPECT_THAT(r.out, testing::ContainsRegex("\ntask Task3.vbc: Error(, LastError [0-9]+)?\n"));
    EXPECT_EQ(CountOccurrences(r.out, "task Task"), 3u) << r.out;
    // Each line comes before the host stops, and the host stopped long before the minute.
    EXPECT_LT(r.out.rfind("task Task"), r.out.find("stopped after "));
    EXPECT_THAT(r.out, Not(HasSubstr("stopped after 3600 ticks")));
    EXPECT_THAT(ReadFile(mTasks.File("Task1.vbc")), HasSubstr("State=Finished"));
    EXPECT_EQ(RunCommand({"qpdf", "--requires-password", mTasks.File("out.pdf")}).exitCode, 0);
    EXPECT_THAT(ReadFile(mTasks.File("Task5.vbc")), HasSubstr("State=Draft"));
    EXPECT_THAT(r.out + r.err, Not(HasSubstr(kKeyHex)));
}

// Requests that the plug-in reads as requests, written in ways that only a
// reader like the settings store sees as such: serve waits for each answer.
TEST_F(ServeE2ETest, WaitsForEveryRequestThatThePlugInReadsAsOne)
{
    std::string lowerTopic = TaskFile("Request", "i=in.pdf\no=out1.pdf\n");
    lowerTopic.replace(lowerTopic.find("[Task]"), 6, "[task]");
    std::string crOnly = TaskFile("Request", "i=in.pdf\no=out2.pdf\n");
    std::replace(crOnly.begin(), crOnly.end(), '\n', '\r');
    // The store takes the last value; the plug-in refuses the file, whose
    // earlier value writing it back would lose.
    std::string stateTwice = TaskFile("Finished", "i=in.pdf\no=out3.pdf\n");
    stateTwice.replace(stateTwice.find("MajorVersion"), 0, "State=Request\n");
    WriteFile(mTasks.File("Task1.vbc"), lowerTopic);
    WriteFile(mTasks.File("Task2.vbc"), crOnly);
    WriteFile(mTasks.File("Task3.vbc"), stateTwice);
    const CommandResult r = Serve();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("\ntask Task1.vbc: Finished\n"));
    EXPECT_THAT(r.out, HasSubstr("\ntask Task2.vbc: Finished\n"));
    EXPECT_THAT(r.out, HasSubstr("\ntask Task3.vbc: Error, LastError 3500\n"));
    EXPECT_EQ(CountOccurrences(r.out, "task Task"), 3u) << r.out;
    EXPECT_LT(r.out.rfind("task Task"), r.out.find("stopped after "));
    for (const char* output : {"out1.pdf", "out2.pdf"})
        EXPECT_EQ(RunCommand({"qpdf", "--requires-password", mTasks.File(output)}).exitCode, 0) << output;
    EXPECT_FALSE(FileExists(mTasks.File("out3.pdf")));
}

TEST_F(ServeE2ETest, WithNoRequestItStopsAtOnce)
{
    WriteFile(mTasks.File("Task1.vbc"), TaskFile("Finished", "i=in.pdf\no=out.pdf\n"));
    const CommandResult r = Serve();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, Not(HasSubstr("task Task1.vbc")));
    EXPECT_THAT(r.out, HasSubstr("unloaded VEXA:PlimoPDF\n"));
}

// Where no system log listens, the plug-in's reasons still reach a person;
// a system log that does listen (here one preloaded in its place) gets them
// as before.
TEST_F(ServeE2ETest, ThePlugInsSystemLogAlsoGoesToStandardError)
{
    WriteFile(mTasks.File("Task1.vbc"), TaskFile("Request", "i=in.pdf\n", "{wrong}"));
    const std::string capture = mTemporary.File("syslog.txt");
    const CommandResult r =
        Serve({"LD_PRELOAD=" PLIMO_SYSLOG_CAPTURE_LIBRARY, "PLIMO_SYSLOG_CAPTURE=" + capture});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr("plimopdf: Setup menu\n"));
    EXPECT_THAT(r.err, HasSubstr("plimopdf: Initializing Qt for Plimo PDF plugin\n"));
    ASSERT_TRUE(FileExists(capture));
    const std::string logged = ReadFile(capture);
    EXPECT_THAT(logged, HasSubstr("|Setup menu\n"));
    // Every line of the system log is on standard error as well.
    size_t start = 0;
    for (size_t end = logged.find('\n'); end != std::string::npos; start = end + 1, end = logged.find('\n', start)) {
        const std::string line = logged.substr(start, end - start);
        EXPECT_THAT(r.err, HasSubstr("plimopdf: " + line.substr(line.find('|') + 1) + "\n"));
    }
}

// Without XDG_RUNTIME_DIR the host gives Qt a private one and removes it at
// the end; the offscreen platform's remarks on its windows are not shown.
TEST_F(ServeE2ETest, QtSaysNothingOfARuntimeFolderOrOfItsPlatform)
{
    WriteFile(mTasks.File("Task1.vbc"), TaskFile("Request", "i=in.pdf\no=out.pdf\n"));
    const CommandResult r = Serve({"QT_QPA_PLATFORM=offscreen"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.err, Not(HasSubstr("XDG_RUNTIME_DIR")));
    EXPECT_THAT(r.err, Not(HasSubstr("QStandardPaths")));
    EXPECT_THAT(r.err, Not(HasSubstr("propagateSizeHints")));
    EXPECT_TRUE(std::filesystem::is_empty(mTemporary.Path())) << "the runtime folder was left";

    // The author's dialog under the offscreen platform, cancelled.
    const std::string script = mTemporary.File("script.txt");
    WriteFile(script, "open " + mTasks.File("in.pdf") +
                          "\ndialog-click FrmSecurity viewPermissions\ndialog-click FrmPermissions cancel\n"
                          "dialog-click FrmSecurity cancel\nexec VEXA:SaveEncPDF\n");
    ScopedEnv config("XDG_CONFIG_HOME", mConfig.Path().c_str());
    ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    ScopedEnv tmp("TMPDIR", mTemporary.Path().c_str());
    ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
    const CommandResult dialog = RunCommand({PLIMO_ACROHOST, "--plugins", PLIMO_PLUGIN_DIR, "run", script});
    EXPECT_EQ(dialog.exitCode, 0) << dialog.err;
    EXPECT_THAT(dialog.out, HasSubstr("dialog FrmPermissions closed: rejected"));
    for (const char* noise : {"XDG_RUNTIME_DIR", "QStandardPaths", "propagateSizeHints", "This plugin does not"})
        EXPECT_THAT(dialog.err, Not(HasSubstr(noise)));
    std::filesystem::remove(script);
    EXPECT_TRUE(std::filesystem::is_empty(mTemporary.Path())) << "the runtime folder was left";
}

}  // namespace
