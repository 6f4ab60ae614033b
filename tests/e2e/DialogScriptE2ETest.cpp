// The author's road as a script answers its dialogs: in any language, with
// entries named by number or by value, and with nothing saved or set when
// an answer of the road fails.
#include "HostDocuments.h"
#include "TestSupport.h"
#include "../base/ScopedCurrentFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

using testing::HasSubstr;
using testing::Not;
using testsupport::CommandResult;
using testsupport::FileExists;
using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::WriteFile;

const char kKeyHex[] = "5a4b3c2d1e0f8796a5b4c3d2e1f00f1e5a4b3c2d1e0f8796a5b4c3d2e1f00f1e";
const char kCommand[] = "VEXA_PlimoEncryptCmd";

class DialogScriptE2ETest : public testing::Test {
protected:
    void SetUp() override
    {
        testsupport::WriteKeyFile(mConfig.Path(), kKeyHex);
        testhost::WriteSamplePdf(Work("plain.pdf"), "dialog script");
    }

    std::string Work(const std::string& name) const { return mWork.File(name); }

    // Runs the script in the work folder under the language `lang`.
    CommandResult Run(const std::string& script, const char* lang)
    {
        const std::string file = mScripts.File("script.txt");
        WriteFile(file, script);
        ScopedEnv config("XDG_CONFIG_HOME", mConfig.Path().c_str());
        ScopedEnv language("LANG", lang);
        ScopedEnv all("LC_ALL", nullptr);
        ScopedEnv messages("LC_MESSAGES", nullptr);
        testsupport::ScopedCurrentFolder here(mWork.Path());
        CommandResult r = RunCommand({"timeout", "120", PLIMO_ACROHOST, "--plugins", PLIMO_PLUGIN_DIR,
                                      "--dialog-timeout", "5", "run", file});
        EXPECT_NE(r.exitCode, 124) << "the host did not finish";
        EXPECT_THAT(r.out + r.err, Not(HasSubstr(kKeyHex)));
        return r;
    }

    // qpdf's view of `file`: revision 4, RC4 (level 6), and the /P bits
    // that grant something.
    void ExpectLevel6(const std::string& file, unsigned permissions)
    {
        ASSERT_TRUE(FileExists(file)) << file;
        const std::string user =
            testsupport::DerivedPassword(kKeyHex, "user", testsupport::PdfFileId(Work("plain.pdf")));
        CommandResult shown = RunCommand({"qpdf", "--show-encryption", "--password=" + user, file});
        ASSERT_EQ(shown.exitCode, 0) << "qpdf refused the file";
        const size_t userLine = shown.out.find("User password = ");
        if (userLine != std::string::npos)
            shown.out.erase(userLine, shown.out.find('\n', userLine) - userLine);
        EXPECT_THAT(shown.out, testing::ContainsRegex("(^|\n)R = 4\n")) << shown.out;
        EXPECT_THAT(shown.out, HasSubstr("stream encryption method: RC4"));
        std::smatch p;
        ASSERT_TRUE(std::regex_search(shown.out, p, std::regex("(^|\n)P = (-?[0-9]+)\n"))) << shown.out;
        EXPECT_EQ(static_cast<unsigned>(std::stol(p[2].str())) & 0xF3Cu, permissions) << shown.out;
    }

    TempDir mConfig;
    TempDir mWork;
    TempDir mScripts;
};

// The road of the README: level 6, high-resolution printing, copying.
struct RoadCase {
    const char* name;
    const char* lang;
    const char* compatibility;  // the entry of "compatibility", as the script names it
    const char* printing;       // the entry of "printing"
};

void PrintTo(const RoadCase& c, std::ostream* os)
{
    *os << c.lang << " " << c.compatibility << " " << c.printing;
}

std::string RoadAnswers(const RoadCase& c)
{
    return std::string("dialog-click FrmSecurity viewPermissions\n") +
           "dialog-choose FrmPermissions compatibility \"" + c.compatibility + "\"\n" +
           "dialog-choose FrmPermissions printing \"" + c.printing + "\"\n" +
           "dialog-tick FrmPermissions copying\n"
           "dialog-click FrmPermissions ok\n"
           "dialog-click FrmSecurity ok\n";
}

class DialogScriptRoad : public DialogScriptE2ETest, public testing::WithParamInterface<RoadCase> {};

TEST_P(DialogScriptRoad, ProtectsAsChosenInEveryLanguage)
{
    const RoadCase& c = GetParam();
    const CommandResult r = Run("open plain.pdf\n" + RoadAnswers(c) + "answer-save protected.pdf\nexec VEXA:SaveEncPDF\n",
                                c.lang);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr("dialog FrmSecurity closed: accepted"));
    // 0x200 is always written at revision 4.
    ExpectLevel6(Work("protected.pdf"), 0xA14);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, DialogScriptRoad,
    testing::Values(RoadCase{"EnglishByText", "C", "Acrobat 6 or higher", "High Resolution"},
                    RoadCase{"EnglishByNumber", "C", "#1", "#3"},
                    RoadCase{"EnglishByValue", "C", "=6", "=2"},
                    RoadCase{"GermanByNumber", "de_DE.UTF-8", "#1", "#3"},
                    RoadCase{"GermanByValue", "de_DE.UTF-8", "=6", "=2"}),
    [](const testing::TestParamInfo<RoadCase>& info) { return std::string(info.param.name); });

// The English texts do not name the German entries: the permissions dialog
// fails, and the security dialog that opened it is cancelled with it.
TEST_F(DialogScriptE2ETest, AFailedAnswerWritesNoFile)
{
    const RoadCase english{"", "de_DE.UTF-8", "Acrobat 6 or higher", "High Resolution"};
    const std::string before = ReadFile(Work("plain.pdf"));
    const CommandResult r = Run("open plain.pdf\n" + RoadAnswers(english) +
                                    "answer-save protected.pdf\nexec VEXA:SaveEncPDF\nsaveas copy.pdf\n",
                                english.lang);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr("exec: dialog FrmPermissions: combo box or list \"compatibility\" has no entry "
                                 "\"Acrobat 6 or higher\""));
    for (const char* dropped : {"\"choose printing \"High Resolution\"\" for dialog FrmPermissions",
                                "\"tick copying\" for dialog FrmPermissions", "\"click ok\" for dialog FrmPermissions",
                                "\"click ok\" for dialog FrmSecurity"})
        EXPECT_THAT(r.err, HasSubstr(std::string("exec: dropped the answer ") + dropped)) << r.err;
    EXPECT_THAT(r.err, HasSubstr("dialog FrmSecurity (\""));
    EXPECT_THAT(r.out, HasSubstr("dialog FrmSecurity closed: rejected"));
    EXPECT_THAT(r.out, Not(HasSubstr("save dialog: chose")));
    EXPECT_FALSE(FileExists(Work("protected.pdf")));
    // The document was not protected in memory either.
    EXPECT_EQ(RunCommand({"qpdf", "--requires-password", Work("copy.pdf")}).exitCode, 2);
    EXPECT_EQ(ReadFile(Work("plain.pdf")), before);
    // The unused save answer is reported as well.
    EXPECT_THAT(r.err, HasSubstr("answer-save: left unused"));
}

// The settings dialog of the batch command keeps the parameters when an
// answer fails, and the batch then protects with them.
TEST_F(DialogScriptE2ETest, AFailedAnswerLeavesTheBatchParameters)
{
    const RoadCase english{"", "de_DE.UTF-8", "Acrobat 6 or higher", "High Resolution"};
    const CommandResult r = Run(std::string("batch-params ") + kCommand + " Permissions=0x4 AcrobatVersion=6\n" +
                                    RoadAnswers(english) + "batch-dialog " + kCommand + "\n",
                                english.lang);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr("batch-dialog: dialog FrmPermissions: combo box or list \"compatibility\""));
    EXPECT_THAT(r.out, HasSubstr(std::string("command ") + kCommand + ": show-dialog answered 4 (in error)\n" +
                                 "command " + kCommand + ": parameters AcrobatVersion=6 Permissions=4\n"));
    EXPECT_THAT(r.out, Not(HasSubstr("Permissions=0\n")));

    const RoadCase byValue{"", "de_DE.UTF-8", "=6", "=2"};
    const CommandResult set = Run(RoadAnswers(byValue) + "batch-dialog " + kCommand + "\n", byValue.lang);
    EXPECT_EQ(set.exitCode, 0) << set.err;
    EXPECT_THAT(set.out, HasSubstr(std::string("command ") + kCommand +
                                   ": parameters AcrobatVersion=6 Permissions=2580\n"));
}

}  // namespace
