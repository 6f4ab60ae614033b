// Task files carried out by the plug-in inside the stand-in host (acrohost
// run with idle rounds), every protected file checked with qpdf and pdfinfo
// under the user password derived independently (openssl, testsupport) from
// the key file and the document's identifier.
#include "TestSupport.h"
#include "../base/ScopedCurrentFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::CommandResult;
using testsupport::ReadFile;
using testsupport::RealPath;
using testsupport::RunCommand;
using testsupport::ScopedCurrentFolder;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::WriteFile;

// SetUp writes these digits to the default key file, and Inspect and CheckProtectedFile take them
// as their default key. A test that uses another key must pass it on explicitly.
const char kKeyHex[] = "0f1e2d3c4b5a69788796a5b4c3d2e1f000112233445566778899aabbccddeeff";

// The GUID decides whether the plug-in accepts the file: another one ends in the "bad file type
// GUID" error. The closing blank line lets callers append a topic directly.
const char kHeader[] =
    "[VEXAMONT Control File]\n"
    "Guid={00000000-0000-1100-8000-0000C06B5161}\n"
    "Description=VEXA Plimo Pdf Task File\n"
    "Version=1.00\n"
    "Encoding=UTF-8\n\n";

// A task request of version 11.15 with the given parameter lines.
std::string Request(const std::vector<std::string>& parameters)
{
    // [Parameter] comes last, so a line appended to the returned text belongs to that topic.
    // TaskNumberTest relies on this order.
    std::string text = std::string(kHeader) + "[Task]\nState=Request\nMajorVersion=11\nMinorVersion=15\n\n[Parameter]\n";
    for (const std::string& line : parameters)
        text += line + "\n";
    return text;
}

// The topics of an ini text with their non-empty lines, in file order.
using Topics = std::vector<std::pair<std::string, std::vector<std::string>>>;

// A deliberately plain reader: it keeps repeated topics, repeated keys and comment lines as they
// stand, so the tests see what the host really wrote. Lines before the first topic are dropped.
Topics ParseTopics(const std::string& text)
{
    Topics topics;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        // A topic line must end with its bracket. "[Other] trailing words" is therefore read as an
        // ordinary line of the topic before it.
        if (line[0] == '[' && line.back() == ']')
            topics.emplace_back(line.substr(1, line.size() - 2), std::vector<std::string>());
        else if (!topics.empty())
            topics.back().second.push_back(line);
    }
    return topics;
}

// Returns the first topic of that name, or null. The pointer leads into `topics` and ends with it,
// so the argument must outlive the result.
const std::vector<std::string>* FindTopic(const Topics& topics, const std::string& name)
{
    for (const auto& topic : topics)
        if (topic.first == name)
            return &topic.second;
    return nullptr;
}

// The value of `key` in `topic`; "<none>" when the topic or key is absent.
std::string Value(const Topics& topics, const std::string& topic, const std::string& key)
{
    const std::vector<std::string>* lines = FindTopic(topics, topic);
    if (!lines)
        return "<none>";
    for (const std::string& line : *lines)
        if (line.compare(0, key.size() + 1, key + "=") == 0)
            return line.substr(key.size() + 1);
    return "<none>";
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Returns the first group of the first match, so the pattern must contain a group. No match and an
// empty group both give an empty text.
std::string Field(const std::string& text, const std::string& pattern)
{
    std::smatch match;
    if (std::regex_search(text, match, std::regex(pattern)))
        return match[1].str();
    return std::string();
}

// A PDF of `pages` pages with its own /ID, made by qpdf from PDF text.
void MakePdf(const std::string& path, int pages, const TempDir& dir)
{
    std::vector<std::string> contents;
    for (int i = 0; i < pages; ++i)
        contents.push_back("BT /F1 18 Tf 72 720 Td (Page " + std::to_string(i + 1) + ") Tj ET");
    const std::string raw = dir.File("raw.pdf");
    WriteFile(raw, testsupport::PagesPdfText(contents));
    RunCommand({"qpdf", raw, path});
}

// What a protected file shows under its derived user password.
struct Protection {
    // The defaults describe a file that shows no protection, so output that cannot be parsed fails
    // the expectations instead of passing them.
    bool needsPassword = false;
    bool opensWithUserPassword = false;
    int revision = 0;
    std::string method;         // "RC4" or "AESv2"
    std::uint32_t permissions = 0;  // the user permission bits of /P
    bool pdfinfoOpens = false;
};

// The password is derived from the identifier of the input, not of the output. The input must
// therefore still be there and readable when the output is checked.
Protection Inspect(const std::string& output, const std::string& input, const std::string& keyHex = kKeyHex)
{
    Protection p;
    p.needsPassword = RunCommand({"qpdf", "--requires-password", output}).exitCode == 0;
    const std::string password = testsupport::DerivedPassword(keyHex, "user", testsupport::PdfFileId(input));
    const CommandResult shown = RunCommand({"qpdf", "--password=" + password, "--show-encryption", output});
    // Opening alone would not tell which password fitted. This text shows that the derived one is
    // the user password and not the owner's.
    p.opensWithUserPassword = shown.out.find("Supplied password is user password") != std::string::npos;
    const std::string r = Field(shown.out, "R = (\\d+)");
    p.revision = r.empty() ? 0 : std::stoi(r);
    p.method = Field(shown.out, "stream encryption method: (\\S+)");
    const std::string bits = Field(shown.out, "P = (-?\\d+)");
    // /P is a signed 32-bit number whose reserved bits are mostly set. For -3372, or 0xFFFFF2D4,
    // the mask leaves 0x214.
    p.permissions = bits.empty() ? 0 : static_cast<std::uint32_t>(std::stol(bits)) & 0xF3Cu;
    // A second reader besides qpdf, so the result does not rest on one program's reading of the
    // encryption.
    p.pdfinfoOpens = RunCommand({"pdfinfo", "-upw", password, output}).exitCode == 0;
    return p;
}

// The first element of the /ID that a saved file holds (written in
// hexadecimal, unencrypted, also in an encrypted file).
std::string SavedFileId(const std::string& pdf)
{
    // Works only on a hexadecimal /ID. Without one the result comes from an empty text, and the
    // password derived from it will not fit.
    const std::string hex = Field(ReadFile(pdf), "/ID\\s*\\[\\s*<([0-9A-Fa-f]+)>");
    return testsupport::BytesFromHex(hex);
}

// What qpdf --check says of a protected file under its derived user
// password: empty when the file needs the password and is whole (no
// errors; see below for warnings).
std::string CheckProtectedFile(const std::string& pdf, const std::string& keyHex = kKeyHex)
{
    if (!testsupport::FileExists(pdf))
        return "no file";
    if (RunCommand({"qpdf", "--requires-password", pdf}).exitCode != 0)
        return "opens without a password";
    // Takes the identifier from the saved file itself, so a damaged input need not be parsed to
    // check its output.
    const std::string password = testsupport::DerivedPassword(keyHex, "user", SavedFileId(pdf));
    const CommandResult check = RunCommand({"qpdf", "--check", "--password=" + password, pdf});
    // Exit code 3: warnings only. A damaged input that qpdf can write, but
    // not linearize, is saved without linearization and keeps its damage
    // (a missing page, a page tree that is no dictionary); a cut or
    // undecryptable file has errors (exit code 2).
    const bool whole = (check.exitCode == 0 &&
                        check.out.find("No syntax or stream encoding errors found") != std::string::npos) ||
                       check.exitCode == 3;
    if (!whole)
        return "qpdf --check: " + check.out + check.err;
    return std::string();
}

// Damaged copies of a sound PDF, made here from its bytes.
std::string Truncated(const std::string& pdf) { return pdf.substr(0, pdf.size() / 2); }

// Cuts at the last "trailer", which also removes startxref and the end mark behind it. The objects
// and the table of offsets stay.
std::string WithoutTrailer(const std::string& pdf) { return pdf.substr(0, pdf.rfind("trailer")); }

// Every offset of the cross-reference table points to a wrong place.
std::string WithBrokenXref(std::string pdf)
{
    // The line feed in the search text keeps "startxref" from matching, as no line break stands
    // before its "xref".
    const std::size_t xref = pdf.rfind("\nxref");
    const std::size_t trailer = pdf.find("trailer", xref);
    if (xref == std::string::npos || trailer == std::string::npos)
        return pdf;
    // Raising digits keeps the length of each entry, so nothing else in the file moves: 0000000015
    // becomes 0000000026. Zeros and nines stay as they are, which avoids a carry.
    for (std::size_t i = pdf.find('\n', xref + 1); i < trailer; ++i)
        if (pdf[i] >= '1' && pdf[i] <= '8')
            pdf[i] = static_cast<char>(pdf[i] + 1);
    return pdf;
}

// A PDF header followed by bytes of no structure (fixed, not random).
std::string Garbage()
{
    std::string text = "%PDF-1.4\n";
    std::uint32_t x = 12345;
    for (int i = 0; i < 4000; ++i) {
        // Unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same in each
        // run and on each machine. The top byte of each step is used.
        x = x * 1103515245u + 12345u;
        text += static_cast<char>(x >> 24);
    }
    return text;
}

// A PDF of the given object bodies (numbered from 1) with a correct
// cross-reference table, so that it opens without repair however damaged
// its objects are.
std::string PdfOfObjects(const std::vector<std::string>& objects)
{
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // An offset must point to the first byte of "N 0 obj". The header line is 9 bytes long, so
        // object 1 starts at 9.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    // Entry 0 is the head of the list of free objects that the format requires, hence one entry
    // more than there are objects.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        const std::string number = std::to_string(offset);
        // Each entry must be exactly 20 bytes long, because readers find entry n by multiplying.
        // Offset 9 becomes "0000000009 00000 n", followed by a blank and a line feed.
        pdf += std::string(10 - number.size(), '0') + number + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R /ID [<0a1b2c3d4e5f60718293a4b5c6d7e8f9> <0a1b2c3d4e5f60718293a4b5c6d7e8f9>] >>\n"
           "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// Files that open without repair but are damaged inside.
std::vector<std::pair<std::string, std::string>> DamagedInside()
{
    const std::string catalog = "<< /Type /Catalog /Pages 2 0 R >>";
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>";
    // The stream text has 12 bytes, as /Length says. The badlength.pdf case below keeps the text
    // and claims 9999.
    const std::string content = "<< /Length 12 >>\nstream\nBT (x) Tj ET\nendstream";
    // Each entry breaks one thing: a page reference to an object that does not exist, a page tree
    // that contains itself, a page tree that is really the content stream, a wrong stream length,
    // and a catalog that is an array.
    return {
        {"missingkid.pdf", PdfOfObjects({catalog, "<< /Type /Pages /Kids [3 0 R 9 0 R] /Count 2 >>", page, content})},
        {"pagesloop.pdf", PdfOfObjects({catalog, "<< /Type /Pages /Kids [3 0 R 2 0 R] /Count 2 >>", page, content})},
        {"pagesnodict.pdf", PdfOfObjects({"<< /Type /Catalog /Pages 4 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                          page, content})},
        {"badlength.pdf", PdfOfObjects({catalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", page,
                                        "<< /Length 9999 >>\nstream\nBT (x) Tj ET\nendstream"})},
        {"catalogarray.pdf", PdfOfObjects({"[ /Type /Catalog ]", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", page, content})},
    };
}

// The lines of the log that follow "* Processing file: " + input, up to
// the next such line.
std::vector<std::string> LinesFor(const std::vector<std::string>& log, const std::string& input)
{
    // The heading itself is left out. An input that was not tried gives an empty list, and so does
    // one whose heading is followed directly by the next.
    std::vector<std::string> lines;
    bool in = false;
    for (const std::string& line : log) {
        if (line.rfind("* Processing file: ", 0) == 0) {
            // A heading met while collecting ends the search, so of two equal headings only the
            // first counts.
            if (in)
                break;
            in = line == "* Processing file: " + input;
            continue;
        }
        if (in)
            lines.push_back(line);
    }
    return lines;
}

// One work folder with a temporary configuration and key file; tasks run
// through acrohost in that folder.
class TaskFileE2ETest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mWork = RealPath(mDir.Path());
        testsupport::WriteKeyFile(mConfig.Path(), kKeyHex);
        ::mkdir(Path("in").c_str(), 0700);
        ::mkdir(Path("out").c_str(), 0700);
    }

    std::string Path(const std::string& name) const { return mWork + "/" + name; }

    // Runs acrohost with `rounds` idle rounds in the work folder, with the
    // Qt platform given (null: none chosen).
    CommandResult RunHost(int rounds, const char* qtPlatform = "offscreen")
    {
        // The script lies outside the work folder, so it does not appear among the files the tests
        // list.
        const std::string script = mScripts.File("script.txt");
        WriteFile(script, "idle " + std::to_string(rounds) + "\n");
        // These three objects change the test process, whose environment and current folder the
        // host inherits, and put everything back on return. They must live until RunCommand has
        // finished.
        ScopedEnv config("XDG_CONFIG_HOME", mConfig.Path().c_str());
        ScopedEnv platform("QT_QPA_PLATFORM", qtPlatform);
        // The host looks for task files in its current folder, and the relative paths of some
        // requests are meant from here.
        ScopedCurrentFolder here(mWork);
        return RunCommand({PLIMO_ACROHOST, "--plugins", PLIMO_PLUGIN_DIR, "run", script});
    }

    // Writes the request, lets one host run over it and returns the file as the host left it. A
    // failed host run is recorded, but the topics are still returned for further checks.
    Topics RunTask(const std::string& text, const std::string& name = "Task1.vbc")
    {
        WriteFile(Path(name), text);
        // The first scan comes with the seventh idle call. With six the task would stay a request,
        // as TasksRunInNameOrderAndCountDocumentsSinceLoading shows.
        const CommandResult result = RunHost(7);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return ParseTopics(ReadFile(Path(name)));
    }

    // Compares the encryption that qpdf reports with the expected one. `permissions` must already
    // be in the form that qpdf shows, so callers pass it through ShownBits or add 0x200 for
    // revision 4 themselves.
    void ExpectProtected(const std::string& output, const std::string& input, int revision,
                         const std::string& method, std::uint32_t permissions)
    {
        // Leaves only this helper when the file is absent, so the calling test goes on with its
        // own checks.
        ASSERT_TRUE(testsupport::FileExists(output)) << output;
        const Protection p = Inspect(output, input);
        EXPECT_TRUE(p.needsPassword) << output;
        EXPECT_TRUE(p.opensWithUserPassword) << output;
        EXPECT_TRUE(p.pdfinfoOpens) << output;
        EXPECT_EQ(p.revision, revision) << output;
        EXPECT_EQ(p.method, method) << output;
        EXPECT_EQ(p.permissions, permissions) << output;
    }

    TempDir mDir;
    TempDir mConfig;
    // Holds host scripts, raw PDF texts and link targets, apart from the work folder that the host
    // scans and that tests compare as a whole.
    TempDir mScripts;
    std::string mWork;
};

// One protection level with its expected encryption. An empty `comp` or `perm` leaves the whole
// line out of the request, which differs from giving the key an empty value.
struct LevelCase {
    const char* name;
    const char* comp;       // the "comp" line, empty for none
    const char* perm;       // the "perm" line, empty for none
    int revision;
    const char* method;     // qpdf names no method for revision 3 (always RC4)
    std::uint32_t permissions;  // the bits of the tokens
};

// The /P bits that qpdf shows for `bits` (0x200 is always set at revision 4;
// the reserved bits are left out).
std::uint32_t ShownBits(std::uint32_t bits, int revision)
{
    // PRINT_LOW with COPY, 0x14, shows as 0x214 at revision 4. 0x560 becomes 0x760 and then 0x720,
    // since 0x40 is a reserved bit. At revision 3 nothing is added, so 0x804 stays.
    return (bits | (revision >= 4 ? 0x200u : 0u)) & 0xF3Cu;
}

// GoogleTest finds this by the argument's type and prints the case's name in failure messages, in
// place of the raw bytes of the struct.
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class TaskLevelTest : public TaskFileE2ETest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(TaskLevelTest, ProtectsOneFileWithTheLevelAndPermissions)
{
    const LevelCase& c = GetParam();
    MakePdf(Path("in/doc.pdf"), 3, mScripts);
    std::vector<std::string> parameters = {"i=" + Path("in/doc.pdf"), "o=" + Path("out/doc.pdf")};
    // Tests for an empty text, not for null. The pointers must not be null.
    if (*c.comp)
        parameters.push_back(c.comp);
    if (*c.perm)
        parameters.push_back(c.perm);
    const Topics topics = RunTask(Request(parameters));
    EXPECT_EQ(Value(topics, "Task", "State"), "Finished");
    EXPECT_EQ(Value(topics, "Task", "NumberOfProcessedDocuments"), "1");
    EXPECT_EQ(Value(topics, "Permissions", "DocumentsAreEncryptable"), "1");
    // The log is compared as a whole, so an extra warning line would fail the test too.
    EXPECT_EQ(*FindTopic(topics, "Log"),
              (std::vector<std::string>{"* Processing file: " + Path("in/doc.pdf"), "SUCCESS"}));
    ExpectProtected(Path("out/doc.pdf"), Path("in/doc.pdf"), c.revision, c.method,
                    ShownBits(c.permissions, c.revision));
}

INSTANTIATE_TEST_SUITE_P(
    Levels, TaskLevelTest,
    ::testing::Values(LevelCase{"Default7", "", "perm=PRINT_LOW,COPY", 4, "AESv2", 0x14},
                      LevelCase{"Level6", "comp=6", "perm=EDIT_INSERT|EDIT_COMMENT", 4, "RC4", 0x560},
                      LevelCase{"Level5", "comp=5", "perm=PRINT_HIGH", 3, "", 0x804},
                      LevelCase{"Level7AllTokens", "comp=7",
                                "perm=PRINT_LOW;PRINT_HIGH:EDIT_INSERT EDIT_FILLANDSIGN\tEDIT_COMMENT|EDIT_ANY,COPY|ACCESSIBILITY",
                                4, "AESv2", 0xF7C},
                      // Names in other letter case are read as the file spells them.
                      LevelCase{"CapitalKeysRead", "Comp=6", "Perm=COPY", 4, "RC4", 0x10}),
    [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

// ---- Requests as a companion tool writes them ---------------------------------

// The non-empty lines of a text, blanks at their ends and a leading
// byte-order mark left out; lines end at CR or LF.
std::vector<std::string> TextLines(const std::string& text)
{
    std::vector<std::string> lines;
    const std::string body = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text;
    std::size_t pos = 0;
    while (pos <= body.size()) {
        std::size_t end = body.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = body.size();
        std::string line = body.substr(pos, end - pos);
        line.erase(0, line.find_first_not_of(" \t"));
        line.erase(line.find_last_not_of(" \t") + 1);
        if (!line.empty())
            lines.push_back(line);
        pos = end + 1;
    }
    return lines;
}

// The lines of `request` that `answer` lacks, but for the state line and
// the empty topics that end the request (the store drops those).
std::vector<std::string> RequestLinesLost(const std::string& request, const std::string& answer)
{
    std::vector<std::string> wanted = TextLines(request);
    while (!wanted.empty() && wanted.back()[0] == '[')
        wanted.pop_back();
    const std::vector<std::string> have = TextLines(answer);
    std::vector<std::string> lost;
    for (const std::string& line : wanted)
        if (line != "State=Request" && std::find(have.begin(), have.end(), line) == have.end())
            lost.push_back(line);
    return lost;
}

std::string WithCrLf(std::string text)
{
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
        text.replace(at, 1, "\r\n");
    return text;
}

TEST_F(TaskFileE2ETest, EveryRequestOfACompanionToolIsCarriedOutOrAnswered)
{
    MakePdf(Path("in/doc.pdf"), 2, mScripts);
    const std::string i = "i=" + Path("in/doc.pdf");
    struct Case {
        const char* name;
        std::string text;       // "OUT" stands for the case's output
        const char* state;
        const char* lastError;
        const char* errorPart;  // a part of "Error", empty for none
        int revision;           // 0: no output is written
        const char* method;
        std::uint32_t bits;
    };
    const std::string middle = std::string(kHeader) +
                               "[Task]\nState=Request\nMajorVersion=11\nMinorVersion=15\n\n[Tool]\n\n"
                               "[Parameter]\n" + i + "\no=OUT\nperm=COPY\n";
    const std::vector<Case> cases = {
        {"crlf", WithCrLf(Request({i, "o=OUT", "perm=COPY"})), "Finished", "<none>", "", 4, "AESv2", 0x10},
        {"bom", "\xEF\xBB\xBF" + Request({i, "o=OUT"}), "Finished", "<none>", "", 4, "AESv2", 0},
        {"trailing empty topics", Request({i, "o=OUT", "comp=6"}) + "[Log]\n[Permissions]\n[Tool]\n", "Finished",
         "<none>", "", 4, "RC4", 0},
        {"empty topic in the middle", middle, "Finished", "<none>", "", 4, "AESv2", 0x10},
        {"Comp=5", Request({i, "o=OUT", "Comp=5"}), "Finished", "<none>", "", 3, "", 0},
        {"upper-case names", Request({"I=" + Path("in/doc.pdf"), "O=OUT", "PERM=PRINT_HIGH"}), "Finished",
         "<none>", "", 4, "AESv2", 0x804},
        {"empty numbers", Request({i, "o=OUT", "readpermissions=", "comp="}), "Finished", "<none>", "", 4, "AESv2",
         0},
        // The store finds a key with blanks before its "=" under the bare name.
        {"blanks before =", Request({"i =" + Path("in/doc.pdf"), "o  =  OUT", "comp  =  6", "PERM =COPY"}),
         "Finished", "<none>", "", 4, "RC4", 0x10},
        // Lines before the first topic belong to it: written back below its
        // topic line, every one of them kept.
        {"comment before the first topic", "; written by the tool\n" + Request({i, "o=OUT"}), "Finished", "<none>",
         "", 4, "AESv2", 0},
        {"blank line and comment before the first topic, crlf",
         WithCrLf("\n; written by the tool\n" + Request({i, "o=OUT", "perm=COPY"})), "Finished", "<none>", "", 4,
         "AESv2", 0x10},
        {"key before the first topic", "Note=written first\n" + Request({i, "o=OUT"}), "Finished", "<none>", "", 4,
         "AESv2", 0},
        // The store would drop the earlier value, or the earlier topic's
        // line: answered in the text, every line kept.
        {"key given twice", Request({i, "o=OUT", "o=" + Path("out/other.pdf")}), "Error", "3500",
         "the key \"o\" is given twice in topic [Parameter]", 0, "", 0},
        {"topic given twice", Request({i, "o=OUT"}) + "[Parameter]\nperm=COPY\n", "Error", "3500",
         "the topic [Parameter] is given twice", 0, "", 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output = Path("out/case" + std::to_string(++n) + ".pdf");
        std::string text = c.text;
        text.replace(text.find("OUT"), 3, output);
        const std::string name = "Task" + std::to_string(n) + ".vbc";
        WriteFile(Path(name), text);
        ASSERT_EQ(RunHost(7).exitCode, 0);
        const std::string answer = ReadFile(Path(name));
        const Topics topics = ParseTopics(answer);
        EXPECT_EQ(Value(topics, "Task", "State"), c.state) << answer;
        EXPECT_EQ(Value(topics, "Task", "LastError"), c.lastError);
        if (*c.errorPart) {
            EXPECT_NE(Value(topics, "Task", "Error").find(c.errorPart), std::string::npos)
                << Value(topics, "Task", "Error");
        }
        EXPECT_EQ(RequestLinesLost(text, answer), std::vector<std::string>());
        if (c.revision != 0) {
            ExpectProtected(output, Path("in/doc.pdf"), c.revision, c.method, ShownBits(c.bits, c.revision));
        } else {
            EXPECT_FALSE(testsupport::FileExists(output));
            EXPECT_FALSE(testsupport::FileExists(Path("out/other.pdf")));
        }
    }
}

std::vector<std::string> PermissionKeys();

TEST_F(TaskFileE2ETest, ReusedPermissionReportOfTwentyMebibytesIsCarriedOut)
{
    // The tool asks again in a report that the plug-in wrote for thousands
    // of documents; the earlier report topics go, the new one is written.
    MakePdf(Path("in/doc.pdf"), 1, mScripts);
    std::string text = Request({"i=" + Path("in/doc.pdf"), "readpermissions=1"});
    const std::vector<std::string> keys = PermissionKeys();
    std::string topic;
    for (const std::string& key : keys)
        topic += key + "=Yes\n";
    for (int document = 0; text.size() < (std::size_t(20) << 20); ++document)
        text += "[Permissions /archive/document" + std::to_string(document) + ".pdf]\nDocumentIsEncryptable=1\n" +
                topic + "\n";
    const Topics topics = RunTask(text);
    EXPECT_EQ(Value(topics, "Task", "State"), "Finished");
    EXPECT_EQ(Value(topics, "Task", "NumberOfProcessedDocuments"), "1");
    EXPECT_EQ(Value(topics, "Permissions " + Path("in/doc.pdf"), "DocumentIsEncryptable"), "1");
    EXPECT_EQ(FindTopic(topics, "Permissions /archive/document0.pdf"), nullptr);
    EXPECT_EQ(topics.size(), 5u);
}

// The host may write the task files of `work` but not create files beside
// them: the folder is read-only, and a host run by root goes without the
// capabilities that pass over file modes (it still owns every file, so it
// reaches the build and the test's folders wherever they lie).
const std::vector<std::string> kWithoutFileModeOverride = {
    "setpriv", "--inh-caps=-dac_override,-dac_read_search", "--bounding-set=-dac_override,-dac_read_search", "--"};

// Why no host can be run there; empty when one can.
std::string WhyNoHostInAReadOnlyFolder()
{
    if (::geteuid() != 0)
        return std::string();
    if (!testsupport::HaveProgram("setpriv"))
        return "running as root without setpriv: no way to run the host without overriding file modes";
    std::vector<std::string> check = kWithoutFileModeOverride;
    check.push_back("true");
    if (RunCommand(check).exitCode != 0)
        return "running as root where setpriv cannot drop capabilities";
    return std::string();
}

// Runs acrohost with 7 idle rounds in `work`, made read-only for the run,
// with `environment` (NAME=VALUE) added for the host alone.
CommandResult RunHostInAReadOnlyFolder(const std::string& work, const std::string& config, const TempDir& scripts,
                                       const std::vector<std::string>& environment = {})
{
    const std::string script = scripts.File("script.txt");
    WriteFile(script, "idle 7\n");
    std::vector<std::string> command;
    if (::geteuid() == 0)
        command = kWithoutFileModeOverride;
    command.push_back("env");
    command.insert(command.end(), environment.begin(), environment.end());
    command.insert(command.end(), {PLIMO_ACROHOST, "--plugins", PLIMO_PLUGIN_DIR, "run", script});
    EXPECT_EQ(::chmod(work.c_str(), 0555), 0);
    CommandResult result;
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", config.c_str());
        ScopedEnv home("HOME", config.c_str());
        ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
        ScopedCurrentFolder here(work);
        result = RunCommand(command);
    }
    EXPECT_EQ(::chmod(work.c_str(), 0700), 0);
    return result;
}

TEST_F(TaskFileE2ETest, TaskFileInAFolderThatRefusesNewFilesIsRewrittenInPlace)
{
    const std::string why = WhyNoHostInAReadOnlyFolder();
    if (!why.empty())
        GTEST_SKIP() << why;
    MakePdf(Path("in/doc.pdf"), 1, mScripts);
    const std::string carried = Request({"i=" + Path("in/doc.pdf"), "o=" + Path("out/doc.pdf"), "comp=6"});
    const std::string twice = Request({"i=" + Path("in/doc.pdf"), "o=" + Path("out/doc.pdf"), "o=" + Path("out/b.pdf")});
    WriteFile(Path("Task1.vbc"), carried);
    WriteFile(Path("Task2.vbc"), twice);
    struct stat before;
    ASSERT_EQ(::stat(Path("Task1.vbc").c_str(), &before), 0);

    const CommandResult result = RunHostInAReadOnlyFolder(mWork, mConfig.Path(), mScripts);
    EXPECT_EQ(result.exitCode, 0) << result.err;

    const std::string answer = ReadFile(Path("Task1.vbc"));
    const Topics topics = ParseTopics(answer);
    EXPECT_EQ(Value(topics, "Task", "State"), "Finished") << answer << result.err;
    EXPECT_EQ(RequestLinesLost(carried, answer), std::vector<std::string>());
    ExpectProtected(Path("out/doc.pdf"), Path("in/doc.pdf"), 4, "RC4", ShownBits(0, 4));
    struct stat after;
    ASSERT_EQ(::stat(Path("Task1.vbc").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was rewritten where it is";

    const std::string refused = ReadFile(Path("Task2.vbc"));
    EXPECT_EQ(Value(ParseTopics(refused), "Task", "State"), "Error") << refused;
    EXPECT_EQ(Value(ParseTopics(refused), "Task", "LastError"), "3500");
    EXPECT_EQ(RequestLinesLost(twice, refused), std::vector<std::string>());
    EXPECT_FALSE(testsupport::FileExists(Path("out/b.pdf")));

    EXPECT_EQ(testsupport::FolderNames(mWork), (std::vector<std::string>{"Task1.vbc", "Task2.vbc", "in", "out"})) << "no file was made there";
}

// A host killed inside an in-place rewrite (at the write, or at the cut
// after it) leaves the request as it was, or a text that reads as the new
// one: no tail of the old text. The next host ends the task, carried out
// or as interrupted, and never as a request with a strange parameter.
TEST_F(TaskFileE2ETest, HostKilledInsideAnInPlaceRewriteLeavesNoTailOfTheOldText)
{
    const std::string why = WhyNoHostInAReadOnlyFolder();
    if (!why.empty())
        GTEST_SKIP() << why;
    MakePdf(Path("in/doc.pdf"), 1, mScripts);
    const std::vector<std::string> parameters = {"i=" + Path("in/doc.pdf"), "o=" + Path("out/doc.pdf"),
                                                 "perm=PRINT_HIGH|COPY"};
    // The new text is shorter: LF for CR LF, or earlier results cleared.
    const std::string crlf = WithCrLf(Request(parameters));
    const std::string reused = Request(parameters) + "[Log]\nLine1=* Processing file: " + Path("in/old.pdf") +
                               "\nLine2=SUCCESS\n\n[Permissions]\nDocumentsAreEncryptable=1\n";
    struct Case {
        const char* name;
        const std::string& request;
        const char* at;     // PLIMO_KILL_AT
        const char* count;  // PLIMO_KILL_COUNT: the how-manieth rewrite
        bool carriedOut;    // killed before the first write: the next host carries it out
    };
    const Case cases[] = {
        {"crlf, before the first write", crlf, "write", "1", true},
        {"crlf, after the first write", crlf, "after-write", "1", false},
        {"crlf, at the first cut", crlf, "truncate", "1", false},
        {"crlf, before the answer is written", crlf, "write", "2", false},
        {"earlier results, at the first cut", reused, "truncate", "1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::RemoveTree(Path("out"));
        ASSERT_EQ(::mkdir(Path("out").c_str(), 0700), 0);
        WriteFile(Path("Task1.vbc"), c.request);
        const CommandResult killed =
            RunHostInAReadOnlyFolder(mWork, mConfig.Path(), mScripts,
                                     {"LD_PRELOAD=" PLIMO_KILL_LIBRARY, "PLIMO_KILL_FILE=" + Path("Task1.vbc"),
                                      std::string("PLIMO_KILL_AT=") + c.at, std::string("PLIMO_KILL_COUNT=") + c.count});
        ASSERT_EQ(killed.exitCode, 128 + SIGKILL) << killed.out << killed.err;

        const std::string left = ReadFile(Path("Task1.vbc"));
        const Topics topics = ParseTopics(left);
        const std::string state = Value(topics, "Task", "State");
        EXPECT_TRUE(state == "Request" || state == "Accepted") << left;
        const std::vector<std::string>* kept = FindTopic(topics, "Parameter");
        ASSERT_NE(kept, nullptr) << left;
        EXPECT_EQ(*kept, parameters) << left;
        // Every line is the request's, but for the new state.
        const std::vector<std::string> request = TextLines(c.request);
        for (const std::string& line : TextLines(left)) {
            EXPECT_TRUE(line == "State=Accepted" || std::find(request.begin(), request.end(), line) != request.end())
                << "a line that the request does not hold: " << line;
        }
        if (c.carriedOut) {
            EXPECT_EQ(left, c.request);
        }

        const CommandResult next = RunHostInAReadOnlyFolder(mWork, mConfig.Path(), mScripts);
        EXPECT_EQ(next.exitCode, 0) << next.err;
        const std::string ended = ReadFile(Path("Task1.vbc"));
        const Topics answer = ParseTopics(ended);
        EXPECT_EQ(Value(answer, "Task", "State"), c.carriedOut ? "Finished" : "Error") << ended;
        EXPECT_NE(Value(answer, "Task", "LastError"), "3508") << ended;
        if (c.carriedOut) {
            ExpectProtected(Path("out/doc.pdf"), Path("in/doc.pdf"), 4, "AESv2", ShownBits(0x814, 4));
        } else {
            EXPECT_EQ(Value(answer, "Task", "LastError"), "3500") << ended;
        }
        EXPECT_EQ(testsupport::FolderNames(mWork), (std::vector<std::string>{"Task1.vbc", "in", "out"}));
    }
}

// The input is a wildcard and the output a folder, so each document keeps its own name. The text
// file beside them must not be counted or logged.
TEST_F(TaskFileE2ETest, WildcardInputIntoAFolderProtectsEveryMatch)
{
    MakePdf(Path("in/a.pdf"), 2, mScripts);
    MakePdf(Path("in/b=1.pdf"), 2, mScripts);
    WriteFile(Path("in/notes.txt"), "not matched\n");
    const Topics topics = RunTask(Request({"i=" + Path("in/*.pdf"), "o=" + Path("out"), "perm=COPY"}));
    EXPECT_EQ(Value(topics, "Task", "State"), "Finished");
    EXPECT_EQ(Value(topics, "Task", "NumberOfProcessedDocuments"), "2");
    // The "=" of a path stays in the log line.
    EXPECT_EQ(*FindTopic(topics, "Log"),
              (std::vector<std::string>{"* Processing file: " + Path("in/a.pdf"), "SUCCESS",
                                        "* Processing file: " + Path("in/b=1.pdf"), "SUCCESS"}));
    // COPY is bit 0x10, and revision 4 adds 0x200, which makes 0x210.
    ExpectProtected(Path("out/a.pdf"), Path("in/a.pdf"), 4, "AESv2", 0x210);
    ExpectProtected(Path("out/b=1.pdf"), Path("in/b=1.pdf"), 4, "AESv2", 0x210);
}

TEST_F(TaskFileE2ETest, HostWithoutDisplayOrQtPlatformStillCarriesOutTasks)
{
    MakePdf(Path("in/a.pdf"), 1, mScripts);
    // Relative paths, unlike in most tests: they are resolved against the current folder that
    // RunHost sets.
    WriteFile(Path("Task1.vbc"), Request({"i=in/a.pdf", "o=out/a.pdf"}));
    // Both display variables are taken away for the run, and the null platform below replaces
    // RunHost's "offscreen". The host thus gets no hint from the test about where to show windows.
    ScopedEnv display("DISPLAY", nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    const CommandResult result = RunHost(7, nullptr);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Value(ParseTopics(ReadFile(Path("Task1.vbc"))), "Task", "State"), "Finished");
    ExpectProtected(Path("out/a.pdf"), Path("in/a.pdf"), 4, "AESv2", ShownBits(0, 4));
}

// No match is a success with zero documents, not an error. That differs from a plain path without
// a file, which gives 3502.
TEST_F(TaskFileE2ETest, WildcardThatMatchesNothingFinishesWithoutDocuments)
{
    const Topics topics = RunTask(Request({"i=" + Path("in/*.pdf"), "o=" + Path("out")}));
    EXPECT_EQ(Value(topics, "Task", "State"), "Finished");
    EXPECT_EQ(Value(topics, "Task", "NumberOfProcessedDocuments"), "0");
    EXPECT_EQ(Value(topics, "Permissions", "DocumentsAreEncryptable"), "1");
}

// The single existing match would fit into one file, yet the combination is refused as such. The
// outcome thus does not depend on how many files happen to match.
TEST_F(TaskFileE2ETest, WildcardIntoAFileIsRefused)
{
    MakePdf(Path("in/a.pdf"), 1, mScripts);
    const Topics topics = RunTask(Request({"i=" + Path("in/*.pdf"), "o=" + Path("out/x.pdf")}));
    EXPECT_EQ(Value(topics, "Task", "State"), "Error");
    EXPECT_EQ(Value(topics, "Task", "LastError"), "3503");
    EXPECT_EQ(Value(topics, "Task", "NumberOfProcessedDocuments"), "0");
    EXPECT_FALSE(testsupport::FileExists(Path("out/x.pdf")));
}

// The failure sits in the middle, so the third output proves that the task goes on after an error.
// The state is still "Error" at the end, with two documents counted.
TEST_F(TaskFileE2ETest, ThreeFilesOfWhichTheSecondDoesNotOpen)
{
    MakePdf(Path("in/a.pdf"), 2, mScripts);
    WriteFile(Path("in/b.pdf"), "this is no PDF\n");
    MakePdf(Path("in/c.pdf"), 2, mScripts);
    // The question mark stands for one character, so a, b and c match.
    const Topics topics = RunTask(Request({"i=" + Path("in/?.pdf"), "o=" + Path("out")}));
    EXPECT_EQ(Value(topics, "Task", "State"), "Error");
    const std::string lastError = Value(topics, "Task", "LastError");
    // Either code is accepted for a file that does not open; the test settles only that one of the
    // two is reported.
    EXPECT_TRUE(lastError == "3508" || lastError == "3601") << lastError;
    EXPECT_EQ(Value(topics, "Task", "NumberOfProcessedDocuments"), "2");
    EXPECT_EQ(Value(topics, "Permissions", "DocumentsAreEncryptable"), "0");
    ExpectProtected(Path("out/a.pdf"), Path("in/a.pdf"), 4, "AESv2", 0x200);
    ExpectProtected(Path("out/c.pdf"), Path("in/c.pdf"), 4, "AESv2", 0x200);
    EXPECT_FALSE(testsupport::FileExists(Path("out/b.pdf")));
}

// A state of the key file that must be refused, and a piece of the reason to be logged. The
// default key file is written in each case; `keyFile` additionally names another path in the
// product settings.
struct KeyCase {
    const char* name;
    std::string keyText;   // content of the default key file
    mode_t keyMode;
    const char* keyFile;   // "KeyFile" of the product settings, relative to the configuration folder; empty: none
    const char* reason;    // part of the logged reason
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class TaskKeyRefusedTest : public TaskFileE2ETest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(TaskKeyRefusedTest, KeyFileRefusalFailsTheTaskWithTheReason)
{
    const KeyCase& c = GetParam();
    const std::string keyPath = mConfig.File("PlimoPdf/password.key");
    WriteFile(keyPath, c.keyText);
    ASSERT_EQ(::chmod(keyPath.c_str(), c.keyMode), 0);
    std::string named = keyPath;
    if (*c.keyFile) {
        named = mConfig.File(c.keyFile);
        WriteFile(mConfig.File("example.vexamont.PlimoPdf.ini"), "[PasswordSource]\nKeyFile=" + named + "\n");
    }
    MakePdf(Path("in/doc.pdf"), 1, mScripts);
    const Topics topics = RunTask(Request({"i=" + Path("in/doc.pdf"), "o=" + Path("out/doc.pdf")}));
    EXPECT_EQ(Value(topics, "Task", "State"), "Error");
    EXPECT_EQ(Value(topics, "Task", "LastError"), "3505");
    EXPECT_EQ(Value(topics, "Permissions", "DocumentsAreEncryptable"), "0");
    const std::vector<std::string>* log = FindTopic(topics, "Log");
    ASSERT_NE(log, nullptr);
    // One entry on one line: the reason after the message's line breaks,
    // written as the log writes them.
    ASSERT_EQ(log->size(), 2u);
    EXPECT_EQ((*log)[1].rfind("ERROR (3505): ", 0), 0u) << (*log)[1];
    EXPECT_NE((*log)[1].find("\\r\\n\\r\\n(The key file \"" + named + "\""), std::string::npos) << (*log)[1];
    EXPECT_NE((*log)[1].find(c.reason), std::string::npos) << (*log)[1];
    EXPECT_FALSE(testsupport::FileExists(Path("out/doc.pdf")));
    // Nothing creates a key at a configured path, and the refused one stays.
    EXPECT_EQ(testsupport::FileExists(named), !*c.keyFile);
    EXPECT_EQ(ReadFile(keyPath), c.keyText);
    EXPECT_EQ(ReadFile(Path("Task1.vbc")).find(kKeyHex), std::string::npos);
}

// In the last case a perfectly usable default key exists. It must not step in for the configured
// one that is absent.
INSTANTIATE_TEST_SUITE_P(
    Keys, TaskKeyRefusedTest,
    ::testing::Values(KeyCase{"OthersCanRead", std::string(kKeyHex) + "\n",
                              0644, "", "can be read by other users"},
                      KeyCase{"NotAKey", "not a key\n", 0600, "", "64 hexadecimal digits"},
                      KeyCase{"OthersCanWrite", std::string(kKeyHex) + "\n", 0622, "",
                              "can be written by other users"},
                      KeyCase{"ConfiguredKeyMissing", std::string(kKeyHex) + "\n",
                              0600, "elsewhere/password.key", "does not exist"}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// A German host logs the key file's reason in German, its path unchanged.
TEST_F(TaskFileE2ETest, GermanTaskLogGivesTheKeyFileReasonInGerman)
{
    const std::string keyPath = mConfig.File("PlimoPdf/password.key");
    ASSERT_EQ(::chmod(keyPath.c_str(), 0644), 0);
    MakePdf(Path("in/doc.pdf"), 1, mScripts);
    ScopedEnv language("LANG", "de_DE.UTF-8");
    const Topics topics = RunTask(Request({"i=" + Path("in/doc.pdf"), "o=" + Path("out/doc.pdf")}));
    EXPECT_EQ(Value(topics, "Task", "State"), "Error");
    const std::vector<std::string>* log = FindTopic(topics, "Log");
    ASSERT_NE(log, nullptr);
    ASSERT_EQ(log->size(), 2u);
    EXPECT_TRUE(EndsWith((*log)[1], "\\r\\n\\r\\n(Die Schl\xC3\xBCsseldatei \xE2\x80\x9E" + keyPath +
                                        "\xE2\x80\x9C ist f\xC3\xBCr andere Benutzer lesbar; nur ihr "
                                        "Eigent\xC3\xBCmer darf sie lesen k\xC3\xB6nnen (Modus 0600).)"))
        << (*log)[1];
    EXPECT_FALSE(testsupport::FileExists(Path("out/doc.pdf")));
}

TEST_F(TaskFileE2ETest, PasswordSourceTopicWithoutAUsableKeyFileFailsTheTask)
{
    // The key spelt in other letters: no key is made at the default path
    // and none is used.
    const std::string key = mConfig.File("PlimoPdf/password.key");
    ASSERT_EQ(::unlink(key.c_str()), 0);
    const std::string settings = mConfig.File("example.vexamont.PlimoPdf.ini");
    WriteFile(settings, "[PasswordSource]\nkeyfile=" + mScripts.File("meant.key") + "\n");
    MakePdf(Path("in/doc.pdf"), 1, mScripts);
    const Topics topics = RunTask(Request({"i=" + Path("in/doc.pdf"), "o=" + Path("out/doc.pdf")}));
    EXPECT_EQ(Value(topics, "Task", "State"), "Error");
    EXPECT_EQ(Value(topics, "Task", "LastError"), "3505");
    const std::vector<std::string>* log = FindTopic(topics, "Log");
    ASSERT_NE(log, nullptr);
    ASSERT_EQ(log->size(), 2u);
    EXPECT_TRUE(EndsWith((*log)[1], "\\r\\n\\r\\n(The topic [PasswordSource] of the product settings \"" +
                                        settings + "\" names no key file in \"KeyFile\"; it holds \"keyfile\".)"))
        << (*log)[1];
    EXPECT_FALSE(testsupport::FileExists(key));
    EXPECT_FALSE(testsupport::FileExists(mScripts.File("meant.key")));
    EXPECT_FALSE(testsupport::FileExists(Path("out/doc.pdf")));
}

// Parameters that stop the task, with the expected code and the first log line. The spelling of
// the messages is part of what is compared.
struct RefusedCase {
    const char* name;
    std::vector<std::string> parameters;
    const char* lastError;
    const char* logLine;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class TaskRefusedTest : public TaskFileE2ETest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(TaskRefusedTest, RefusedParametersTouchNoDocument)
{
    const RefusedCase& c = GetParam();
    MakePdf(Path("in/doc.pdf"), 1, mScripts);
    std::vector<std::string> parameters = {"i=" + Path("in/doc.pdf"), "o=" + Path("out/doc.pdf")};
    // The case's lines go in front of the input and output, so the bad parameter is met before any
    // document is named.
    parameters.insert(parameters.begin(), c.parameters.begin(), c.parameters.end());
    const Topics topics = RunTask(Request(parameters));
    EXPECT_EQ(Value(topics, "Task", "State"), "Error");
    EXPECT_EQ(Value(topics, "Task", "LastError"), c.lastError);
    // These refusals are reported in the log and as "LastError"; the "Error" text is left out.
    // TaskVersionTest covers the errors that use it.
    EXPECT_EQ(Value(topics, "Task", "Error"), "<none>");
    EXPECT_EQ(Value(topics, "Task", "NumberOfProcessedDocuments"), "0");
    EXPECT_EQ(Value(topics, "Permissions", "DocumentsAreEncryptable"), "0");
    ASSERT_NE(FindTopic(topics, "Log"), nullptr);
    // Being the first log line, the error also shows that no document heading was logged before
    // it.
    EXPECT_EQ(FindTopic(topics, "Log")->front(), c.logLine);
    EXPECT_FALSE(testsupport::FileExists(Path("out/doc.pdf")));
}

INSTANTIATE_TEST_SUITE_P(
    Parameters, TaskRefusedTest,
    ::testing::Values(
        RefusedCase{"UnknownBeforeValidPerm", {"zzz=1", "perm=COPY"}, "3508", "ERROR (3508) :Unkown parameter: zzz"},
        RefusedCase{"UnknownWithBlanksBeforeEquals", {"Zzz  =1"}, "3508", "ERROR (3508) :Unkown parameter: zzz"},
        // A tab is part of the name.
        RefusedCase{"TabBeforeEquals", {"comp\t=6"}, "3508", "ERROR (3508) :Unkown parameter: comp\\x09"},
        // The store drops the blank at the end of the line.
        RefusedCase{"EmptyTokenBetweenSeparators", {"perm=PRINT_LOW, COPY"}, "3507", "ERROR (3507) : Unkown permission:"},
        RefusedCase{"LowerCaseToken", {"perm=copy"}, "3507", "ERROR (3507) : Unkown permission: copy"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// Comment lines are no parameters, wherever they stand among them and
// whatever they hold: the task is carried out, the comments stay.
TEST_F(TaskFileE2ETest, CommentLinesInTheParameterTopicAreNoParameters)
{
    MakePdf(Path("in/doc.pdf"), 1, mScripts);
    const std::string request =
        Request({"; written by the tool", "i=" + Path("in/doc.pdf"), "  ;o=" + Path("out/commented.pdf"),
                 "o=" + Path("out/doc.pdf"), ";", "perm=COPY", "; zzz=1"});
    const Topics topics = RunTask(request);
    EXPECT_EQ(Value(topics, "Task", "State"), "Finished");
    EXPECT_EQ(Value(topics, "Task", "LastError"), "<none>");
    EXPECT_EQ(RequestLinesLost(request, ReadFile(Path("Task1.vbc"))), std::vector<std::string>());
    ExpectProtected(Path("out/doc.pdf"), Path("in/doc.pdf"), 4, "AESv2", ShownBits(0x10, 4));
    EXPECT_FALSE(testsupport::FileExists(Path("out/commented.pdf")));
}

// ---- Bad outputs and damaged inputs ---------------------------------------------

// A folder path of exactly `length` bytes below `base`, made: outputs of
// short names fit in it, a long name passes the system's path limit.
std::string MakeDeepFolder(const std::string& base, std::size_t length)
{
    std::string path = base;
    ::mkdir(path.c_str(), 0700);
    while (path.size() < length) {
        // The slash costs one byte, so with 90 bytes to go the new name gets 89. Names stay at 200
        // or less, below the usual limit of 255 bytes for one name.
        const std::size_t part = std::min<std::size_t>(200, length - path.size() - 1);
        path += "/" + std::string(part, 'd');
        EXPECT_EQ(::mkdir(path.c_str(), 0700), 0) << path.size();
    }
    return path;
}

TEST_F(TaskFileE2ETest, WildcardOverGoodFilesMixedWithBadOutputsAndDamagedInputs)
{
    ::mkdir(Path("in/a").c_str(), 0700);
    ::mkdir(Path("in/b").c_str(), 0700);
    ::mkdir(Path("in/c").c_str(), 0700);
    MakePdf(Path("in/a/good.pdf"), 2, mScripts);
    const std::string sound = ReadFile(Path("in/a/good.pdf"));
    MakePdf(Path("in/b/good.pdf"), 1, mScripts);
    MakePdf(Path("in/a/fifo.pdf"), 1, mScripts);
    MakePdf(Path("in/a/dir.pdf"), 1, mScripts);
    WriteFile(Path("in/a/truncated.pdf"), Truncated(sound));
    WriteFile(Path("in/a/notrailer.pdf"), WithoutTrailer(sound));
    WriteFile(Path("in/a/xref.pdf"), WithBrokenXref(sound));
    WriteFile(Path("in/a/garbage.pdf"), Garbage());
    // Its output passes the system's path limit: the save fails.
    const std::string longName = "z" + std::string(150, 'l') + ".pdf";
    MakePdf(Path("in/b/" + longName), 1, mScripts);
    std::vector<std::string> inside;
    for (const auto& damaged : DamagedInside()) {
        WriteFile(Path("in/c/" + damaged.first), damaged.second);
        inside.push_back(Path("in/c/" + damaged.first));
    }
    std::sort(inside.begin(), inside.end());

    const std::string out = MakeDeepFolder(Path("out/deep"), 3990);
    ASSERT_EQ(::mkfifo((out + "/fifo.pdf").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((out + "/dir.pdf").c_str(), 0700), 0);

    std::vector<std::string> inputs = {
        Path("in/a/dir.pdf"),       Path("in/a/fifo.pdf"), Path("in/a/garbage.pdf"),
        Path("in/a/good.pdf"),      Path("in/a/notrailer.pdf"), Path("in/a/truncated.pdf"),
        Path("in/a/xref.pdf"),      Path("in/b/good.pdf"), Path("in/b/" + longName)};
    inputs.insert(inputs.end(), inside.begin(), inside.end());
    std::vector<std::string> before;
    for (const std::string& input : inputs)
        before.push_back(ReadFile(input));
    const std::string keyBefore = ReadFile(mConfig.File("PlimoPdf/password.key"));
    const std::string request = Request({"i=" + Path("in/*/*.pdf"), "o=" + out, "perm=COPY"});

    const Topics topics = RunTask(request);
    EXPECT_EQ(Value(topics, "Task", "State"), "Error");
    EXPECT_EQ(Value(topics, "Permissions", "DocumentsAreEncryptable"), "0");
    const std::vector<std::string>* log = FindTopic(topics, "Log");
    ASSERT_NE(log, nullptr);

    // Every input is tried, in order, and each has its outcome.
    std::vector<std::string> tried;
    for (const std::string& line : *log)
        if (line.rfind("* Processing file: ", 0) == 0)
            tried.push_back(line.substr(19));
    EXPECT_EQ(tried, inputs);
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input);
        const std::vector<std::string> lines = LinesFor(*log, input);
        ASSERT_FALSE(lines.empty());
        const std::string output = out + "/" + input.substr(input.rfind('/') + 1);
        if (lines.back() == "SUCCESS") {
            EXPECT_EQ(CheckProtectedFile(output), "");
        } else {
            // The line names the file and the cause.
            for (const std::string& line : lines) {
                EXPECT_TRUE(line.find(input) != std::string::npos || line.find(output) != std::string::npos)
                    << line;
                EXPECT_EQ(line.find("SUCCESS"), std::string::npos) << line;
            }
        }
    }
    const auto only = [&](const std::string& input) {
        const std::vector<std::string> lines = LinesFor(*log, input);
        return lines.size() == 1 ? lines[0] : std::string("<lines: ") + std::to_string(lines.size()) + ">";
    };
    EXPECT_EQ(only(Path("in/a/good.pdf")), "SUCCESS");
    EXPECT_EQ(only(Path("in/a/dir.pdf")),
              "ERROR (3511): Output refused: " + out + "/dir.pdf (it exists and is not a regular file)");
    EXPECT_EQ(only(Path("in/a/fifo.pdf")),
              "ERROR (3511): Output refused: " + out + "/fifo.pdf (it exists and is not a regular file)");
    EXPECT_EQ(only(Path("in/b/good.pdf")),
              "ERROR (3511): Output refused: " + out +
                  "/good.pdf (another document of this task was saved to it)");
    const std::string failedSave = only(Path("in/b/" + longName));
    EXPECT_EQ(failedSave.rfind("ACROBAT ERROR " + out + "/" + longName + "(3601): ", 0), 0u) << failedSave;
    EXPECT_NE(failedSave.find("File name too long"), std::string::npos) << failedSave;
    EXPECT_NE(only(Path("in/a/garbage.pdf")), "SUCCESS");

    // The first good.pdf is the one in the output folder.
    EXPECT_EQ(SavedFileId(out + "/good.pdf"), testsupport::PdfFileId(Path("in/a/good.pdf")));
    // Nothing else changed: inputs, key, the FIFO and the folder, and the
    // request in the task file; no temporary file is left.
    for (std::size_t i = 0; i < inputs.size(); ++i)
        EXPECT_EQ(ReadFile(inputs[i]), before[i]) << inputs[i];
    EXPECT_EQ(ReadFile(mConfig.File("PlimoPdf/password.key")), keyBefore);
    struct stat st;
    ASSERT_EQ(::lstat((out + "/fifo.pdf").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::lstat((out + "/dir.pdf").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    const Topics asked = ParseTopics(request);
    EXPECT_EQ(*FindTopic(topics, "VEXAMONT Control File"), *FindTopic(asked, "VEXAMONT Control File"));
    EXPECT_EQ(*FindTopic(topics, "Parameter"), *FindTopic(asked, "Parameter"));
    const std::vector<std::string>& task = *FindTopic(topics, "Task");
    EXPECT_EQ(std::vector<std::string>(task.begin() + 1, task.begin() + 3),
              std::vector<std::string>(FindTopic(asked, "Task")->begin() + 1, FindTopic(asked, "Task")->end()));
    const std::vector<std::string> saved = testsupport::SortedFiles({Path("out")});
    std::vector<std::string> expected;
    for (const std::string& input : inputs)
        if (only(input) == "SUCCESS")
            expected.push_back(out + "/" + input.substr(input.rfind('/') + 1));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(saved, expected);
}

// An output that must be refused and the reason in the log. Names starting with "@" stand for key
// file paths, which are known only once the fixture has made its folders.
struct OutputCase {
    const char* name;
    const char* output;  // "@key", "@newkey" and "@configuredkey": made by the test
    const char* why;
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

class TaskOutputRefusedTest : public TaskFileE2ETest, public ::testing::WithParamInterface<OutputCase> {};

// All the special entries are made for every case, so each run also checks that those not
// addressed are left alone.
TEST_P(TaskOutputRefusedTest, OutputThatMustNotBeWrittenIsRefusedAndLeftAlone)
{
    const OutputCase& c = GetParam();
    MakePdf(Path("in/doc.pdf"), 1, mScripts);
    const std::string key = mConfig.File("PlimoPdf/password.key");
    // A second name for the same file on disk. Comparing path texts would not reveal it; writing
    // to it would destroy the input.
    ASSERT_EQ(::link(Path("in/doc.pdf").c_str(), Path("in/hard.pdf").c_str()), 0);
    ASSERT_EQ(::mkfifo(Path("out/fifo.pdf").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(Path("out/folder.pdf").c_str(), 0700), 0);
    // The link's target does not exist. A host that wrote through the link would create it, which
    // the last check would show.
    ASSERT_EQ(::symlink(mScripts.File("elsewhere.pdf").c_str(), Path("out/link.pdf").c_str()), 0);
    const std::string named = c.output;
    std::string output = named;
    if (named == "@key")
        output = key;
    else if (named == "@newkey") {
        // No key yet: the default key file would be made by the protect.
        ASSERT_EQ(::unlink(key.c_str()), 0);
        // The path is refused although nothing exists there yet, because the protection would put
        // the key in that place.
        output = key;
    } else if (named == "@configuredkey") {
        output = mScripts.File("configured.key");
        WriteFile(output, std::string(kKeyHex) + "\n");
        ASSERT_EQ(::chmod(output.c_str(), 0600), 0);
        WriteFile(mConfig.File("example.vexamont.PlimoPdf.ini"), "[PasswordSource]\nKeyFile=" + output + "\n");
    }
    const std::string before = testsupport::FileExists(output) ? ReadFile(output) : "<none>";
    const std::string input = ReadFile(Path("in/doc.pdf"));
    const Topics topics = RunTask(Request({"i=" + Path("in/doc.pdf"), "o=" + output}));
    EXPECT_EQ(Value(topics, "Task", "State"), "Error");
    EXPECT_EQ(Value(topics, "Task", "LastError"), "3511");
    EXPECT_EQ(Value(topics, "Task", "NumberOfProcessedDocuments"), "0");
    // Without an output there is no path to quote, so the reason follows the colon directly and
    // without brackets.
    const std::string line = output.empty() ? std::string("ERROR (3511): Output refused: ") + c.why
                                            : "ERROR (3511): Output refused: " + output + " (" + c.why + ")";
    EXPECT_EQ(*FindTopic(topics, "Log"), (std::vector<std::string>{"* Processing file: " + Path("in/doc.pdf"), line}));
    EXPECT_EQ(ReadFile(Path("in/doc.pdf")), input);
    // The task file is excepted because the host writes the outcome of the task into it.
    if (!output.empty() && named.find("Task1.vbc") == std::string::npos) {
        EXPECT_EQ(testsupport::FileExists(output) ? ReadFile(output) : "<none>", before);
    }
    struct stat st;
    ASSERT_EQ(::lstat(Path("out/fifo.pdf").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::lstat(Path("out/link.pdf").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_FALSE(testsupport::FileExists(mScripts.File("elsewhere.pdf")));
}

// The paths with "." and ".." and the hard link reach the same files as the plain names beside
// them, so the refusal must go by the file and not by its spelling.
INSTANTIATE_TEST_SUITE_P(
    Outputs, TaskOutputRefusedTest,
    ::testing::Values(OutputCase{"TheInput", "in/doc.pdf", "it is the input file"},
                      OutputCase{"TheInputByAnotherPath", "in/./../in/doc.pdf", "it is the input file"},
                      OutputCase{"AHardLinkOfTheInput", "in/hard.pdf", "it is the input file"},
                      OutputCase{"TheTaskFile", "Task1.vbc", "it is the task file"},
                      OutputCase{"TheTaskFileByAnotherPath", "./out/../Task1.vbc", "it is the task file"},
                      OutputCase{"TheKeyFile", "@key", "it is the password source's key file"},
                      OutputCase{"TheKeyFileYetToBeMade", "@newkey", "it is the password source's key file"},
                      OutputCase{"TheConfiguredKeyFile", "@configuredkey", "it is the password source's key file"},
                      OutputCase{"AFifo", "out/fifo.pdf", "it exists and is not a regular file"},
                      OutputCase{"ADevice", "/dev/null", "it exists and is not a regular file"},
                      OutputCase{"AFolder", "out/folder.pdf", "it exists and is not a regular file"},
                      OutputCase{"TheCurrentFolder", ".", "it exists and is not a regular file"},
                      OutputCase{"ASymbolicLink", "out/link.pdf", "it exists and is not a regular file"},
                      OutputCase{"Nothing", "", "no output is given"}),
    [](const ::testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

TEST_F(TaskFileE2ETest, RefusedKeyFileOutputMakesNoKey)
{
    const std::string key = mConfig.File("PlimoPdf/password.key");
    ASSERT_EQ(::unlink(key.c_str()), 0);
    // rmdir succeeds only on an empty folder, so this also confirms that the key was its sole
    // content. Afterwards the host finds no configuration folder for the key at all.
    ASSERT_EQ(::rmdir(mConfig.File("PlimoPdf").c_str()), 0);
    MakePdf(Path("in/doc.pdf"), 1, mScripts);
    const Topics topics = RunTask(Request({"i=" + Path("in/doc.pdf"), "o=" + key}));
    EXPECT_EQ(Value(topics, "Task", "LastError"), "3511");
    EXPECT_FALSE(testsupport::FileExists(key));
}

// An output whose save fails in the system, with the part of the system's message that the log
// must pass on.
struct SaveFailureCase {
    const char* name;
    std::string output;  // below the work folder
    const char* cause;
};

void PrintTo(const SaveFailureCase& c, std::ostream* os) { *os << c.name; }

class TaskSaveFailureTest : public TaskFileE2ETest, public ::testing::WithParamInterface<SaveFailureCase> {};

TEST_P(TaskSaveFailureTest, FailedSaveIsLoggedWithTheHostsTextAndNoSuccess)
{
    const SaveFailureCase& c = GetParam();
    MakePdf(Path("in/doc.pdf"), 1, mScripts);
    // Stands in the way of the path "out/file/doc.pdf", and is the one file that may remain in the
    // folder at the end.
    WriteFile(Path("out/file"), "a file, not a folder\n");
    const std::string output = Path(c.output);
    const Topics topics = RunTask(Request({"i=" + Path("in/doc.pdf"), "o=" + output}));
    EXPECT_EQ(Value(topics, "Task", "State"), "Error");
    EXPECT_EQ(Value(topics, "Task", "LastError"), "3601");
    EXPECT_EQ(Value(topics, "Task", "Error"), "<none>");
    // The document counts as processed although its save failed. A refused output, by contrast,
    // leaves the count at 0.
    EXPECT_EQ(Value(topics, "Task", "NumberOfProcessedDocuments"), "1");
    const std::vector<std::string>* log = FindTopic(topics, "Log");
    ASSERT_NE(log, nullptr);
    ASSERT_EQ(log->size(), 2u);
    const std::string& line = (*log)[1];
    EXPECT_EQ(line.rfind("ACROBAT ERROR " + output + "(3601): ", 0), 0u) << line;
    EXPECT_NE(line.find(c.cause), std::string::npos) << line;
    EXPECT_FALSE(testsupport::FileExists(output));
    // No temporary file of the save is left.
    std::vector<std::string> files = testsupport::ListFiles({Path("out")});
    // An exact listing, so a temporary file left behind by the failed save would show.
    EXPECT_EQ(files, std::vector<std::string>{Path("out/file")});
}

// 300 characters exceed the 255 bytes that common Linux file systems allow for one name, while the
// whole path stays well below the path limit.
INSTANTIATE_TEST_SUITE_P(
    Saves, TaskSaveFailureTest,
    ::testing::Values(SaveFailureCase{"MissingFolder", "out/missing/doc.pdf", "No such file or directory"},
                      SaveFailureCase{"FolderIsAFile", "out/file/doc.pdf", "Not a directory"},
                      SaveFailureCase{"NameTooLong", "out/" + std::string(300, 'x') + ".pdf", "File name too long"}),
    [](const ::testing::TestParamInfo<SaveFailureCase>& info) { return std::string(info.param.name); });

TEST_F(TaskFileE2ETest, MissingInputFileIsReported)
{
    const Topics topics = RunTask(Request({"i=" + Path("in/none.pdf"), "o=" + Path("out/none.pdf")}));
    EXPECT_EQ(Value(topics, "Task", "State"), "Error");
    EXPECT_EQ(Value(topics, "Task", "LastError"), "3502");
    // The error is the first line: for an input that does not exist, no document heading comes
    // before it.
    EXPECT_EQ(FindTopic(topics, "Log")->front(), "ERROR (3502): File not found: " + Path("in/none.pdf"));
}

// The version a request claims and the expected outcome. `errorPart` also selects the branch of
// the test: empty means that the task must be carried out.
struct VersionCase {
    const char* name;
    const char* major;   // empty: no MajorVersion key
    const char* minor;
    const char* state;
    const char* lastError;
    const char* errorPart;  // a part of "Error", empty when none is expected
};

void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class TaskVersionTest : public TaskFileE2ETest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(TaskVersionTest, RequestVersionIsChecked)
{
    const VersionCase& c = GetParam();
    MakePdf(Path("in/doc.pdf"), 1, mScripts);
    // Built by hand and not with Request, which always writes version 11.15.
    std::string text = std::string(kHeader) + "[Task]\nState=Request\n";
    if (*c.major)
        text += std::string("MajorVersion=") + c.major + "\n";
    text += std::string("MinorVersion=") + c.minor + "\n\n[Parameter]\ni=" + Path("in/doc.pdf") + "\no=" +
            Path("out/doc.pdf") + "\n";
    const Topics topics = RunTask(text);
    EXPECT_EQ(Value(topics, "Task", "State"), c.state);
    EXPECT_EQ(Value(topics, "Task", "LastError"), c.lastError);
    if (*c.errorPart) {
        // A request refused for its version gets an "Error" text and none of the keys of a run, so
        // it cannot be taken for a task that was tried.
        EXPECT_NE(Value(topics, "Task", "Error").find(c.errorPart), std::string::npos)
            << Value(topics, "Task", "Error");
        // Nothing of the work: no log, counters or permission keys.
        EXPECT_EQ(FindTopic(topics, "Log"), nullptr);
        EXPECT_EQ(FindTopic(topics, "Permissions"), nullptr);
        EXPECT_EQ(Value(topics, "Task", "NumberOfProcessedDocuments"), "<none>");
        EXPECT_FALSE(testsupport::FileExists(Path("out/doc.pdf")));
    } else {
        // Without "comp" and "perm" the document gets level 7 and no permissions. What remains is
        // 0x200, the bit set at revision 4.
        ExpectProtected(Path("out/doc.pdf"), Path("in/doc.pdf"), 4, "AESv2", 0x200);
    }
}

// The major number decides first: 10.99 is older than 11.15 despite its larger minor number, and
// 12.0 is newer despite its smaller one. With equal major numbers, 16 is newer than 15.
INSTANTIATE_TEST_SUITE_P(
    Versions, TaskVersionTest,
    ::testing::Values(
        VersionCase{"Same", "11", "15", "Finished", "<none>", ""},
        VersionCase{"OlderMajor", "10", "99", "Finished", "<none>", ""},
        VersionCase{"NewerMinor", "11", "16", "Error", "3509",
                    "does not support task requests from a newer PlimoPdfCmd version. (Plimo DPF Plugin version is 11.15)"},
        VersionCase{"NewerMajor", "12", "0", "Error", "3509", "3509, Current PlimoPdf Acrobat plugin"},
        VersionCase{"NoMajor", "", "15", "Error", "3500", "\"MajorVersion\""}),
    [](const ::testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

// The text must let a user find the spot, so it has to name the file, the topic and the key
// together.
TEST_F(TaskFileE2ETest, MissingMajorVersionNamesFileTopicAndKey)
{
    const Topics topics = RunTask(std::string(kHeader) + "[Task]\nState=Request\nMinorVersion=1\n");
    const std::string error = Value(topics, "Task", "Error");
    EXPECT_NE(error.find("\"Task1.vbc\""), std::string::npos) << error;
    EXPECT_NE(error.find("[Task]"), std::string::npos) << error;
    EXPECT_NE(error.find("\"MajorVersion\""), std::string::npos) << error;
}

// A line whose value is not an acceptable number. The error must name both the topic and the key.
struct NumberCase {
    const char* name;
    const char* topic;  // "Task" or "Parameter"
    const char* line;   // replaces the key's line, or is added to the topic
    const char* key;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class TaskNumberTest : public TaskFileE2ETest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(TaskNumberTest, ValueThatIsNoNumberInRangeIsAnErrorNamingTheKey)
{
    const NumberCase& c = GetParam();
    MakePdf(Path("in/doc.pdf"), 1, mScripts);
    std::string text = Request({"i=" + Path("in/doc.pdf"), "o=" + Path("out/doc.pdf")});
    const std::string key = std::string(c.key) + "=";
    // The line feed in the search ties the key to the start of a line. The request begins with a
    // topic, so no key stands at offset 0.
    const std::size_t at = text.find("\n" + key);
    if (at != std::string::npos)
        text.replace(at + 1, text.find('\n', at + 1) - at - 1, c.line);
    else
        text += std::string(c.line) + "\n";
    const Topics topics = RunTask(text);
    EXPECT_EQ(Value(topics, "Task", "State"), "Error");
    EXPECT_EQ(Value(topics, "Task", "LastError"), "3500");
    const std::string error = Value(topics, "Task", "Error");
    EXPECT_NE(error.find("topic [" + std::string(c.topic) + "], value \"" + c.key + "\""), std::string::npos)
        << error;
    EXPECT_FALSE(testsupport::FileExists(Path("out/doc.pdf")));
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, TaskNumberTest,
    ::testing::Values(NumberCase{"MajorLetters", "Task", "MajorVersion=abc", "MajorVersion"},
                      NumberCase{"MajorEmpty", "Task", "MajorVersion=", "MajorVersion"},
                      NumberCase{"MajorHex", "Task", "MajorVersion=0x0b", "MajorVersion"},
                      NumberCase{"MajorTooLarge", "Task", "MajorVersion=99999999999999999999999", "MajorVersion"},
                      NumberCase{"MinorTrailingText", "Task", "MinorVersion=15a", "MinorVersion"},
                      NumberCase{"CompPastThirtyTwoBits", "Parameter", "comp=4294967303", "comp"},
                      NumberCase{"CompLetters", "Parameter", "comp=seven", "comp"},
                      NumberCase{"ReadPermissionsWord", "Parameter", "readpermissions=yes", "readpermissions"},
                      // Named as the file spells it.
                      NumberCase{"CapitalCompLetters", "Parameter", "Comp=seven", "Comp"}),
    [](const ::testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

TEST_F(TaskFileE2ETest, CompOutsideTheLevelsKeepsItsMeaning)
{
    // Levels other than 5, 6 and 7 leave the host's own revision 3 RC4;
    // leading zeros are still the number.
    MakePdf(Path("in/doc.pdf"), 1, mScripts);
    Topics topics = RunTask(Request({"i=" + Path("in/doc.pdf"), "o=" + Path("out/nine.pdf"), "comp=9"}));
    EXPECT_EQ(Value(topics, "Task", "State"), "Finished");
    // Revision 3 has no method name in qpdf's output, and 0x200 is not added to its permissions,
    // so both expectations are empty.
    ExpectProtected(Path("out/nine.pdf"), Path("in/doc.pdf"), 3, "", 0);
    topics = RunTask(Request({"i=" + Path("in/doc.pdf"), "o=" + Path("out/seven.pdf"), "comp=007"}));
    EXPECT_EQ(Value(topics, "Task", "State"), "Finished");
    ExpectProtected(Path("out/seven.pdf"), Path("in/doc.pdf"), 4, "AESv2", ShownBits(0, 4));
}

TEST_F(TaskFileE2ETest, EightMebibytesOfPermissionTokensAreRead)
{
    MakePdf(Path("in/doc.pdf"), 1, mScripts);
    std::string perm = "perm=";
    // Each round adds 15 characters, so about 559,000 rounds make the 8 MiB. Repeating a token
    // changes nothing, since its bit is already set.
    while (perm.size() < (std::size_t(8) << 20))
        perm += "COPY|PRINT_LOW,";
    // Ends the list with a token. After the last comma there would otherwise be nothing, and an
    // empty token counts as an unknown permission.
    perm += "ACCESSIBILITY";
    const Topics topics = RunTask(Request({"i=" + Path("in/doc.pdf"), "o=" + Path("out/doc.pdf"), perm}));
    EXPECT_EQ(Value(topics, "Task", "State"), "Finished");
    // COPY 0x10, PRINT_LOW 0x4 and ACCESSIBILITY 0x200 make 0x214. The last one is set at revision
    // 4 anyway.
    ExpectProtected(Path("out/doc.pdf"), Path("in/doc.pdf"), 4, "AESv2", ShownBits(0x214, 4));
}

TEST_F(TaskFileE2ETest, ControlBytesOfQuotedTextsAreWrittenAsHexadecimal)
{
    const std::string name = std::string("c\x01t\x1b[31m\tx\x7f.pdf");
    WriteFile(Path("in/" + name), "no PDF\n");
    // The wildcard keeps the control bytes out of the request itself. They can enter the task file
    // only through the texts that the host writes.
    const Topics topics = RunTask(Request({"i=" + Path("in/c*.pdf"), "o=" + Path("out")}));
    const std::vector<std::string>& log = *FindTopic(topics, "Log");
    ASSERT_EQ(log.size(), 2u);
    // The form expected in the log: a backslash, an x and two capital hexadecimal digits for each
    // control byte, the tab and 0x7F included. Printable characters such as "[31m" stay.
    const std::string shown = Path("in/") + "c\\x01t\\x1B[31m\\x09x\\x7F.pdf";
    EXPECT_EQ(log[0], "* Processing file: " + shown);
    EXPECT_EQ(log[1].rfind("ACROBAT ERROR " + shown + "(3601): ", 0), 0u) << log[1];
    const std::string file = ReadFile(Path("Task1.vbc"));
    // Searches the whole file and not just the log, as the name could be quoted elsewhere too.
    EXPECT_EQ(file.find_first_of(std::string("\x01\x1b\x7f\t", 4)), std::string::npos);
}

// ---- Writing the outcome back ---------------------------------------------------

// `text` with the value of its line "State=Request" replaced by "Error"
// and the lines `added` after it, ended by `lineEnd`.
std::string AnsweredInText(std::string text, const std::vector<std::string>& added,
                           const std::string& lineEnd = "\n")
{
    const std::size_t state = text.find("State=Request");
    if (state == std::string::npos)
        return text;
    text.replace(state, 13, "State=Error");
    std::size_t after = text.find(lineEnd, state) + lineEnd.size();
    for (const std::string& line : added) {
        text.insert(after, line + lineEnd);
        after += line.size() + lineEnd.size();
    }
    return text;
}

TEST_F(TaskFileE2ETest, RequestThatTheStoreCannotWriteBackIsAnsweredInItsText)
{
    MakePdf(Path("in/doc.pdf"), 1, mScripts);
    const std::string i = "i=" + Path("in/doc.pdf");
    const std::string o = "o=" + Path("out/doc.pdf");
    struct Case {
        const char* name;
        std::string text;
        std::string reason;
    };
    const std::string request = Request({i, o});
    std::string afterTopicName = request;
    afterTopicName.replace(afterTopicName.find("[Parameter]"), 11, "[Parameter] of the tool");
    const std::vector<Case> cases = {
        {"output given twice", Request({i, o, "o=" + Path("out/other.pdf")}),
         "the key \"o\" is given twice in topic [Parameter]"},
        {"key without a name", Request({i, o, "=value"}), "a key in topic [Parameter] has no name"},
        {"text after a topic name", afterTopicName, "text follows the topic name [Parameter]"},
        {"topic given twice", request + "[Parameter]\nperm=COPY\n", "the topic [Parameter] is given twice"},
        // The store drops a trailing empty topic with all of its line.
        {"text after a trailing empty topic", request + "[Log]\n[Tool] extra", "text follows the topic name [Tool]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Path("Task1.vbc"), c.text);
        EXPECT_EQ(RunHost(7).exitCode, 0);
        const std::string error = "Error=The request was not carried out: writing the task file back would lose "
                                  "or change lines of it (" + c.reason + ").";
        EXPECT_EQ(ReadFile(Path("Task1.vbc")), AnsweredInText(c.text, {error, "LastError=3500"}));
        EXPECT_FALSE(testsupport::FileExists(Path("out/doc.pdf")));
        EXPECT_FALSE(testsupport::FileExists(Path("out/other.pdf")));
    }

    // Comments, blank lines and blanks around "=" survive: the task runs.
    const std::string kept = std::string(kHeader) + "[Task]\n; asked by the tool\n\nState=Request\nMajorVersion = 11\n"
                             "MinorVersion=15\n\n\n[Parameter]\n" + i + "\n" + o + "\n";
    const Topics topics = RunTask(kept);
    EXPECT_EQ(Value(topics, "Task", "State"), "Finished");
    EXPECT_EQ(FindTopic(topics, "Task")->at(0), "; asked by the tool");
    ExpectProtected(Path("out/doc.pdf"), Path("in/doc.pdf"), 4, "AESv2", ShownBits(0, 4));
}

TEST_F(TaskFileE2ETest, AnswerInTheTextKeepsItsLineEndsAndReplacesEarlierResults)
{
    // CR LF line ends, a byte-order mark, and "Error" and "LastError" of an
    // earlier run in the topic: only their values change.
    const std::string text = "\xEF\xBB\xBF" + std::string(kHeader) +
                             "[Task]\r\nState=Request\r\nError=old\r\nLastError=3502\r\nMajorVersion=11\r\n"
                             "MinorVersion=15\r\n[Parameter]\r\ni=a.pdf\r\ni=b.pdf\r\n";
    WriteFile(Path("Task1.vbc"), text);
    EXPECT_EQ(RunHost(7).exitCode, 0);
    std::string expected = text;
    expected.replace(expected.find("State=Request"), 13, "State=Error");
    expected.replace(expected.find("Error=old"), 9,
                     "Error=The request was not carried out: writing the task file back would lose or change lines "
                     "of it (the key \"i\" is given twice in topic [Parameter]).");
    expected.replace(expected.find("LastError=3502"), 14, "LastError=3500");
    EXPECT_EQ(ReadFile(Path("Task1.vbc")), expected);
}

// Runs the same task file three times: a permission report that fails, a request refused for its
// version, and a protection that succeeds. After each later run nothing may remain of the results
// of the one before.
TEST_F(TaskFileE2ETest, ReusedTaskFileShowsOnlyTheLatestRun)
{
    MakePdf(Path("in/open.pdf"), 1, mScripts);
    WriteFile(Path("in/broken.pdf"), "no PDF\n");
    // A permission report that fails: report topics, log and codes.
    Topics topics = RunTask(Request({"i=" + Path("in/*.pdf"), "readpermissions=1"}));
    // These two checks make sure that the first run left results behind; otherwise their absence
    // later would prove nothing.
    ASSERT_EQ(Value(topics, "Task", "State"), "Error");
    ASSERT_NE(FindTopic(topics, "Permissions " + Path("in/open.pdf")), nullptr);
    std::string text = ReadFile(Path("Task1.vbc"));

    // The tool asks again with a request from a newer version: an "Error" text.
    const auto replace = [&text](const std::string& from, const std::string& to) {
        // Edits the first occurrence in `text`, which is captured by reference, so the lambda also
        // works on the text read again later. The ASSERT leaves only the lambda.
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    replace("State=Error", "State=Request");
    replace("MinorVersion=15", "MinorVersion=16");
    topics = RunTask(text);
    EXPECT_EQ(Value(topics, "Task", "State"), "Error");
    EXPECT_EQ(Value(topics, "Task", "LastError"), "3509");
    // The second run does no work of its own, so the log and report seen here could only be
    // leftovers of the first.
    EXPECT_EQ(FindTopic(topics, "Log"), nullptr);
    EXPECT_EQ(FindTopic(topics, "Permissions " + Path("in/open.pdf")), nullptr);
    EXPECT_EQ(Value(topics, "Task", "NumberOfProcessedDocuments"), "<none>");
    text = ReadFile(Path("Task1.vbc"));

    // And then with a protect request that succeeds.
    replace("State=Error", "State=Request");
    replace("MinorVersion=16", "MinorVersion=15");
    replace("i=" + Path("in/*.pdf"), "i=" + Path("in/open.pdf"));
    // Turns the report request into a protection by replacing the line in place. The topic keeps
    // its number of lines.
    replace("readpermissions=1", "o=" + Path("out/open.pdf"));
    topics = RunTask(text);
    EXPECT_EQ(Value(topics, "Task", "State"), "Finished");
    EXPECT_EQ(Value(topics, "Task", "Error"), "<none>");
    EXPECT_EQ(Value(topics, "Task", "LastError"), "<none>");
    EXPECT_EQ(Value(topics, "Task", "NumberOfProcessedDocuments"), "1");
    EXPECT_EQ(*FindTopic(topics, "Permissions"), std::vector<std::string>{"DocumentsAreEncryptable=1"});
    EXPECT_EQ(*FindTopic(topics, "Log"),
              (std::vector<std::string>{"* Processing file: " + Path("in/open.pdf"), "SUCCESS"}));
    std::vector<std::string> names;
    for (const auto& topic : topics)
        names.push_back(topic.first);
    // The exact list of topics shows that the old report topics are gone and that no topic was
    // written twice.
    EXPECT_EQ(names, (std::vector<std::string>{"VEXAMONT Control File", "Task", "Parameter", "Log", "Permissions"}));
    ExpectProtected(Path("out/open.pdf"), Path("in/open.pdf"), 4, "AESv2", ShownBits(0, 4));
}

// The state must be exactly "Request". Another letter case, a finished task and an absent state
// each leave the file alone.
TEST_F(TaskFileE2ETest, FilesInOtherStatesAreLeftAsTheyAre)
{
    const std::vector<std::string> texts = {
        std::string(kHeader) + "[Task]\nState=request\nMajorVersion=11\nMinorVersion=15\n",
        std::string(kHeader) + "[Task]\nState=Finished\nMajorVersion=11\nMinorVersion=15\n",
        std::string(kHeader) + "[Task]\nMajorVersion=11\nMinorVersion=15\n",
    };
    for (std::size_t i = 0; i < texts.size(); ++i)
        WriteFile(Path("Task" + std::to_string(i) + ".vbc"), texts[i] + "  ; kept as written\n\n\n");
    // Goes well past the seventh idle call, the one that brings the first scan.
    EXPECT_EQ(RunHost(13).exitCode, 0);
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(ReadFile(Path("Task" + std::to_string(i) + ".vbc")), texts[i] + "  ; kept as written\n\n\n");
}

// The keys of a permission report in their order.
std::vector<std::string> PermissionKeys()
{
    // The names must match the report letter for letter, including the lower-case "modify" and
    // "EmbeddedFlies". The order counts as well, since the test compares by position.
    const std::vector<std::pair<std::string, std::vector<std::string>>> table = {
        {"Doc", {"All", "modify", "Copy", "Access", "Select", "Open", "Secure", "High Res Print", "Low Res Print",
                 "Full Save", "Import", "Export", "Any"}},
        {"Page", {"All", "Create", "Delete", "Copy", "Rotate", "Crop", "Insert", "Replace", "Reorder", "Modify", "Any"}},
        {"Link", {"All", "Create", "Delete", "Modify", "Export", "Any"}},
        {"Bookmark", {"All", "Create", "Delete", "Modify", "Export", "Any"}},
        {"Thumbnail", {"All", "Create", "Delete", "Export", "Any"}},
        {"Annot", {"All", "Create", "Delete", "Modify", "Summarize", "Import", "Export", "Copy", "Online",
                   "Summary View", "Any"}},
        {"Form", {"All", "Create", "Delete", "Modify", "Fill In", "Import", "Export", "Submit Standalone",
                  "Barcode Plain Text", "Spawn Template", "Online", "Any"}},
        {"Signature", {"All", "Create", "Delete", "Modify", "Fill In", "Any"}},
        {"EmbeddedFlies", {"All", "Create", "Delete", "Modify", "Import", "Export", "Any"}},
    };
    std::vector<std::string> keys;
    for (const auto& object : table)
        for (const std::string& operation : object.second)
            keys.push_back(object.first + "." + operation);
    return keys;
}

TEST_F(TaskFileE2ETest, PermissionReportListsEveryRequestInTableOrder)
{
    MakePdf(Path("in/open.pdf"), 1, mScripts);
    WriteFile(Path("in/broken.pdf"), "no PDF\n");
    const Topics topics = RunTask(Request({"i=" + Path("in/*.pdf"), "readpermissions=1"}));
    EXPECT_EQ(Value(topics, "Task", "State"), "Error");
    EXPECT_EQ(Value(topics, "Task", "NumberOfProcessedDocuments"), "1");
    EXPECT_EQ(Value(topics, "Permissions", "DocumentsAreEncryptable"), "0");

    const std::vector<std::string>* report = FindTopic(topics, "Permissions " + Path("in/open.pdf"));
    ASSERT_NE(report, nullptr);
    // One line for "DocumentIsEncryptable" and 77 for the permissions: 13 + 11 + 6 + 6 + 5 + 11 +
    // 12 + 6 + 7.
    ASSERT_EQ(report->size(), 78u);
    EXPECT_EQ(report->front(), "DocumentIsEncryptable=1");
    const std::vector<std::string> keys = PermissionKeys();
    ASSERT_EQ(keys.size(), 77u);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // The report's first line is not a permission, so key i stands at position i + 1.
        const std::string& line = (*report)[i + 1];
        EXPECT_EQ(line.substr(0, line.find('=')), keys[i]);
    }
    EXPECT_EQ(Value(topics, "Permissions " + Path("in/open.pdf"), "Doc.modify"), "Yes");

    const std::vector<std::string>* failed = FindTopic(topics, "Permissions " + Path("in/broken.pdf"));
    ASSERT_NE(failed, nullptr);
    // For a document that does not open, the report has the two lines checked below and no
    // permission lines.
    EXPECT_EQ(failed->size(), 2u);
    EXPECT_EQ(Value(topics, "Permissions " + Path("in/broken.pdf"), "DocumentIsEncryptable"), "0");
    EXPECT_NE(Value(topics, "Permissions " + Path("in/broken.pdf"), "AcrobatError"), "<none>");
}

TEST_F(TaskFileE2ETest, TasksRunInNameOrderAndCountDocumentsSinceLoading)
{
    MakePdf(Path("in/a.pdf"), 1, mScripts);
    ::mkdir(Path("in2").c_str(), 0700);
    MakePdf(Path("in2/b.pdf"), 1, mScripts);
    MakePdf(Path("in2/c.pdf"), 1, mScripts);
    ::mkdir(Path("sub").c_str(), 0700);
    // Written before Task1.vbc, so the order of creation differs from the order by name, in which
    // "1" comes before "A".
    WriteFile(Path("TaskA.vbc"), Request({"i=" + Path("in2/*.pdf"), "o=" + Path("out")}));
    WriteFile(Path("Task1.vbc"), Request({"i=" + Path("in/a.pdf"), "o=" + Path("out/a.pdf")}));
    WriteFile(Path("sub/Task2.vbc"), Request({"i=" + Path("in/a.pdf"), "o=" + Path("out/sub.pdf")}));
    const std::string subText = ReadFile(Path("sub/Task2.vbc"));

    // Idle calls 1 to 6 scan nothing.
    EXPECT_EQ(RunHost(6).exitCode, 0);
    // The file has the state it was written with, which ties the scan to the seventh idle call.
    EXPECT_EQ(Value(ParseTopics(ReadFile(Path("Task1.vbc"))), "Task", "State"), "Request");

    EXPECT_EQ(RunHost(7).exitCode, 0);
    const Topics first = ParseTopics(ReadFile(Path("Task1.vbc")));
    const Topics second = ParseTopics(ReadFile(Path("TaskA.vbc")));
    // This host is a new process and counts from zero: 1 after Task1, then 1 + 2 = 3 after TaskA.
    // The plain count covers just the task itself.
    EXPECT_EQ(Value(first, "Task", "WholeNumberOfProcessedDocuments"), "1");
    EXPECT_EQ(Value(second, "Task", "NumberOfProcessedDocuments"), "2");
    EXPECT_EQ(Value(second, "Task", "WholeNumberOfProcessedDocuments"), "3");
    // Task files in subfolders are not picked up, even if their name and content would fit.
    EXPECT_EQ(ReadFile(Path("sub/Task2.vbc")), subText);
    EXPECT_FALSE(testsupport::FileExists(Path("out/sub.pdf")));
}

// The part between "Task" and ".vbc" may be empty.
TEST_F(TaskFileE2ETest, TaskDotVbcMatches)
{
    MakePdf(Path("in/a.pdf"), 1, mScripts);
    const Topics topics = RunTask(Request({"i=" + Path("in/a.pdf"), "o=" + Path("out/a.pdf")}), "Task.vbc");
    EXPECT_EQ(Value(topics, "Task", "State"), "Finished");
}

// ---- Files that are not task files --------------------------------------------

TEST_F(TaskFileE2ETest, LinksAndFifosAreNeitherOpenedNorWritten)
{
    MakePdf(Path("in/a.pdf"), 1, mScripts);
    const std::string target = mScripts.File("elsewhere.vbc");
    const std::string request = Request({"i=" + Path("in/a.pdf"), "o=" + Path("out/a.pdf")});
    // The target holds a valid request, so a host that followed the link would carry it out and
    // create the output.
    WriteFile(target, request);
    ASSERT_EQ(::symlink(target.c_str(), Path("Task1.vbc").c_str()), 0);
    // Opening a FIFO for reading normally blocks until someone writes to it. A host that did so
    // would hang here instead of returning 0.
    ASSERT_EQ(::mkfifo(Path("Task2.vbc").c_str(), 0600), 0);

    EXPECT_EQ(RunHost(7).exitCode, 0);
    EXPECT_EQ(ReadFile(target), request);
    struct stat st;
    // The link itself must survive. Saving by renaming a new file over it would leave the target
    // unchanged, but replace the link.
    ASSERT_EQ(::lstat(Path("Task1.vbc").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::lstat(Path("Task2.vbc").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_FALSE(testsupport::FileExists(Path("out/a.pdf")));
}

TEST_F(TaskFileE2ETest, FileOfAnotherTypeGetsOnlyTheErrorState)
{
    // Only the GUID marks this as foreign; the [Task] topic by itself would be a valid request.
    // The comment, the extra "=" and the plain line are there to be preserved.
    const std::string text =
        "[VEXAMONT Control File]\nGuid={00000000-0000-1100-8000-0000C06B5199}\n\n"
        "; notes of another program\n[Other]\nkey=value with = sign\nplain line\n\n"
        "[Task]\nState=Request\nMajorVersion=11\nMinorVersion=15\n";
    const Topics topics = RunTask(text);
    EXPECT_EQ(Value(topics, "Task", "State"), "Error");
    EXPECT_EQ(Value(topics, "Task", "LastError"), "3500");
    EXPECT_NE(Value(topics, "Task", "Error").find("bad file type GUID"), std::string::npos);
    // Everything else stays as it was.
    const Topics before = ParseTopics(text);
    EXPECT_EQ(FindTopic(topics, "VEXAMONT Control File")->size(), 2u);
    EXPECT_EQ(*FindTopic(topics, "VEXAMONT Control File"), *FindTopic(before, "VEXAMONT Control File"));
    EXPECT_EQ(*FindTopic(topics, "Other"), *FindTopic(before, "Other"));
    // No topic may be added, so there is no log and no permission topic.
    EXPECT_EQ(topics.size(), 3u);
    // The three lines of the request, with the new state in place, and the added "LastError" and
    // "Error".
    EXPECT_EQ(FindTopic(topics, "Task")->size(), 5u);
}

TEST_F(TaskFileE2ETest, FileOfAnotherTypeThatWritingWouldChangeStaysAsItIs)
{
    struct Case {
        const char* name;
        std::string text;
    };
    // Unlike in the test above, not even the error state may be written, because rewriting these
    // texts would alter or drop a part of them.
    const std::vector<Case> cases = {
        {"lines before any topic", "notes of another program\nsome = value\n[Other]\nkey=value\n"},
        {"zero byte", std::string("[Other]\nkey=va\0lue\n", 19)},
        {"latin-1 text", "caf\xe9 au lait\nline two\n"},
        {"text after a topic name", "[Other] trailing words\nkey=value\n"},
        {"repeated key", "[Other]\nkey=one\nkey=two\n"},
        {"empty topic", "[Other]\nkey=value\n[Empty]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Path("Task1.vbc"), c.text);
        EXPECT_EQ(RunHost(7).exitCode, 0);
        EXPECT_EQ(ReadFile(Path("Task1.vbc")), c.text);
    }
}

TEST_F(TaskFileE2ETest, RequestOfAnotherTypeThatWritingWouldChangeIsAnsweredInItsText)
{
    const std::string text =
        "[VEXAMONT Control File]\nGuid={00000000-0000-1100-8000-0000C06B5199}\n\n"
        "[Task]\nState=Request\nMajorVersion=11\nMinorVersion=15\n[Other]\nkey=one\nkey=two\n";
    WriteFile(Path("Task1.vbc"), text);
    const std::string syslog = mScripts.File("syslog.txt");
    {
        // Two scans: the second finds the answer given and says nothing.
        ScopedEnv preload("LD_PRELOAD", PLIMO_SYSLOG_CAPTURE_LIBRARY);
        ScopedEnv capture("PLIMO_SYSLOG_CAPTURE", syslog.c_str());
        EXPECT_EQ(RunHost(13).exitCode, 0);
    }
    const std::string logged = testsupport::FileExists(syslog) ? ReadFile(syslog) : std::string();
    EXPECT_EQ(logged.find("Task1.vbc"), std::string::npos) << logged;
    const std::string answer = ReadFile(Path("Task1.vbc"));
    const Topics topics = ParseTopics(answer);
    EXPECT_EQ(Value(topics, "Task", "State"), "Error");
    EXPECT_EQ(Value(topics, "Task", "LastError"), "3500");
    EXPECT_NE(Value(topics, "Task", "Error").find("bad file type GUID"), std::string::npos) << answer;
    EXPECT_EQ(answer, AnsweredInText(text, {"Error=" + Value(topics, "Task", "Error"), "LastError=3500"}));
}

TEST_F(TaskFileE2ETest, FileThatCannotBeLoadedIsNeverWritten)
{
    // Larger than the settings store loads (a sparse file): loading fails,
    // so nothing may be written over it.
    const std::string path = Path("Task1.vbc");
    WriteFile(path, "[Task]\nState=Request\n");
    // Extends the file to 1 GiB and 4096 bytes without writing data, so it takes hardly any room
    // on disk. The bytes after the request read as zeros.
    ASSERT_EQ(::truncate(path.c_str(), (off_t(1) << 30) + 4096), 0);
    EXPECT_EQ(RunHost(7).exitCode, 0);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, (off_t(1) << 30) + 4096);
    // The request is 21 bytes long. Only this head is read, as loading the whole file would take
    // more than a gigabyte of memory.
    std::string head(21, '\0');
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fread(&head[0], 1, head.size(), file), head.size());
    std::fclose(file);
    EXPECT_EQ(head, "[Task]\nState=Request\n");
}

TEST_F(TaskFileE2ETest, LineBreaksOfQuotedTextsAddNoLinesOrTopics)
{
    // Copied into the log unchanged, this name would end its line and add a second [Task] topic
    // with the state "Finished".
    const std::string name = "x\n[Task]\nState=Finished\n.pdf";
    WriteFile(Path("in/" + name), "no PDF\n");
    const Topics topics = RunTask(Request({"i=" + Path("in/x*.pdf"), "o=" + Path("out")}));
    std::vector<std::string> names;
    for (const auto& topic : topics)
        names.push_back(topic.first);
    // With the breaks unescaped, "Task" would appear twice in this list.
    EXPECT_EQ(names, (std::vector<std::string>{"VEXAMONT Control File", "Task", "Parameter", "Log", "Permissions"}));
    EXPECT_EQ(Value(topics, "Task", "State"), "Error");
    const std::vector<std::string>& log = *FindTopic(topics, "Log");
    ASSERT_GE(log.size(), 2u);
    // Each line break appears as a backslash and an n. The brackets stay here, since they are
    // harmless inside a line.
    EXPECT_EQ(log[0], "* Processing file: " + Path("in/") + "x\\n[Task]\\nState=Finished\\n.pdf");
}

TEST_F(TaskFileE2ETest, LineBreaksOfAReportedFileNameAddNoTopics)
{
    // The permission report's topic is named after the file.
    const std::string name = "r\n[Task]\nState=Finished]\n.pdf";
    MakePdf(Path("in/" + name), 1, mScripts);
    const Topics topics = RunTask(Request({"i=" + Path("in/r*.pdf"), "readpermissions=1"}));
    std::vector<std::string> names;
    for (const auto& topic : topics)
        names.push_back(topic.first);
    // In a topic name the closing bracket is escaped too, as \x5D, because it would end the name
    // early. The opening bracket stays as it is.
    const std::string report = "Permissions " + Path("in/") + "r\\n[Task\\x5D\\nState=Finished\\x5D\\n.pdf";
    // A report without errors has no log topic, unlike the protection tasks above.
    EXPECT_EQ(names, (std::vector<std::string>{"VEXAMONT Control File", "Task", "Parameter", "Permissions", report}));
    EXPECT_EQ(Value(topics, "Task", "State"), "Finished");
    EXPECT_EQ(Value(topics, report, "DocumentIsEncryptable"), "1");
}

TEST_F(TaskFileE2ETest, LineBreaksOfTheErrorTextAreEscaped)
{
    // The message of a missing key names the file, whose name holds a line
    // break; the error state is still written, on one line.
    const std::string name = "Task\n[Parameter]\n.vbc";
    const Topics topics = RunTask(std::string(kHeader) + "[Task]\nState=Request\nMinorVersion=1\n", name);
    EXPECT_EQ(Value(topics, "Task", "State"), "Error");
    EXPECT_EQ(Value(topics, "Task", "LastError"), "3500");
    EXPECT_NE(Value(topics, "Task", "Error").find("\"Task\\n[Parameter]\\n.vbc\""), std::string::npos)
        << Value(topics, "Task", "Error");
    // The request has no [Parameter] topic, so one could come only from the task file's own name,
    // quoted in the error.
    EXPECT_EQ(FindTopic(topics, "Parameter"), nullptr);
}

// ---- The README's demo ------------------------------------------------------------

TEST(TaskDemoTest, DemoScriptProtectsTheSamples)
{
    TempDir temp;
    // The demo makes its work folder below this one, so it is removed together with `temp` when
    // the test ends.
    ScopedEnv tmp("TMPDIR", temp.Path().c_str());
    ScopedEnv build("BUILD_DIR", PLIMO_BUILD_DIR);
    const CommandResult result = RunCommand({"bash", PLIMO_DEMO_SCRIPT});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    // The script chooses the folder itself; its closing message is where the test learns the path.
    const std::string work = Field(result.out, "the protected files are in (\\S+)/protected/");
    ASSERT_FALSE(work.empty()) << result.out;
    std::string key = ReadFile(work + "/config/PlimoPdf/password.key");
    // The password is derived from the digits alone, so the line feed at the end of the key file
    // is removed first.
    key.erase(key.find_last_not_of("\n") + 1);
    for (const char* name : {"report1.pdf", "report2.pdf"}) {
        const std::string output = work + "/protected/" + name;
        EXPECT_NE(result.out.find(output + ": qpdf --requires-password: it needs a password"), std::string::npos)
            << result.out;
        // The demo's key file is not the one of the fixture, so its digits are passed on instead
        // of the default.
        const Protection p = Inspect(output, work + "/documents/" + name, key);
        EXPECT_TRUE(p.needsPassword);
        EXPECT_TRUE(p.opensWithUserPassword);
        EXPECT_TRUE(p.pdfinfoOpens);
        EXPECT_EQ(p.revision, 4);
        EXPECT_EQ(p.method, "AESv2");
        // PRINT_HIGH 0x804 and COPY 0x10 make 0x814; with the bit of revision 4, qpdf shows 0xA14.
        EXPECT_EQ(p.permissions, ShownBits(0x814, 4));
    }
    EXPECT_NE(ReadFile(work + "/Task1.vbc").find("State=Finished"), std::string::npos);
}

}  // namespace
