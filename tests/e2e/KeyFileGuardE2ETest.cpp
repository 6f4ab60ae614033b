// Saves that must not lose the password key, through acrohost with the
// plug-in: the author's "Save encrypted document" and a task's output aimed
// at the key file, spelt as it is, with a doubled slash, through a symbolic
// link to the configuration folder and through "sub/..", with the key there
// and with the key yet to be made. Each is refused, the key stays as it was
// (or stays unmade on the task road) and no file is written beside it.
#include "HostDocuments.h"
#include "TestSupport.h"
#include "../base/ScopedCurrentFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing::HasSubstr;
using testing::Not;
using testsupport::CommandResult;
using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::WriteFile;

const char kKeyHex[] = "5a4b3c2d1e0f98877665544332211000aabbccddeeff00112233445566778899";

enum class Road { Author, Task, Batch };

struct GuardCase {
    const char* name;
    Road road;
    bool keyThere;       // false: no key file and no "PlimoPdf" folder yet
    const char* target;  // "@config" stands for the configuration folder
};

void PrintTo(const GuardCase& c, std::ostream* os)
{
    *os << c.name;
}

// True when `text` is a key file's content: 64 hexadecimal digits and a line end.
bool IsKeyText(const std::string& text)
{
    return text.size() == 65 && text.back() == '\n' &&
           std::all_of(text.begin(), text.end() - 1, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

class KeyFileGuardFixture : public testing::Test {
protected:
    void SetUp() override
    {
        // Real paths, so that the printed paths are the ones asked for.
        char* config = ::realpath(mConfigDir.Path().c_str(), nullptr);
        char* work = ::realpath(mWorkDir.Path().c_str(), nullptr);
        ASSERT_TRUE(config && work);
        mConfig = config;
        mWork = work;
        std::free(config);
        std::free(work);
        ASSERT_EQ(::mkdir((mConfig + "/sub").c_str(), 0700), 0);
        ASSERT_EQ(::symlink(mConfig.c_str(), (mWork + "/config-link").c_str()), 0);
        testhost::WriteSamplePdf(mWork + "/plain.pdf", "guarded");
    }

    std::string KeyPath() const { return mConfig + "/PlimoPdf/password.key"; }

    std::string Target(const std::string& spelt) const
    {
        std::string target = spelt;
        const std::string config = "@config";
        const size_t at = target.find(config);
        if (at != std::string::npos)
            target.replace(at, config.size(), mConfig);
        const std::string link = "@link";
        const size_t linked = target.find(link);
        if (linked != std::string::npos)
            target.replace(linked, link.size(), mWork + "/config-link");
        return target;
    }

    // Every file below the configuration folder, sorted.
    std::vector<std::string> ConfigFiles() const
    {
        return testsupport::SortedFiles({mConfig});
    }

    // A task that protects plain.pdf into `output`.
    void WriteTask(const std::string& output) const
    {
        WriteFile(mWork + "/Task1.vbc",
                  "[VEXAMONT Control File]\nGuid={00000000-0000-1100-8000-0000C06B5161}\n"
                  "Description=VEXA Plimo Pdf Task File\nVersion=1.00\nEncoding=UTF-8\n\n"
                  "[Task]\nState=Request\nMajorVersion=11\nMinorVersion=15\n\n"
                  "[Parameter]\ni=" + mWork + "/plain.pdf\no=" + output + "\n");
    }

    CommandResult Run(const std::string& script)
    {
        const std::string file = mScripts.File("script.txt");
        WriteFile(file, script);
        ScopedEnv env("XDG_CONFIG_HOME", mConfig.c_str());
        testsupport::ScopedCurrentFolder here(mWork);
        CommandResult r = RunCommand({"timeout", "120", PLIMO_ACROHOST, "--plugins", PLIMO_PLUGIN_DIR,
                                      "--dialog-timeout", "5", "run", file});
        EXPECT_NE(r.exitCode, 124) << "the host did not finish";
        mOutput += r.out + r.err;
        return r;
    }

    std::string Password(const std::string& label) const
    {
        return testsupport::DerivedPassword(kKeyHex, label, testsupport::PdfFileId(mWork + "/plain.pdf"));
    }

    TempDir mConfigDir;
    TempDir mWorkDir;
    TempDir mScripts;
    std::string mConfig;
    std::string mWork;
    std::string mOutput;
};

class KeyFileGuardTest : public KeyFileGuardFixture, public testing::WithParamInterface<GuardCase> {};

TEST_P(KeyFileGuardTest, ASaveToTheKeyFileIsRefusedAndTheKeyStays)
{
    const GuardCase& c = GetParam();
    if (c.keyThere) {
        ASSERT_TRUE(testsupport::WriteKeyFile(mConfig, kKeyHex));
    }
    const std::string target = Target(c.target);
    const std::string before = c.keyThere ? ReadFile(KeyPath()) : std::string();

    if (c.road == Road::Author) {
        const CommandResult r =
            Run("open plain.pdf\ndialog-click FrmSecurity ok\nanswer-save " + target + " replace" +
                "\ndialog-print FrmMessage\ndialog-click FrmMessage ok\nexec VEXA:SaveEncPDF\n"
                "saveas " + mWork + "/after.pdf\n");
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        // The host's save dialog names the file it chose as it resolves it.
        const std::string chosenLine = "save dialog: chose ";
        const size_t at = r.out.find(chosenLine);
        ASSERT_NE(at, std::string::npos) << r.out;
        const std::string chosen =
            r.out.substr(at + chosenLine.size(), r.out.find('\n', at) - at - chosenLine.size());
        EXPECT_THAT(r.out, HasSubstr("label message \"The document was not saved to \\\"" + chosen +
                                     "\\\": that file is the password source's key file \\\"" + KeyPath() +
                                     "\\\""))
            << r.out;
        // The protect made the missing key; the refused save left it a key.
        const std::string key = ReadFile(KeyPath());
        EXPECT_TRUE(IsKeyText(key));
        if (c.keyThere) {
            EXPECT_EQ(key, before);
        }
        EXPECT_EQ(ConfigFiles(), std::vector<std::string>{KeyPath()});
        // The document stayed protected in memory: the next host save writes
        // it protected, and the key (still the one it was made with) opens it.
        const std::string after = mWork + "/after.pdf";
        EXPECT_EQ(RunCommand({"qpdf", "--requires-password", after}).exitCode, 0);
        if (c.keyThere) {
            EXPECT_EQ(RunCommand({"qpdf", "--check", "--password=" + Password("user"), after}).exitCode, 0);
            EXPECT_THAT(mOutput, Not(HasSubstr(Password("user"))));
            EXPECT_THAT(mOutput, Not(HasSubstr(Password("owner"))));
        }
    } else {
        WriteTask(target);
        const CommandResult r = Run("idle 7\n");
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        const std::string task = ReadFile(mWork + "/Task1.vbc");
        EXPECT_THAT(task, HasSubstr("State=Error"));
        EXPECT_THAT(task, HasSubstr("LastError=3511"));
        EXPECT_THAT(task, HasSubstr("ERROR (3511): Output refused: " + target +
                                    " (it is the password source's key file)"));
        EXPECT_THAT(task, Not(HasSubstr("SUCCESS")));
        if (c.keyThere) {
            EXPECT_EQ(ReadFile(KeyPath()), before);
        }
        // Refused before the protect: no key is made either.
        EXPECT_EQ(ConfigFiles(), c.keyThere ? std::vector<std::string>{KeyPath()} : std::vector<std::string>{});
    }
    EXPECT_THAT(mOutput, Not(HasSubstr(kKeyHex)));
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, KeyFileGuardTest,
    testing::Values(
        GuardCase{"AuthorToTheKey", Road::Author, true, "@config/PlimoPdf/password.key"},
        GuardCase{"AuthorByADoubledSlash", Road::Author, true, "@config//PlimoPdf/password.key"},
        GuardCase{"AuthorThroughALink", Road::Author, true, "@link/PlimoPdf/password.key"},
        GuardCase{"AuthorThroughDotDot", Road::Author, true, "@config/sub/../PlimoPdf/./password.key"},
        GuardCase{"AuthorNewKeyByADoubledSlash", Road::Author, false, "@config//PlimoPdf/password.key"},
        GuardCase{"AuthorNewKeyThroughALink", Road::Author, false, "@link/PlimoPdf/password.key"},
        GuardCase{"AuthorNewKeyThroughDotDot", Road::Author, false, "@config/sub/../PlimoPdf/password.key"},
        GuardCase{"TaskToTheKey", Road::Task, true, "@config/PlimoPdf/password.key"},
        GuardCase{"TaskByADoubledSlash", Road::Task, true, "@config//PlimoPdf/password.key"},
        GuardCase{"TaskThroughALink", Road::Task, true, "@link/PlimoPdf/password.key"},
        GuardCase{"TaskThroughDotDot", Road::Task, true, "@config/sub/../PlimoPdf/./password.key"},
        GuardCase{"TaskNewKeyByADoubledSlash", Road::Task, false, "@config//PlimoPdf/password.key"},
        GuardCase{"TaskNewKeyThroughALink", Road::Task, false, "@link/PlimoPdf/password.key"},
        GuardCase{"TaskNewKeyThroughDotDot", Road::Task, false, "@config/sub/../PlimoPdf/password.key"},
        GuardCase{"TaskNewKeyDotDotAfterAMissingFolder", Road::Task, false,
                  "@config/PlimoPdf/new/../password.key"}),
    [](const testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

// ---- Outputs that reach the key's place through a bind mount ------------

enum class Bound { Nothing, KeyFolder, ConfigFolder };

struct BindCase {
    const char* name;
    Road road;            // Task or Batch
    Bound bound;          // what is bound at @bound for the host
    bool configAtBound;   // XDG_CONFIG_HOME names @bound instead of the configuration folder
    bool keyFolderThere;  // the "PlimoPdf" folder is there (the key is not)
    const char* target;   // the task's output, or the folder the sequence saves into
};

void PrintTo(const BindCase& c, std::ostream* os)
{
    *os << c.name;
}

// Why `mount --bind` cannot be used in a mount namespace of its own here;
// empty when it can.
std::string WhyNoBindMount(const std::string& from, const std::string& to)
{
    if (::geteuid() != 0)
        return "not running as root: no bind mount can be made";
    if (!testsupport::HaveProgram("unshare") || !testsupport::HaveProgram("mount"))
        return "unshare or mount is missing";
    const CommandResult r = RunCommand({"unshare", "-m", "mount", "--bind", from, to});
    if (r.exitCode != 0)
        return "mount --bind does not work here: " + r.err;
    return std::string();
}

class KeyFileBindTest : public KeyFileGuardFixture, public testing::WithParamInterface<BindCase> {};

TEST_P(KeyFileBindTest, AnOutputThatReachesTheKeyThroughABindMountIsRefused)
{
    const BindCase& c = GetParam();
    const std::string bound = mWork + "/bound";
    ASSERT_EQ(::mkdir(bound.c_str(), 0700), 0);
    if (c.keyFolderThere) {
        ASSERT_EQ(::mkdir((mConfig + "/PlimoPdf").c_str(), 0700), 0);
    }
    const std::string source = c.bound == Bound::KeyFolder ? mConfig + "/PlimoPdf" : mConfig;
    std::vector<std::string> command;
    if (c.bound != Bound::Nothing) {
        const std::string why = WhyNoBindMount(source, bound);
        if (!why.empty())
            GTEST_SKIP() << why;
        // The mount lives in the host's own namespace and ends with it.
        command = {"unshare", "-m", "sh", "-c", "mount --bind \"$1\" \"$2\" && shift 2 && exec \"$@\"", "sh",
                   source, bound};
    }
    std::string target = c.target;
    for (const auto& [name, path] : {std::pair<std::string, std::string>{"@config", mConfig}, {"@bound", bound}}) {
        const size_t at = target.find(name);
        if (at != std::string::npos)
            target.replace(at, name.size(), path);
    }
    std::string script = "idle 7\n";
    const std::string input = mWork + "/named/password.key";
    if (c.road == Road::Task) {
        WriteTask(target);
    } else {
        ASSERT_EQ(::mkdir((mWork + "/named").c_str(), 0700), 0);
        testhost::WriteSamplePdf(input, "named as the key");
        script = "batch VEXA_PlimoEncryptCmd " + target + " " + input + "\n";
    }
    const std::string file = mScripts.File("script.txt");
    WriteFile(file, script);
    command.insert(command.end(), {"timeout", "120", PLIMO_ACROHOST, "--plugins", PLIMO_PLUGIN_DIR, "run", file});
    CommandResult r;
    {
        ScopedEnv env("XDG_CONFIG_HOME", c.configAtBound ? bound.c_str() : mConfig.c_str());
        testsupport::ScopedCurrentFolder here(mWork);
        r = RunCommand(command);
    }
    mOutput += r.out + r.err;
    EXPECT_NE(r.exitCode, 124) << "the host did not finish";

    if (c.road == Road::Task) {
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        const std::string task = ReadFile(mWork + "/Task1.vbc");
        EXPECT_THAT(task, HasSubstr("State=Error"));
        EXPECT_THAT(task, HasSubstr("LastError=3511"));
        EXPECT_THAT(task, HasSubstr("ERROR (3511): Output refused: " + target +
                                    " (it is the password source's key file)"))
            << task;
        EXPECT_THAT(task, Not(HasSubstr("SUCCESS")));
        // Refused before the protect: no key is made, nothing is written there.
        EXPECT_EQ(ConfigFiles(), std::vector<std::string>{});
    } else {
        // Protecting made the key; the sequence's save does not replace it.
        EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
        EXPECT_THAT(r.out, HasSubstr(input + " refused: its output "));
        EXPECT_THAT(r.out, HasSubstr("/password.key exists and is not a PDF file; not saved\n"));
        EXPECT_THAT(r.out, Not(HasSubstr("saved " + target)));
        EXPECT_TRUE(IsKeyText(ReadFile(KeyPath()))) << "the key was replaced";
        EXPECT_EQ(ConfigFiles(), std::vector<std::string>{KeyPath()});
    }
    EXPECT_THAT(mOutput, Not(HasSubstr(kKeyHex)));
}

INSTANTIATE_TEST_SUITE_P(
    Binds, KeyFileBindTest,
    testing::Values(
        BindCase{"TaskThroughABindOfTheKeyFolder", Road::Task, Bound::KeyFolder, false, true, "@bound/password.key"},
        BindCase{"TaskThroughABindOfTheConfigFolder", Road::Task, Bound::ConfigFolder, false, false,
                 "@bound/PlimoPdf/password.key"},
        BindCase{"TaskWithTheConfigFolderNamedByABind", Road::Task, Bound::ConfigFolder, true, false,
                 "@config/PlimoPdf/password.key"},
        BindCase{"TaskWithTheConfigFolderNamedByABindKeyFolderThere", Road::Task, Bound::ConfigFolder, true, true,
                 "@config/PlimoPdf/password.key"},
        BindCase{"BatchIntoTheKeyFolder", Road::Batch, Bound::Nothing, false, true, "@config/PlimoPdf"},
        BindCase{"BatchThroughABindOfTheKeyFolder", Road::Batch, Bound::KeyFolder, false, true, "@bound"},
        BindCase{"BatchThroughABindOfTheConfigFolder", Road::Batch, Bound::ConfigFolder, false, true,
                 "@bound/PlimoPdf"},
        BindCase{"BatchWithTheConfigFolderNamedByABind", Road::Batch, Bound::ConfigFolder, true, true,
                 "@config/PlimoPdf"}),
    [](const testing::TestParamInfo<BindCase>& info) { return std::string(info.param.name); });

// A file beside the key, or one that only looks like it, is no key file: the
// author's save and the task write them.
TEST_F(KeyFileGuardFixture, FilesBesideTheKeyAreWritten)
{
    ASSERT_TRUE(testsupport::WriteKeyFile(mConfig, kKeyHex));
    const std::string beside = mConfig + "/PlimoPdf/password.key.pdf";
    const CommandResult author = Run("open plain.pdf\ndialog-click FrmSecurity ok\nanswer-save " + beside +
                                     "\nexec VEXA:SaveEncPDF\n");
    EXPECT_EQ(author.exitCode, 0) << author.err;
    EXPECT_EQ(RunCommand({"qpdf", "--check", "--password=" + Password("user"), beside}).exitCode, 0);
    WriteTask(mWork + "/config-link/sub/../password.pdf");
    const CommandResult task = Run("idle 7\n");
    EXPECT_EQ(task.exitCode, 0) << task.err;
    EXPECT_THAT(ReadFile(mWork + "/Task1.vbc"), HasSubstr("State=Finished"));
    EXPECT_EQ(RunCommand({"qpdf", "--check", "--password=" + Password("user"), mConfig + "/password.pdf"}).exitCode,
              0);
    EXPECT_EQ(ReadFile(KeyPath()), std::string(kKeyHex) + "\n");
    EXPECT_THAT(mOutput, Not(HasSubstr(Password("user"))));
    EXPECT_THAT(mOutput, Not(HasSubstr(Password("owner"))));
}

// The refusal speaks the author's language.
TEST_F(KeyFileGuardFixture, TheRefusalIsInTheAuthorsLanguage)
{
    ASSERT_TRUE(testsupport::WriteKeyFile(mConfig, kKeyHex));
    ScopedEnv language("LANG", "de_DE.UTF-8");
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv messages("LC_MESSAGES", nullptr);
    const CommandResult r = Run("open plain.pdf\ndialog-click FrmSecurity ok\nanswer-save " + KeyPath() +
                                " replace\ndialog-print FrmMessage\ndialog-click FrmMessage ok\n"
                                "exec VEXA:SaveEncPDF\n");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr("Das Dokument wurde nicht in „"));
    EXPECT_THAT(r.out, HasSubstr("Schlüsseldatei „" + KeyPath() + "“ der Passwortquelle"));
    EXPECT_EQ(ReadFile(KeyPath()), std::string(kKeyHex) + "\n");
}

}  // namespace
