// The plug-in library loaded by the stand-in host (acrohost), with the
// system log caught by a preloaded library.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::ScopedEnv;
using testsupport::TempDir;

// Must stay above kPlugin, which is built from it during static initialisation in order of
// definition.
const std::string kPluginFolder = PLIMO_PLUGIN_DIR;
const std::string kPlugin = kPluginFolder + "/PlimoPdf.so";

// Each test gets its own folder and log file, so no test reads log lines of another.
class PlugInHostRunTest : public ::testing::Test {
protected:
    // Runs acrohost with `options`, then "run" and the script file holding
    // `script`; the system log goes to mLog.
    testsupport::CommandResult Run(const std::vector<std::string>& options,
                                   const std::string& script)
    {
        const std::string scriptPath = mDir.File("script.txt");
        testsupport::WriteFile(scriptPath, script);
        // The options have to stand between the plug-in folder and "run", so "--without-table
        // Core" comes before the command word.
        std::vector<std::string> argv{PLIMO_ACROHOST, "--plugins", kPluginFolder};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back("run");
        argv.push_back(scriptPath);
        return RunCommand(argv);
    }
    std::string SystemLog() const
    {
        // A missing file counts as an empty log, which lets a test compare with "" when nothing
        // was logged.
        return testsupport::FileExists(mLogPath) ? ReadFile(mLogPath) : std::string();
    }

    // Declared first because the log path and the environment values below are made from it;
    // members are destroyed in reverse order, so the folder goes last.
    TempDir mDir;
    std::string mLogPath = mDir.File("syslog.txt");
    ScopedEnv mPreload{"LD_PRELOAD", PLIMO_SYSLOG_CAPTURE_LIBRARY};
    ScopedEnv mCapture{"PLIMO_SYSLOG_CAPTURE", mLogPath.c_str()};
    ScopedEnv mRuntime{"XDG_RUNTIME_DIR", mDir.Path().c_str()};
};

TEST_F(PlugInHostRunTest, LoadsInitialisesRunsIdleAndUnloads)
{
    // The second "idle 3" shows the effect of unload: with no procedure called, three rounds move
    // the clock by one tick each, from 6 to 9.
    const testsupport::CommandResult result = Run({}, "idle 3\nunload\nidle 3\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Idle period 2: three rounds move the host clock to 6 ticks; after unload
    // no idle procedure is called.
    EXPECT_EQ(result.out, "command handler VEXA_PlimoEncryptCmd registered\n"
                          "loaded VEXA:PlimoPDF from " + kPlugin + "\n" +
                              "idle: 3 round(s), 3 call(s), clock at 6 ticks\n" +
                              "unloaded VEXA:PlimoPDF\n" +
                              "idle: 3 round(s), 0 call(s), clock at 9 ticks\n");
    // Each captured line is the log level, a bar and the message, in the order logged.
    EXPECT_EQ(SystemLog(), "3|Setup menu\n3|Initializing Qt for Plimo PDF plugin\n");
}

TEST_F(PlugInHostRunTest, OpensAndSavesThroughTheHostsOwnMethods)
{
    const std::string pdf = mDir.File("sample.pdf");
    // Makes a valid PDF without pages as input; the script needs it, so a failure ends the test
    // here.
    ASSERT_EQ(RunCommand({"qpdf", "--empty", pdf}).exitCode, 0);
    const std::string copy = mDir.File("copy.pdf");
    const testsupport::CommandResult result =
        Run({}, "open " + pdf + "\nsave\nsaveas " + copy + "\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Searches for single lines instead of comparing the whole output, which also holds the load
    // messages.
    EXPECT_NE(result.out.find("opened " + pdf + "\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("saved " + pdf + "\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("saved " + copy + "\n"), std::string::npos) << result.out;
    // qpdf answers 0 only when it finds neither errors nor warnings, so the saved copy must be
    // well formed, not merely present.
    EXPECT_EQ(RunCommand({"qpdf", "--check", copy}).exitCode, 0);
}

class PlugInHostWithoutTableTest : public PlugInHostRunTest,
                                   public ::testing::WithParamInterface<const char*> {};

TEST_P(PlugInHostWithoutTableTest, DoesNotLoadAndReportsNothing)
{
    // The script is empty, so the one expected line comes from loading alone. Comparing the whole
    // output also proves that no command handler was registered before setup gave up.
    const testsupport::CommandResult result = Run({"--without-table", GetParam()}, "");
    EXPECT_EQ(result.out, "not loaded " + kPlugin + ": setup answered false\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(SystemLog(), "");
}

INSTANTIATE_TEST_SUITE_P(Tables, PlugInHostWithoutTableTest,
                         ::testing::Values("Core", "AcroSupport", "Cos", "PDModel", "PDFEditWrite",
                                           "PDFEditRead", "PDSysFont", "PagePDEContent",
                                           "AcroView", "PDSWrite", "PDSRead", "Macintosh",
                                           "ASExtra"),
                         [](const auto& info) {
                             return std::string(info.param);
                         });

// The tool picture beside the plug-in is read only when it is a regular
// file: a FIFO would block the open (and init) until a writer comes, and a
// folder has nothing to read. The plug-in loads either way.
struct PictureCase {
    const char* name;
    const char* kind;  // "fifo", "folder" or "file"
    const char* button;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class PlugInToolPictureTest : public PlugInHostRunTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(PlugInToolPictureTest, OnlyARegularFileIsReadAndInitGoesOn)
{
    const PictureCase& c = GetParam();
    const std::string folder = mDir.File("plugins");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    testsupport::WriteFile(folder + "/PlimoPdf.so", ReadFile(kPlugin));
    const std::string picture = folder + "/PliMoSave.png";
    const std::string kind = c.kind;
    if (kind == "fifo")
        ASSERT_EQ(::mkfifo(picture.c_str(), 0600), 0);
    else if (kind == "folder")
        ASSERT_EQ(::mkdir(picture.c_str(), 0700), 0);
    else
        testsupport::WriteFile(picture, ReadFile(kPluginFolder + "/PliMoSave.png"));
    testsupport::WriteFile(mDir.File("script.txt"), "toolbar\n");
    // A blocked open ends by the timeout, not by a hung test.
    const testsupport::CommandResult result = RunCommand(
        {"timeout", "60", PLIMO_ACROHOST, "--plugins", folder, "run", mDir.File("script.txt")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("loaded VEXA:PlimoPDF from " + folder + "/PlimoPdf.so\n"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find(std::string("button VEXA:PlimoPDF_save disabled ") + c.button +
                              "help \"Save Carobel protected PDF document\"\n"),
              std::string::npos)
        << result.out;
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlugInToolPictureTest,
                         ::testing::Values(PictureCase{"Fifo", "fifo", ""}, PictureCase{"Folder", "folder", ""},
                                           PictureCase{"RegularFile", "file", "icon 24x24 "}),
                         [](const ::testing::TestParamInfo<PictureCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
