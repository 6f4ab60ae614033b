// Batch sequences of the plug-in's command "VEXA_PlimoEncryptCmd" run by the
// stand-in host (acrohost scripts) over real PDF files. Every saved file is
// checked with qpdf under the passwords derived independently (openssl,
// testsupport) from the key file and the input's identifier.
#include "TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::CommandResult;
using testsupport::FileExists;
using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::WriteFile;
using ::testing::HasSubstr;
using ::testing::Not;

// SetUp writes this value to the key file and Password derives the expected passwords from it, so
// both sides of every comparison depend on the same digits. TearDown also searches the host's
// output for it.
const char kKeyHex[] = "a1b2c3d4e5f60718293a4b5c6d7e8f90112233445566778899aabbccddeeff00";
const char kCommand[] = "VEXA_PlimoEncryptCmd";

// Writes a one-page PDF whose page shows `marker`; `catalogExtra` goes into
// the catalog dictionary. qpdf rewrites it (warning that it has no cross-reference
// table), giving it an identifier of its own.
void WritePdf(const std::string& path, const std::string& marker, const std::string& catalogExtra,
              const TempDir& scratch)
{
    // The marker goes into a PDF string literal unescaped, so a parenthesis or backslash in it
    // would change or break the page content.
    const std::string content = "BT /F1 12 Tf 72 720 Td (" + marker + ") Tj ET";
    // catalogExtra is pasted in as it stands and must therefore be complete key and value pairs.
    // /Length is the size of the content alone, without the line break before endstream, and /Size
    // 6 is one more than the highest object number, 5.
    const std::string text =
        "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R " + catalogExtra +
        " >> endobj\n2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
        "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >> endobj\n4 0 obj << /Length " +
        std::to_string(content.size()) + " >> stream\n" + content +
        "\nendstream endobj\n5 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> endobj\n"
        "trailer << /Size 6 /Root 1 0 R >>\n%%EOF\n";
    // The unfinished source goes to the scratch folder, so only the file that qpdf rewrote lands
    // beside the other inputs.
    const std::string raw = scratch.File("raw-" + marker + ".pdf");
    WriteFile(raw, text);
    const int exitCode = RunCommand({"qpdf", raw, path}).exitCode;
    // qpdf exits with 3 when it succeeded with warnings, which the missing cross-reference table
    // causes. A failed assertion returns from this helper only; Pdf still hands the path to the
    // test.
    ASSERT_TRUE(exitCode == 0 || exitCode == 3) << path;
}

// Answers the first capture group of the first match, so the pattern must have a group. No match
// gives an empty string, which callers take as "not shown".
std::string Match(const std::string& text, const std::string& pattern)
{
    std::smatch match;
    return std::regex_search(text, match, std::regex(pattern)) ? match[1].str() : std::string();
}

// The encryption of a saved file as qpdf shows it under a password.
struct Shown {
    std::string as;          // "user", "owner" or "" (the password did not open it)
    int revision = 0;
    std::string method;      // "AESv2", "RC4"; qpdf names none at revision 3
    std::uint32_t bits = 0;  // the permission bits of /P, reserved bits left out
};

// Parses only the standard output of qpdf. When the password does not open the file the patterns
// find nothing and the result keeps its empty and zero values, so a refused password shows up as
// an empty `as` and not as a failure here.
Shown Show(const std::string& pdf, const std::string& password)
{
    const CommandResult r = RunCommand({"qpdf", "--password=" + password, "--show-encryption", pdf});
    Shown s;
    s.as = Match(r.out, "Supplied password is (user|owner) password");
    const std::string revision = Match(r.out, "R = (\\d+)");
    // std::stoi throws on an empty string, hence the test first.
    s.revision = revision.empty() ? 0 : std::stoi(revision);
    s.method = Match(r.out, "stream encryption method: (\\S+)");
    const std::string p = Match(r.out, "P = (-?\\d+)");
    // qpdf prints /P as a signed number, usually negative because the reserved high bits are set.
    // For example, -1340 is 0xFFFFFAC4 as 32 bits, and the mask 0xF3C leaves 0xA04.
    s.bits = p.empty() ? 0 : static_cast<std::uint32_t>(std::stol(p)) & 0xF3Cu;
    return s;
}

class BatchE2ETest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::WriteKeyFile(mConfig.Path(), kKeyHex);
    }

    std::string KeyPath() const { return mConfig.File("PlimoPdf/password.key"); }
    std::string In(const std::string& name) const { return mWork.File(name); }
    // Must name the same folder that Batch gives to the host as its target.
    std::string Out(const std::string& name) const { return mWork.File("out/" + name); }

    // A PDF in the work folder; answers its path.
    std::string Pdf(const std::string& name, const std::string& catalogExtra = std::string())
    {
        // The marker is the name up to its first dot, so "doc.pdf" shows "doc"; a name without a
        // dot is used whole.
        WritePdf(In(name), name.substr(0, name.find('.')), catalogExtra, mScratch);
        return In(name);
    }

    // Runs the script lines through acrohost with the plug-in; without
    // `withHome` neither HOME nor XDG_CONFIG_HOME is set.
    CommandResult Run(const std::vector<std::string>& lines, bool withHome = true)
    {
        std::string script;
        // The order of the lines matters: parameters and dialog answers have to stand before the
        // command that uses them.
        for (const std::string& line : lines)
            script += line + "\n";
        // Each run overwrites the script, so one test can call Run several times.
        WriteFile(mScratch.File("script.txt"), script);
        // The ScopedEnv objects must live until RunCommand returns, because the host inherits the
        // environment when it starts. This one leads the plug-in to the folder where SetUp put the
        // key file.
        ScopedEnv config("XDG_CONFIG_HOME", withHome ? mConfig.Path().c_str() : nullptr);
        // Optional because HOME is touched only when the test asks for a run without it; otherwise
        // the host sees the HOME of the test process.
        std::optional<ScopedEnv> home;
        if (!withHome)
            home.emplace("HOME", nullptr);
        // Qt's offscreen platform lets the settings dialogs be created on a machine without a
        // display.
        ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
        // Qt prints a warning on standard error when this variable is not set.
        ScopedEnv runtime("XDG_RUNTIME_DIR", mScratch.Path().c_str());
        const CommandResult r =
            RunCommand({PLIMO_ACROHOST, "--plugins", PLIMO_PLUGIN_DIR, "run", mScratch.File("script.txt")});
        // Both streams are kept, since TearDown has to find a leaked key or password in either.
        mTexts.push_back(r.out + r.err);
        return r;
    }

    std::string Batch(const std::vector<std::string>& files) const { return BatchInto(mWork.File("out"), files); }

    static std::string BatchInto(const std::string& folder, const std::vector<std::string>& files)
    {
        std::string line = std::string("batch ") + kCommand + " " + folder;
        for (const std::string& file : files)
            line += " " + file;
        return line;
    }

    // The label is "user" or "owner". `input` must be the original document and not its saved
    // copy, because the expected password rests on the identifier of the input. Nothing here comes
    // from the plug-in's own output.
    std::string Password(const std::string& label, const std::string& input) const
    {
        return testsupport::DerivedPassword(kKeyHex, label, testsupport::PdfFileId(input));
    }

    // The saved copy of `input` (in the out folder under its name, or at
    // `saved`) is protected at the revision, method and permission bits with
    // the passwords derived for `input`.
    void ExpectProtected(const std::string& input, int revision, const std::string& method,
                         std::uint32_t bits, const std::string& saved = std::string())
    {
        const std::string output = saved.empty() ? Out(input.substr(input.rfind('/') + 1)) : saved;
        ASSERT_TRUE(FileExists(output)) << output;
        EXPECT_EQ(RunCommand({"qpdf", "--requires-password", output}).exitCode, 0) << output;
        const std::string user = Password("user", input);
        const std::string owner = Password("owner", input);
        ASSERT_FALSE(user.empty());
        mPasswords.push_back(user);
        mPasswords.push_back(owner);
        const Shown shown = Show(output, user);
        EXPECT_EQ(shown.as, "user") << output;
        EXPECT_EQ(shown.revision, revision) << output;
        EXPECT_EQ(shown.method, method) << output;
        EXPECT_EQ(shown.bits, bits) << output;
        EXPECT_EQ(Show(output, owner).as, "owner") << output;
        EXPECT_EQ(RunCommand({"qpdf", "--check", "--password=" + user, output}).exitCode, 0) << output;
    }

    void TearDown() override
    {
        // Neither the key nor any password reaches the terminal, and no
        // message is formatted with an argument it has no place for.
        for (const std::string& text : mTexts) {
            EXPECT_THAT(text, Not(HasSubstr("QString::arg")));
            EXPECT_THAT(text, Not(HasSubstr(kKeyHex)));
            for (const std::string& password : mPasswords)
                EXPECT_THAT(text, Not(HasSubstr(password)));
        }
    }

    // Stands in for XDG_CONFIG_HOME and holds PlimoPdf/password.key.
    TempDir mConfig;
    // Holds the inputs, and the saved copies under "out".
    TempDir mWork;
    // Holds the raw PDFs and the script, and serves as XDG_RUNTIME_DIR.
    TempDir mScratch;
    // One entry for each call of Run, standard output followed by standard error.
    std::vector<std::string> mTexts;
    std::vector<std::string> mPasswords;
};

// Lines of `text` from the first that contains `from` up to the next that
// contains `to`, both included.
std::vector<std::string> Block(const std::string& text, const std::string& from, const std::string& to)
{
    // Stays empty if no line contains `from`. If `to` never follows, the block runs to the end of
    // the text.
    std::vector<std::string> lines;
    size_t pos = 0;
    bool in = false;
    while (pos < text.size()) {
        const size_t end = text.find('\n', pos);
        // The last line may lack its line break; then the rest of the text is the line and `pos`
        // moves to the end to stop the loop.
        const std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? text.size() : end + 1;
        if (!in && line.find(from) != std::string::npos)
            in = true;
        if (in) {
            lines.push_back(line);
            // The opening line is tested too, so a block can consist of a single line.
            if (line.find(to) != std::string::npos)
                break;
        }
    }
    return lines;
}

TEST_F(BatchE2ETest, DefaultParametersProtectEveryDocumentWithItsOwnPasswords)
{
    const std::vector<std::string> inputs = {Pdf("a.pdf"), Pdf("b.pdf"), Pdf("c.pdf")};
    const CommandResult r = Run({Batch(inputs)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("command handler VEXA_PlimoEncryptCmd registered\n"));
    EXPECT_THAT(r.out, HasSubstr(std::string("command ") + kCommand + ": parameters (none)\n"));
    for (const std::string& input : inputs) {
        EXPECT_THAT(r.out, HasSubstr(input + ": reset answered 0 (ready)\n"));
        // No permission is requested, yet 0x200 is expected in /P, as that bit is written at
        // revision 4 regardless. The catalog entry checked below keeps the requested value, 0.
        ExpectProtected(input, 4, "AESv2", 0x200);
        // The catalog is read from the saved copy, but the password still comes from the
        // identifier of the input.
        const std::string catalog = testsupport::PdfCatalog(Out(input.substr(input.rfind('/') + 1)),
                                                            Password("user", input));
        EXPECT_THAT(catalog, HasSubstr("/VEXASecurity << /Plimo << /Perms 0 /V 6 >> >>")) << catalog;
    }
    // Proves that the passwords differ between documents of one sequence; ExpectProtected alone
    // would not notice if they were shared.
    EXPECT_EQ(Show(Out("b.pdf"), Password("user", inputs[0])).as, "") << "a's password opens b";
    // The interactive policy shows the busy cursor while each document is worked on.
    EXPECT_THAT(r.out, HasSubstr("opened " + inputs[0] + "\ncursor 1112\nprogress: operation ended\ncursor 0\n"));
}

// One row of the parameter table: what the script sets, how the host prints it back, and what
// ExpectProtected must then find in the saved file.
struct ParamsCase {
    const char* name;
    // "Key=value" words as the script takes them; numbers may be decimal or hexadecimal.
    std::vector<std::string> entries;
    const char* printed;  // the parameters line
    int revision;
    // Empty at revision 3, where Show finds no method in the output of qpdf.
    const char* method;
    std::uint32_t bits;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ParamsCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const ParamsCase& c, std::ostream* os) { *os << c.name; }

// Gets the folders and helpers from the fixture and the table row from GetParam.
class BatchParamsTest : public BatchE2ETest, public ::testing::WithParamInterface<ParamsCase> {};

TEST_P(BatchParamsTest, ParametersSetByTheScriptChooseLevelAndPermissions)
{
    const ParamsCase& c = GetParam();
    const std::string input = Pdf("doc.pdf");
    std::string set = std::string("batch-params ") + kCommand;
    for (const std::string& entry : c.entries)
        set += " " + entry;
    // Setting and batch go into one script because each Run starts a new host process.
    const CommandResult r = Run({set, Batch({input})});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr(std::string("command ") + kCommand + ": set-params answered 0 (ready)\n"));
    // Printed after setting them and again when the sequence starts.
    const std::string printed = std::string("command ") + kCommand + ": parameters " + c.printed + "\n";
    // Joining the end of the answer line to the parameters line requires them to be adjacent, so
    // the values printed are those just after setting.
    EXPECT_THAT(r.out, HasSubstr("(ready)\n" + printed));
    EXPECT_THAT(r.out, HasSubstr(" file(s) into " + mWork.File("out") + "\n" + printed));
    ExpectProtected(input, c.revision, c.method, c.bits);
}

// The first row enters 0x804 and expects 2052 in decimal, with the entries printed in a different
// order than set; 0x804 with 0x200 gives 0xA04. In the second, 16 is 0x10 and gives 0x210. Level 5
// is written at revision 3, which does not add 0x200, so 4 stays 0x4. The last argument turns the
// row names into test names, which may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Params, BatchParamsTest,
    ::testing::Values(
        // 0x200 is always written at revision 4.
        ParamsCase{"Level6Print", {"Permissions=0x804", "AcrobatVersion=6"}, "AcrobatVersion=6 Permissions=2052",
                   4, "RC4", 0xA04},
        ParamsCase{"Level7ByDefault", {"Permissions=16"}, "Permissions=16", 4, "AESv2", 0x210},
        ParamsCase{"Level5", {"AcrobatVersion=5", "Permissions=4"}, "AcrobatVersion=5 Permissions=4", 3, "", 0x4}),
    [](const ::testing::TestParamInfo<ParamsCase>& info) { return std::string(info.param.name); });

TEST_F(BatchE2ETest, PropertiesAreAllOrOnlyThoseAskedFor)
{
    // Three queries in one run: without names, with one name, and with a known name beside an
    // unknown one.
    const CommandResult r = Run({std::string("batch-props ") + kCommand, std::string("batch-props ") + kCommand +
                                                                             " Title",
                                 std::string("batch-props ") + kCommand + " CanBatch NoSuchProperty"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string head = std::string("command ") + kCommand + ": properties ";
    // The list is matched from its heading to the line break, so an added, missing or reordered
    // property fails the test.
    EXPECT_THAT(r.out, HasSubstr(head +
                                 "CanBatch=true CanDescribeParams=false CanShowDialog=true "
                                 "GenericTitle=\"Encrypt multiple files\" GroupTitle=\"Carobel\" Title=\"Title\"\n"));
    EXPECT_THAT(r.out, HasSubstr(head + "Title=\"Title\"\n"));
    // A key the command does not know stays as the host asked it.
    EXPECT_THAT(r.out, HasSubstr(head + "CanBatch=true NoSuchProperty=(null)\n"));
}

TEST_F(BatchE2ETest, StoredSettingsKeepTheirPermissionsWhileTheLevelComesFromTheParameters)
{
    // The stored 2052 is 0x804 and differs from the Permissions=0 of the script, so the expected
    // 0xA04 shows which of the two was used. RC4 shows that AcrobatVersion=6 still came from the
    // parameters.
    const std::string stored = Pdf("stored.pdf", "/VEXASecurity << /Plimo << /V 6 /Perms 2052 >> >>");
    const std::string plain = Pdf("plain.pdf");
    // The document with stored settings goes first. If its permissions stayed behind, the plain
    // one would show 0xA04 and not 0x200.
    const CommandResult r =
        Run({std::string("batch-params ") + kCommand + " Permissions=0 AcrobatVersion=6", Batch({stored, plain})});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ExpectProtected(stored, 4, "RC4", 0xA04);
    // Nothing of the first document carries over to the next.
    ExpectProtected(plain, 4, "RC4", 0x200);
}

TEST_F(BatchE2ETest, FailedDocumentsAreNotSavedAndTheSequenceGoesOn)
{
    const std::string first = Pdf("first.pdf");
    // A settings dictionary whose version is no number: the host raises
    // while the command reads it.
    const std::string broken = Pdf("broken.pdf", "/VEXASecurity << /Plimo << /V (six) /Perms 0 >> >>");
    const std::string notPdf = In("text.pdf");
    WriteFile(notPdf, "no PDF at all\n");
    const std::string last = Pdf("last.pdf");
    const CommandResult r = Run({Batch({first, broken, notPdf, last})});
    EXPECT_EQ(r.exitCode, 1);
    // The line fails and names the files whose documents were not saved.
    EXPECT_THAT(r.err, HasSubstr(":1: batch: 2 of 4 document(s) not saved: " + broken + " " + notPdf + "\n"));
    // The busy cursor stays after the failed work until cancel restores it.
    EXPECT_EQ(Block(r.out, "opened " + broken, "closed " + broken),
              (std::vector<std::string>{"opened " + broken, "cursor 1112",
                                        "report error (type 2, code 0x40000003): The Cos object has the wrong type (not a number)",
                                        "progress: operation ended",
                                        "cursor 0", std::string("batch ") + kCommand + ": " + broken +
                                                        ": cancel answered 3 (cancelled)",
                                        std::string("batch ") + kCommand + ": " + broken +
                                            ": work answered 4 (in error); not saved",
                                        "closed " + broken}));
    EXPECT_THAT(r.out, HasSubstr(notPdf + " was not opened"));
    EXPECT_FALSE(FileExists(Out("broken.pdf")));
    EXPECT_FALSE(FileExists(Out("text.pdf")));
    ExpectProtected(first, 4, "AESv2", 0x200);
    ExpectProtected(last, 4, "AESv2", 0x200);
}

TEST_F(BatchE2ETest, RefusedKeyFileIsReportedForEachDocumentAndNothingIsSaved)
{
    const std::vector<std::string> inputs = {Pdf("a.pdf"), Pdf("b.pdf")};
    ASSERT_EQ(::chmod(KeyPath().c_str(), 0644), 0);
    const CommandResult refused = Run({Batch(inputs)});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_THAT(refused.err, HasSubstr(":1: batch: 2 of 2 document(s) not saved: "));
    const std::string report = "report error (type 2, code 0x00000000): The document was not protected because "
                               "its passwords could not be produced.\n\n(The key file \"" +
                               KeyPath() + "\" can be read by other users";
    for (const std::string& input : inputs) {
        const std::vector<std::string> block = Block(refused.out, "opened " + input, "closed " + input);
        const std::string text = [&] {
            std::string joined;
            for (const std::string& line : block)
                joined += line + "\n";
            return joined;
        }();
        EXPECT_THAT(text, HasSubstr(report)) << text;
        EXPECT_THAT(text, HasSubstr(input + ": work answered 4 (in error); not saved\n")) << text;
    }
    EXPECT_FALSE(FileExists(Out("a.pdf")));
    EXPECT_FALSE(FileExists(Out("b.pdf")));

    // With the key private again the same documents are protected.
    ASSERT_EQ(::chmod(KeyPath().c_str(), 0600), 0);
    const CommandResult again = Run({Batch(inputs)});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_THAT(again.out, Not(HasSubstr("report ")));
    for (const std::string& input : inputs)
        ExpectProtected(input, 4, "AESv2", 0x200);
}

TEST_F(BatchE2ETest, ErrorOtherThanAHostErrorIsReportedAndTheDocumentNotSaved)
{
    const std::vector<std::string> inputs = {Pdf("a.pdf"), Pdf("b.pdf")};
    // Without HOME and XDG_CONFIG_HOME the product settings cannot be found.
    const CommandResult r = Run({Batch(inputs)}, false);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr(":1: batch: 2 of 2 document(s) not saved: "));
    EXPECT_EQ(r.err.find("exception"), std::string::npos) << r.err;
    for (const std::string& input : inputs) {
        const std::vector<std::string> block = Block(r.out, "opened " + input, "closed " + input);
        ASSERT_GE(block.size(), 3u) << r.out;
        EXPECT_EQ(block[2].rfind("report error (type 2, code 0x00000000): PlimoPdf: fatal error VX1002", 0), 0u)
            << block[2];
        EXPECT_THAT(r.out, HasSubstr(input + ": cancel answered 3 (cancelled)\n"));
        EXPECT_THAT(r.out, HasSubstr(input + ": work answered 4 (in error); not saved\n"));
    }
    EXPECT_FALSE(FileExists(Out("a.pdf")));
    EXPECT_FALSE(FileExists(Out("b.pdf")));
}

// The entries and boxes that the permissions dialog shows as chosen, from a
// dialog-print of it: "compatibility=Acrobat 7 or higher", "copying=unticked".
std::vector<std::string> ChosenPermissions(const std::string& out)
{
    std::vector<std::string> chosen;
    // Both patterns capture the control's name first and its state second, which lets one
    // push_back serve either. For a check box the quoted label is skipped and "ticked" or
    // "unticked" is taken. They are static so that they are compiled once.
    static const std::regex combo("^  combo box (\\w+) \"([^\"]*)\" of ");
    static const std::regex box("^  check box (\\w+) \"[^\"]*\" (ticked|unticked)");
    // The result keeps the order in which the dialog prints its controls, and the tests compare
    // that order as well.
    for (const std::string& line : Block(out, "dialog FrmPermissions \"", "button cancel")) {
        std::smatch match;
        if (std::regex_search(line, match, combo) || std::regex_search(line, match, box))
            chosen.push_back(match[1].str() + "=" + match[2].str());
    }
    return chosen;
}

// The dialog answers must stand before this line in a script, since they are queued for the dialog
// that it opens.
const char kDialog[] = "batch-dialog VEXA_PlimoEncryptCmd";

TEST_F(BatchE2ETest, SettingsDialogOfANewCommandSetsTheLevelAndPermissionsOfTheSequence)
{
    const std::vector<std::string> inputs = {Pdf("a.pdf"), Pdf("b.pdf")};
    // The permissions dialog is opened from within the security dialog, so its answers stand
    // between the click on viewPermissions and the final ok. The print comes before the choices
    // and thus shows the starting values.
    const CommandResult r = Run({
        "dialog-click FrmSecurity viewPermissions",
        "dialog-print FrmPermissions",
        "dialog-choose FrmPermissions compatibility \"Acrobat 6 or higher\"",
        "dialog-choose FrmPermissions printing \"High Resolution\"",
        "dialog-click FrmPermissions ok",
        "dialog-click FrmSecurity ok",
        kDialog,
        Batch(inputs),
    });
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // A queued answer that met no dialog would be named on standard error, which would mean that
    // the dialogs ran differently from the script.
    EXPECT_THAT(r.err, Not(HasSubstr("left unused")));
    // A new command's parameters are empty: no permissions, level 7.
    EXPECT_EQ(ChosenPermissions(r.out),
              (std::vector<std::string>{"compatibility=Acrobat 7 or higher", "printing=None", "changes=None",
                                        "copying=unticked", "accessibility=unticked"}))
        << r.out;
    // Choosing high resolution printing alone gives 2052, which is 0x804; with 0x200 added this
    // becomes the 0xA04 checked below.
    const std::string params = std::string("command ") + kCommand + ": parameters AcrobatVersion=6 Permissions=2052\n";
    EXPECT_THAT(r.out, HasSubstr("dialog FrmSecurity closed: accepted\ncommand " + std::string(kCommand) +
                                 ": show-dialog answered 0 (ready)\n" + params));
    EXPECT_THAT(r.out, HasSubstr(" file(s) into " + mWork.File("out") + "\n" + params));
    for (const std::string& input : inputs) {
        // 0x200 is always written at revision 4.
        ExpectProtected(input, 4, "RC4", 0xA04);
        const std::string catalog = testsupport::PdfCatalog(Out(input.substr(input.rfind('/') + 1)),
                                                            Password("user", input));
        EXPECT_THAT(catalog, HasSubstr("/Perms 2052")) << catalog;
    }
}

TEST_F(BatchE2ETest, CancelledSettingsDialogLeavesTheParameters)
{
    const std::string input = Pdf("doc.pdf");
    // The values chosen in the dialog all differ from the parameters set first, so anything kept
    // from the cancelled dialog would show in the printed parameters or the saved file.
    const CommandResult r = Run({
        std::string("batch-params ") + kCommand + " Permissions=0x804 AcrobatVersion=6",
        "dialog-click FrmSecurity viewPermissions",
        "dialog-print FrmPermissions",
        "dialog-choose FrmPermissions compatibility \"Acrobat 7 or higher\"",
        "dialog-choose FrmPermissions changes \"Any except extracting pages\"",
        "dialog-tick FrmPermissions copying",
        "dialog-click FrmPermissions ok",
        "dialog-click FrmSecurity cancel",
        kDialog,
        Batch({input}),
    });
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.err, Not(HasSubstr("left unused")));
    // The dialog starts from the parameters.
    EXPECT_EQ(ChosenPermissions(r.out),
              (std::vector<std::string>{"compatibility=Acrobat 6 or higher", "printing=High Resolution",
                                        "changes=None", "copying=unticked", "accessibility=unticked"}))
        << r.out;
    // The inner dialog was accepted, so it is the cancelling of the outer one that discards the
    // choices.
    EXPECT_THAT(r.out, HasSubstr("dialog FrmPermissions closed: accepted\n"));
    const std::string params = std::string("command ") + kCommand + ": parameters AcrobatVersion=6 Permissions=2052\n";
    // A cancelled dialog answers 4 (in error), yet the script goes on and the batch uses the
    // earlier parameters.
    EXPECT_THAT(r.out, HasSubstr("dialog FrmSecurity closed: rejected\ncommand " + std::string(kCommand) +
                                 ": show-dialog answered 4 (in error)\n" + params));
    EXPECT_THAT(r.out, HasSubstr(" file(s) into " + mWork.File("out") + "\n" + params));
    ExpectProtected(input, 4, "RC4", 0xA04);
}

TEST_F(BatchE2ETest, SilentPolicyLeavesTheCursorAlone)
{
    const std::string input = Pdf("doc.pdf");
    // The unknown policy comes last, after the batch has run. It is the fourth line of the script,
    // hence the ":4:" in the expected message.
    const CommandResult r = Run({"batch-ui silent", Batch({input}), "batch-ui interactive", "batch-ui loud"});
    EXPECT_THAT(r.out, HasSubstr("batch UI policy: silent\n"));
    // Covers the whole output, so neither the busy cursor nor its restoring may appear.
    EXPECT_THAT(r.out, Not(HasSubstr("cursor")));
    EXPECT_THAT(r.err, HasSubstr(":4: batch-ui: the UI policy is interactive or silent, not \"loud\""));
    ExpectProtected(input, 4, "AESv2", 0x200);
}

std::string Refused(const std::string& input, const std::string& why)
{
    return std::string("batch ") + kCommand + ": " + input + " refused: its output " + why + "; not saved\n";
}

TEST_F(BatchE2ETest, OutputThatIsAnInputIsRefusedAndTheOthersAreProtected)
{
    const std::string a = Pdf("a.pdf");
    const std::string b = Pdf("b.pdf");
    ::mkdir(In("elsewhere").c_str(), 0700);
    // Its output would replace b, an input of the same sequence.
    const std::string otherB = In("elsewhere/b.pdf");
    WritePdf(otherB, "otherb", std::string(), mScratch);
    const std::string c = In("elsewhere/c.pdf");
    WritePdf(c, "c", std::string(), mScratch);
    ::mkdir(In("sub").c_str(), 0700);
    ASSERT_EQ(::symlink(mWork.Path().c_str(), mScratch.File("link").c_str()), 0);
    const std::vector<std::pair<std::string, std::string>> originals = {
        {a, ReadFile(a)}, {b, ReadFile(b)}, {otherB, ReadFile(otherB)}};
    // The work folder itself, spelt through a symbolic link and through
    // "sub/.." (printed resolved).
    const std::vector<std::pair<std::string, std::string>> spellings = {
        {mWork.Path(), mWork.Path()}, {mScratch.File("link"), mScratch.File("link")}, {In("sub/.."), mWork.Path()}};
    for (const auto& [folder, printed] : spellings) {
        ::unlink(In("c.pdf").c_str());
        const CommandResult r = Run({BatchInto(folder, {a, otherB, b, c})});
        EXPECT_EQ(r.exitCode, 1) << folder;
        EXPECT_THAT(r.err, HasSubstr(":1: batch: 3 of 4 document(s) not saved: " + a + " " + otherB + " " + b + "\n"))
            << folder;
        EXPECT_THAT(r.out, HasSubstr(Refused(a, printed + "/a.pdf is the input itself"))) << r.out;
        EXPECT_THAT(r.out, HasSubstr(Refused(b, printed + "/b.pdf is the input itself"))) << r.out;
        EXPECT_THAT(r.out, HasSubstr(Refused(otherB, printed + "/b.pdf is the input " + b + " of this sequence")))
            << r.out;
        for (const auto& [input, bytes] : originals) {
            EXPECT_THAT(r.out, Not(HasSubstr("opened " + input))) << "refused before it is opened";
            EXPECT_EQ(ReadFile(input), bytes) << input;
            EXPECT_NE(RunCommand({"qpdf", "--requires-password", input}).exitCode, 0) << "the original stays open";
        }
        ExpectProtected(c, 4, "AESv2", 0x200, In("c.pdf"));
    }
}

TEST_F(BatchE2ETest, InputsOfOneNameGiveOneOutputAndTheLaterAreRefused)
{
    ::mkdir(In("one").c_str(), 0700);
    ::mkdir(In("two").c_str(), 0700);
    const std::string first = In("one/doc.pdf");
    const std::string second = In("two/doc.pdf");
    WritePdf(first, "first", std::string(), mScratch);
    WritePdf(second, "second", std::string(), mScratch);
    const std::string other = Pdf("other.pdf");
    const std::string bytesFirst = ReadFile(first);
    const std::string bytesSecond = ReadFile(second);
    // An output left by an earlier run is no output of this sequence: it is
    // replaced once, by the first input of that name.
    ::mkdir(mWork.File("out").c_str(), 0700);
    WriteFile(Out("doc.pdf"), "%PDF-1.4 an earlier output\n");
    // The same file twice is also refused the second time.
    const CommandResult r = Run({Batch({first, second, other, first})});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr(":1: batch: 2 of 4 document(s) not saved: " + second + " " + first + "\n"));
    const std::string why = Out("doc.pdf") + " was already written by this sequence";
    EXPECT_THAT(r.out, HasSubstr(Refused(second, why)));
    EXPECT_THAT(r.out, HasSubstr(Refused(first, why)));
    EXPECT_EQ(ReadFile(first), bytesFirst);
    EXPECT_EQ(ReadFile(second), bytesSecond);
    EXPECT_EQ(testsupport::SortedFiles({mWork.File("out")}),
              (std::vector<std::string>{Out("doc.pdf"), Out("other.pdf")}));
    // The output is the first input's, protected with its passwords.
    ExpectProtected(first, 4, "AESv2", 0x200);
    EXPECT_EQ(Show(Out("doc.pdf"), Password("user", second)).as, "");
    ExpectProtected(other, 4, "AESv2", 0x200);
}

// An output that exists and is no PDF, the password key above all, is not
// replaced: an input named as the key, batched into the key's folder.
TEST_F(BatchE2ETest, AnOutputThatIsNoPdfIsRefused)
{
    ::mkdir(In("named").c_str(), 0700);
    const std::string asKey = In("named/password.key");
    WritePdf(asKey, "askey", std::string(), mScratch);
    const std::string other = Pdf("other.pdf");
    const std::string folder = mConfig.File("PlimoPdf");
    const CommandResult r = Run({BatchInto(folder, {asKey, other})});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr(":1: batch: 1 of 2 document(s) not saved: " + asKey + "\n"));
    EXPECT_THAT(r.out, HasSubstr(Refused(asKey, KeyPath() + " exists and is not a PDF file")));
    EXPECT_EQ(ReadFile(KeyPath()), std::string(kKeyHex) + "\n");
    ExpectProtected(other, 4, "AESv2", 0x200, folder + "/other.pdf");
}

// A missing output folder is made when the folder above it is there; a
// deeper one fails the line before any document is opened, and the script
// goes on.
TEST_F(BatchE2ETest, AMissingOutputFolderIsMadeOneLevelDeep)
{
    const std::string input = Pdf("a.pdf");
    const std::string deep = mWork.File("deep/er");
    const CommandResult r = Run({BatchInto(deep, {input}), Batch({input})});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr(":1: batch: host error: The file cannot be written (" + deep +
                                 ": No such file or directory) (code 0x00020004)\n"));
    EXPECT_THAT(r.out, Not(HasSubstr("1 file(s) into " + deep)));
    EXPECT_FALSE(FileExists(mWork.File("deep")));
    struct stat st;
    ASSERT_EQ(::stat(mWork.File("out").c_str(), &st), 0) << "the one missing level was not made";
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    ExpectProtected(input, 4, "AESv2", 0x200);
}

// Protecting a document that the plug-in opened with its user password
// fails in the host; the report carries the host's text with its code.
TEST_F(BatchE2ETest, HostErrorOfTheProtectStepIsReportedWithItsText)
{
    const std::string input = Pdf("a.pdf");
    ASSERT_EQ(Run({Batch({input})}).exitCode, 0);
    const std::string again = mWork.File("again");
    const CommandResult r = Run({BatchInto(again, {Out("a.pdf")})});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.out, HasSubstr("report error (type 2, code 0x00020006): Access to the file is denied"));
    EXPECT_THAT(r.out, HasSubstr(Out("a.pdf") + ": work answered 4 (in error); not saved\n"));
    EXPECT_FALSE(FileExists(again + "/a.pdf"));
}

// Runs in which protecting fails, on the batch and the author's road: the
// reports carry message 1 and Qt prints no warning about its arguments.
TEST_F(BatchE2ETest, FailedProtectingPrintsNoArgumentWarning)
{
    const std::string input = Pdf("a.pdf");
    ASSERT_EQ(::chmod(KeyPath().c_str(), 0644), 0);
    const CommandResult batch = Run({Batch({input})});
    EXPECT_THAT(batch.out, HasSubstr("The document was not protected because its passwords could not be produced."));
    const CommandResult author = Run({"open " + input, "dialog-click FrmSecurity ok", "dialog-print FrmMessage",
                                      "dialog-click FrmMessage ok", "exec VEXA:SaveEncPDF"});
    EXPECT_THAT(author.out, HasSubstr("label message \"The document was not protected because its passwords could "
                                      "not be produced.\\n\\n("));
    ASSERT_EQ(::chmod(KeyPath().c_str(), 0600), 0);
    const CommandResult reprotect =
        Run({Batch({input}), BatchInto(mWork.File("again"), {Out("a.pdf")})});
    EXPECT_THAT(reprotect.out, HasSubstr("code 0x00020006): "));
    for (const CommandResult* r : {&batch, &author, &reprotect})
        EXPECT_THAT(r->err, Not(HasSubstr("QString::arg"))) << r->err;
}

}  // namespace
