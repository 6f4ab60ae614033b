// The reader's road through acrohost with the plug-in: files protected by a
// task are opened with no password typed, on hosts of several major
// versions; other keys, undecided hosts, files already open, links into
// protected files, and what the runs leave behind. Encryption is checked with
// qpdf and the passwords derived independently (openssl, testsupport).
#include "TestSupport.h"
#include "../base/ScopedCurrentFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using testing::HasSubstr;
using testing::Not;
using testsupport::CommandResult;
using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::WriteFile;

// The key that SetUp puts in place and that Password() derives from. Password() uses this constant
// and not the key file, so it still gives the right passwords for the protected files after a test
// has replaced or removed the file.
const char kKeyHex[] = "3c2b1a0f9e8d7c6b5a4938271605f4e33c2b1a0f9e8d7c6b5a4938271605f4e3";
// A second key of the same form. Put in place after Protect(), it lets the plug-in find a valid
// key whose passwords do not open the files, which is a different case from having no usable key.
const char kOtherKeyHex[] = "77665544332211009988aabbccddeeff77665544332211009988aabbccddeeff";

// How often `needle` occurs in `text`, each search going on past the last find
// (no overlaps).
size_t Count(const std::string& text, const std::string& needle)
{
    size_t n = 0;
    // The search resumes behind the whole find, so "aaaa" holds "aa" twice, not three times.
    // `needle` must not be empty: the position would then never move on and the loop would not
    // end.
    for (size_t pos = text.find(needle); pos != std::string::npos; pos = text.find(needle, pos + needle.size()))
        ++n;
    return n;
}

// googletest builds a new object for each test, so the folders, the key file and the collected
// outputs start afresh and no test depends on another. The usual course is Protect() with the
// first key, then a change to the key or the settings, then Run() with a reader's script, then the
// checks on its output.
class ReaderRoadTest : public testing::Test {
protected:
    void SetUp() override
    {
        testsupport::WriteKeyFile(mConfig.Path(), kKeyHex);
        // The marker is the sample's own name, so the four files differ in content. "old" and
        // "two" are there for the tests that need a second document with other settings.
        for (const char* name : {"plain", "one", "two", "old"})
            WriteSample(Work(std::string(name) + ".pdf"), name);
    }

    void WriteKey(const std::string& hex)
    {
        // The mode set next is part of the key file's validity: the plug-in refuses one that other
        // users can read, as the 0644 case of the message 1801 test shows.
        WriteFile(KeyPath(), hex + "\n");
        ::chmod(KeyPath().c_str(), 0600);
    }
    std::string KeyPath() const { return mConfig.File("PlimoPdf/password.key"); }
    std::string Work(const std::string& name) const { return mWork.File(name); }

    static void WriteSample(const std::string& path, const std::string& marker)
    {
        // The length is taken from this string before the line end that precedes "endstream" is
        // added. For the marker "one" that is 24 + 3 + 7 = 34 bytes, so the object says /Length
        // 34.
        const std::string content = "BT /F1 12 Tf 20 100 Td (" + marker + ") Tj ET";
        WriteFile(path + ".raw",
                  "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                  "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                  "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >> endobj\n"
                  "4 0 obj << /Length " + std::to_string(content.size()) + " >> stream\n" + content +
                      "\nendstream endobj\ntrailer << /Root 1 0 R /Size 5 >>\n%%EOF\n");
        // The raw text has no cross-reference table. qpdf rebuilds one and writes a complete file,
        // but reports the repair as a warning through a nonzero exit code, so the code is not
        // checked here. A sample that was not written shows up later, when its task does not
        // finish or its open fails.
        RunCommand({"qpdf", path + ".raw", path});
        testsupport::RemoveTree(path + ".raw");
    }

    // Runs the script through acrohost with the plug-in, in the work folder;
    // the system log goes to a file of the work folder.
    CommandResult Run(const std::string& script, const std::string& hostVersion = "11.0")
    {
        // The default host version sits on this overload alone. A call that passes host options
        // must therefore name the version too, even when it is "11.0".
        return Run(script, hostVersion, {});
    }
    CommandResult Run(const std::string& script, const std::string& hostVersion,
                      const std::vector<std::string>& options)
    {
        const std::string file = mScripts.File("script.txt");
        WriteFile(file, script);
        // These variables are set in the test process and inherited by the command started below;
        // each guard puts its variable back when Run returns. They must be in place before
        // RunCommand, and the preload then reaches `timeout` as well as the host that it starts.
        ScopedEnv config("XDG_CONFIG_HOME", mConfig.Path().c_str());
        ScopedEnv preload("LD_PRELOAD", PLIMO_SYSLOG_CAPTURE_LIBRARY);
        const std::string log = mScripts.File("syslog.txt");
        ScopedEnv capture("PLIMO_SYSLOG_CAPTURE", log.c_str());
        testsupport::ScopedCurrentFolder here(mWork.Path());
        // `timeout` stops a host that hangs after 120 seconds and then exits with 124, the code
        // tested below. A hang thus becomes a failed expectation instead of a test run that never
        // ends.
        std::vector<std::string> argv{"timeout", "120", PLIMO_ACROHOST, "--plugins", PLIMO_PLUGIN_DIR,
                                      "--host-version", hostVersion};
        // The extra options belong to the host and go before "run"; the script file comes last.
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back("run");
        argv.push_back(file);
        CommandResult r = RunCommand(argv);
        // Kept for ExpectNoSecrets, which searches what every Run of the test printed and logged,
        // the ones made by Protect() included. The log is read only when it is there.
        mOutputs.push_back(r.out + r.err + (testsupport::FileExists(log) ? ReadFile(log) : std::string()));
        EXPECT_NE(r.exitCode, 124) << "the host did not finish";
        return r;
    }

    // Protects NAME.pdf into NAME-p.pdf for each name with a task (with "SNP"
    // from the product settings when asked).
    void Protect(const std::vector<std::string>& names, bool snp = false)
    {
        // The settings file is in place before the host starts and is removed at the end of
        // Protect(). Later runs see no such setting, so when NAME-p.pdf files behave differently
        // on opening, the difference comes from the documents themselves.
        const std::string settings = mConfig.File("example.vexamont.PlimoPdf.ini");
        WriteFile(settings, snp ? "[DefaultParameter]\nDontShowDefaultPwdDlg=1\n" : "");
        for (const std::string& name : names) {
            // One task file and one host run per name. The task file lies in the work folder,
            // which is the host's current folder, and is rewritten there: State=Request becomes
            // State=Finished. The "perm" line is what the first test reads back as "print
            // print-high copy accessibility".
            WriteFile(Work("Task1.vbc"),
                      "[VEXAMONT Control File]\nGuid={00000000-0000-1100-8000-0000C06B5161}\n"
                      "Description=VEXA Plimo Pdf Task File\nVersion=1.00\nEncoding=UTF-8\n\n"
                      "[Task]\nState=Request\nMajorVersion=11\nMinorVersion=15\n\n"
                      "[Parameter]\ni=" + Work(name + ".pdf") + "\no=" + Work(name + "-p.pdf") +
                          "\nperm=PRINT_HIGH|COPY\n");
            Run("idle 7\n");
            // A fatal assertion in a helper returns from the helper, not from the test. The name
            // is added to the message to tell which document of a list was not protected.
            ASSERT_THAT(ReadFile(Work("Task1.vbc")), HasSubstr("State=Finished")) << name;
            // Later runs use the same work folder, so the finished task must not be lying there
            // when they start.
            testsupport::RemoveTree(Work("Task1.vbc"));
        }
        testsupport::RemoveTree(settings);
    }

    std::string Password(const std::string& label, const std::string& name)
    {
        // The file identifier is read from the unprotected NAME.pdf, not from the protected
        // output. The original must therefore stay as it was for as long as a test asks for
        // passwords. `label` is "user" or "owner" and gives a different password for each.
        return testsupport::DerivedPassword(kKeyHex, label, testsupport::PdfFileId(Work(name + ".pdf")));
    }

    // qpdf's view of a protected file opened with the user password.
    void ExpectProtected(const std::string& file, const std::string& name)
    {
        // With --requires-password, qpdf exits with 0 when a password is needed, 2 when the file
        // is not encrypted and 3 when it opens without one. Zero therefore also rules out an empty
        // user password.
        EXPECT_EQ(0, RunCommand({"qpdf", "--requires-password", file}).exitCode) << file;
        const CommandResult shown =
            RunCommand({"qpdf", "--show-encryption", "--password=" + Password("user", name), file});
        EXPECT_EQ(0, shown.exitCode) << file << shown.err;
        EXPECT_THAT(shown.out, HasSubstr("R = 4")) << file;
        EXPECT_THAT(shown.out, HasSubstr("stream encryption method: AESv2")) << file;
        // The owner password is tried on its own, since the user password above would open the
        // file even if the owner's were wrong. --check also reads through the file's structure, so
        // a damaged save fails here.
        const CommandResult owner = RunCommand({"qpdf", "--check", "--password=" + Password("owner", name), file});
        EXPECT_EQ(0, owner.exitCode) << file << owner.err;
    }

    // A copy of a protected file whose settings dictionary says `version`.
    std::string WithSettingsVersion(const std::string& file, int version)
    {
        std::string bytes = ReadFile(file);
        // The inner search skips any /V that stands before the settings, such as one in another
        // dictionary. If "/Plimo" is not found, the outer search starts at npos and gives npos
        // too, which the next lines report.
        const size_t v = bytes.find("/V 6", bytes.find("/Plimo"));
        EXPECT_NE(v, std::string::npos) << file;
        if (v == std::string::npos)
            return file;
        // In "/V 6" the digit is at offset 3. One digit replaces one digit, so no byte moves and
        // the file's cross-reference offsets stay valid; `version` must be 0 to 9 for that reason.
        bytes[v + 3] = static_cast<char>('0' + version);
        // The last four characters are taken to be ".pdf": version 7 of "one-p.pdf" is written as
        // "one-p-v7.pdf" beside it. The document and its passwords are otherwise unchanged.
        const std::string copy = file.substr(0, file.size() - 4) + "-v" + std::to_string(version) + ".pdf";
        WriteFile(copy, bytes);
        return copy;
    }

    // No password of the protected files nor the key in anything the runs
    // printed or logged, nor in any file they left (the key file aside).
    void ExpectNoSecrets(const std::vector<std::string>& names)
    {
        // Both keys are searched for, whether or not the test used the second one.
        std::vector<std::string> secrets{kKeyHex, kOtherKeyHex};
        for (const std::string& name : names) {
            secrets.push_back(Password("user", name));
            secrets.push_back(Password("owner", name));
        }
        std::vector<std::string> texts = mOutputs;
        // The scan covers every file in three of the folders and leaves out the key file at its
        // usual place only. A test that writes a key elsewhere in the configuration folder must
        // remove it first, and a typed password belongs in mTyped.
        for (const std::string& file : testsupport::ListFiles({mWork.Path(), mConfig.Path(), mScripts.Path()})) {
            if (file != KeyPath())
                texts.push_back(ReadFile(file));
        }
        for (const std::string& secret : secrets) {
            // An empty secret would be found at position 0 of every text and look like a leak
            // everywhere. Stopping here names the real trouble, a password that could not be
            // derived.
            ASSERT_FALSE(secret.empty());
            // Positions are compared rather than texts, so a failure prints numbers and does not
            // itself print the secret.
            for (const std::string& text : texts)
                EXPECT_EQ(text.find(secret), std::string::npos) << "a secret was left behind";
        }
    }

    TempDir mConfig;
    TempDir mWork;
    TempDir mScripts;
    TempDir mTyped;  // what a person types, outside the secret scan
    // One entry per Run: standard output, standard error and the captured system log joined.
    std::vector<std::string> mOutputs;
};

TEST_F(ReaderRoadTest, AProtectedDocumentOpensWithNoPasswordTypedAndKeepsItsEncryption)
{
    Protect({"one"});
    // Both rounds open the same one-p.pdf, and "save" writes it in place. The 11.0 host therefore
    // opens the file that the 8.0 host has saved, so the settings must survive a save as well as
    // the encryption.
    for (const std::string version : {"8.0", "11.0"}) {
        SCOPED_TRACE("host " + version);
        const std::string copy = Work("copy-" + version + ".pdf");
        const CommandResult r = Run("open one-p.pdf\nreader-info\nsecurity-data\nsave\nsecurity-data\n"
                                    "saveas " + copy + "\nsecurity-data\ndocs\n",
                                    version);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_THAT(r.out, HasSubstr("opened " + Work("one-p.pdf") + "\n"));
        EXPECT_THAT(r.out, Not(HasSubstr("password dialog")));
        EXPECT_THAT(r.out, HasSubstr("reader: encrypted (Standard), revision 4, AES-128\n"
                                     "reader: permissions print print-high copy accessibility\n"));
        // Cleared after the open and after each save (hosts up to 8 keep
        // the opening password there; later ones keep none).
        EXPECT_EQ(3u, Count(
                          r.out, "security data: user password clear, owner password clear\n"));
        EXPECT_THAT(r.out, HasSubstr("saved " + Work("one-p.pdf") + "\n"));
        EXPECT_THAT(r.out, HasSubstr("saved " + copy + "\nsecurity data: user password clear, owner password clear\n"
                                     "doc 1 " + copy + " active\n"));
        ExpectProtected(Work("one-p.pdf"), "one");
        // The copy is checked with the passwords of "one": saving under another name must not
        // change what the passwords are derived from.
        ExpectProtected(copy, "one");
    }
    ExpectNoSecrets({"one"});
}

TEST_F(ReaderRoadTest, EveryPdfGoesThroughThePlugInAndOtherFilesToTheHost)
{
    Protect({"one"});
    WriteFile(Work("one-p.bin"), ReadFile(Work("one-p.pdf")));  // recognised by its content
    WriteFile(Work("notes.txt"), "not a PDF\n");
    const CommandResult r = Run("open plain.pdf\nreader-info\nopen one-p.bin\nopen notes.txt\ndocs\n");
    // The failed open makes the exit code 1 but does not end the script: "docs" still runs after
    // it and lists the two documents that did open.
    EXPECT_EQ(r.exitCode, 1) << "the text file is not opened";
    EXPECT_THAT(r.out, HasSubstr("opened " + Work("plain.pdf") + "\nreader: " + Work("plain.pdf") +
                                 "\nreader: pages 1\nreader: not encrypted\n"));
    EXPECT_THAT(r.out, HasSubstr("opened " + Work("one-p.bin") + "\n"));
    EXPECT_THAT(r.out, Not(HasSubstr("password dialog")));
    EXPECT_THAT(r.out, HasSubstr("cannot open " + Work("notes.txt") + ": "));
    EXPECT_THAT(r.out, HasSubstr("doc 1 " + Work("plain.pdf") + "\ndoc 2 " + Work("one-p.bin") + " active\n"));
}

TEST_F(ReaderRoadTest, AnotherKeyLeavesTheOpenToTheHostUnlessTheDocumentSaysSnp)
{
    Protect({"one"});
    Protect({"two"}, true);
    const std::string typed = mTyped.File("typed.txt");
    WriteFile(typed, Password("user", "one") + "\n");
    // The key is changed after both files were protected; Protect() works with whatever key file
    // is there. The typed password still comes from the first key and so opens one-p.pdf.
    WriteKey(kOtherKeyHex);
    const CommandResult r = Run("open two-p.pdf\nopen one-p.pdf\nanswer-password " + typed +
                                "\nopen one-p.pdf\nopen plain.pdf\ndocs\n");
    EXPECT_EQ(r.exitCode, 1);
    // "SNP": nothing opens and no dialog is shown.
    EXPECT_THAT(r.out, HasSubstr("not opened " + Work("two-p.pdf") + "\n"));
    EXPECT_THAT(r.out, Not(HasSubstr("password dialog: " + Work("two-p.pdf"))));
    // Without it the host's own dialog follows: cancelled, then answered by a person.
    EXPECT_THAT(r.out, HasSubstr("password dialog: " + Work("one-p.pdf") +
                                 " needs a password; this host asks none (cancelled)\n"));
    EXPECT_THAT(r.out, HasSubstr("answered from " + typed + ": the password opens it\nopened " + Work("one-p.pdf")));
    // The first two opens gave no document, so the numbering starts with the answered open of
    // one-p.pdf.
    EXPECT_THAT(r.out, HasSubstr("doc 1 " + Work("one-p.pdf") + "\ndoc 2 " + Work("plain.pdf") + " active\n"));
    // The numbers are script lines: 1 is the open of two-p.pdf, 2 the cancelled open of one-p.pdf,
    // 3 hands over the typed password and 4 is the open that it answers.
    EXPECT_THAT(r.err, HasSubstr(":1: open: "));
    EXPECT_THAT(r.err, HasSubstr(":2: open: "));
    EXPECT_THAT(r.err, Not(HasSubstr(":4: ")));
    ExpectNoSecrets({"one", "two"});
}

TEST_F(ReaderRoadTest, ARefusedKeyFileIsToldByMessage1801ThenTheHostsDialogOrNothing)
{
    Protect({"one"});
    Protect({"two"}, true);
    struct Case {
        const char* name;
        std::string keyFile;  // what the product settings name
        const char* content;  // null: no file
        mode_t mode;
        const char* reason;
    };
    // The second case holds the very key that the files were protected with, so its mode alone is
    // the reason for the refusal. The third has the right mode and wrong content.
    const std::vector<Case> cases = {
        {"missing", mConfig.File("elsewhere/absent.key"), nullptr, 0600, "does not exist."},
        {"readable by others", mConfig.File("open.key"), kKeyHex, 0644, "can be read by other users"},
        {"not a key", mConfig.File("bad.key"), "no key at all", 0600, "does not hold a key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.content) {
            WriteFile(c.keyFile, std::string(c.content) + "\n");
            ::chmod(c.keyFile.c_str(), c.mode);
        }
        // A good key still lies at the usual place during these runs. Both opens fail all the
        // same, so a key file named in the settings is not quietly replaced by the usual one.
        WriteFile(mConfig.File("example.vexamont.PlimoPdf.ini"), "[PasswordSource]\nKeyFile=" + c.keyFile + "\n");
        const CommandResult r = Run("dialog-print *\ndialog-click * ok\nopen one-p.pdf\n"
                                    "dialog-print *\ndialog-click * ok\nopen two-p.pdf\n",
                                    "11.0", {"--dialog-timeout", "5"});
        EXPECT_EQ(r.exitCode, 1) << "both opens fail";
        // The host prints the message with its quotes and line ends escaped, so the text looked
        // for holds a backslash before each quote and a backslash with "n" for each line end.
        const std::string message = "\"The protected document cannot be opened because its password could not be "
                                    "produced.\\n\\n(The key file \\\"" + c.keyFile + "\\\" ";
        EXPECT_EQ(2u, Count(r.out, message)) << r.out;
        EXPECT_EQ(2u, Count(r.out, c.reason));
        // Without "SNP" the host's own dialog follows the message; with it, nothing.
        EXPECT_EQ(1u, Count(r.out, "password dialog: "));
        EXPECT_THAT(r.out, HasSubstr("password dialog: " + Work("one-p.pdf") + " needs a password"));
        EXPECT_THAT(r.err, Not(HasSubstr("left unused")));
        EXPECT_THAT(r.err, Not(HasSubstr("with no answer")));
        // Protecting makes a missing key, but opening must not: a new key could not open a
        // document that was protected with another one.
        EXPECT_EQ(c.content != nullptr, testsupport::FileExists(c.keyFile)) << "no key was created";
        // open.key holds the real key and lies in the configuration folder, where the
        // ExpectNoSecrets call at the end would find it.
        testsupport::RemoveTree(c.keyFile);
    }
    testsupport::RemoveTree(mConfig.File("example.vexamont.PlimoPdf.ini"));
    ExpectNoSecrets({"one", "two"});
}

TEST_F(ReaderRoadTest, ANewerSettingsVersionIsToldOnceByMessage1805)
{
    Protect({"one"});
    // Protect() writes version 6, so 7 is newer than the plug-in knows. The passwords would still
    // fit; the version alone stops the open.
    const std::string newer = WithSettingsVersion(Work("one-p.pdf"), 7);
    testsupport::RemoveTree(KeyPath());  // asked, the source would fail with message 1801
    const CommandResult r = Run("dialog-print *\ndialog-click * ok\nopen " + newer + "\n", "11.0",
                                {"--dialog-timeout", "5"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(1u, Count(r.out, "\"This document was encrypted with a newer version of the Carobel PDF plugin!"));
    EXPECT_EQ(0u, Count(r.out, "could not be produced"));
    EXPECT_THAT(r.out, HasSubstr("password dialog: " + newer + " needs a password"));
    EXPECT_THAT(r.err, Not(HasSubstr("with no answer")));
    EXPECT_FALSE(testsupport::FileExists(KeyPath()));
}

TEST_F(ReaderRoadTest, AnOldSettingsVersionAfterARefusedSnpDocumentStillGetsTheHostsDialog)
{
    Protect({"two"}, true);
    Protect({"old"});
    const std::string old = WithSettingsVersion(Work("old-p.pdf"), 3);
    WriteKey(kOtherKeyHex);
    // Each document is opened twice, in turn. The silence that two-p.pdf asks for must end with
    // its own open: carried over, it would suppress the dialog for the old document that follows,
    // and the count of 2 would drop.
    const CommandResult r = Run("open two-p.pdf\nopen " + old + "\nopen two-p.pdf\nopen " + old + "\n");
    EXPECT_EQ(2u, Count(r.out, "password dialog: " + old + " needs a password"));
    EXPECT_EQ(0u, Count(r.out, "password dialog: " + Work("two-p.pdf")));
}

TEST_F(ReaderRoadTest, AHostThatAnswersPendingOpensNothingAndTheRunEnds)
{
    Protect({"one"});
    // The same file is opened twice in one run, so the refused first open must leave nothing
    // behind that hinders the second. The exit code 1 comes from the first.
    const CommandResult r = Run("permission-answers pending\nopen one-p.pdf\npermission-answers security\n"
                                "open one-p.pdf\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.out, HasSubstr("not opened " + Work("one-p.pdf") + "\n"));
    EXPECT_THAT(r.out, HasSubstr("permission requests answer from the security\nopened " + Work("one-p.pdf")));
}

TEST_F(ReaderRoadTest, ASecondOpenOfAnOpenProtectedFileGivesItsViewOnce)
{
    Protect({"one"});
    for (const std::string version : {"6.0", "11.0"}) {
        SCOPED_TRACE("host " + version);
        // The third open finds the file already open and prints "active" instead of "opened".
        // "close" then closes that active document, plain.pdf moves up to number 1, and the last
        // open starts from nothing.
        const CommandResult r =
            Run("open one-p.pdf\nopen plain.pdf\nopen one-p.pdf\ndocs\nclose\ndocs\nopen one-p.pdf\ndocs\n", version);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // Only the first open is followed straight away by another "opened" line, that of
        // plain.pdf. The one after the close is followed by the output of "docs" and is not
        // counted.
        EXPECT_EQ(1u, Count(r.out, "opened " + Work("one-p.pdf") + "\nopened"));
        EXPECT_THAT(r.out, HasSubstr("active " + Work("one-p.pdf") + "\ndoc 1 " + Work("one-p.pdf") +
                                     " active\ndoc 2 " + Work("plain.pdf") + "\n"));
        // Closed, it opens anew.
        EXPECT_THAT(r.out, HasSubstr("closed " + Work("one-p.pdf") + "\ndoc 1 " + Work("plain.pdf") +
                                     " active\nopened " + Work("one-p.pdf") + "\n"));
    }
}

TEST_F(ReaderRoadTest, LinksToAProtectedFileOpenItThroughThePlugInFromVersion9)
{
    Protect({"one", "two"});
    for (const std::string version : {"9.0", "11.0"}) {
        SCOPED_TRACE("host " + version);
        const CommandResult r = Run("open plain.pdf\nlink one-p.pdf\ndocs\nlink two-p.pdf\ndocs\n"
                                    "activate 1\nlink one-p.pdf\ndocs\n",
                                    version);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // The plug-in opens the target before the host performs the action,
        // which then finds it open and makes it active.
        EXPECT_THAT(r.out, HasSubstr("link to one-p.pdf\nopened " + Work("one-p.pdf") + "\nactive " +
                                     Work("one-p.pdf") + "\n"));
        EXPECT_THAT(r.out, HasSubstr("link to two-p.pdf\nopened " + Work("two-p.pdf") + "\nactive " +
                                     Work("two-p.pdf") + "\n"));
        // one-p.pdf is linked to twice, but the second link finds it open and only makes it
        // active, as the last "docs" shows with document 2 active and 3 not.
        EXPECT_EQ(1u, Count(r.out, "opened " + Work("one-p.pdf")));
        EXPECT_THAT(r.out, HasSubstr("doc 1 " + Work("plain.pdf") + "\ndoc 2 " + Work("one-p.pdf") + " active\n" +
                                     "doc 3 " + Work("two-p.pdf") + "\n"));
        EXPECT_THAT(r.out, Not(HasSubstr("password dialog")));
        EXPECT_THAT(r.out, Not(HasSubstr("host error")));
    }
    // Version 8: the notification does nothing; the host's open (through
    // the replaced method) opens the target.
    const CommandResult v8 = Run("open plain.pdf\nlink one-p.pdf\ndocs\n", "8.0");
    // "doc 1" follows "opened" directly, with no "active" line between them as on the later
    // versions. That is how the output tells the host's own open from one made ahead of the
    // action.
    EXPECT_THAT(v8.out, HasSubstr("link to one-p.pdf\nopened " + Work("one-p.pdf") + "\ndoc 1"));
    ExpectNoSecrets({"one", "two"});
}

// A link to a protected file that the plug-in cannot open: the reader sees
// the plug-in's message (when there is one) and the host's password dialog
// once each; a document that asks for no host dialog gets none.
TEST_F(ReaderRoadTest, ALinkThatThePlugInCannotOpenTellsAndAsksOnce)
{
    Protect({"one"});
    Protect({"two"}, true);
    const std::string newer = WithSettingsVersion(Work("one-p.pdf"), 7);
    struct Case {
        const char* name;
        std::string target;
        const char* key;      // the key file's content; null: no key file
        const char* message;  // the plug-in's message; null: none
        bool hostDialog;
    };
    const std::string noKey = "\"The protected document cannot be opened because its password could not be produced.";
    const std::string newerText = "\"This document was encrypted with a newer version of the Carobel PDF plugin!";
    // The cases keep pointers into noKey and newerText, so both strings must live as long as this
    // list.
    const std::vector<Case> cases = {
        {"no key", "one-p.pdf", nullptr, noKey.c_str(), true},
        {"another key", "one-p.pdf", kOtherKeyHex, nullptr, true},
        {"a newer settings version", newer, kKeyHex, newerText.c_str(), true},
        {"no key, no host dialog asked", "two-p.pdf", nullptr, noKey.c_str(), false},
    };
    for (const std::string version : {"9.0", "11.0"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE("host " + version + ", " + c.name);
            // Every case starts without a key file, so that a key written for the case before
            // cannot decide this one.
            testsupport::RemoveTree(KeyPath());
            if (c.key)
                WriteKey(c.key);
            // Dialog answers are prepared only where a message is expected. An unexpected message
            // would meet no answer and show up in the counts and in the host's error output.
            const std::string answers = c.message ? "dialog-print *\ndialog-click * ok\n" : "";
            const CommandResult r =
                Run("open plain.pdf\n" + answers + "link " + c.target + "\ndocs\n", version, {"--dialog-timeout", "5"});
            // A link whose target does not open is no failed command, unlike "open", which gives 1
            // for the same file further down.
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(c.message ? 1u : 0u, Count(r.out, "dialog FrmMessage shown")) << r.out;
            if (c.message) {
                EXPECT_EQ(1u, Count(r.out, c.message)) << r.out;
            }
            // The leading line end counts only lines that begin with these words.
            EXPECT_EQ(c.hostDialog ? 1u : 0u, Count(r.out, "\npassword dialog: ")) << r.out;
            EXPECT_THAT(r.out, HasSubstr(" was not opened\ndoc 1 " + Work("plain.pdf") + " active\n"));
            EXPECT_THAT(r.err, Not(HasSubstr("with no answer")));
        }
        // The host's dialog answered by a person opens the target, once.
        SCOPED_TRACE("host " + version + ", typed");
        // Without the key the plug-in first shows its message, which is clicked away; the host's
        // dialog then takes the typed password. Message, dialog and open must each come once, so
        // the plug-in does not step in again during the host's own open.
        testsupport::RemoveTree(KeyPath());
        const std::string typed = mTyped.File("typed.txt");
        WriteFile(typed, Password("user", "one") + "\n");
        const CommandResult r = Run("open plain.pdf\ndialog-click * ok\nanswer-password " + typed +
                                        "\nlink one-p.pdf\ndocs\n",
                                    version, {"--dialog-timeout", "5"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(1u, Count(r.out, "\npassword dialog: ")) << r.out;
        EXPECT_EQ(1u, Count(r.out, "dialog FrmMessage shown")) << r.out;
        EXPECT_EQ(1u, Count(r.out, "opened " + Work("one-p.pdf"))) << r.out;
        EXPECT_THAT(r.out, HasSubstr("doc 1 " + Work("plain.pdf") + "\ndoc 2 " + Work("one-p.pdf") + " active\n"));
        WriteKey(kKeyHex);
    }
    // Only the link's own open is spared the second attempt: a later open of
    // the same file goes through the plug-in again.
    testsupport::RemoveTree(KeyPath());
    const CommandResult again = Run("open plain.pdf\ndialog-click * ok\nlink one-p.pdf\ndialog-click * ok\n"
                                    "open one-p.pdf\n",
                                    "11.0", {"--dialog-timeout", "5"});
    EXPECT_EQ(again.exitCode, 1) << "the open fails";
    // One message and one dialog belong to the link, the others to the open after it. If the
    // link's exemption outlasted the link, the message would be counted once.
    EXPECT_EQ(2u, Count(again.out, "dialog FrmMessage shown")) << again.out;
    EXPECT_EQ(2u, Count(again.out, "\npassword dialog: ")) << again.out;
    EXPECT_THAT(again.err, Not(HasSubstr("with no answer")));
    WriteKey(kKeyHex);
    ExpectNoSecrets({"one", "two"});
}

TEST_F(ReaderRoadTest, ALinkToSomethingThatIsNoRegularFileIsNotReadByThePlugIn)
{
    // Opening a FIFO for reading blocks until something writes to it. A plug-in that read this
    // target to see whether it is a PDF would hang, and Run would report exit code 124.
    ASSERT_EQ(0, RunCommand({"mkfifo", Work("fifo.pdf")}).exitCode);
    ::mkdir(Work("folder.pdf").c_str(), 0700);
    const CommandResult r = Run("open plain.pdf\nlink fifo.pdf\nlink folder.pdf\nlink missing.pdf\ndocs\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, Not(HasSubstr("host error in will-perform-action")));
    EXPECT_THAT(r.out, HasSubstr("cannot open " + Work("fifo.pdf")));
    EXPECT_THAT(r.out, HasSubstr("cannot open " + Work("folder.pdf")));
    EXPECT_THAT(r.out, HasSubstr("doc 1 " + Work("plain.pdf") + " active\n"));
}

TEST_F(ReaderRoadTest, ATypedPasswordOfAnotherDocumentSurvivesTheHostsSavesOnVersion8)
{
    const std::string foreign = Work("foreign.pdf");
    // This file is encrypted by qpdf and carries nothing of the plug-in, which must therefore
    // leave its password alone. For the plug-in's own documents the same host shows "clear" after
    // a save; here the password has to stay "held".
    ASSERT_EQ(0, RunCommand({"qpdf", "--encrypt", "typed-user", "typed-owner", "128", "--use-aes=y", "--",
                             Work("plain.pdf"), foreign})
                     .exitCode);
    const std::string typed = mTyped.File("typed.txt");
    WriteFile(typed, "typed-user\n");
    // Two saves, because the second depends on what the first left: had the password been cleared
    // after the first, the second could not keep the encryption that the qpdf check below relies
    // on.
    const CommandResult r =
        Run("answer-password " + typed + "\nopen foreign.pdf\nsave\nsecurity-data\nsave\nsecurity-data\n", "8.0");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(2u, Count(r.out, "saved " + foreign + "\n"));
    EXPECT_EQ(2u, Count(r.out, "security data: user password held, owner password clear\n"));
    EXPECT_EQ(0, RunCommand({"qpdf", "--check", "--password=typed-user", foreign}).exitCode);
    for (const std::string& output : mOutputs)
        EXPECT_THAT(output, Not(HasSubstr("typed-user")));
}

TEST(ReaderDemoTest, TheDemoOpensAProtectedFileWithoutAPasswordAndQpdfRefusesIt)
{
    TempDir temp;
    // The script's temporary files go to a folder that is removed with this test.
    ScopedEnv tmp("TMPDIR", temp.Path().c_str());
    ScopedEnv build("BUILD_DIR", PLIMO_BUILD_DIR);
    const CommandResult r = RunCommand({"bash", PLIMO_DEMO_SCRIPT});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const size_t at = r.out.find("demo: a reader opens ");
    ASSERT_NE(at, std::string::npos) << r.out;
    // Only the part from the reader's heading on is searched, so that similar lines printed
    // earlier by the demo cannot satisfy these checks. The assertion above is needed first, since
    // substr throws for npos.
    const std::string reader = r.out.substr(at);
    EXPECT_THAT(reader, HasSubstr("/protected/report1.pdf through the host (no password typed):\n"));
    EXPECT_THAT(reader, HasSubstr("    pages 1\n    encrypted (Standard), revision 4, AES-128\n"
                                  "    permissions print print-high copy accessibility\n"));
    // qpdf is given no password here. Its refusal shows that the file is really locked and that
    // the host did not open it merely because no password was needed.
    EXPECT_THAT(reader, HasSubstr("    qpdf --check: qpdf: "));
    EXPECT_THAT(reader, HasSubstr(": invalid password\n"));
    EXPECT_THAT(r.out + r.err, Not(HasSubstr("password dialog")));
}

}  // namespace
