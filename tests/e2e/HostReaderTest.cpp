// The stand-in host on the reader's side, without a plug-in: the host's own
// password dialog and its answers, a failed open as a failed line, what a
// reader sees of a document, passwords kept in the security data by hosts up
// to major version 8, paths after a save as, and link actions.
#include "PdfFixtures.h"
#include "TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using testing::HasSubstr;
using testing::Not;
using testsupport::CommandResult;
using testsupport::RunCommand;

// Each test gets a new fixture object with its own temporary folder, so a test may overwrite or
// move these files without touching another test. The plug-in folder handed to the host stays
// empty, which means that every line of output the tests match comes from the host itself.
class HostReaderTest : public testing::Test {
protected:
    void SetUp() override
    {
        ::mkdir(File("sub").c_str(), 0700);
        ::mkdir(File("no-plugins").c_str(), 0700);
        // The folder `sub` has to exist before this loop writes into it. c.pdf exists only below
        // `sub`, which the link test relies on: a link resolved against the wrong folder finds no
        // file.
        for (const char* name : {"a.pdf", "b.pdf", "sub/c.pdf"})
            testsupport::WriteFile(File(name), hostfixtures::MinimalPdfWithoutId());
        mLocked = hostfixtures::MakeFixture(mDir.Path(), "locked.pdf", hostfixtures::Fixture::R3);
        // The files end in LF or CRLF on purpose. A test that opens the document with one of them
        // passes only if the line ending is not taken as part of the password.
        testsupport::WriteFile(File("user.txt"), "user3\n");
        testsupport::WriteFile(File("owner.txt"), "owner3\r\n");
        testsupport::WriteFile(File("wrong.txt"), "not-it\n");
    }

    // Runs the script with no plug-in at host version `version`.
    CommandResult Run(const std::string& script, const std::string& version = "11.0")
    {
        // Every run overwrites the same script file, and the line numbers in expected errors count
        // from 1 in the script of the latest run. The current folder is not changed, so scripts
        // name documents by full path.
        testsupport::WriteFile(File("script.txt"), script);
        return RunCommand({ACROHOST_PROGRAM, "--plugins", File("no-plugins"), "--host-version", version, "run",
                           File("script.txt")});
    }

    std::string File(const std::string& name) const { return mDir.File(name); }

    // No password of the fixture in what the host printed.
    static void ExpectNoPassword(const CommandResult& r)
    {
        // The host does print the names user.txt and owner.txt, so the passwords must not occur in
        // any file name for this check to work.
        for (const char* secret : {"user3", "owner3"}) {
            EXPECT_THAT(r.out, Not(HasSubstr(secret)));
            EXPECT_THAT(r.err, Not(HasSubstr(secret)));
        }
    }

    testsupport::TempDir mDir;
    std::string mLocked;
};

TEST_F(HostReaderTest, ThePasswordDialogTakesQueuedAnswersAndNeverPrintsThePassword)
{
    const CommandResult r = Run("open " + mLocked + "\n"              // no answer: cancelled
                                "answer-password cancel\nopen " + mLocked + "\n"
                                "answer-password " + File("wrong.txt") + "\nopen " + mLocked + "\n"
                                "answer-password " + File("missing.txt") + "\nopen " + mLocked + "\n"
                                "answer-password " + File("user.txt") + "\nopen " + mLocked + "\n"
                                "docs\n");
    EXPECT_EQ(r.exitCode, 1) << "the four opens that ended with no document fail their lines";
    const std::string dialog = "password dialog: " + mLocked + " needs a password";
    EXPECT_THAT(r.out, HasSubstr(dialog + "; this host asks none (cancelled)\n"));
    EXPECT_THAT(r.out, HasSubstr(dialog + "; cancelled\n"));
    EXPECT_THAT(r.out, HasSubstr(dialog + "; answered from " + File("wrong.txt") + ": the password is refused\n"));
    EXPECT_THAT(r.out, HasSubstr(dialog + "; the password file " + File("missing.txt") +
                                 " cannot be read (cancelled)\n"));
    EXPECT_THAT(r.out, HasSubstr(dialog + "; answered from " + File("user.txt") + ": the password opens it\nopened " +
                                 mLocked + "\n"));
    // The number 1 shows that the four failed opens left no document behind.
    EXPECT_THAT(r.out, HasSubstr("doc 1 " + mLocked + " active\n"));
    const std::string script = File("script.txt");
    for (int line : {1, 3, 5, 7})
        EXPECT_THAT(r.err, HasSubstr(script + ":" + std::to_string(line) + ": open: " + mLocked + " was not opened"));
    EXPECT_THAT(r.err, Not(HasSubstr(script + ":9:")));
    ExpectNoPassword(r);
}

TEST_F(HostReaderTest, AnOpenThatFailsIsAFailedLineAndTheRunGoesOn)
{
    const CommandResult r = Run("open " + File("missing.pdf") + "\nopen " + File("a.pdf") + "\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr(File("script.txt") + ":1: open: " + File("missing.pdf") + " was not opened"));
    EXPECT_THAT(r.out, HasSubstr("opened " + File("a.pdf") + "\n"));
    // The same open alone exits with 0, so the 1 above comes from the failed first line and is not
    // cleared by a later success.
    EXPECT_EQ(Run("open " + File("a.pdf") + "\n").exitCode, 0);
}

TEST_F(HostReaderTest, ReaderInfoShowsWhatTheHostGrants)
{
    // The locked file is opened twice, first with the user password and then with the owner
    // password. Closing in between makes the second open ask again.
    const CommandResult r = Run("open " + File("a.pdf") + "\nreader-info\nclose\n"
                                "answer-password " + File("user.txt") + "\nopen " + mLocked + "\nreader-info\nclose\n"
                                "answer-password " + File("owner.txt") + "\nopen " + mLocked + "\nreader-info\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string all =
        "reader: permissions print print-high modify copy accessibility comment fill-in assemble change-security\n";
    EXPECT_THAT(r.out, HasSubstr("reader: " + File("a.pdf") + "\nreader: pages 1\nreader: not encrypted\n" + all));
    // Both opens of the locked file must print this same prefix; only the permissions line after
    // it depends on the password used.
    const std::string locked = "reader: " + mLocked + "\nreader: pages 1\n"
                               "reader: encrypted (Standard), revision 3, RC4 128-bit\n";
    // The fixture allows low-quality printing and (by qpdf's default) screen readers.
    EXPECT_THAT(r.out, HasSubstr(locked + "reader: permissions print accessibility\n"));
    // The owner password lifts the restrictions. Since the prefix names the encryption, the output
    // for a.pdf cannot satisfy this match.
    EXPECT_THAT(r.out, HasSubstr(locked + all));
    ExpectNoPassword(r);
}

TEST_F(HostReaderTest, HostsUpToVersion8KeepTheOpeningPasswordAndSaveWithIt)
{
    // The security data is shown after the open, the save and the save as, to prove that neither
    // save drops the held password. `save` rewrites the locked file itself, so the later runs in
    // this test open the host's own output.
    const std::string script = "answer-password " + File("user.txt") + "\nopen " + mLocked + "\n"
                               "security-data\nsave\nsecurity-data\nsaveas " + File("copy.pdf") + "\nsecurity-data\n";
    const CommandResult v8 = Run(script, "8.1");
    EXPECT_EQ(v8.exitCode, 0) << v8.err;
    EXPECT_THAT(v8.out, HasSubstr("security data: user password held, owner password clear\nsaved " + mLocked +
                                  "\nsecurity data: user password held, owner password clear\nsaved " +
                                  File("copy.pdf") + "\nsecurity data: user password held, owner password clear\n"));
    ExpectNoPassword(v8);
    for (const std::string& file : {mLocked, File("copy.pdf")}) {
        int exitCode = -1;
        const std::string shown = hostfixtures::ShowEncryption(file, "user3", exitCode);
        EXPECT_EQ(exitCode, 0) << file;
        EXPECT_THAT(shown, HasSubstr("R = 3")) << file;
        EXPECT_EQ(RunCommand({"qpdf", "--check", "--password=user3", file}).exitCode, 0) << file;
        // For qpdf, exit code 0 here means that a password is required; 2 would mean not
        // encrypted, and 3 that the file opens without one.
        EXPECT_EQ(RunCommand({"qpdf", "--requires-password", file}).exitCode, 0) << file << " needs a password";
    }

    // At version 11 nothing is held, yet the save must still succeed. Opening with the owner
    // password also shows that it survived the save made by the version 8.1 run.
    const CommandResult v11 = Run("answer-password " + File("owner.txt") + "\nopen " + mLocked +
                                      "\nsecurity-data\nsave\n",
                                  "11.0");
    EXPECT_EQ(v11.exitCode, 0) << v11.err;
    EXPECT_THAT(v11.out, HasSubstr("security data: user password clear, owner password clear\nsaved " + mLocked));

    // The password held is the one that opened the document: here owner, where the 8.1 run held
    // user.
    const CommandResult owner = Run("answer-password " + File("owner.txt") + "\nopen " + mLocked +
                                        "\nsecurity-data\n",
                                    "6.0");
    EXPECT_THAT(owner.out, HasSubstr("security data: user password clear, owner password held\n"));
    // A document without encryption has no security data at all, even at a version that would keep
    // a password.
    EXPECT_THAT(Run("open " + File("a.pdf") + "\nsecurity-data\n", "8.0").out, HasSubstr("security data: none\n"));
}

TEST_F(HostReaderTest, ASaveAsMovesTheViewAndLinksFollowIt)
{
    // The second open names the file that document 1 has become after the save as. It must
    // activate that document instead of opening a second one.
    const CommandResult r = Run("open " + File("a.pdf") + "\nsaveas " + File("sub/moved.pdf") + "\ndocs\n"
                                "open " + File("sub/moved.pdf") + "\ndocs\n"
                                "link c.pdf\ndocs\nactivate 1\nclose\nclose\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // One long string pins the order: `active` directly follows the first listing, and the next
    // listing still shows document 1.
    EXPECT_THAT(r.out, HasSubstr("saved " + File("sub/moved.pdf") + "\ndoc 1 " + File("sub/moved.pdf") +
                                 " active\nactive " + File("sub/moved.pdf") + "\ndoc 1 " + File("sub/moved.pdf") +
                                 " active\n"));
    // The link is relative to the moved file; building its action changes
    // nothing of the document.
    EXPECT_THAT(r.out, HasSubstr("link to c.pdf\nopened " + File("sub/c.pdf") + "\n"));
    // After the link, c.pdf is document 2 and active, so `activate 1` is needed for the first
    // close to hit the moved file.
    EXPECT_THAT(r.out, HasSubstr("doc 1 " + File("sub/moved.pdf") + "\ndoc 2 " + File("sub/c.pdf") + " active\n"));
    EXPECT_THAT(r.out, HasSubstr("closed " + File("sub/moved.pdf") + "\n"));
    EXPECT_THAT(r.out, Not(HasSubstr("without saving its changes")));
}

TEST_F(HostReaderTest, AHostThatAnswersPendingOpensNothingThatNeedsAPassword)
{
    const CommandResult r = Run("permission-answers pending\nanswer-password " + File("user.txt") + "\nopen " +
                                mLocked + "\nopen " + File("a.pdf") + "\nreader-info\n"
                                "permission-answers security\nreader-info\npermission-answers maybe\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.out, HasSubstr("permission requests answer pending\n"));
    EXPECT_THAT(r.out, HasSubstr(": the password is refused\ncannot open " + mLocked));
    // a.pdf needs no password and therefore opens, but is granted nothing while answers are
    // pending.
    EXPECT_THAT(r.out, HasSubstr("reader: permissions none\npermission requests answer from the security\n"));
    // Switching back takes effect on the document already open; nothing is reopened between the
    // two `reader-info` lines.
    EXPECT_THAT(r.out, HasSubstr("reader: permissions print print-high"));
    EXPECT_THAT(r.err, HasSubstr(":3: open: "));
    EXPECT_THAT(r.err, HasSubstr(":8: permission-answers: \"maybe\" is neither pending nor security"));
}

}  // namespace
