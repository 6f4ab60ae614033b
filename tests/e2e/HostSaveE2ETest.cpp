// The host's own saves through acrohost with the plug-in: a protected file
// keeps the protection it was given, and a save that fails says why and
// fails its line, with real files checked by qpdf.
#include "PdfFixtures.h"
#include "TestSupport.h"
#include "../base/ScopedCurrentFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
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

const char kKeyHex[] = "00112233445566778899aabbccddeeff0f1e2d3c4b5a69788796a5b4c3d2e1f0";

// A PDF of three text pages with its own /ID, made by qpdf from PDF text.
void MakePdf(const std::string& path, const TempDir& scratch)
{
    std::vector<std::string> contents;
    for (int i = 0; i < 3; ++i)
        contents.push_back("BT /F1 18 Tf 72 720 Td (Saved page " + std::to_string(i + 1) + ") Tj ET");
    WriteFile(scratch.File("raw.pdf"), testsupport::PagesPdfText(contents));
    const CommandResult made = RunCommand({"qpdf", scratch.File("raw.pdf"), path});
    ASSERT_NE(2, made.exitCode) << made.err;
}

class HostSaveTest : public testing::Test {
protected:
    void SetUp() override
    {
        testsupport::WriteKeyFile(mConfig.Path(), kKeyHex);
        MakePdf(Work("plain.pdf"), mScripts);
    }

    std::string Work(const std::string& name) const { return mWork.File(name); }

    // Runs the script through acrohost with the plug-in folder, in the work folder.
    CommandResult Run(const std::string& script, const std::string& plugins = PLIMO_PLUGIN_DIR)
    {
        const std::string file = mScripts.File("script.txt");
        WriteFile(file, script);
        ScopedEnv config("XDG_CONFIG_HOME", mConfig.Path().c_str());
        testsupport::ScopedCurrentFolder here(mWork.Path());
        CommandResult r = RunCommand(
            {"timeout", "120", PLIMO_ACROHOST, "--plugins", plugins, "--dialog-timeout", "5", "run", file});
        EXPECT_NE(r.exitCode, 124) << "the host did not finish";
        EXPECT_THAT(r.err, Not(HasSubstr("QString::arg")));
        mOutputs.push_back(r.out + r.err);
        return r;
    }

    std::string Password(const std::string& label) const
    {
        return testsupport::DerivedPassword(kKeyHex, label, testsupport::PdfFileId(Work("plain.pdf")));
    }

    void ExpectNoSecretsPrinted()
    {
        for (const std::string& output : mOutputs) {
            EXPECT_THAT(output, Not(HasSubstr(kKeyHex)));
            EXPECT_THAT(output, Not(HasSubstr(Password("user"))));
            EXPECT_THAT(output, Not(HasSubstr(Password("owner"))));
        }
    }

    TempDir mConfig;
    TempDir mWork;
    TempDir mScripts;
    TempDir mPlugins;  // an empty plug-in folder: the host alone
    std::vector<std::string> mOutputs;
};

// ---- A later save keeps the protection -------------------------------------------

struct KeepCase {
    const char* name;
    bool task;           // protected by a task file, else by "Save encrypted document"
    int level;           // the compatibility level
    bool saveAs;         // the later save is "saveas", else "save"
    const char* method;  // what qpdf shows: "\"RC4\"" or "\"AESv2\""
};

void PrintTo(const KeepCase& c, std::ostream* out)
{
    *out << c.name;
}

class HostSaveKeeps : public HostSaveTest, public testing::WithParamInterface<KeepCase> {};

TEST_P(HostSaveKeeps, ALaterHostSaveKeepsRevisionMethodKeyLengthPermissionsAndVersion)
{
    const KeepCase& c = GetParam();
    const std::string protectedFile = Work("protected.pdf");
    if (c.task) {
        WriteFile(Work("Task1.vbc"),
                  "[VEXAMONT Control File]\nGuid={00000000-0000-1100-8000-0000C06B5161}\n"
                  "Description=VEXA Plimo Pdf Task File\nVersion=1.00\nEncoding=UTF-8\n\n"
                  "[Task]\nState=Request\nMajorVersion=11\nMinorVersion=15\n\n[Parameter]\ni=" +
                      Work("plain.pdf") + "\no=" + protectedFile + "\ncomp=" + std::to_string(c.level) +
                      "\nperm=PRINT_LOW,COPY\n");
        const CommandResult task = Run("idle 7\n");
        EXPECT_EQ(0, task.exitCode) << task.err;
        ASSERT_THAT(ReadFile(Work("Task1.vbc")), HasSubstr("State=Finished"));
    } else {
        const CommandResult author =
            Run("open " + Work("plain.pdf") + "\ndialog-click FrmSecurity viewPermissions\n"
                "dialog-choose FrmPermissions compatibility \"Acrobat " + std::to_string(c.level) +
                " or higher\"\ndialog-choose FrmPermissions printing \"High Resolution\"\n"
                "dialog-tick FrmPermissions copying\ndialog-click FrmPermissions ok\ndialog-click FrmSecurity ok\n"
                "answer-save " + protectedFile + "\nexec VEXA:SaveEncPDF\n");
        EXPECT_EQ(0, author.exitCode) << author.err;
    }
    ASSERT_TRUE(testsupport::FileExists(protectedFile));
    const std::string before = testsupport::PdfEncryptionSummary(protectedFile, Password("user"));
    EXPECT_THAT(before, HasSubstr(std::string(" R=") + (c.level == 5 ? "3" : "4") + " "));
    EXPECT_THAT(before, HasSubstr(std::string(" streammethod=") + c.method + " stringmethod=" + c.method));

    const std::string target = c.saveAs ? Work("later.pdf") : protectedFile;
    const CommandResult later =
        Run("open " + protectedFile + "\n" + (c.saveAs ? "saveas " + target : std::string("save")) + "\n");
    EXPECT_EQ(0, later.exitCode) << later.err;
    EXPECT_THAT(later.out, HasSubstr("saved " + target));
    EXPECT_EQ(before, testsupport::PdfEncryptionSummary(target, Password("user")));
    EXPECT_EQ(before, testsupport::PdfEncryptionSummary(target, Password("owner")));
    const CommandResult check = RunCommand({"qpdf", "--check", "--password=" + Password("owner"), target});
    EXPECT_EQ(0, check.exitCode) << check.err;
    // Readers with the key still open it with no password typed.
    const CommandResult reader = Run("open " + target + "\ndocs\n");
    EXPECT_THAT(reader.out, HasSubstr("doc 1 " + target + " active"));
    ExpectNoSecretsPrinted();
}

INSTANTIATE_TEST_SUITE_P(
    Roads, HostSaveKeeps,
    testing::Values(KeepCase{"Task5Save", true, 5, false, "\"RC4\""},
                    KeepCase{"Task5SaveAs", true, 5, true, "\"RC4\""},
                    KeepCase{"Task6Save", true, 6, false, "\"RC4\""}, KeepCase{"Task6SaveAs", true, 6, true, "\"RC4\""},
                    KeepCase{"Task7Save", true, 7, false, "\"AESv2\""},
                    KeepCase{"Task7SaveAs", true, 7, true, "\"AESv2\""},
                    KeepCase{"Author6Save", false, 6, false, "\"RC4\""},
                    KeepCase{"Author6SaveAs", false, 6, true, "\"RC4\""},
                    KeepCase{"Author7Save", false, 7, false, "\"AESv2\""},
                    KeepCase{"Author7SaveAs", false, 7, true, "\"AESv2\""}),
    [](const testing::TestParamInfo<KeepCase>& info) { return std::string(info.param.name); });

// ---- A failed save says why and fails its line -------------------------------------

// A file system of its own (tmpfs) at `where`, read-only or small; the test
// is skipped where this process may not mount.
class OwnFileSystem {
public:
    OwnFileSystem(const std::string& where, bool readOnly) : mWhere(where)
    {
        ::mkdir(mWhere.c_str(), 0700);
        mMounted = ::mount("tmpfs", mWhere.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0),
                           "size=64k,mode=0777") == 0;
        mError = errno;
    }
    ~OwnFileSystem()
    {
        if (mMounted)
            ::umount2(mWhere.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mMounted; }
    std::string Error() const { return std::strerror(mError); }
    // Leaves no room.
    void Fill()
    {
        const int fd = ::open((mWhere + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const std::string block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    }

private:
    std::string mWhere;
    bool mMounted = false;
    int mError = 0;
};

// Where the target goes: a folder of a read-only file system, one that does
// not exist, or one of a full file system.
enum class Place { ReadOnly, Missing, Full };

struct FailCase {
    const char* name;
    Place place;
    const char* folder;  // below the work folder
    const char* cause;   // the system's text in the host's error
    bool plugIn;
};

void PrintTo(const FailCase& c, std::ostream* out)
{
    *out << c.name;
}

class HostSaveFails : public HostSaveTest, public testing::WithParamInterface<FailCase> {};

TEST_P(HostSaveFails, SaveAsThatCannotWriteNamesTheCauseFailsTheLineAndLeavesNoFile)
{
    const FailCase& c = GetParam();
    const std::string folder = Work(c.folder);
    std::unique_ptr<OwnFileSystem> own;
    if (c.place != Place::Missing) {
        own = std::make_unique<OwnFileSystem>(folder, c.place == Place::ReadOnly);
        if (!own->Mounted())
            GTEST_SKIP() << "no tmpfs can be mounted here: " << own->Error();
        if (c.place == Place::Full)
            own->Fill();
    }
    const std::vector<std::string> namesBefore = testsupport::SortedFiles({folder});
    const std::string target = folder + "/copy.pdf";
    const CommandResult r = Run("open " + Work("plain.pdf") + "\nsaveas " + target + "\ndocs\n",
                                c.plugIn ? PLIMO_PLUGIN_DIR : mPlugins.Path());
    EXPECT_EQ(1, r.exitCode) << r.out << r.err;
    EXPECT_THAT(r.err, HasSubstr("script.txt:2: saveas: host error: The document could not be saved (" + target +
                                 ": " + c.cause + ")"));
    EXPECT_THAT(r.out, Not(HasSubstr("saved " + target)));
    EXPECT_THAT(r.out, HasSubstr("doc 1 " + Work("plain.pdf") + " active")) << "the host goes on";
    EXPECT_EQ(namesBefore, testsupport::SortedFiles({folder})) << "no file and no temporary file";
}

INSTANTIATE_TEST_SUITE_P(
    Targets, HostSaveFails,
    testing::Values(FailCase{"ReadOnlyWithPlugIn", Place::ReadOnly, "readonly", "Read-only file system", true},
                    FailCase{"ReadOnlyHostAlone", Place::ReadOnly, "readonly", "Read-only file system", false},
                    FailCase{"MissingWithPlugIn", Place::Missing, "missing", "No such file or directory", true},
                    FailCase{"MissingHostAlone", Place::Missing, "missing", "No such file or directory", false},
                    FailCase{"FullWithPlugIn", Place::Full, "small", "No space left on device", true},
                    FailCase{"FullHostAlone", Place::Full, "small", "No space left on device", false}),
    [](const testing::TestParamInfo<FailCase>& info) { return std::string(info.param.name); });

// ---- A damaged file saved by a task ----------------------------------------------

// Element 0 of the /ID of a file's first trailer, read from its bytes (the
// trailer is not encrypted); empty when there is none.
std::string FirstIdOf(const std::string& path)
{
    const std::string bytes = ReadFile(path);
    const size_t at = bytes.find("/ID [");
    if (at == std::string::npos)
        return std::string();
    return testsupport::PdfStringAt(bytes, bytes.find_first_of("<(", at));
}

struct DamagedCase {
    const char* source;  // "text" or "valgrind"
    unsigned seed;
};

void PrintTo(const DamagedCase& c, std::ostream* out)
{
    *out << c.source << " seed " << c.seed;
}

class HostSaveDamaged : public HostSaveTest, public testing::WithParamInterface<DamagedCase> {};

// A damaged input that qpdf cannot linearize: a task that logs SUCCESS wrote
// the pages and the text of each page that qpdf's own plain rewrite keeps.
TEST_P(HostSaveDamaged, ATaskThatLogsSuccessWroteEveryPageThatQpdfKeeps)
{
    const DamagedCase& c = GetParam();
    const std::string source = std::string(c.source) == "text" ? hostfixtures::TextPdf(mScripts.Path(), 150)
                                                               : hostfixtures::ValgrindManual(mScripts.Path());
    if (source.empty())
        GTEST_SKIP() << "valgrind's manual is not installed (package valgrind)";
    const std::string damaged = Work("damaged.pdf");
    WriteFile(damaged, hostfixtures::Flipped(source, c.seed, 10));
    const CommandResult linearized = RunCommand({"qpdf", "--linearize", damaged, mScripts.File("linearized.pdf")});
    ASSERT_EQ(2, linearized.exitCode) << "the case must be one that qpdf cannot linearize";
    const std::string reference = mScripts.File("by-qpdf.pdf");
    const CommandResult plain = RunCommand({"qpdf", damaged, reference});
    ASSERT_NE(2, plain.exitCode) << "qpdf's own rewrite is the measure";

    const std::string output = Work("out.pdf");
    WriteFile(Work("Task1.vbc"),
              "[VEXAMONT Control File]\nGuid={00000000-0000-1100-8000-0000C06B5161}\n"
              "Description=VEXA Plimo Pdf Task File\nVersion=1.00\nEncoding=UTF-8\n\n"
              "[Task]\nState=Request\nMajorVersion=11\nMinorVersion=15\n\n[Parameter]\ni=" +
                  damaged + "\no=" + output + "\ncomp=6\n");
    Run("idle 7\n");
    const std::string task = ReadFile(Work("Task1.vbc"));
    RecordProperty("saved", task.find("SUCCESS") != std::string::npos ? "yes" : "no");
    if (task.find("SUCCESS") == std::string::npos) {
        // Refused with the host's reason, and nothing written.
        EXPECT_THAT(task, HasSubstr("The file is damaged"));
        EXPECT_FALSE(testsupport::FileExists(output)) << task;
        return;
    }
    const std::string owner = testsupport::DerivedPassword(kKeyHex, "owner", FirstIdOf(output));
    size_t expectedPages = 0;
    size_t savedPages = 0;
    const std::vector<std::string> expected = hostfixtures::PageTexts(reference, "", expectedPages);
    const std::vector<std::string> saved = hostfixtures::PageTexts(output, owner, savedPages);
    EXPECT_EQ(expectedPages, savedPages);
    ASSERT_EQ(expected.size(), saved.size());
    for (size_t page = 0; page < expected.size(); ++page)
        EXPECT_EQ(expected[page], saved[page]) << "page " << page + 1;
    for (const std::string& printed : mOutputs)
        EXPECT_THAT(printed, Not(HasSubstr(owner)));
}

INSTANTIATE_TEST_SUITE_P(FlippedBits, HostSaveDamaged,
                         testing::Values(DamagedCase{"text", 1}, DamagedCase{"text", 45}, DamagedCase{"text", 147},
                                         DamagedCase{"text", 165}, DamagedCase{"valgrind", 35},
                                         DamagedCase{"valgrind", 598}),
                         [](const testing::TestParamInfo<DamagedCase>& info) {
                             return std::string(info.param.source) + "_" + std::to_string(info.param.seed);
                         });

}  // namespace

namespace {

// ---- A written file that needs repair is no saved file ---------------------------

// Inputs whose protected, linearized write by qpdf is broken: a string in
// the trailer, which qpdf writes at another length in each pass.
enum class Unsound {
    ManualInfoFlipped,  // valgrind's manual, the R of its /Info reference flipped
    TextInfoFlipped,    // a generated text document, flipped likewise
    TextTrailerString   // a generated text document, clean, a string in its trailer
};

struct UnsoundCase {
    const char* name;
    Unsound input;
    bool task;  // protected by a task file, else by "Save encrypted document"
};

void PrintTo(const UnsoundCase& c, std::ostream* out)
{
    *out << c.name;
}

class HostSaveUnsound : public HostSaveTest, public testing::WithParamInterface<UnsoundCase> {};

// The task logs SUCCESS, and the author's save succeeds, only with a file
// that reads without repair: written again without linearization, as the
// host says, and as clean as qpdf's own plain rewrite of the input.
TEST_P(HostSaveUnsound, ASaveSucceedsOnlyWithAFileThatReadsWithoutRepair)
{
    const UnsoundCase& c = GetParam();
    std::string bytes;
    if (c.input == Unsound::ManualInfoFlipped) {
        const std::string manual = hostfixtures::ValgrindManual(mScripts.Path());
        if (manual.empty())
            GTEST_SKIP() << "valgrind's manual is not installed (package valgrind)";
        bytes = hostfixtures::InfoReferenceFlipped(ReadFile(manual));
    } else if (c.input == Unsound::TextInfoFlipped) {
        bytes = hostfixtures::InfoReferenceFlipped(hostfixtures::ClassicTextPdf(30));
    } else {
        bytes = hostfixtures::ClassicTextPdf(30, "/Note (from the producer)");
    }
    const std::string input = Work("input.pdf");
    WriteFile(input, bytes);
    const std::string byQpdf = mScripts.File("by-qpdf.pdf");
    RunCommand({"qpdf", "--encrypt", "u", "o", "128", "--use-aes=y", "--", "--linearize", "--object-streams=disable",
                input, byQpdf});
    const CommandResult broken = RunCommand({"qpdf", "--check", "--password=o", byQpdf});
    ASSERT_THAT(broken.err, HasSubstr("xref not found")) << "the case must be one that qpdf writes broken";
    const std::string plain = mScripts.File("plain.pdf");
    RunCommand({"qpdf", input, plain});
    const CommandResult plainCheck = RunCommand({"qpdf", "--check", plain});

    const std::string output = Work("out.pdf");
    CommandResult r;
    if (c.task) {
        WriteFile(Work("Task1.vbc"),
                  "[VEXAMONT Control File]\nGuid={00000000-0000-1100-8000-0000C06B5161}\n"
                  "Description=VEXA Plimo Pdf Task File\nVersion=1.00\nEncoding=UTF-8\n\n"
                  "[Task]\nState=Request\nMajorVersion=11\nMinorVersion=15\n\n[Parameter]\ni=" +
                      input + "\no=" + output + "\ncomp=7\n");
        r = Run("idle 7\n");
        const std::string task = ReadFile(Work("Task1.vbc"));
        EXPECT_THAT(task, HasSubstr("State=Finished"));
        EXPECT_THAT(task, HasSubstr("SUCCESS"));
    } else {
        r = Run("open " + input + "\ndialog-click FrmSecurity ok\nanswer-save " + output +
                "\nexec VEXA:SaveEncPDF\n");
    }
    EXPECT_EQ(0, r.exitCode) << r.err;
    EXPECT_THAT(r.err, HasSubstr(output + ": saved without linearization: the written file does not read back"));
    const std::string owner = testsupport::DerivedPassword(kKeyHex, "owner", FirstIdOf(output));
    const CommandResult check = RunCommand({"qpdf", "--check", "--password=" + owner, output});
    EXPECT_EQ(plainCheck.exitCode, check.exitCode) << check.out << check.err;
    EXPECT_EQ(testsupport::CountOccurrences(plainCheck.err, "WARNING"),
              testsupport::CountOccurrences(check.err, "WARNING"))
        << check.err;
    EXPECT_THAT(check.err, Not(HasSubstr("damaged")));
    EXPECT_THAT(check.out, HasSubstr("File is not linearized"));
    EXPECT_EQ(RunCommand({"qpdf", "--show-npages", plain}).out,
              RunCommand({"qpdf", "--show-npages", "--password=" + owner, output}).out);
    for (const std::string& printed : mOutputs)
        EXPECT_THAT(printed, Not(HasSubstr(owner)));
}

INSTANTIATE_TEST_SUITE_P(
    TrailerStrings, HostSaveUnsound,
    testing::Values(UnsoundCase{"TaskManualInfoFlipped", Unsound::ManualInfoFlipped, true},
                    UnsoundCase{"AuthorManualInfoFlipped", Unsound::ManualInfoFlipped, false},
                    UnsoundCase{"TaskTextInfoFlipped", Unsound::TextInfoFlipped, true},
                    UnsoundCase{"AuthorTextInfoFlipped", Unsound::TextInfoFlipped, false},
                    UnsoundCase{"TaskTextTrailerString", Unsound::TextTrailerString, true},
                    UnsoundCase{"AuthorTextTrailerString", Unsound::TextTrailerString, false}),
    [](const testing::TestParamInfo<UnsoundCase>& info) { return std::string(info.param.name); });

}  // namespace
