// The acrohost program: its command line, scripts, and the idle loop, with
// no plug-in and with the viewer's test plug-in.
#include "PdfFixtures.h"
#include "TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <sstream>

#include <sys/stat.h>

namespace {

using testing::HasSubstr;
using testing::Not;
using testsupport::CommandResult;
using testsupport::CountLines;
using testsupport::RunCommand;

// Takes the arguments by value because the program path is inserted in front of them; callers pass
// only what follows the program name.
CommandResult Acrohost(std::vector<std::string> args)
{
    args.insert(args.begin(), ACROHOST_PROGRAM);
    return RunCommand(args);
}

// A test case's name: the letters and digits of `text` (at most 40), then
// the index, which keeps names apart.
std::string CaseName(const std::string& text, size_t index)
{
    std::string name;
    for (char c : text)
        if (std::isalnum(static_cast<unsigned char>(c)) && name.size() < 40)
            name += c;
    return (name.empty() ? std::string("NoArguments") : name) + "_" + std::to_string(index);
}

struct UsageCase {
    std::vector<std::string> args;
    int exitCode;
    const char* message;  // in standard error (standard output for --help)
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of the type. Without it a failing case would be shown as raw bytes.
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
    // Only the --help case expects status 0, so the expected status also decides which stream must
    // hold the message.
    EXPECT_THAT(c.exitCode == 0 ? r.out : r.err, HasSubstr(c.message));
}

// Every wrong use says what is wrong on standard error and exits non-zero:
// 2 for a command line that cannot be understood, 3 for a host that cannot
// start with what it was given.
INSTANTIATE_TEST_SUITE_P(
    Lines, AcrohostCommandLine,
    testing::Values(
        UsageCase{{"--help"}, 0, "batch COMMAND-NAME OUTDIR FILE..."},
        UsageCase{{"--version"}, 0, "\nhost version 11.0 (as the plug-ins see it)\nplug-in interface: handshake version "
                                    "0x00020000\n"},
        UsageCase{{"--host-version", "8.1", "--version"}, 0, "\nhost version 8.1 (as the plug-ins see it)\n"},
        UsageCase{{}, 2, "acrohost: no command given (run or serve)\nTry 'acrohost --help'"},
        UsageCase{{"--bogus", "run"}, 2, "unknown option --bogus"},
        UsageCase{{"walk"}, 2, "acrohost: unknown command \"walk\""},
        UsageCase{{"--plugins"}, 2, "acrohost: --plugins needs a value"},
        UsageCase{{"--plugins", "", "run"}, 2, "acrohost: --plugins needs a folder, not an empty name"},
        UsageCase{{"--version", "run"}, 2, "acrohost: --version takes no command or argument, not \"run\""},
        UsageCase{{"run", "a", "b"}, 2, "acrohost: too many arguments at \"b\""},
        UsageCase{{"run", "--seconds", "1"}, 2, "acrohost: unknown option --seconds"},
        UsageCase{{"--without-table", "Nope", "run"}, 2, "the host has no table \"Nope\""},
        UsageCase{{"--host-version", "99999.0", "run"}, 2,
                  "acrohost: --host-version: \"99999\" is out of range (0 to 32767)"},
        UsageCase{{"--host-version", "8.x", "run"}, 2, "acrohost: --host-version: \"x\" is not a number"},
        UsageCase{{"--dialog-timeout", "-1", "run"}, 2,
                  "acrohost: --dialog-timeout: \"-1\" is not a number of seconds from 0 to 86400"},
        UsageCase{{"serve", "--seconds", "-1"}, 2, "acrohost: --seconds: \"-1\" is out of range (0 to 86400)"},
        UsageCase{{"serve", "--seconds", "99999999999999999999"}, 2,
                  "acrohost: --seconds: \"99999999999999999999\" is out of range (0 to 86400)"},
        UsageCase{{"serve", "--seconds", "soon"}, 2, "acrohost: --seconds: \"soon\" is not a number"},
        UsageCase{{"serve", "--seconds"}, 2, "acrohost: --seconds needs a value"},
        UsageCase{{"--plugins", "/nonexistent/plugins", "run"}, 3,
                  "acrohost: --plugins /nonexistent/plugins: no plug-in folder: No such file or directory\n"},
        UsageCase{{"--plugins", ACROHOST_PROGRAM, "run"}, 3,
                  "acrohost: --plugins " ACROHOST_PROGRAM ": no plug-in folder: it is not a folder\n"},
        UsageCase{{"run", "/nonexistent/script.txt"}, 3, "cannot read /nonexistent/script.txt: No such file or directory"},
        UsageCase{{"run", "/"}, 3, "acrohost: cannot read /: it is a folder, not a script\n"},
        UsageCase{{"serve", "/nonexistent/folder"}, 3, "acrohost: cannot serve in /nonexistent/folder: No such file"}),
    [](const testing::TestParamInfo<UsageCase>& info) {
        std::string words;
        for (const std::string& arg : info.param.args)
            words += arg;
        return CaseName(words, info.index);
    });

// A wrong use of no plug-in folder loads nothing and says nothing on
// standard output.
TEST(AcrohostWrongUse, AMissingPlugInFolderStartsNoHost)
{
    const CommandResult r = Acrohost({"--plugins", "/nonexistent/plugins", "run", "/nonexistent/script.txt"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(CountLines(r.err, "acrohost: "), 1u) << r.err;
}

class AcrohostRun : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"a.pdf", "b.pdf"})
            testsupport::WriteFile(mDir.File(name), hostfixtures::MinimalPdfWithoutId());
        // An empty plug-in folder: a host with no plug-in.
        ::mkdir(mDir.File("no-plugins").c_str(), 0700);
    }

    // Writes the script under a fixed name, since the expected error texts are built from that
    // path. Tests that want no plug-in pass the folder "no-plugins", which nothing here creates,
    // so these runs also show that an absent folder is no error.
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
    // After saveas the document goes by its new path, so the closing line names copy.pdf and not
    // a.pdf.
    EXPECT_THAT(r.out, HasSubstr("opened " + File("a.pdf") + "\nsaved " + File("copy.pdf") + "\nclosed " +
                                 File("copy.pdf") + "\n"));
    // An independent reader judges the saved file: qpdf --check exits with 0 only when it finds
    // neither errors nor warnings.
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
    // The expected text spans three whole lines, so it fixes their order and also that nothing is
    // printed between them: the plug-in's replacement runs first, then the host reports the open,
    // then the plug-in hears of it.
    EXPECT_THAT(r.out, HasSubstr("testplugin: open replaced a.pdf\nopened " + File("a.pdf") +
                                 "\ntestplugin: did-open a.pdf\n"));
    // Batch keeps the file's own name within the output folder, so b.pdf becomes out/b.pdf.
    EXPECT_THAT(r.out, HasSubstr("batch TEST_Cmd: saved " + File("out/b.pdf") + "\n"));
    EXPECT_THAT(r.out, HasSubstr("testplugin: cmd terminate\ntestplugin: unloaded\nunloaded TEST:ViewerTest\n"));
    const CommandResult check = RunCommand({"qpdf", "--check", File("out/b.pdf")});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
}

// A script line with a number out of its range fails with the range, and
// nothing of it is carried out.
struct WrongLineCase {
    const char* line;
    const char* message;  // after "script.txt:1: "
};

void PrintTo(const WrongLineCase& c, std::ostream* os)
{
    *os << c.line;
}

class AcrohostWrongLine : public AcrohostRun, public testing::WithParamInterface<WrongLineCase> {};

TEST_P(AcrohostWrongLine, FailsWithItsReason)
{
    const CommandResult r = RunScript(std::string(GetParam().line) + "\n", File("no-plugins"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr(File("script.txt") + ":1: " + GetParam().message + "\n"));
    EXPECT_THAT(r.out, Not(HasSubstr("idle:")));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, AcrohostWrongLine,
    testing::Values(
        WrongLineCase{"idle 99999999999999999999",
                      "idle: round count \"99999999999999999999\" is out of range (0 to 1000000)"},
        WrongLineCase{"idle 1000001", "idle: round count \"1000001\" is out of range (0 to 1000000)"},
        WrongLineCase{"idle -1", "idle: round count \"-1\" is out of range (0 to 1000000)"},
        WrongLineCase{"idle 1.5", "idle: round count \"1.5\" is not a number"},
        WrongLineCase{"activate 99999999999999999999",
                      "activate: document number \"99999999999999999999\" is out of range (0 to 1000000)"},
        WrongLineCase{"activate 2", "activate: there is no document 2"},
        WrongLineCase{"close now", "wrong number of arguments; usage: close - close the active document"},
        WrongLineCase{"answer-save a.pdf again", "answer-save: the second argument can only be \"replace\", after a path"},
        WrongLineCase{"batch-ui loud", "batch-ui: the UI policy is interactive or silent, not \"loud\""},
        WrongLineCase{"permission-answers maybe", "permission-answers: \"maybe\" is neither pending nor security"}),
    [](const testing::TestParamInfo<WrongLineCase>& info) { return CaseName(info.param.line, info.index); });

TEST_F(AcrohostRun, ServeRunsTheIdleLoopInTheFolderThenUnloads)
{
    // A relative plug-in folder still counts from where the host started.
    const std::string plugins =
        std::filesystem::relative(VIEWER_TEST_PLUGIN_DIR, std::filesystem::current_path()).string();
    // The test needs a relative path here: an absolute one would load even if the host resolved
    // the folder against the one it serves.
    ASSERT_NE(plugins.front(), '/');
    const CommandResult r = Acrohost({"--plugins", plugins, "serve", mDir.Path(), "--seconds", "1"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("loaded TEST:ViewerTest from "));
    EXPECT_THAT(r.out, HasSubstr("serving in " + mDir.Path() + "\n"));
    // 60 ticks in the second: the period-2 procedure runs about 30 times.
    const size_t calls = CountLines(r.out, "testplugin: idle2 call");
    // A period of 2 over 60 ticks gives 30 calls, and the upper bound leaves room for one more at
    // the edge. The lower bound is loose so that uneven timing does not fail the test.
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
    // A script from standard input has no path, so errors carry <stdin> in its place, with line
    // numbers counted the same way.
    EXPECT_THAT(r.err, HasSubstr("<stdin>:4: unknown action \"fly\""));
    EXPECT_EQ(RunCommand({"qpdf", "--check", File("copy.pdf")}).exitCode, 0);
}

TEST_F(AcrohostRun, WithoutAnAnswerTheSaveDialogAsksTheTerminalIfThereIsOne)
{
    testsupport::WriteFile(File("script.txt"), "exec TEST:SaveDialog\n");
    // This becomes one shell command line, for sh here and for script below, so the paths are in
    // single quotes to keep any spaces in them whole.
    const std::string host = std::string("'") + ACROHOST_PROGRAM + "' --plugins '" + VIEWER_TEST_PLUGIN_DIR +
                             "' run '" + File("script.txt") + "'";

    const CommandResult piped = RunCommand({"sh", "-c", host});
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_THAT(piped.out, HasSubstr("save dialog: cancelled\ntestplugin: save dialog cancelled\n"));
    // Without a terminal the host must not even print the question; the unanswered dialog counts
    // as cancelled and the run still succeeds.
    EXPECT_THAT(piped.out, testing::Not(HasSubstr("path to save to")));

    // The piped half above has already run by now, so a machine without the script program skips
    // only the terminal half.
    if (!testsupport::HaveProgram("script"))
        GTEST_SKIP() << "no script program to give the host a terminal";
    // script runs the host on a terminal and types the path into it.
    const CommandResult typed = RunCommand(
        {"sh", "-c", "printf '%s\\n' \"$1\" | script -qec \"$2\" /dev/null", "sh", File("chosen.pdf"), host});
    // The e in -qec makes script return the status of the command it ran; without it this check
    // would say nothing about the host.
    EXPECT_EQ(typed.exitCode, 0) << typed.out << typed.err;
    EXPECT_THAT(typed.out, HasSubstr("save dialog: path to save to (empty cancels)? save dialog: chose " +
                                     File("chosen.pdf")));
    EXPECT_THAT(typed.out, HasSubstr("testplugin: save dialog chose " + File("chosen.pdf")));
}

// ---- Dialogs answered from the script ---------------------------------------------------

// The printouts of the dialog `name`: each its title line and the widget
// lines under it.
std::vector<std::string> Printouts(const std::string& out, const std::string& name)
{
    std::vector<std::string> blocks;
    std::istringstream in(out);
    std::string line;
    bool inBlock = false;
    while (std::getline(in, line)) {
        // The space and quote after the name pick out the title line of a printout. Other lines
        // about the same dialog, such as "dialog testDialog closed: rejected", lack the quote and
        // start no block.
        if (line.rfind("dialog " + name + " \"", 0) == 0) {
            blocks.push_back(line + "\n");
            inBlock = true;
        } else if (inBlock && line.rfind("  ", 0) == 0) {
            // getline drops the line end, so it is put back; callers can then match a widget line
            // up to its end and notice extra words after it.
            blocks.back() += line + "\n";
        } else {
            // The first line that is neither a title nor indented ends the block, so indented
            // lines printed later by something else are not added to it.
            inBlock = false;
        }
    }
    return blocks;
}

// The width and height in a PNG file's header; 0 x 0 when it is no PNG.
std::pair<unsigned, unsigned> PngSize(const std::string& bytes)
{
    // A PNG file starts with an 8-byte signature, then the 4-byte length and the 4-byte name of
    // its first chunk, IHDR. Width and height follow at 16 and 20, so 24 bytes are the least that
    // the reads below need.
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    const auto number = [&](size_t at) {
        unsigned n = 0;
        // The numbers are stored with the high byte first: bytes 00 00 01 2C give 1 * 256 + 44 =
        // 300. The cast to unsigned char matters, because a negative char would set all the higher
        // bits.
        for (size_t i = at; i < at + 4; ++i)
            n = n << 8 | static_cast<unsigned char>(bytes[i]);
        return n;
    };
    return {number(16), number(20)};
}

class AcrohostDialogs : public AcrohostRun {
protected:
    // Runs the script with the test plug-in and a short wait for unanswered dialogs.
    CommandResult RunDialogs(const std::string& script, const char* timeout = "0.3")
    {
        testsupport::WriteFile(File("script.txt"), script);
        return Acrohost({"--dialog-timeout", timeout, "--plugins", VIEWER_TEST_PLUGIN_DIR, "run", File("script.txt")});
    }

    // The prefix that the host puts before a failure of script line n, counted from 1.
    std::string Line(int n) const { return File("script.txt") + ":" + std::to_string(n) + ": "; }
};

TEST_F(AcrohostDialogs, AnswersArePrintedAppliedAndPicturedAndTheScriptGoesOn)
{
    // The dialog opens only at the exec line, the thirteenth. The twelve lines before it queue
    // answers, which are used in order once a dialog with the right name is up, so
    // detailsPushButton has to be clicked before the answers for detailsMessageBox can apply.
    const CommandResult r = RunDialogs("dialog-print testDialog\n"
                                       "dialog-tick testDialog rememberCheckBox\n"
                                       "dialog-choose testDialog levelComboBox High\n"
                                       "dialog-choose testDialog colourListWidget Green\n"
                                       "dialog-type testDialog nameLineEdit \"Ada Lovelace\"\n"
                                       "dialog-type testDialog secretLineEdit s3cr3t\n"
                                       "dialog-click testDialog detailsPushButton\n"
                                       "dialog-print detailsMessageBox\n"
                                       "dialog-click detailsMessageBox ok\n"
                                       "dialog-print testDialog\n"
                                       "dialog-picture testDialog " + File("dialog.png") + "\n"
                                       "dialog-click testDialog ok\n"
                                       "exec TEST:QtDialog\n"
                                       "docs\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The plug-in prints only the length of the secret, and "s3cr3t" has 6 characters.
    EXPECT_THAT(r.out, HasSubstr("testplugin: qt dialog accepted remember=1 level=High colour=Green "
                                 "name=Ada Lovelace secret=6 characters\n"));
    // The nested message box was answered inside the dialog, before its picture.
    EXPECT_THAT(r.out, HasSubstr("dialog detailsMessageBox closed: with ok\ntestplugin: details closed\n"));
    // If the picture line were missing, find would give npos, the largest value, and this
    // comparison would still hold. The check of the picture line at the end of the test rules that
    // out.
    EXPECT_LT(r.out.find("testplugin: details closed"), r.out.find("\ndialog testDialog: picture"));
    EXPECT_THAT(r.out, HasSubstr("testplugin: unloaded\n"));
    EXPECT_THAT(r.out, HasSubstr("docs: none\n"));

    const std::vector<std::string> before = Printouts(r.out, "testDialog");
    // Stops the test here if a printout is missing, because both elements are indexed below. The
    // first shows the dialog untouched, the second shows it after the answers.
    ASSERT_EQ(before.size(), 2u) << r.out;
    for (const char* line : {"dialog testDialog \"Test dialog\"\n", "  label promptLabel \"Choose the options of the test.\"\n",
                             "  check box rememberCheckBox \"Remember the choice\" unticked\n",
                             "  combo box levelComboBox \"Medium\" of \"Low\", \"Medium\", \"High\"\n",
                             "  list colourListWidget (none chosen) of \"Red\", \"Green\", \"Blue\"\n",
                             "  line edit nameLineEdit empty\n", "  line edit secretLineEdit empty password\n",
                             "  button laterPushButton \"Later\" disabled\n", "  button ok \"OK\" default\n",
                             "  button cancel \"Cancel\"\n"})
        EXPECT_THAT(before[0], HasSubstr(line));
    // Line edits are printed only as empty or filled, which lets the test see that typing worked
    // without the text appearing.
    for (const char* line : {"  check box rememberCheckBox \"Remember the choice\" ticked\n",
                             "  combo box levelComboBox \"High\" of",
                             "  list colourListWidget \"Green\" of \"Red\", \"Green\", \"Blue\"\n",
                             "  line edit nameLineEdit filled\n", "  line edit secretLineEdit filled password\n"})
        EXPECT_THAT(before[1], HasSubstr(line));
    const std::vector<std::string> box = Printouts(r.out, "detailsMessageBox");
    ASSERT_EQ(box.size(), 1u) << r.out;
    EXPECT_THAT(box[0], HasSubstr("  label qt_msgbox_label \"Details of the test\"\n"));

    // What was typed never shows, except where the plug-in itself prints it.
    EXPECT_EQ(r.out.find("Ada Lovelace"), r.out.find("name=Ada Lovelace") + 5);
    EXPECT_EQ(CountLines(r.out, "testplugin: qt dialog accepted"), 1u);
    // "name=" has 5 characters, so adding 5 lands on the start of the one permitted occurrence,
    // and 1 more starts the search just past it. Finding npos from there means that the name is
    // printed once only.
    EXPECT_EQ(r.out.find("Ada Lovelace", r.out.find("name=Ada Lovelace") + 5 + 1), std::string::npos);
    // The streams are joined so that one search covers both; the password must not appear even in
    // an error.
    EXPECT_EQ((r.out + r.err).find("s3cr3t"), std::string::npos);

    const std::string png = testsupport::ReadFile(File("dialog.png"));
    const std::pair<unsigned, unsigned> size = PngSize(png);
    EXPECT_GT(size.first, 0u);
    EXPECT_GT(size.second, 0u);
    // The size is read back from the file itself, so the host's printed size must agree with what
    // it wrote.
    EXPECT_THAT(r.out, HasSubstr("dialog testDialog: picture " + File("dialog.png") + " (" +
                                 std::to_string(size.first) + "x" + std::to_string(size.second) + ")\n"));
}

struct ChoiceCase {
    const char* answers;   // script lines before the dialog opens
    const char* outcome;   // what the test plug-in then prints
};

void PrintTo(const ChoiceCase& c, std::ostream* os)
{
    *os << c.answers;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one that the fixture already has.
class AcrohostDialogChoice : public AcrohostDialogs, public testing::WithParamInterface<ChoiceCase> {};

TEST_P(AcrohostDialogChoice, ReachesTheWidgetItNames)
{
    // The exec line is appended directly, so the answers of each case have to end with a line
    // break.
    const CommandResult r = RunDialogs(std::string(GetParam().answers) + "exec TEST:QtDialog\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr(GetParam().outcome));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, AcrohostDialogChoice,
    testing::Values(
        // Any dialog, and a standard button by its name.
        ChoiceCase{"dialog-click * cancel\n", "testplugin: qt dialog rejected\n"},
        // A button by its text (without its mnemonic); the standard name's case does not matter.
        ChoiceCase{"dialog-click testDialog Details...\ndialog-click * OK\ndialog-click testDialog Ok\n",
                   "testplugin: details closed\ndialog testDialog: click Ok\n"},
        ChoiceCase{"dialog-tick testDialog rememberCheckBox\ndialog-untick testDialog rememberCheckBox\n"
                   "dialog-click testDialog ok\n",
                   "accepted remember=0 level=Medium colour=(none) name= secret=0 characters\n"},
        // Answers for another dialog wait; the dialog takes its own in order.
        ChoiceCase{"dialog-choose testDialog levelComboBox Low\ndialog-click detailsMessageBox ok\n"
                   "dialog-choose testDialog levelComboBox High\ndialog-click testDialog detailsPushButton\n"
                   "dialog-click testDialog ok\n",
                   "level=High"}),
    ([](const auto& info) {
        static const char* const kNames[] = {"AnyDialogCancel", "ButtonByText", "TickUntick", "AnswersWait"};
        return info.index < std::size(kNames) ? std::string(kNames[info.index])
                                               : "Case" + std::to_string(info.index);
    }));

struct FailureCase {
    const char* answer;   // the first line of the script
    const char* reason;   // what the failure says of the dialog
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.answer;
}

class AcrohostDialogFailure : public AcrohostDialogs, public testing::WithParamInterface<FailureCase> {};

TEST_P(AcrohostDialogFailure, FailsTheLineAndClosesTheDialog)
{
    const std::string answer = GetParam().answer;
    const CommandResult r = RunDialogs(answer + "\nexec TEST:QtDialog\ndocs\n");
    EXPECT_EQ(r.exitCode, 1);
    // The action is the first word of the answer: "dialog-tick testDialog promptLabel" gives
    // "dialog-tick".
    const std::string action = answer.substr(0, answer.find(' '));
    EXPECT_THAT(r.err, HasSubstr(Line(2) + "exec: dialog testDialog: " + GetParam().reason + " (" + Line(1) + action +
                                 "); closed it (reject)\n"));
    EXPECT_THAT(r.out, HasSubstr("dialog testDialog: reject\ndialog testDialog closed: rejected\n"
                                 "testplugin: qt dialog rejected\n"));
    EXPECT_THAT(r.out, HasSubstr("docs: none\n"));
    // Exactly one failure line: the answer that failed counts as used and is not reported again as
    // left over at the end.
    EXPECT_EQ(CountLines(r.err, File("script.txt")), 1u) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, AcrohostDialogFailure,
    testing::Values(
        FailureCase{"dialog-click testDialog noSuchButton", "no button \"noSuchButton\""},
        FailureCase{"dialog-click testDialog laterPushButton", "button \"laterPushButton\" is disabled"},
        FailureCase{"dialog-tick testDialog promptLabel", "no check box \"promptLabel\""},
        FailureCase{"dialog-untick testDialog detailsPushButton", "check box \"detailsPushButton\" cannot be ticked"},
        FailureCase{"dialog-choose testDialog levelComboBox Extreme",
                    "combo box or list \"levelComboBox\" has no entry \"Extreme\""},
        FailureCase{"dialog-choose testDialog colourListWidget Purple",
                    "combo box or list \"colourListWidget\" has no entry \"Purple\""},
        FailureCase{"dialog-choose testDialog nameLineEdit Red", "no combo box or list \"nameLineEdit\""},
        FailureCase{"dialog-type testDialog levelComboBox s3cr3t", "no line edit \"levelComboBox\""},
        FailureCase{"dialog-picture testDialog /nonexistent/folder/dialog.png",
                    "cannot write its picture to /nonexistent/folder/dialog.png"}),
    ([](const auto& info) {
        static const char* const kNames[] = {"NoButton", "DisabledButton", "NoCheckBox", "NotCheckBox",
            "NoComboEntry", "NoListEntry", "NotComboBox", "NotLineEdit", "PictureUnwritable"};
        return info.index < std::size(kNames) ? std::string(kNames[info.index])
                                               : "Case" + std::to_string(info.index);
    }));

struct TimeoutCase {
    const char* answers;  // script lines before the dialog opens
    size_t failures;      // failure lines: the dialog's, and answers left unused
};

void PrintTo(const TimeoutCase& c, std::ostream* os)
{
    *os << (*c.answers ? c.answers : "no answers");
}

class AcrohostDialogTimeout : public AcrohostDialogs, public testing::WithParamInterface<TimeoutCase> {};

TEST_P(AcrohostDialogTimeout, FailsTheLineAfterTheWaitAndTheHostStaysUsable)
{
    // The first exec runs out of answers and times out; the click and the second exec after it
    // show that a later dialog still takes its answer normally.
    const CommandResult r = RunDialogs(std::string(GetParam().answers) +
                                       "exec TEST:QtDialog\n"
                                       "dialog-click testDialog ok\n"
                                       "exec TEST:QtDialog\n"
                                       "docs\n",
                                       "0.2");
    EXPECT_EQ(r.exitCode, 1);
    const int line = 1 + static_cast<int>(CountLines(GetParam().answers, "dialog-"));
    EXPECT_THAT(r.err, HasSubstr(Line(line) + "exec: dialog testDialog (\"Test dialog\") waited 0.2 s with no answer; "
                                              "closed it (reject)\n"));
    // The case with otherDialog expects 2: one line for the wait that ran out and one for the
    // answer that no dialog took.
    EXPECT_EQ(CountLines(r.err, File("script.txt")), GetParam().failures) << r.err;
    // The position of the rejection is the starting point for the next search, so the acceptance
    // must come after it and be that of the second dialog.
    const size_t rejected = r.out.find("testplugin: qt dialog rejected\n");
    ASSERT_NE(rejected, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("testplugin: qt dialog accepted", rejected), std::string::npos) << r.out;
    EXPECT_THAT(r.out, HasSubstr("docs: none\n"));
}

INSTANTIATE_TEST_SUITE_P(Lines, AcrohostDialogTimeout,
                         testing::Values(TimeoutCase{"", 1},
                                         // The dialog took its answers, then had none left.
                                         TimeoutCase{"dialog-tick testDialog rememberCheckBox\n", 1},
                                         // An answer for another dialog is not for this one.
                                         TimeoutCase{"dialog-click otherDialog ok\n", 2}),
                         ([](const auto& info) {
                             static const char* const kNames[] = {"NoAnswers", "AnswersUsedUp",
                                 "AnswerForOther"};
                             return info.index < std::size(kNames) ? std::string(kNames[info.index])
                                                                    : "Case" + std::to_string(info.index);
                         }));

TEST_F(AcrohostDialogs, UnusedAnswersAreReportedAndFailTheRun)
{
    // None of the first three lines finds a taker, since the script opens no dialog. That alone
    // makes the run fail, though the docs line succeeds.
    const CommandResult r = RunDialogs("dialog-click nobody ok\n"
                                       "answer-save cancel\n"
                                       "dialog-type * secretLineEdit s3cr3t\n"
                                       "docs\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr(Line(1) + "dialog-click: left unused: no dialog nobody took \"click ok\"\n"));
    EXPECT_THAT(r.err, HasSubstr(Line(2) + "answer-save: left unused: no save dialog took it\n"));
    // An answer addressed to * is reported without a dialog name, and a typed answer is described
    // by its widget only, which keeps its text out of the report.
    EXPECT_THAT(r.err, HasSubstr(Line(3) + "dialog-type: left unused: no dialog took \"type into secretLineEdit\"\n"));
    EXPECT_EQ((r.out + r.err).find("s3cr3t"), std::string::npos);
    // The report comes after the host has ended.
    EXPECT_THAT(r.out, HasSubstr("unloaded TEST:ViewerTest\n"));

    // The counterpart: the same answer-save line, once a save dialog takes it, leaves nothing to
    // report and the run succeeds.
    const CommandResult used = RunDialogs("answer-save cancel\nexec TEST:SaveDialog\n");
    EXPECT_EQ(used.exitCode, 0) << used.err;
}

TEST_F(AcrohostDialogs, SaysOnceWhenItChoosesTheOffscreenPlatform)
{
    const std::string notice = "acrohost: no display (DISPLAY and WAYLAND_DISPLAY are unset): dialogs run on "
                               "Qt's offscreen platform, where no window appears\n";
    testsupport::ScopedEnv display("DISPLAY", nullptr);
    testsupport::ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    {
        // The guard lasts only for this block, so the run after it sees the platform setting that
        // the tests were started with.
        testsupport::ScopedEnv platform("QT_QPA_PLATFORM", nullptr);
        const CommandResult r = RunDialogs("dialog-click testDialog ok\nexec TEST:QtDialog\n"
                                           "dialog-click testDialog ok\nexec TEST:QtDialog\n");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(CountLines(r.out, "testplugin: qt dialog accepted"), 2u) << r.out;
        const size_t first = r.err.find(notice);
        ASSERT_NE(first, std::string::npos) << r.err;
        // Two dialogs were shown, so searching on from just past the first notice proves that the
        // second dialog did not repeat it.
        EXPECT_EQ(r.err.find(notice, first + 1), std::string::npos) << r.err;
    }
    // Relies on QT_QPA_PLATFORM being set in the environment of the tests. With a platform already
    // named the host has no choice to announce; if it were unset, this run would match the one
    // above and print the notice.
    const CommandResult chosen = RunDialogs("dialog-click testDialog ok\nexec TEST:QtDialog\n");
    EXPECT_EQ(chosen.exitCode, 0) << chosen.err;
    EXPECT_THAT(chosen.err, testing::Not(HasSubstr("no display")));
}

// On a terminal, choosing an existing file asks whether to replace it.
TEST_F(AcrohostRun, OnATerminalTheSaveDialogAsksBeforeReplacing)
{
    if (!testsupport::HaveProgram("script"))
        GTEST_SKIP() << "no script program to give the host a terminal";
    testsupport::WriteFile(File("script.txt"), "exec TEST:SaveDialog\n");
    // The file has to exist before the host starts, because the question is asked only for a path
    // that is already taken.
    testsupport::WriteFile(File("taken.pdf"), "%PDF-1.4\n");
    const std::string host = std::string("'") + ACROHOST_PROGRAM + "' --plugins '" + VIEWER_TEST_PLUGIN_DIR +
                             "' run '" + File("script.txt") + "'";
    for (const char* typed : {"y", "n"}) {
        SCOPED_TRACE(typed);
        // The word sh after the command fills $0, so the path is $1, the reply $2 and the host's
        // command line $3. Both input lines are sent at once: the path answers the first question
        // and y or n the second.
        const CommandResult r = RunCommand({"sh", "-c", "printf '%s\\n%s\\n' \"$1\" \"$2\" | script -qec \"$3\" /dev/null",
                                            "sh", File("taken.pdf"), typed, host});
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_THAT(r.out, HasSubstr("save dialog: " + File("taken.pdf") + " exists. Replace it (y/n)? "));
        // Refusing the replacement cancels the whole dialog; it does not ask for another path.
        EXPECT_THAT(r.out, HasSubstr(*typed == 'y' ? "testplugin: save dialog chose " + File("taken.pdf")
                                                   : std::string("testplugin: save dialog cancelled")));
    }
}

TEST(AcrohostLayout, LoadsThePlugInFolderBesideItsProgramByDefault)
{
    // The /../ is left unresolved on purpose: the host prints the folder in just this form, and
    // the check below compares the text.
    const std::string folder =
        std::filesystem::path(ACROHOST_PROGRAM).parent_path().string() + "/../lib/plimopdf";
    ASSERT_TRUE(testsupport::FileExists(folder + "/PlimoPdf.so")) << folder;
    testsupport::TempDir home;
    // Gives the plug-in an empty home and settings folder, so the result does not depend on the
    // account that runs the tests.
    testsupport::ScopedEnv homeEnv("HOME", home.Path().c_str());
    testsupport::ScopedEnv configEnv("XDG_CONFIG_HOME", home.File("config").c_str());
    // The script is empty and no --plugins option is given, so the run consists of loading from
    // the default folder and unloading.
    const CommandResult r = Acrohost({"run", "/dev/null"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("loaded VEXA:PlimoPDF from " + folder + "/PlimoPdf.so\n"));
    EXPECT_THAT(r.out, HasSubstr("unloaded VEXA:PlimoPDF\n"));
}

TEST(AcrohostLayout, WithoutThePlugInFolderBesideItsProgramItDoesNotStart)
{
    testsupport::TempDir dir;
    ::mkdir(dir.File("bin").c_str(), 0700);
    std::filesystem::copy_file(ACROHOST_PROGRAM, dir.File("bin/acrohost"));
    std::filesystem::permissions(dir.File("bin/acrohost"), std::filesystem::perms::owner_all);
    const CommandResult r = RunCommand({dir.File("bin/acrohost"), "run", "/dev/null"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.err, HasSubstr("acrohost: no plug-in folder " + dir.File("bin/../lib/plimopdf") +
                                 " (the default, beside the program; --plugins names another): No such file or "
                                 "directory\n"));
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
    // The values after the shell text become $0 to $4: host, plug-in folder, served folder, log
    // and signal name. The wait for the first idle call ends after 200 rounds of 0.05 s, about 10
    // s, so a host that never gets there is still signalled.
    const CommandResult r =
        RunCommand({"sh", "-c", shell, ACROHOST_PROGRAM, VIEWER_TEST_PLUGIN_DIR, dir.Path(), log, GetParam()});
    const std::string out = testsupport::ReadFile(log);
    // wait passes on the host's status. A host killed by the signal would give 128 plus its
    // number, such as 143 for TERM, so 0 means that it caught the signal and ended by itself.
    EXPECT_EQ(r.exitCode, 0) << out << r.err;
    EXPECT_THAT(out, HasSubstr("serving in " + dir.Path() + "\n"));
    EXPECT_THAT(out, testing::ContainsRegex("stopped after [0-9]+ ticks\n"));
    EXPECT_THAT(out, HasSubstr("testplugin: cmd terminate\ntestplugin: unloaded\nunloaded TEST:ViewerTest\n"));
}

INSTANTIATE_TEST_SUITE_P(Signals, AcrohostServeSignal, testing::Values("TERM", "INT"),
                         [](const auto& info) {
                             return std::string(info.param);
                         });

}  // namespace
