// Protecting through the loaded plug-in in acrohost (task files carried out
// on idle rounds): where the product settings are read from, the key file the
// password source creates, what the run leaves behind, and the host's own
// saves through the plug-in's save replacements. Each run gets its own copy of
// the plug-in folder, so a settings file beside the plug-in touches no other
// test.
#include "TestSupport.h"
#include "../base/ScopedCurrentFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using testsupport::CommandResult;
using testsupport::FileExists;
using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::WriteFile;

// The 64 digits that make up a key file, apart from its line end. They stand for 32 bytes.
const char kKeyHex[] = "5a5b5c5d5e5f606162636465666768696a6b6c6d6e6f70717273747576777879";

// Keeps four folders per test: the plug-in copy, the configuration, the documents, and the script.
// They are separate so that a test can remove or search each without touching the others.
class PackagerHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto copied = RunCommand({"cp", std::string(PLIMO_PLUGIN_DIR) + "/PlimoPdf.so",
                                        mPlugins.File("PlimoPdf.so")});
        // A fatal failure in SetUp keeps the test body from running against an empty plug-in
        // folder.
        ASSERT_EQ(0, copied.exitCode) << copied.err;
        ::mkdir(mConfig.File("PlimoPdf").c_str(), 0700);
        WriteSample(mWork.File("in.pdf"));
    }

    void WriteKey()
    {
        // With this file in place the run uses a known key, so the test can derive the passwords
        // beforehand instead of reading a created key.
        WriteFile(KeyPath(), std::string(kKeyHex) + "\n");
        ::chmod(KeyPath().c_str(), 0600);
    }
    std::string KeyPath() const { return mConfig.File("PlimoPdf/password.key"); }
    std::string PreferencesPath() const { return mConfig.File("example.vexamont.PlimoPdf.ini"); }
    std::string FallbackPath() const { return mPlugins.File("PlimoPdf.ini"); }

    void WriteSample(const std::string& path)
    {
        const std::string raw =
            "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
            "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
            "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >> endobj\n"
            "trailer << /Root 1 0 R /Size 4 >>\n%%EOF\n";
        WriteFile(path + ".raw", raw);
        // The raw text lacks a cross-reference table and an identifier. qpdf supplies both, and
        // the passwords depend on the identifier.
        RunCommand({"qpdf", path + ".raw", path});
        testsupport::RemoveTree(path + ".raw");
    }

    // Runs the script through acrohost in the work folder.
    CommandResult RunHost(const std::string& script, const std::string& hostVersion = "11.0")
    {
        const std::string file = mScripts.File("script.txt");
        WriteFile(file, script);
        // The child process inherits the environment and the current folder of this one. The three
        // guards live until the run in the return statement is over.
        ScopedEnv config("XDG_CONFIG_HOME", mConfig.Path().c_str());
        // Lets Qt start without a display.
        ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
        testsupport::ScopedCurrentFolder here(mWork.Path());
        return RunCommand({PLIMO_ACROHOST, "--plugins", mPlugins.Path(), "--host-version",
                           hostVersion, "run", file});
    }

    // Protects in.pdf into out.pdf with a task file.
    CommandResult ProtectWithTask()
    {
        // Written anew for each run, so every run starts from the state Request whatever the last
        // one left in the file. The document paths are absolute.
        WriteFile(mWork.File("Task1.vbc"),
                  "[VEXAMONT Control File]\n"
                  "Guid={00000000-0000-1100-8000-0000C06B5161}\n"
                  "Description=VEXA Plimo Pdf Task File\n"
                  "Version=1.00\nEncoding=UTF-8\n\n"
                  "[Task]\nState=Request\nMajorVersion=11\nMinorVersion=15\n\n"
                  "[Parameter]\ni=" + mWork.File("in.pdf") + "\no=" + mWork.File("out.pdf") +
                      "\n");
        // The script opens no document; the idle rounds alone must lead to out.pdf.
        return RunHost("idle 7\n");
    }

    TempDir mPlugins;
    TempDir mConfig;
    TempDir mWork;
    TempDir mScripts;
};

}  // namespace

TEST_F(PackagerHostTest, ProductSettingsComeFromThePreferencesFileElseBesideThePlugIn)
{
    struct Case {
        const char* name;
        const char* preferences;  // null: no file
        const char* fallback;     // null: no file
        bool snp;
    };
    const char kOne[] = "[DefaultParameter]\nDontShowDefaultPwdDlg=1\n";
    const char kTwo[] = "[DefaultParameter]\nDontShowDefaultPwdDlg=2\n";
    // The value 1 turns the flag on and 2 turns it off. In "preferences first" the two files
    // disagree, so a /SNP entry would mean that the file beside the plug-in was used or mixed in.
    const std::vector<Case> cases = {
        {"beside the plug-in", nullptr, kOne, true},
        {"preferences first", kTwo, kOne, false},
        {"preferences alone", kOne, nullptr, true},
        {"none", nullptr, nullptr, false},
    };
    WriteKey();
    // The key and the identifier of in.pdf stay the same in all rounds, so one derived password
    // opens every out.pdf.
    const std::string user =
        testsupport::DerivedPassword(kKeyHex, "user", testsupport::PdfFileId(mWork.File("in.pdf")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Files of the round before are removed first. A settings file left over would change the
        // case, and an old out.pdf would pass for the result of a run that wrote nothing.
        testsupport::RemoveTree(PreferencesPath());
        testsupport::RemoveTree(FallbackPath());
        testsupport::RemoveTree(mWork.File("out.pdf"));
        if (c.preferences)
            WriteFile(PreferencesPath(), c.preferences);
        if (c.fallback)
            WriteFile(FallbackPath(), c.fallback);

        const CommandResult run = ProtectWithTask();
        EXPECT_EQ(0, run.exitCode) << run.err;
        ASSERT_TRUE(FileExists(mWork.File("out.pdf"))) << ReadFile(mWork.File("Task1.vbc"));
        const std::string catalog = testsupport::PdfCatalog(mWork.File("out.pdf"), user);
        EXPECT_NE(std::string::npos, catalog.find("/VEXASecurity << /Plimo <<")) << catalog;
        // When the flag is off the entry is missing altogether, so searching for "/SNP true" tells
        // the two outcomes apart.
        EXPECT_EQ(c.snp, catalog.find("/SNP true") != std::string::npos) << catalog;
        // Reading never makes a settings file.
        EXPECT_EQ(c.preferences != nullptr, FileExists(PreferencesPath()));
        EXPECT_EQ(c.fallback != nullptr, FileExists(FallbackPath()));
    }
}

TEST_F(PackagerHostTest, AMissingKeyIsCreatedAndNoSecretIsLeftAnywhere)
{
    // SetUp makes the folder but no key. Should one exist here, the test would not show that the
    // run created it.
    ASSERT_FALSE(FileExists(KeyPath()));
    // Lies in one of the searched folders, so the system log is among the texts checked below.
    const std::string systemLog = mScripts.File("syslog.txt");
    CommandResult run;
    {
        // The plug-in's system log lines go into a file.
        ScopedEnv preload("LD_PRELOAD", PLIMO_SYSLOG_CAPTURE_LIBRARY);
        ScopedEnv capture("PLIMO_SYSLOG_CAPTURE", systemLog.c_str());
        run = ProtectWithTask();
    }
    EXPECT_EQ(0, run.exitCode) << run.err;
    ASSERT_TRUE(FileExists(systemLog));

    struct stat info;
    ASSERT_EQ(0, ::stat(KeyPath().c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);
    // The first 64 characters are the digits without the line end.
    const std::string keyHex = ReadFile(KeyPath()).substr(0, 64);
    const std::string id = testsupport::PdfFileId(mWork.File("in.pdf"));
    const std::string user = testsupport::DerivedPassword(keyHex, "user", id);
    const std::string owner = testsupport::DerivedPassword(keyHex, "owner", id);
    ASSERT_EQ(32u, user.size());
    const std::string out = mWork.File("out.pdf");
    // The two passwords are tried as user and owner password, and then the file without one must
    // be refused. Only this shows that the secrets searched for below are the real ones.
    EXPECT_EQ(0, RunCommand({"qpdf", "--check", "--password=" + user, out}).exitCode);
    EXPECT_EQ(0, RunCommand({"pdfinfo", "-opw", owner, out}).exitCode);
    EXPECT_NE(0, RunCommand({"qpdf", "--check", out}).exitCode);

    // The run's output, the system log, the task file with its log, every
    // other file left.
    std::vector<std::string> texts = {run.out, run.err};
    std::size_t files = 0;
    for (const std::string& path : testsupport::ListFiles(
             {mConfig.Path(), mWork.Path(), mPlugins.Path(), mScripts.Path()})) {
        // The key file is the one place where the key belongs; every other file is searched.
        if (path == KeyPath())
            continue;
        texts.push_back(ReadFile(path));
        ++files;
    }
    EXPECT_GE(files, 6u);  // in.pdf, out.pdf, Task1.vbc, the plug-in, the script, the log
    // The key is searched for in both forms, as digits and as raw bytes, since a file could hold
    // either.
    const std::vector<std::string> secrets = {user, owner, keyHex,
                                              testsupport::BytesFromHex(keyHex)};
    for (const std::string& text : texts)
        for (const std::string& secret : secrets)
            EXPECT_EQ(std::string::npos, text.find(secret)) << "a secret was found";
}

TEST_F(PackagerHostTest, HostSavesGoThroughTheSaveReplacementsOnOldAndNewHosts)
{
    for (const char* version : {"8.0", "9.0", "11.0"}) {
        SCOPED_TRACE(version);
        testsupport::RemoveTree(mWork.File("copy.pdf"));
        const CommandResult run =
            RunHost("open in.pdf\nsave\nsaveas " + mWork.File("copy.pdf") + "\nclose\n", version);
        EXPECT_EQ(0, run.exitCode) << run.out << run.err;
        EXPECT_NE(std::string::npos, run.out.find("saved " + mWork.File("copy.pdf"))) << run.out;
        EXPECT_EQ(0, RunCommand({"qpdf", "--check", mWork.File("copy.pdf")}).exitCode);
        // qpdf answers 2 here for a file that is not encrypted: a plain host save must not protect
        // the document.
        EXPECT_EQ(2, RunCommand({"qpdf", "--requires-password", mWork.File("copy.pdf")}).exitCode);
    }
}
