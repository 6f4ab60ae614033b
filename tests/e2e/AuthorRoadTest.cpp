// The author's road through acrohost with the plug-in: "Save encrypted
// document" in the File menu and the toolbar, the about item, their states,
// texts and languages, what they do after unload, and a plug-in folder
// without the tool button's picture.
#include "HostDocuments.h"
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
using testsupport::LineAfter;
using testsupport::LinesStartingWith;
using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::WriteFile;

const char kKeyHex[] = "0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0";

// The author's choices in the permissions dialog.
struct Choices {
    const char* name;
    const char* compatibility;  // entry text of "compatibility"
    const char* printing;       // entry text of "printing", or null: left as it is
    const char* changes;        // entry text of "changes", or null
    bool copying;
    bool accessibility;
    // What qpdf must show.
    int revision;
    const char* method;         // "AESv2" or "RC4"
    unsigned permissions;       // the /P bits within 0xF3C (the bits that grant something)
};

void PrintTo(const Choices& c, std::ostream* os)
{
    *os << c.name;
}

// The script lines that answer the security dialog and its permissions
// dialog with the choices, and accept both.
std::string DialogAnswers(const Choices& c)
{
    std::string lines = "dialog-click FrmSecurity viewPermissions\n";
    lines += std::string("dialog-choose FrmPermissions compatibility \"") + c.compatibility + "\"\n";
    if (c.printing)
        lines += std::string("dialog-choose FrmPermissions printing \"") + c.printing + "\"\n";
    if (c.changes)
        lines += std::string("dialog-choose FrmPermissions changes \"") + c.changes + "\"\n";
    if (c.copying)
        lines += "dialog-tick FrmPermissions copying\n";
    if (c.accessibility)
        lines += "dialog-tick FrmPermissions accessibility\n";
    lines += "dialog-click FrmPermissions ok\ndialog-click FrmSecurity ok\n";
    return lines;
}

// The value of "KEY = VALUE" in qpdf's output; empty when none.
std::string ShownValue(const std::string& out, const std::string& key)
{
    const size_t at = out.find(key + " = ");
    if (at == std::string::npos)
        return std::string();
    const size_t start = at + key.size() + 3;
    return out.substr(start, out.find('\n', start) - start);
}

class AuthorRoadTest : public testing::Test {
protected:
    void SetUp() override
    {
        testsupport::WriteKeyFile(mConfig.Path(), kKeyHex);
        testhost::WriteSamplePdf(Work("plain.pdf"), "author");
    }

    std::string KeyPath() const { return mConfig.File("PlimoPdf/password.key"); }
    std::string Work(const std::string& name) const { return mWork.File(name); }

    // Runs the script through acrohost with the plug-in folder (the build's
    // unless given), in the work folder, with the options before "run".
    CommandResult Run(const std::string& script, const std::vector<std::string>& options = {},
                      const std::string& plugins = PLIMO_PLUGIN_DIR)
    {
        const std::string file = mScripts.File("script.txt");
        WriteFile(file, script);
        ScopedEnv config("XDG_CONFIG_HOME", mConfig.Path().c_str());
        testsupport::ScopedCurrentFolder here(mWork.Path());
        std::vector<std::string> argv{"timeout", "120", PLIMO_ACROHOST, "--plugins", plugins,
                                      "--dialog-timeout", "5"};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back("run");
        argv.push_back(file);
        CommandResult r = RunCommand(argv);
        mOutputs.push_back(r.out + r.err);
        EXPECT_NE(r.exitCode, 124) << "the host did not finish";
        return r;
    }

    // Nothing the runs printed holds a password or the key.
    void ExpectNoSecretsPrinted(const std::vector<std::string>& passwords)
    {
        for (const std::string& output : mOutputs) {
            EXPECT_THAT(output, Not(HasSubstr(kKeyHex)));
            for (const std::string& password : passwords) {
                ASSERT_FALSE(password.empty());
                EXPECT_THAT(output, Not(HasSubstr(password)));
            }
        }
    }

    std::string Password(const std::string& label, const std::string& original) const
    {
        return testsupport::DerivedPassword(kKeyHex, label, testsupport::PdfFileId(original));
    }

    // qpdf's view of the protected file `file` made from `original`: both
    // passwords open it, the revision, method and permission bits are the
    // choices', and the catalog holds the settings dictionary with "V" 6.
    void ExpectProtectedAs(const std::string& file, const std::string& original, const Choices& c)
    {
        ASSERT_TRUE(testsupport::FileExists(file)) << file;
        EXPECT_EQ(RunCommand({"qpdf", "--requires-password", file}).exitCode, 0) << file;
        const std::string user = Password("user", original);
        CommandResult shown = RunCommand({"qpdf", "--show-encryption", "--password=" + user, file});
        ASSERT_EQ(shown.exitCode, 0) << shown.err;
        // qpdf prints the user password; a failing test must not show it.
        const size_t userLine = shown.out.find("User password = ");
        if (userLine != std::string::npos)
            shown.out.erase(userLine, shown.out.find('\n', userLine) - userLine);
        EXPECT_EQ(ShownValue(shown.out, "R"), std::to_string(c.revision)) << shown.out;
        EXPECT_THAT(shown.out, HasSubstr(std::string("stream encryption method: ") + c.method));
        const long p = std::stol(ShownValue(shown.out, "P"));
        EXPECT_EQ(static_cast<unsigned>(p) & 0xF3Cu, c.permissions) << std::hex << p;
        const CommandResult owner =
            RunCommand({"qpdf", "--check", "--password=" + Password("owner", original), file});
        EXPECT_EQ(owner.exitCode, 0) << owner.err;
        const std::string catalog = testsupport::PdfCatalog(file, user);
        EXPECT_THAT(catalog, testing::ContainsRegex("/VEXASecurity *<< */Plimo *<<.*/V 6"));
        mPasswords.push_back(user);
        mPasswords.push_back(Password("owner", original));
    }

    TempDir mConfig;
    TempDir mWork;
    TempDir mScripts;
    std::vector<std::string> mOutputs;
    std::vector<std::string> mPasswords;
};

TEST_F(AuthorRoadTest, TheCommandsShowInTheMenusAndTheToolbarWithTheirStates)
{
    const CommandResult r = Run("menus\ntoolbar\nopen " + Work("plain.pdf") + "\nmenus\ntoolbar\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> items = LinesStartingWith(r.out, "  item VEXA:SaveEncPDF ");
    ASSERT_EQ(items.size(), 2u) << r.out;
    EXPECT_EQ(items[0], "  item VEXA:SaveEncPDF \"Save encrypted document\" disabled icon 24x24");
    EXPECT_EQ(items[1], "  item VEXA:SaveEncPDF \"Save encrypted document\" enabled icon 24x24");
    EXPECT_EQ(LineAfter(r.out, "  item Organizer "), items[0]);
    EXPECT_EQ(LineAfter(r.out, "menu AboutExtensions "), "  item VEXA:About \"Carobel PDF\" enabled");
    const std::vector<std::string> buttons = LinesStartingWith(r.out, "button VEXA:PlimoPDF_save ");
    ASSERT_EQ(buttons.size(), 2u) << r.out;
    EXPECT_EQ(buttons[0], "button VEXA:PlimoPDF_save disabled icon 24x24 help \"Save Carobel protected PDF document\"");
    EXPECT_EQ(buttons[1], "button VEXA:PlimoPDF_save enabled icon 24x24 help \"Save Carobel protected PDF document\"");
    EXPECT_EQ(LineAfter(r.out, "button VEXA:PlimoPDF_save "), "button endDialogGroup separator");
}

TEST_F(AuthorRoadTest, AHostWithoutFileOrAboutMenuGetsOnlyWhatItHasRoomFor)
{
    const CommandResult noFile = Run("menus\ntoolbar\n", {"--no-file-menu"});
    EXPECT_EQ(noFile.exitCode, 0) << noFile.err;
    EXPECT_THAT(noFile.out, Not(HasSubstr("VEXA:SaveEncPDF")));
    EXPECT_THAT(noFile.out, HasSubstr("item VEXA:About "));
    EXPECT_THAT(noFile.out, HasSubstr("button VEXA:PlimoPDF_save disabled icon 24x24"));
    const CommandResult noAbout = Run("menus\n", {"--no-about-menu"});
    EXPECT_EQ(noAbout.exitCode, 0) << noAbout.err;
    EXPECT_THAT(noAbout.out, HasSubstr("item VEXA:SaveEncPDF "));
    EXPECT_THAT(noAbout.out, Not(HasSubstr("VEXA:About")));
}

TEST_F(AuthorRoadTest, TitlesAndHelpTextFollowTheLanguage)
{
    ScopedEnv language("LANG", "de_DE.UTF-8");
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv messages("LC_MESSAGES", nullptr);
    const CommandResult r = Run("menus\ntoolbar\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("  item VEXA:SaveEncPDF \"Verschlüsseltes Dokument speichern\" disabled"));
    EXPECT_THAT(r.out, HasSubstr("help \"Carobel-geschütztes PDF-Dokument speichern\""));
    EXPECT_THAT(r.out, HasSubstr("  item VEXA:About \"Carobel PDF\" enabled"));
}

TEST_F(AuthorRoadTest, TheAboutItemShowsTheAboutBox)
{
    const CommandResult r = Run("dialog-print FrmAbout\ndialog-click FrmAbout ok\nexec VEXA:About\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("dialog FrmAbout shown"));
    EXPECT_THAT(r.out, HasSubstr("  label labelVersion \"Carobel PDF Author Plug-in\""));
    EXPECT_THAT(r.out, HasSubstr("dialog FrmAbout closed"));
}

// After unload the host keeps the item and the button with their procedures;
// they do nothing and answer disabled, and the host stays up.
TEST_F(AuthorRoadTest, AfterUnloadTheCommandsDoNothingAndTheHostStaysUp)
{
    const CommandResult r = Run("open " + Work("plain.pdf") + "\nunload\nmenus\ntoolbar\nenabled VEXA:SaveEncPDF\n"
                                "enabled VEXA:About\nenabled VEXA:PlimoPDF_save\nexec VEXA:About\n"
                                "press VEXA:PlimoPDF_save\nexec VEXA:SaveEncPDF\ndocs\n");
    EXPECT_THAT(r.out, HasSubstr("  item VEXA:SaveEncPDF \"Save encrypted document\" disabled icon 24x24"));
    EXPECT_THAT(r.out, HasSubstr("  item VEXA:About \"Carobel PDF\" disabled"));
    EXPECT_THAT(r.out, HasSubstr("button VEXA:PlimoPDF_save disabled"));
    EXPECT_THAT(r.out, HasSubstr("VEXA:SaveEncPDF: disabled\nVEXA:About: disabled\nVEXA:PlimoPDF_save: disabled\n"));
    EXPECT_THAT(r.out, HasSubstr("doc 1 " + Work("plain.pdf") + " active"));
    // Choosing a disabled entry fails its line, as for a person; nothing shows.
    EXPECT_THAT(r.err, HasSubstr("exec: VEXA:About is not enabled"));
    EXPECT_THAT(r.err, HasSubstr("press: VEXA:PlimoPDF_save is not enabled"));
    EXPECT_THAT(r.out, Not(HasSubstr("dialog ")));
    EXPECT_THAT(r.out, Not(HasSubstr("save dialog")));
    EXPECT_EQ(r.exitCode, 1) << "only the three refused choices fail";
}

// Without the tool button's picture beside the library the plug-in still
// loads: the button has no icon, and the task poll and the open path work.
TEST_F(AuthorRoadTest, WithoutTheToolPictureThePlugInStillLoadsAndWorks)
{
    TempDir plugins;
    for (const char* name : {"PlimoPdf.so", "PlimoPdf_de.qm"}) {
        const CommandResult copied = RunCommand({"cp", std::string(PLIMO_PLUGIN_DIR) + "/" + name, plugins.File(name)});
        ASSERT_EQ(copied.exitCode, 0) << copied.err;
    }
    WriteFile(Work("Task1.vbc"),
              "[VEXAMONT Control File]\nGuid={00000000-0000-1100-8000-0000C06B5161}\n"
              "Description=VEXA Plimo Pdf Task File\nVersion=1.00\nEncoding=UTF-8\n\n"
              "[Task]\nState=Request\nMajorVersion=11\nMinorVersion=15\n\n"
              "[Parameter]\ni=" + Work("plain.pdf") + "\no=" + Work("task.pdf") + "\n");
    for (const bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "not a picture" : "missing");
        if (broken)
            WriteFile(plugins.File("PliMoSave.png"), "not a PNG picture");
        testsupport::RemoveTree(Work("task.pdf"));
        WriteFile(Work("Task1.vbc"), testsupport::ReadFile(Work("Task1.vbc")));
        const CommandResult r = Run("menus\ntoolbar\nidle 7\nopen " + Work("task.pdf") + "\ndocs\n", {}, plugins.Path());
        EXPECT_THAT(r.out, HasSubstr("loaded VEXA:PlimoPDF from " + plugins.File("PlimoPdf.so")));
        EXPECT_THAT(r.out, HasSubstr("  item VEXA:SaveEncPDF \"Save encrypted document\" disabled\n"));
        EXPECT_THAT(r.out, HasSubstr("button VEXA:PlimoPDF_save disabled help "));
        EXPECT_THAT(ReadFile(Work("Task1.vbc")), HasSubstr("State=Finished"));
        EXPECT_EQ(RunCommand({"qpdf", "--requires-password", Work("task.pdf")}).exitCode, 0);
        EXPECT_THAT(r.out, HasSubstr("doc 1 " + Work("task.pdf") + " active")) << "opened with no password typed";
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // The next round asks again.
        std::string task = ReadFile(Work("Task1.vbc"));
        task.replace(task.find("State=Finished"), 14, "State=Request");
        WriteFile(Work("Task1.vbc"), task);
    }
}

// ---- The whole road --------------------------------------------------------------

class AuthorRoadChoices : public AuthorRoadTest, public testing::WithParamInterface<Choices> {};

TEST_P(AuthorRoadChoices, TheChosenFileIsProtectedAndOpensWithNoPasswordTyped)
{
    const Choices& c = GetParam();
    const std::string target = Work("protected.pdf");
    const CommandResult r = Run("open " + Work("plain.pdf") + "\n" + DialogAnswers(c) + "answer-save " + target +
                                "\nexec VEXA:SaveEncPDF\n");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr("dialog FrmSecurity closed: accepted"));
    EXPECT_THAT(r.out, HasSubstr("save dialog: chose " + target));
    ExpectProtectedAs(target, Work("plain.pdf"), c);
    // Readers with the key open it with no password typed.
    const CommandResult reader = Run("open " + target + "\ndocs\n");
    EXPECT_EQ(reader.exitCode, 0) << reader.err;
    EXPECT_THAT(reader.out, HasSubstr("doc 1 " + target + " active"));
    EXPECT_THAT(reader.out, Not(HasSubstr("password dialog")));
    ExpectNoSecretsPrinted(mPasswords);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, AuthorRoadChoices,
    testing::Values(
        Choices{"Level7HighResolutionCopying", "Acrobat 7 or higher", "High Resolution", nullptr, true, false, 4,
                "AESv2", 0xA14},
        Choices{"Level6LowResolutionComments", "Acrobat 6 or higher", "Low Resolution (150 dpi)",
                "Commenting, filling in form fields, and signing existing signature fields", false, false, 4, "RC4",
                0x324},
        Choices{"Level7Nothing", "Acrobat 7 or higher", nullptr, nullptr, false, false, 4, "AESv2", 0x200},
        Choices{"Level6PagesAccessibility", "Acrobat 6 or higher", "High Resolution",
                "Inserting, deleting, and rotating pages", false, true, 4, "RC4", 0xE04}),
    [](const testing::TestParamInfo<Choices>& info) { return std::string(info.param.name); });

// A document that carries settings already: the security dialog starts
// from the stored settings.
TEST_F(AuthorRoadTest, TheDialogStartsFromTheStoredSettings)
{
    const Choices first{"first", "Acrobat 7 or higher", "High Resolution", "Filling in form fields and signing existing signature fields",
                        true, false, 4, "AESv2", 0xB14};
    Run("open " + Work("plain.pdf") + "\n" + DialogAnswers(first) + "answer-save " + Work("once.pdf") +
        "\nexec VEXA:SaveEncPDF\n");
    ExpectProtectedAs(Work("once.pdf"), Work("plain.pdf"), first);
    const CommandResult r = Run("open " + Work("once.pdf") +
                                "\ndialog-click FrmSecurity viewPermissions\ndialog-print FrmPermissions\n"
                                "dialog-click FrmPermissions cancel\ndialog-click FrmSecurity cancel\n"
                                "exec VEXA:SaveEncPDF\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("  combo box printing \"High Resolution\" of "));
    EXPECT_THAT(r.out, HasSubstr("  combo box changes \"Filling in form fields and signing existing signature fields\" of "));
    EXPECT_THAT(r.out, HasSubstr("  check box copying \"Enable copying of text, images, and other content\" ticked"));
    ExpectNoSecretsPrinted(mPasswords);
}

// Cancelled dialogs: the security dialog changes nothing and no save dialog
// follows; after a cancelled save dialog nothing is written, the document is
// protected in memory, and the command runs again in the same script.
TEST_F(AuthorRoadTest, CancelledDialogsWriteNothing)
{
    const Choices level7{"level 7", "Acrobat 7 or higher", nullptr, nullptr, true, false, 4, "AESv2", 0x210};
    const std::string before = ReadFile(Work("plain.pdf"));
    const CommandResult cancelled = Run("open " + Work("plain.pdf") + "\ndialog-click FrmSecurity cancel\n"
                                        "exec VEXA:SaveEncPDF\nsaveas " + Work("copy.pdf") + "\n");
    EXPECT_EQ(cancelled.exitCode, 0) << cancelled.err;
    EXPECT_THAT(cancelled.out, HasSubstr("dialog FrmSecurity closed: rejected"));
    EXPECT_THAT(cancelled.out, Not(HasSubstr("save dialog")));
    EXPECT_EQ(RunCommand({"qpdf", "--requires-password", Work("copy.pdf")}).exitCode, 2) << "not protected";
    EXPECT_EQ(ReadFile(Work("plain.pdf")), before);

    const CommandResult saveCancelled =
        Run("open " + Work("plain.pdf") + "\n" + DialogAnswers(level7) + "answer-save cancel\nexec VEXA:SaveEncPDF\n" +
            "saveas " + Work("memory.pdf") + "\n" + DialogAnswers(level7) + "answer-save " + Work("second.pdf") +
            "\nexec VEXA:SaveEncPDF\n");
    EXPECT_EQ(saveCancelled.exitCode, 0) << saveCancelled.err;
    EXPECT_THAT(saveCancelled.out, HasSubstr("save dialog: cancelled"));
    EXPECT_EQ(ReadFile(Work("plain.pdf")), before);
    // Protected in memory: a save of the host writes the new security.
    ExpectProtectedAs(Work("memory.pdf"), Work("plain.pdf"), level7);
    // The lock was released: the second run of the command saves.
    ExpectProtectedAs(Work("second.pdf"), Work("plain.pdf"), level7);
    ExpectNoSecretsPrinted(mPasswords);
}

// Hosts up to major version 8 keep the password that opens a saved file in
// its security data: none stays there after the command's save, nor after
// the host's later saves of a document that the command protected, saved by
// the command or only protected in memory.
TEST_F(AuthorRoadTest, OnHost8NoPasswordStaysInTheSecurityData)
{
    const Choices level7{"level 7", "Acrobat 7 or higher", nullptr, nullptr, false, false, 4, "AESv2", 0x200};
    testhost::WriteSamplePdf(Work("second.pdf"), "second");
    const CommandResult r =
        Run("open " + Work("plain.pdf") + "\n" + DialogAnswers(level7) + "answer-save " + Work("saved.pdf") +
                "\nexec VEXA:SaveEncPDF\nsecurity-data\nsave\nsecurity-data\nsaveas " + Work("saved-copy.pdf") +
                "\nsecurity-data\nclose\n"
                "open " + Work("second.pdf") + "\n" + DialogAnswers(level7) +
                "answer-save cancel\nexec VEXA:SaveEncPDF\nsecurity-data\nsaveas " + Work("memory.pdf") +
                "\nsecurity-data\nsave\nsecurity-data\n",
            {"--host-version", "8.0"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string clear = "security data: user password clear, owner password clear";
    // The second document has no security data of its own before its first save.
    EXPECT_EQ(LinesStartingWith(r.out, "security data: "),
              (std::vector<std::string>{clear, clear, clear, "security data: none", clear, clear}))
        << r.out;
    for (const char* name : {"saved.pdf", "saved-copy.pdf", "memory.pdf"})
        EXPECT_EQ(LinesStartingWith(r.out, std::string("saved ") + Work(name)).size(), name[0] == 'm' ? 2u : 1u)
            << name;
    ExpectProtectedAs(Work("saved.pdf"), Work("plain.pdf"), level7);
    ExpectProtectedAs(Work("saved-copy.pdf"), Work("plain.pdf"), level7);
    ExpectProtectedAs(Work("memory.pdf"), Work("second.pdf"), level7);
    ExpectNoSecretsPrinted(mPasswords);
}

// A key file the password source refuses: message 1 with its reason, and no
// save dialog.
TEST_F(AuthorRoadTest, ARefusedKeyFileShowsMessageOneAndNoSaveDialog)
{
    ::chmod(KeyPath().c_str(), 0644);
    const Choices level7{"level 7", "Acrobat 7 or higher", nullptr, nullptr, false, false, 4, "AESv2", 0x200};
    const CommandResult r = Run("open " + Work("plain.pdf") + "\n" + DialogAnswers(level7) +
                                "dialog-print FrmMessage\ndialog-click FrmMessage ok\nexec VEXA:SaveEncPDF\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("label message \"The document was not protected because its passwords could not be "
                                 "produced.\\n\\n("));
    EXPECT_THAT(r.out, HasSubstr(KeyPath()));
    EXPECT_THAT(r.out, Not(HasSubstr("save dialog")));
    ExpectNoSecretsPrinted({});
}

// A target that cannot be written: the Qt message dialog with the host's
// error text, and no partial file left.
TEST_F(AuthorRoadTest, AnUnwritableTargetShowsTheHostErrorAndLeavesNoFile)
{
    WriteFile(Work("not-a-folder"), "a file where the folder should be");
    const std::string target = Work("not-a-folder") + "/protected.pdf";
    const Choices level7{"level 7", "Acrobat 7 or higher", nullptr, nullptr, false, false, 4, "AESv2", 0x200};
    const CommandResult r = Run("open " + Work("plain.pdf") + "\n" + DialogAnswers(level7) + "answer-save " + target +
                                "\ndialog-print FrmMessage\ndialog-click FrmMessage ok\nexec VEXA:SaveEncPDF\ndocs\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("dialog FrmMessage shown"));
    EXPECT_THAT(r.out, HasSubstr(target));
    EXPECT_EQ(testsupport::ListFiles({mWork.Path()}).size(), 2u) << "plain.pdf and not-a-folder only";
    EXPECT_THAT(r.out, HasSubstr("doc 1 " + Work("plain.pdf") + " active"));
}

// The product settings cannot be found (neither XDG_CONFIG_HOME nor HOME):
// the message dialog says why, nothing reaches the host as an exception, and
// the host goes on.
TEST_F(AuthorRoadTest, AFailureToReadTheProductSettingsIsShown)
{
    const std::string file = mScripts.File("script.txt");
    WriteFile(file, "open " + Work("plain.pdf") + "\ndialog-click FrmSecurity ok\ndialog-print FrmMessage\n"
                    "dialog-click FrmMessage ok\nexec VEXA:SaveEncPDF\nanswer-save cancel\nsaveas\n");
    const CommandResult r = RunCommand({"env", "-u", "HOME", "-u", "XDG_CONFIG_HOME", "timeout", "120",
                                        PLIMO_ACROHOST, "--plugins", PLIMO_PLUGIN_DIR, "--dialog-timeout", "5",
                                        "run", file});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("label message \"PlimoPdf: fatal error VX1002 - folder not found"));
    // The only save dialog is the host's own, of the saveas that follows.
    EXPECT_EQ(LinesStartingWith(r.out, "save dialog: filters").size(), 1u) << r.out;
    EXPECT_THAT(r.out, HasSubstr("dialog FrmMessage closed: accepted\nnext save dialog: cancel\n"));
}

}  // namespace
