// The author's road through acrohost with the plug-in: "Save encrypted
// document" in the File menu and the toolbar, the about item, their states,
// texts and languages, what they do after unload, and a plug-in folder
// without the tool button's picture.
#include "TestSupport.h"
#include "../base/ScopedCurrentFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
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

const char kKeyHex[] = "0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0";

// The line after the first line that begins with `prefix`; empty when none.
std::string LineAfter(const std::string& text, const std::string& prefix)
{
    std::istringstream in(text);
    std::string line;
    bool found = false;
    while (std::getline(in, line)) {
        if (found)
            return line;
        found = line.rfind(prefix, 0) == 0;
    }
    return std::string();
}

// The lines of `text` that begin with `prefix`.
std::vector<std::string> Lines(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    }
    return lines;
}

class AuthorRoadTest : public testing::Test {
protected:
    void SetUp() override
    {
        ::mkdir(mConfig.File("PlimoPdf").c_str(), 0700);
        WriteFile(KeyPath(), std::string(kKeyHex) + "\n");
        ::chmod(KeyPath().c_str(), 0600);
        WriteSample(Work("plain.pdf"));
    }

    std::string KeyPath() const { return mConfig.File("PlimoPdf/password.key"); }
    std::string Work(const std::string& name) const { return mWork.File(name); }

    static void WriteSample(const std::string& path)
    {
        const std::string content = "BT /F1 12 Tf 20 100 Td (author) Tj ET";
        WriteFile(path + ".raw",
                  "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                  "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                  "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >> endobj\n"
                  "4 0 obj << /Length " + std::to_string(content.size()) + " >> stream\n" + content +
                      "\nendstream endobj\ntrailer << /Root 1 0 R /Size 5 >>\n%%EOF\n");
        RunCommand({"qpdf", path + ".raw", path});
        testsupport::RemoveTree(path + ".raw");
    }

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

    TempDir mConfig;
    TempDir mWork;
    TempDir mScripts;
    std::vector<std::string> mOutputs;
};

TEST_F(AuthorRoadTest, TheCommandsShowInTheMenusAndTheToolbarWithTheirStates)
{
    const CommandResult r = Run("menus\ntoolbar\nopen " + Work("plain.pdf") + "\nmenus\ntoolbar\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> items = Lines(r.out, "  item VEXA:SaveEncPDF ");
    ASSERT_EQ(items.size(), 2u) << r.out;
    EXPECT_EQ(items[0], "  item VEXA:SaveEncPDF \"Save encrypted document\" disabled icon 24x24");
    EXPECT_EQ(items[1], "  item VEXA:SaveEncPDF \"Save encrypted document\" enabled icon 24x24");
    EXPECT_EQ(LineAfter(r.out, "  item Organizer "), items[0]);
    EXPECT_EQ(LineAfter(r.out, "menu AboutExtensions "), "  item VEXA:About \"Carobel PDF\" enabled");
    const std::vector<std::string> buttons = Lines(r.out, "button VEXA:PlimoPDF_save ");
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

}  // namespace
