// The viewer with the test plug-in loaded: registrations, enabled states,
// replaced methods, notifications, idle procedures, batch sequences, alerts,
// the save dialog and unloading.
#include "ViewerTestSession.h"

#include "HostTestSupport.h"
#include "PdfFixtures.h"
#include "TestSupport.h"
#include "host/core/HostTables.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace viewertest {
namespace {

using testing::HasSubstr;

// Gives each test its own directory with three small documents. The tests drive the host by script
// lines through a Session and compare the printed text, so the wording and the order of the host's
// and the plug-in's lines are part of what is checked.
class ViewerTest : public testing::Test {
protected:
    // The three files have the same content. What sets fail.pdf apart in the batch test is its
    // name alone.
    void SetUp() override
    {
        for (const char* name : {"a.pdf", "b.pdf", "fail.pdf"})
            testsupport::WriteFile(mDir.File(name), hostfixtures::MinimalPdfWithoutId());
    }

    // Reads the replacement count of one method from the AcroView table, so a test can check the
    // table itself and not only the lines a replaced method prints.
    size_t Replacements(ASUns32 sel)
    {
        return acrohost::TableRegistry::Instance().Standard(HFTId::AcroView)->ReplacementCount(sel);
    }

    std::string File(const std::string& name) { return mDir.File(name); }

    // The sessions are locals of the test bodies, so they are gone before this member is
    // destroyed.
    testsupport::TempDir mDir;
};

TEST_F(ViewerTest, RegistrationsShowInTheMenusAndTheToolbar)
{
    Session s;
    EXPECT_THAT(s.Startup(), HasSubstr("testplugin: init on host 11.0"));
    EXPECT_THAT(s.Startup(), HasSubstr("command handler TEST_Cmd registered"));
    EXPECT_THAT(s.Startup(), HasSubstr("loaded TEST:ViewerTest from "));
    const std::string menus = s.Run("menus");
    // After "Organizer", with the title set as a host text and the icon.
    EXPECT_EQ(LineAfter(menus, "  item Organizer "), "  item TEST:Item \"Test item \xE2\x9C\x93\" disabled icon 16x16");
    // The rest of the prefix, up to the blank, is matched against the menu's own line, so the item
    // has to come directly below the menu's heading.
    EXPECT_EQ(LineAfter(menus, "menu AboutExtensions "), "  item TEST:Unreplace \"Unreplace open\" enabled");
    const std::string toolbar = s.Run("toolbar");
    EXPECT_EQ(LineAfter(toolbar, "button Print "), "button TEST:Button disabled icon 16x16 help \"Test button\"");
    // Together with the line above, this pins the button between Print and the separator.
    EXPECT_EQ(LineAfter(toolbar, "button TEST:Button "), "button endDialogGroup separator");
    EXPECT_EQ(s.Failures(), 0) << s.Errors();
}

TEST_F(ViewerTest, EnabledStatesFollowTheProcedures)
{
    Session s;
    // No document is open yet. The item and the button depend on one, while TEST:Unreplace is
    // enabled without it.
    EXPECT_EQ(s.Run("enabled TEST:Item\nenabled TEST:Button\nenabled TEST:Unreplace"),
              "TEST:Item: disabled\nTEST:Button: disabled\nTEST:Unreplace: enabled\n");
    s.Run("exec TEST:Item\npress TEST:Button");
    EXPECT_EQ(s.Failures(), 2);
    // The number in the message is the line within the script passed to Run, here the exec on its
    // first line.
    EXPECT_THAT(s.Errors(), HasSubstr("test:1: exec: TEST:Item is not enabled"));
    const std::string open = s.Run("open " + File("a.pdf") + "\nenabled TEST:Item\nenabled TEST:Button\n"
                                   "exec TEST:Item\npress TEST:Button");
    EXPECT_THAT(open, HasSubstr("TEST:Item: enabled\nTEST:Button: enabled\n"));
    EXPECT_THAT(open, HasSubstr("exec TEST:Item\ntestplugin: TEST:Item executed\n"));
    EXPECT_THAT(open, HasSubstr("press TEST:Button\ntestplugin: TEST:Button executed\n"));
    // The plug-in hears of the close before the host reports it, and the item is disabled again
    // once no document is left.
    EXPECT_EQ(s.Run("close\nenabled TEST:Item"), "testplugin: did-close a.pdf\nclosed " + File("a.pdf") +
                                                     "\nTEST:Item: disabled\n");
    // The count runs on over the whole session, so the two refusals from the start are still in it
    // and nothing after them has failed.
    EXPECT_EQ(s.Failures(), 2) << s.Errors();
}

TEST_F(ViewerTest, ReplacedOpenCallsTheHostsOwnUntilUnreplaced)
{
    Session s;
    EXPECT_EQ(Replacements(AVDocOpenFromFileWithParams_SEL), 1u);
    // The order shows the nesting: the replacement prints its line first, then the host's own open
    // does the work, and the notification comes last.
    EXPECT_EQ(s.Run("open " + File("a.pdf")), "testplugin: open replaced a.pdf\nopened " + File("a.pdf") +
                                                 "\ntestplugin: did-open a.pdf\n");
    EXPECT_EQ(s.Run("exec TEST:Unreplace"), "exec TEST:Unreplace\ntestplugin: open unreplaced\n");
    EXPECT_EQ(Replacements(AVDocOpenFromFileWithParams_SEL), 0u);
    // The line of the replacement is gone but did-open still arrives, since notifications do not
    // depend on the replaced method. Only open was unreplaced; the save replacement is still in
    // place for the next step.
    EXPECT_EQ(s.Run("open " + File("b.pdf")), "opened " + File("b.pdf") + "\ntestplugin: did-open b.pdf\n");
    // The host's own save under the plug-in's replacement.
    EXPECT_EQ(s.Run("save"), "testplugin: save replaced b.pdf\nsaved " + File("b.pdf") + "\n");
    EXPECT_EQ(s.Run("docs"), "doc 1 " + File("a.pdf") + "\ndoc 2 " + File("b.pdf") + " active\n");
    EXPECT_EQ(s.Failures(), 0) << s.Errors();
}

TEST_F(ViewerTest, TheHostsOwnOpenRefusesWhatItCannotOpen)
{
    const std::string locked = hostfixtures::MakeFixture(mDir.Path(), "locked.pdf", hostfixtures::Fixture::R3);
    const std::string text = hostfixtures::MakeFixture(mDir.Path(), "text.pdf", hostfixtures::Fixture::NotPdf);
    Session s;
    // The three opens fail for different reasons: a password is needed, the content is not PDF,
    // the file does not exist. The script goes on after each one, which lets the closing docs line
    // show that none was left open.
    const std::string out = s.Run("open " + locked + "\nopen " + text + "\nopen " + File("missing.pdf") + "\ndocs");
    EXPECT_THAT(out, HasSubstr("password dialog: " + locked + " needs a password; this host asks none (cancelled)\n"));
    for (const std::string& file : {locked, text, File("missing.pdf")}) {
        EXPECT_THAT(out, HasSubstr("cannot open " + file + ": "));
        EXPECT_THAT(out, HasSubstr("not opened " + file + "\n"));
    }
    // A failed open must not send the notification, or the plug-in would take the document for an
    // open one.
    EXPECT_EQ(CountLines(out, "testplugin: did-open"), 0u);
    EXPECT_THAT(out, HasSubstr("docs: none\n"));
}

TEST_F(ViewerTest, NotificationsFireOnOpenCloseAndLinks)
{
    Session s;
    // Opens a.pdf, follows the link to b.pdf, goes back to document 1 and follows the link again.
    // The first close then ends b.pdf, which is active, and the second ends a.pdf.
    const std::string out = s.Run("open " + File("a.pdf") + "\nlink b.pdf\ndocs\nactivate 1\nlink b.pdf\n"
                                  "close\nclose\ndocs");
    EXPECT_EQ(LinesStartingWith(out, "testplugin: did-"),
              (std::vector<std::string>{"testplugin: did-open a.pdf", "testplugin: did-open b.pdf",
                                        "testplugin: did-close b.pdf", "testplugin: did-close a.pdf"}));
    // The action is announced for each link followed, whether or not its target still has to be
    // opened.
    EXPECT_EQ(CountLines(out, "testplugin: will-perform-action GoToR in a.pdf"), 2u);
    // The second link finds its target open and makes it active.
    EXPECT_EQ(CountLines(out, "testplugin: open replaced b.pdf"), 1u);
    EXPECT_THAT(out, HasSubstr("doc 2 " + File("b.pdf") + " active\n"));
    EXPECT_THAT(out, HasSubstr("link to b.pdf\ntestplugin: will-perform-action GoToR in a.pdf\nactive " +
                               File("b.pdf") + "\n"));
    EXPECT_THAT(out, HasSubstr("docs: none"));
    EXPECT_EQ(s.Failures(), 0) << s.Errors();
}

TEST_F(ViewerTest, IdleProceduresRunAtTheirPeriods)
{
    Session s;
    const std::string out = s.Run("idle 7");
    // Periods 2 and 5: rounds at ticks 2, 4, 5, 6, 8, 10 and 12.
    EXPECT_EQ(CountLines(out, "testplugin: idle2 call"), 6u);
    // Period 2 is due six times up to tick 12 and period 5 at ticks 5 and 10. Both fall due in the
    // round at tick 10, which is why 7 rounds make 8 calls.
    EXPECT_EQ(CountLines(out, "testplugin: idle5 call"), 2u);
    EXPECT_THAT(out, HasSubstr("idle: 7 round(s), 8 call(s), clock at 12 ticks\n"));
    // The clock goes on from 12 instead of starting again: the next rounds are at ticks 14, 15 and
    // 16, and the one at 15 is the third call of the period 5 procedure.
    EXPECT_THAT(s.Run("idle 3"), HasSubstr("testplugin: idle5 call 3\n"));
}

TEST_F(ViewerTest, BatchSequenceCallsTheHandlerInOrderAndSavesEachDocument)
{
    Session s;
    // These calls come while the plug-in is being loaded, before any batch runs, so the list below
    // starts with preflight-sequence.
    EXPECT_EQ(LinesStartingWith(s.Startup(), "testplugin: cmd"),
              (std::vector<std::string>{"testplugin: cmd initialize TEST_Cmd", "testplugin: cmd register-commands",
                                        "testplugin: cmd created", "testplugin: cmd set-params"}));
    const std::string outDir = File("out");
    // The failing file stands in the middle, so b.pdf shows that the sequence carries on after an
    // error.
    const std::string out =
        s.Run("batch TEST_Cmd " + outDir + " " + File("a.pdf") + " " + File("fail.pdf") + " " + File("b.pdf"));
    // The sequence calls wrap the whole run and the file calls wrap each document. Work is
    // followed by reset when it succeeds and by cancel when it fails, and postflight-file comes in
    // both cases.
    EXPECT_EQ(LinesStartingWith(out, "testplugin: cmd"),
              (std::vector<std::string>{
                  "testplugin: cmd preflight-sequence", "testplugin: cmd preflight-file a.pdf",
                  "testplugin: cmd reset", "testplugin: cmd work a.pdf level 7 with view",
                  "testplugin: cmd reset", "testplugin: cmd postflight-file a.pdf",
                  "testplugin: cmd preflight-file fail.pdf",
                  "testplugin: cmd reset", "testplugin: cmd work fail.pdf level 7 with view",
                  "testplugin: cmd cancel", "testplugin: cmd postflight-file fail.pdf",
                  "testplugin: cmd preflight-file b.pdf", "testplugin: cmd reset",
                  "testplugin: cmd work b.pdf level 7 with view", "testplugin: cmd reset",
                  "testplugin: cmd postflight-file b.pdf",
                  "testplugin: cmd postflight-sequence"}));
    EXPECT_THAT(out, HasSubstr("report error (type 2, code 0x40000003): cannot work on this one\n"));
    EXPECT_THAT(out, HasSubstr("fail.pdf: cancel answered 3 (cancelled)\n"));
    EXPECT_THAT(out, HasSubstr("a.pdf: reset answered 0 (ready)\n"));
    EXPECT_THAT(out, HasSubstr("b.pdf: reset answered 0 (ready)\n"));
    // Three files give three ends, so the failed one closes its progress operation too.
    EXPECT_EQ(CountLines(out, "progress: operation ended"), 3u);
    EXPECT_EQ(CountLines(out, "cursor 1112"), 3u);
    EXPECT_THAT(out, HasSubstr("work answered 4 (in error); not saved"));
    EXPECT_FALSE(testsupport::FileExists(outDir + "/fail.pdf"));
    for (const char* name : {"a.pdf", "b.pdf"}) {
        const std::string saved = outDir + "/" + name;
        EXPECT_THAT(out, HasSubstr("batch TEST_Cmd: saved " + saved + "\n"));
        ASSERT_TRUE(testsupport::FileExists(saved)) << saved;
        EXPECT_EQ(testsupport::RunCommand({"qpdf", "--check", saved}).exitCode, 0) << saved;
        const testsupport::CommandResult json = testsupport::RunCommand({"qpdf", "--json=2", saved});
        // The mark in the saved file shows that the handler's change was made before the save and
        // reached the disk.
        EXPECT_THAT(json.out, HasSubstr("\"/TestMark\": true")) << saved;
    }
    // The batch closes the documents it worked on and leaves none in the viewer.
    EXPECT_EQ(s.Run("docs"), "docs: none\n");
    s.Run("batch NO_SuchCmd " + outDir + " " + File("a.pdf"));
    EXPECT_THAT(s.Errors(), HasSubstr("No command handler has that name"));
}

TEST_F(ViewerTest, AlertsAndTheSaveDialogAreAnsweredByTheHost)
{
    Session s;
    EXPECT_EQ(s.Run("exec TEST:Alert"), "exec TEST:Alert\nalert (note): Hello from the test plug-in [OK|Cancel]\n"
                                        "testplugin: alert answered 1\n");
    const std::string chosen = File("chosen.pdf");
    // One answer serves one dialog. The second dialog finds none waiting and is cancelled, so a
    // script needs an answer-save line before each dialog that should choose a file.
    const std::string out = s.Run("answer-save " + chosen + "\nexec TEST:SaveDialog\nexec TEST:SaveDialog");
    EXPECT_EQ(LinesStartingWith(out, "save dialog"),
              (std::vector<std::string>{"save dialog: filters PDF (*.PDF)", "save dialog: chose " + chosen,
                                        "save dialog: filters PDF (*.PDF)", "save dialog: cancelled"}));
    EXPECT_EQ(LinesStartingWith(out, "testplugin: save dialog"),
              (std::vector<std::string>{"testplugin: save dialog chose " + chosen,
                                        "testplugin: save dialog cancelled"}));
}

// The dialog asks to warn before replacing: an existing file is chosen only
// when the answer says to replace it; without that the dialog cancels.
TEST_F(ViewerTest, TheSaveDialogReplacesAnExistingFileOnlyWhenTheAnswerSaysSo)
{
    // One dialog run: file is a name in the test's directory, and answer is appended to the
    // answer-save line, so a non-empty one begins with a blank to stand as a word of its own.
    struct Case {
        const char* name;
        const char* file;
        const char* answer;
        const char* dialogLine;  // the last "save dialog" line
        const char* pluginLine;
    };
    const std::string existing = File("a.pdf");
    const std::string fresh = File("fresh.pdf");
    // Crosses an existing and a new file with and without the confirmation. fresh.pdf is still new
    // in the last row because choosing a path does not create the file.
    const Case cases[] = {
        {"existing, not confirmed", "a.pdf", "", "exists and replacing it was not confirmed; cancelled",
         "save dialog cancelled"},
        {"existing, replace", "a.pdf", " replace", "chose", "save dialog chose"},
        {"new file", "fresh.pdf", "", "chose", "save dialog chose"},
        {"new file, replace", "fresh.pdf", " replace", "chose", "save dialog chose"},
    };
    Session s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = File(c.file);
        const std::string out = s.Run("answer-save " + path + c.answer + "\nexec TEST:SaveDialog");
        const std::vector<std::string> lines = LinesStartingWith(out, "save dialog: ");
        // Stops the test here when nothing was printed, because back() on an empty vector is
        // undefined.
        ASSERT_FALSE(lines.empty());
        EXPECT_THAT(lines.back(), HasSubstr(c.dialogLine));
        EXPECT_THAT(LinesStartingWith(out, "testplugin: save dialog")[0], HasSubstr(c.pluginLine));
        // The replacing message is expected in the second row alone. In the last row the answer
        // also says replace, but there is no file to replace.
        EXPECT_EQ(out.find("replaces the existing file") != std::string::npos,
                  std::string(c.file) == "a.pdf" && *c.answer != '\0');
    }
    EXPECT_EQ(testsupport::ReadFile(existing), hostfixtures::MinimalPdfWithoutId()) << "a dialog writes nothing";
    // Both lines are refused: the first has no path to replace, the second has a word other than
    // replace. The count of 2 also shows that none of the cases above counted as a failure.
    s.Run("answer-save cancel replace\nanswer-save " + fresh + " overwrite");
    EXPECT_EQ(s.Failures(), 2);
    EXPECT_THAT(s.Errors(), HasSubstr("answer-save: the second argument can only be \"replace\", after a path"));
}

TEST_F(ViewerTest, AViewOfADocumentOpensOnceAndOwnsTheDocument)
{
    using namespace acrohost::call;
    Session s;
    // Opened directly and not through the viewer, so the document has no view until the test asks
    // for one.
    PDDoc doc = hostfixtures::OpenWith(File("a.pdf"), nullptr);
    EXPECT_EQ(AVDocFromPDDoc(doc), nullptr);
    // The view is opened by a direct call and not by s.Run, so the test has to capture the output
    // itself.
    testing::internal::CaptureStdout();
    AVDoc view = AVDocOpenFromPDDoc(doc, nullptr);
    EXPECT_EQ(AVDocOpenFromPDDoc(doc, nullptr), view) << "a second view of the same document";
    // The lines appear once for two calls: the second returned the existing view without opening
    // or announcing anything.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "opened " + File("a.pdf") + "\ntestplugin: did-open a.pdf\n");
    EXPECT_EQ(AVDocFromPDDoc(doc), view);
    EXPECT_EQ(AVDocGetPDDoc(view), doc);
    EXPECT_EQ(AVAppGetActiveDoc(), view);
    // A reference taken and let go again leaves the view's document open.
    PDDocAcquire(doc);
    PDDocRelease(doc);
    EXPECT_TRUE(acrohost::IsDocOpen(doc));
    EXPECT_EQ(s.Run("docs\nclose"), "doc 1 " + File("a.pdf") + " active\ntestplugin: did-close a.pdf\nclosed " +
                                         File("a.pdf") + "\n");
    // From here on doc is only a value to ask about. The view has closed the document, so the test
    // must not release it again.
    EXPECT_FALSE(acrohost::IsDocOpen(doc)) << "closing the view closes its document";
    EXPECT_EQ(AVAppGetActiveDoc(), nullptr);
    EXPECT_EQ(s.Failures(), 0) << s.Errors();
}

TEST_F(ViewerTest, SaveAsTakesThePathOrTheDialogsAnswer)
{
    Session s;
    // A bare saveas takes its path from the dialog, so the two answers are used in turn: the first
    // cancels, the second names dialog.pdf.
    const std::string out = s.Run("open " + File("a.pdf") + "\nsaveas " + File("copy.pdf") +
                                  "\nanswer-save cancel\nsaveas\nanswer-save " + File("dialog.pdf") + "\nsaveas");
    EXPECT_THAT(out, HasSubstr("saved " + File("copy.pdf") + "\n"));
    EXPECT_THAT(out, HasSubstr("save dialog: cancelled\nnot saved\n"));
    EXPECT_THAT(out, HasSubstr("saved " + File("dialog.pdf") + "\n"));
    for (const char* name : {"copy.pdf", "dialog.pdf"})
        EXPECT_EQ(testsupport::RunCommand({"qpdf", "--check", File(name)}).exitCode, 0) << name;
    // A cancelled dialog is a normal outcome and does not count as a failure.
    EXPECT_EQ(s.Failures(), 0) << s.Errors();
}

TEST_F(ViewerTest, UnloadIsClean)
{
    Session s;
    // Checked before the unload, so that the zero afterwards means a replacement was removed and
    // not that there never was one.
    EXPECT_EQ(Replacements(AVDocDoSave_SEL), 1u);
    const std::string out = s.Run("unload");
    // Compares the whole output: the command handler is terminated before the plug-in reports its
    // unloading, and the host's line closes the sequence.
    EXPECT_EQ(out, "testplugin: cmd terminate\ntestplugin: unloaded\nunloaded TEST:ViewerTest\n");
    EXPECT_EQ(Replacements(AVDocDoSave_SEL), 0u);
    EXPECT_EQ(Replacements(AVDocOpenFromFileWithParams_SEL), 0u);
    // A procedure left in this list would be called in the idle rounds below, after its plug-in
    // was unloaded.
    EXPECT_EQ(s.Host().GetViewer().GetIdle().Count(), 0u);
    // The host's own methods and nothing of the plug-in's idle work remain;
    // its notifications stay registered, as a host keeps them.
    const std::string after = s.Run("idle 5\nopen " + File("a.pdf") + "\nunload");
    EXPECT_EQ(CountLines(after, "testplugin: idle"), 0u);
    EXPECT_EQ(CountLines(after, "testplugin: open replaced"), 0u);
    EXPECT_THAT(after, HasSubstr("testplugin: did-open a.pdf"));
    // A second unload finds no plug-in and prints no such line.
    EXPECT_EQ(CountLines(after, "unloaded"), 0u);
    // The command handler went with the plug-in, so the batch prints nothing to the output.
    EXPECT_EQ(s.Run("batch TEST_Cmd " + File("out") + " " + File("a.pdf")), "");
    // a.pdf is still open from the script above, so shutting down closes it and the notification
    // fires once more.
    EXPECT_EQ(s.Shutdown(), "testplugin: did-close a.pdf\nclosed " + File("a.pdf") + "\n");
}

TEST_F(ViewerTest, HostVersionAndMenusFollowTheOptions)
{
    // The options have to be complete before the Session is built, because the plug-in is already
    // initialized and told the version during startup.
    acrohost::HostOptions options;
    options.versionMajor = 6;
    options.versionMinor = 2;
    options.fileMenu = false;
    options.aboutMenu = false;
    Session s(options);
    EXPECT_THAT(s.Startup(), HasSubstr("testplugin: init on host 6.2"));
    const std::string menus = s.Run("menus");
    // With both menus switched off nothing is listed, the plug-in's items included. The toolbar
    // does not depend on these options and still has its button.
    EXPECT_EQ(menus, "");
    EXPECT_THAT(s.Run("toolbar"), HasSubstr("button TEST:Button disabled"));
}

}  // namespace
}  // namespace viewertest
