/*
 * Drives the INI settings backend through real files and compares exact bytes, values and error
 * codes. A typical test writes raw text into a temporary folder, has SetFile load it, picks a
 * topic, reads or changes keys, calls Flush and then checks the bytes on disk, often with a second
 * backend reading them back. The current topic is state inside the backend, so SelectTopic comes
 * before the key calls unless a test relies on the default topic General. Changes stay in memory
 * until Flush, which throws when the file was not loaded properly. Together the expectations fix
 * the normal form of a saved file: LF line ends and one blank line after each topic.
 */
#include "base/settings/ProfilingIni.h"

#include "base/Exception.h"
#include "base/FileException.h"

#include "SettingsTestHelpers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <new>
#include <string>
#include <vector>

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;
using vbs::ProfilingIni;
using settingstest::CodeOf;
using settingstest::Read;
using settingstest::S;
using vbs::StringBase;
using vbs::TextList;

namespace {

// Widens each byte to a UTF-16 unit with a zero high byte, low byte first, so the result is right
// for ASCII input alone. With `mark` the byte order mark FF FE goes in front.
std::string Le16(const std::string& ascii, bool mark)
{
    std::string out = mark ? "\xFF\xFE" : "";
    for (char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

// Same widening as Le16 with the high byte first: "k" becomes 00 6B, and the mark is FE FF.
std::string Be16(const std::string& ascii, bool mark)
{
    std::string out = mark ? "\xFE\xFF" : "";
    for (char c : ascii) {
        out.push_back('\0');
        out.push_back(c);
    }
    return out;
}

class ProfilingIniFile : public ::testing::Test {
protected:
    // Writes `content` to the file and loads it into `ini`.
    void Load(const std::string& content)
    {
        WriteFile(mPath, content);
        // SetFile loads at once, so the content has to be on disk before this call.
        mIni.SetFile(S(mPath));
    }
    // A second backend that loads what the first one wrote.
    void Reload(ProfilingIni& other) { other.SetFile(S(mPath)); }

    TempDir mDir;
    // Must stay below mDir, because members are initialised in declaration order and this path is
    // built from the folder. Destruction runs the other way, so the backend and the path go before
    // the folder does.
    std::string mPath = mDir.File("settings.ini");
    ProfilingIni mIni;
};

}  // namespace

// ---- Round trips: write, read back, compare bytes --------------------------------

struct RoundTrip {
    const char* name;
    // Raw bytes put on disk before loading; they may be in a different encoding from `written`.
    std::string file;
    std::function<void(ProfilingIni&)> change;
    // Exact bytes expected after Flush, including the blank line that closes each topic.
    std::string written;
};

TEST_F(ProfilingIniFile, RoundTripsCompareBytes)
{
    const std::string plain = "[Main]\n;comment\nName=Plimo\nCount = 3\n\n[Other]\nx=1\n\n";
    // Selects "main" although the file says [Main]: topic names match without regard to case, so
    // the key must join the existing topic and not open a second one.
    auto addKey = [](ProfilingIni& ini) {
        ini.SelectTopic(S("main"));
        ini.WriteString(S("Added"), S("yes"));
    };
    auto addN = [](ProfilingIni& ini) {
        ini.SelectTopic(S("A"));
        ini.WriteString(S("n"), S("1"));
    };
    // The new key stands after the last key of its topic and before the blank line. The spelling
    // "Count = 3" and the comment line survive untouched.
    const std::string withAdded = "[Main]\n;comment\nName=Plimo\nCount = 3\nAdded=yes\n\n[Other]\nx=1\n\n";
    // Marks, CR LF and UTF-16 are accepted on input, while the saved form is UTF-8 without a mark
    // and with LF. Strings that hold a zero byte are built with an explicit length, since a plain
    // literal would end at that byte: the U+0000 case expects 15 bytes, with the zero at index 7.
    const std::vector<RoundTrip> cases = {
        {"UTF-8", plain, addKey, withAdded},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + plain, addKey, withAdded},
        {"CR LF", "[Main]\r\n;comment\r\nName=Plimo\r\nCount = 3\r\n[Other]\r\nx=1\r\n", addKey, withAdded},
        {"UTF-16 LE with mark", Le16(plain, true), addKey, withAdded},
        {"UTF-16 LE without mark", Le16(plain, false), addKey, withAdded},
        {"UTF-16 BE with mark", Be16(plain, true), addKey, withAdded},
        {"UTF-16 BE without mark", Be16(plain, false), addKey, withAdded},
        {"UTF-16 lone surrogate becomes U+FFFD", Le16("[A]\nk=x", true) + std::string("\x00\xD8", 2) + Le16("y\n", false),
         addN, "[A]\nk=x\xEF\xBF\xBDy\nn=1\n\n"},
        {"UTF-16 U+0000 inside a value", Le16("[A]\nk=x", true) + std::string(2, '\0') + Le16("y\n", false),
         addN, std::string("[A]\nk=x\0y\nn=1\n\n", 15)},
        {"8-bit text stays 8-bit", "[A]\nk=\xE4\n",
         [](ProfilingIni& ini) { ini.SelectTopic(S("A")); ini.WriteString(S("j"), S("\xFC")); },
         "[A]\nk=\xE4\nj=\xFC\n\n"},
        {"new topic goes last, topic case of the file kept", "[Main]\na=1\n",
         [](ProfilingIni& ini) {
             ini.SelectTopic(S("MAIN"));
             ini.WriteString(S("b"), S("2"));
             ini.SelectTopic(S("New"));
             ini.WriteString(S("z"), S("9"));
             ini.WriteString(S("y"), S("8"));
         },
         "[Main]\na=1\nb=2\n\n[New]\nz=9\ny=8\n\n"},
        {"value changed in place", "[A]\nk=1\nj=2\n",
         [](ProfilingIni& ini) { ini.SelectTopic(S("A")); ini.WriteUInt(S("k"), 7); }, "[A]\nk=7\nj=2\n\n"},
        {"key with trailing blanks is the same key", "[A]\nkey =1\n",
         [](ProfilingIni& ini) { ini.SelectTopic(S("A")); ini.WriteString(S("key"), S("2")); },
         "[A]\nkey =2\n\n"},
        {"comment key stores its text without =", "[A]\nk=1\n",
         [](ProfilingIni& ini) { ini.SelectTopic(S("A")); ini.WriteString(S(";note"), S(" here")); },
         "[A]\nk=1\n;note here\n\n"},
        {"default topic General", "",
         [](ProfilingIni& ini) { ini.WriteString(S("k"), S("v")); }, "[General]\nk=v\n\n"},
        {"twice-standing topic written once", "[A]\na=1\n[B]\nb=1\n[a]\nc=1\n",
         [](ProfilingIni& ini) { ini.SelectTopic(S("A")); ini.WriteString(S("d"), S("1")); },
         "[A]\na=1\nc=1\nd=1\n\n[B]\nb=1\n\n"},
    };
    for (const auto& c : cases) {
        WriteFile(mPath, c.file);
        // A fresh backend for each case, so no topics, current topic or change state carry over
        // from the case before.
        ProfilingIni ini;
        ini.SetFile(S(mPath));
        c.change(ini);
        ini.Flush();
        EXPECT_EQ(ReadFile(mPath), c.written) << c.name;
        ProfilingIni again;
        Reload(again);
        again.SelectTopic(S("x"));
        // Adding a topic and deleting it again gives this backend something to flush while the
        // content stays the same. Without a change Flush leaves the file alone, and the comparison
        // below would hold without testing the writer.
        again.WriteString(S("x"), S("x"));
        again.DeleteTopic();
        again.Flush();
        EXPECT_EQ(ReadFile(mPath), c.written) << c.name << ": reading the written file changes nothing";
    }
}

TEST_F(ProfilingIniFile, UnchangedStoreIsNotRewritten)
{
    Load("[A]\r\nk=1\r\n");
    struct stat before;
    ASSERT_EQ(stat(mPath.c_str(), &before), 0);
    mIni.SelectTopic(S("A"));
    EXPECT_EQ(Read(mIni, "k"), "1");
    EXPECT_TRUE(mIni.Flush());
    struct stat after;
    ASSERT_EQ(stat(mPath.c_str(), &after), 0);
    // Two separate signs of a rewrite: saving through a replacement file would give another inode,
    // and saving in place would turn the CR LF line ends into LF.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ReadFile(mPath), "[A]\r\nk=1\r\n");
}

// ---- Loading -------------------------------------------------------------------

TEST_F(ProfilingIniFile, MissingAndEmptyFilesLoadAsNoTopics)
{
    mIni.SetFile(S(mPath));
    // Loading has a side effect on disk: a path that did not exist holds an empty file afterwards.
    EXPECT_TRUE(testsupport::FileExists(mPath)) << "loading a missing file leaves an empty file";
    EXPECT_TRUE(mIni.IsLoaded());
    // The list starts with an entry so that the test notices if GetRootTopics appends to its
    // argument or leaves it alone when there is nothing to report.
    TextList topics{S("stale")};
    mIni.GetRootTopics(topics);
    EXPECT_TRUE(topics.empty());
    mIni.SelectTopic(S("A"));
    mIni.WriteString(S("k"), S("v"));
    mIni.Flush();
    EXPECT_EQ(ReadFile(mPath), "[A]\nk=v\n\n");

    // Text that holds no topic header counts as a successful load with zero topics, also when it
    // is just a byte order mark, a single zero byte, or a line that stands before the first topic.
    for (const std::string& bad : {std::string(), std::string("x"), std::string("\xEF\xBB\xBF"),
                                  std::string("\xFF\xFE"), std::string("\0", 1)}) {
        Load(bad);
        EXPECT_TRUE(mIni.IsLoaded());
        mIni.GetRootTopics(topics);
        EXPECT_TRUE(topics.empty()) << bad.size() << " bytes";
    }
}

TEST_F(ProfilingIniFile, RelativePathIsTakenFromTheCurrentFolder)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(mDir.Path().c_str()), 0);
    mIni.SetFile(S("rel.ini"));
    // Goes back before the check, for two reasons: the stored path must already be absolute and
    // not resolved on request, and the working folder is shared by the whole process, so later
    // tests would otherwise run inside the temporary folder.
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(std::string(mIni.GetFile()), mDir.File("rel.ini"));
}

TEST_F(ProfilingIniFile, FailedLoadNeverOverwritesTheFile)
{
    const std::string original = "[Keep]\nsecret=1\n";
    WriteFile(mPath, original);
    // The text is 16 bytes long and the limit becomes 15, so the load fails by a single byte.
    mIni.SetMaxTextSize(original.size() - 1);
    mIni.SetFile(S(mPath));
    EXPECT_FALSE(mIni.IsLoaded());
    EXPECT_FALSE(mIni.GetFileState().known) << "no text was read: no state to compare the file with";
    mIni.SelectTopic(S("Keep"));
    EXPECT_FALSE(mIni.KeyExists(S("secret")));
    // Writing to a backend that failed to load is accepted in memory; the refusal comes at Flush.
    // Otherwise a file with just the new key would replace the user's settings.
    mIni.WriteString(S("new"), S("1"));
    try {
        mIni.Flush();
        // ADD_FAILURE records the failure and goes on, unlike FAIL, so the file content is still
        // compared below.
        ADD_FAILURE() << "Flush wrote over a file it could not load";
    } catch (const vbs::FileException& e) {
        EXPECT_EQ(e.GetCode(), 1009);
        EXPECT_EQ(std::string(e.GetFileName()), mPath);
    }
    EXPECT_EQ(ReadFile(mPath), original);

    // A later load that succeeds makes the backend writable again.
    mIni.SetMaxTextSize(ProfilingIni::kMaxTextSize);
    mIni.SetFile(S(mPath));
    EXPECT_TRUE(mIni.IsLoaded());
    mIni.SelectTopic(S("Keep"));
    mIni.WriteString(S("new"), S("1"));
    mIni.Flush();
    EXPECT_EQ(ReadFile(mPath), "[Keep]\nsecret=1\nnew=1\n\n");
}

// A backend whose storage runs out of memory while loading.
class OutOfMemoryIni : public ProfilingIni {
public:
    // Stands in for the read step of loading. SetFile has to absorb the exception itself, as the
    // test calls it without a try block and then asks IsLoaded.
    bool ReadAllText(StringBase<char>&) override { throw std::bad_alloc(); }
};

TEST_F(ProfilingIniFile, LoadThatRunsOutOfMemoryIsNotWrittenBack)
{
    WriteFile(mPath, "[A]\nk=1\n");
    OutOfMemoryIni ini;
    ini.SetFile(S(mPath));
    EXPECT_FALSE(ini.IsLoaded());
    ini.WriteString(S("k"), S("2"));
    // CodeOf turns the thrown error into its number and gives 0 when nothing is thrown. 1009 is
    // the same refusal as for a file above the size limit.
    EXPECT_EQ(CodeOf([&] { ini.Flush(); }), 1009);
    EXPECT_EQ(ReadFile(mPath), "[A]\nk=1\n");
}

TEST_F(ProfilingIniFile, PathThatIsNotAFileIsNotLoaded)
{
    // The path names the temporary folder itself, which exists but cannot be read as text, so it
    // must not be treated like an absent file that may be created.
    mIni.SetFile(S(mDir.Path()));
    EXPECT_FALSE(mIni.IsLoaded());
    mIni.WriteString(S("k"), S("v"));
    EXPECT_EQ(CodeOf([&] { mIni.Flush(); }), 1009);
}

TEST_F(ProfilingIniFile, ShortReadIsNotLoaded)
{
    // The kernel gives a size of 4096 for this file but far fewer bytes.
    const std::string shortFile = "/sys/kernel/uevent_seqnum";
    struct stat st;
    // Runs the check where the system offers such a file: it must exist, be a regular file and
    // report a size above the number of bytes that reading gives. Otherwise the test is skipped,
    // not failed.
    if (stat(shortFile.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::size_t>(st.st_size) <= ReadFile(shortFile).size())
        GTEST_SKIP() << "no file that reads shorter than its size";
    mIni.SetFile(S(shortFile));
    EXPECT_FALSE(mIni.IsLoaded());
    mIni.WriteString(S("k"), S("v"));
    EXPECT_EQ(CodeOf([&] { mIni.Flush(); }), 1009);
}

TEST_F(ProfilingIniFile, UnreadableFileIsNotOverwritten)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads files without read permission";
    WriteFile(mPath, "[A]\nk=1\n");
    // Mode 0200 lets the owner write but not read, so the permissions alone would not keep the old
    // text from being overwritten.
    chmod(mPath.c_str(), 0200);
    mIni.SetFile(S(mPath));
    EXPECT_FALSE(mIni.IsLoaded());
    mIni.WriteString(S("k"), S("2"));
    EXPECT_NE(CodeOf([&] { mIni.Flush(); }), 0);
    // Read permission has to return before ReadFile can compare the content.
    chmod(mPath.c_str(), 0600);
    EXPECT_EQ(ReadFile(mPath), "[A]\nk=1\n");
}

TEST_F(ProfilingIniFile, LongLineLoads)
{
    // 64u << 20 is 67108864 bytes, so the default size limit must admit a file above 64 MiB. The
    // key j after the long line shows that parsing goes on behind it.
    const std::string value(64u << 20, 'v');
    Load("[A]\nk=" + value + "\nj=1\n");
    mIni.SelectTopic(S("A"));
    StringBase<char> text;
    mIni.ReadString(S("k"), text);
    EXPECT_EQ(text.size(), value.size());
    EXPECT_EQ(mIni.ReadUInt(S("j")), 1u);
}

// ---- Saving --------------------------------------------------------------------------

TEST_F(ProfilingIniFile, FailedWriteKeepsTheChange)
{
    const std::string folder = mDir.File("later");
    mIni.SetFile(S(folder + "/s.ini"));
    mIni.WriteString(S("k"), S("v"));
    // The folder does not exist yet, so saving fails. The change must stay pending, because the
    // second Flush below gets no new write and still has to save k=v.
    EXPECT_NE(CodeOf([&] { mIni.Flush(); }), 0);
    EXPECT_TRUE(mIni.IsChanged());
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    mIni.Flush();
    EXPECT_FALSE(mIni.IsChanged());
    EXPECT_EQ(ReadFile(folder + "/s.ini"), "[General]\nk=v\n\n");
}

TEST(ProfilingIniNoFile, FlushWithoutFileName)
{
    ProfilingIni empty;
    EXPECT_EQ(CodeOf([&] { empty.Flush(); }), 0);
    // Deleting a key that does not exist, with no topics at all, must not make Flush ask for a
    // file name.
    empty.DeleteKey(S("x"));
    EXPECT_EQ(CodeOf([&] { empty.Flush(); }), 0) << "no topics: nothing to write";

    ProfilingIni withTopics;
    withTopics.WriteString(S("k"), S("v"));
    // Once there is a topic to save, a backend without a file name reports 1016 and does not drop
    // the data silently.
    EXPECT_EQ(CodeOf([&] { withTopics.Flush(); }), 1016);
}

// ---- Values -------------------------------------------------------------------------------

TEST_F(ProfilingIniFile, ReadsValuesAsStored)
{
    // A line without "=" is a key with an empty value. Blanks around a value are dropped, and
    // blanks at the end of a key do not count.
    Load("[A]\nplain=text\nblanks=   spaced  \nonlyblanks=   \nbare\nk \t=tab\nnum=42abc\nneg=-7\n"
         "hex=0x1F\nbig=99999999999999999999999\nnot=abc\n");
    mIni.SelectTopic(S("a"));
    EXPECT_TRUE(mIni.TopicExists());
    const struct {
        const char* key;
        const char* text;
    } texts[] = {
        {"plain", "text"}, {"blanks", "spaced"}, {"onlyblanks", ""}, {"bare", ""},
        {"k \t", "tab"},   {"missing", ""},     {"Plain", ""},
    };
    // An absent key and an empty value both read as "", so KeyExists is the way to tell them
    // apart. "Plain" finds nothing because key names, unlike topic names, are case-sensitive.
    for (const auto& c : texts)
        EXPECT_EQ(Read(mIni, c.key), c.text) << c.key;
    EXPECT_TRUE(mIni.KeyExists(S("plain ")));
    EXPECT_FALSE(mIni.KeyExists(S("PLAIN")));
    EXPECT_EQ(mIni.ReadInt(S("neg")), -7);
    // The 0x prefix selects base 16: 1 * 16 + 15 = 31.
    EXPECT_EQ(mIni.ReadUIntAnyBase(S("hex")), 31u);
}

TEST_F(ProfilingIniFile, NumbersAreReadOnlyWhenTheWholeValueIsOneInRange)
{
    Load("[N]\nzero=0\nseven= 007\nu64=18446744073709551615\nover=18446744073709551616\n"
         "huge=99999999999999999999999\nletters=abc\nempty=\nbare\ntail=42abc\nhex=0x0b\n"
         "plus=+5\nminus=-1\ninner=4 2\ni64min=-9223372036854775808\ni64over=9223372036854775808\n"
         "octal=017\nbadoctal=08\nnohex=0x\n");
    mIni.SelectTopic(S("N"));
    const std::uint64_t umax = std::numeric_limits<std::uint64_t>::max();
    // Three refusals are kept apart: 1142 for text that is not wholly a decimal number, 1143 for
    // digits beyond the range, and 1147 for an absent key. The limit is exact:
    // 18446744073709551615 is read, and one more gives 1143.
    const struct {
        const char* key;
        std::int64_t code;  // 0: read as `value`
        std::uint64_t value;
    } decimal[] = {
        {"zero", 0, 0},        {"seven", 0, 7},       {"u64", 0, umax},     {"over", 1143, 0},
        {"huge", 1143, 0},     {"letters", 1142, 0},  {"empty", 1142, 0},   {"bare", 1142, 0},
        {"tail", 1142, 0},     {"hex", 1142, 0},      {"plus", 1142, 0},    {"minus", 1142, 0},
        {"inner", 1142, 0},    {"missing", 1147, 0},
    };
    for (const auto& c : decimal) {
        SCOPED_TRACE(c.key);
        std::uint64_t value = 0;
        EXPECT_EQ(CodeOf([&] { value = mIni.ReadUInt(S(c.key)); }), c.code);
        if (c.code == 0) {
            EXPECT_EQ(value, c.value);
        }
    }
    EXPECT_EQ(mIni.ReadUIntAnyBase(S("hex")), 11u);
    // A leading zero selects base 8 here: 017 is 8 + 7 = 15, and 08 is refused since 8 is no octal
    // digit. The plain ReadUInt reads 007 as decimal 7.
    EXPECT_EQ(mIni.ReadUIntAnyBase(S("octal")), 15u);
    EXPECT_EQ(mIni.ReadUIntAnyBase(S("seven")), 7u);
    EXPECT_EQ(CodeOf([&] { mIni.ReadUIntAnyBase(S("badoctal")); }), 1142);
    EXPECT_EQ(CodeOf([&] { mIni.ReadUIntAnyBase(S("nohex")); }), 1142);
    EXPECT_EQ(mIni.ReadInt(S("minus")), -1);
    EXPECT_EQ(mIni.ReadInt(S("i64min")), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(CodeOf([&] { mIni.ReadInt(S("i64over")); }), 1143);
    EXPECT_EQ(CodeOf([&] { mIni.ReadInt(S("plus")); }), 1142);

    // The error names the key and the value.
    try {
        mIni.ReadUInt(S("letters"));
        FAIL() << "no exception";
    } catch (const vbs::Exception& e) {
        EXPECT_EQ(std::string(e.GetParameter(1)), "letters");
        EXPECT_EQ(std::string(e.GetParameter(3)), "abc");
        EXPECT_NE(std::string(e.GetText()).find("\"letters\""), std::string::npos) << e.GetText();
    }
}

TEST_F(ProfilingIniFile, NumbersAreWrittenInDecimal)
{
    Load("");
    mIni.SelectTopic(S("N"));
    // WriteInt stores the unsigned 32-bit pattern, so -1 is written as 4294967295.
    mIni.WriteInt(S("minus"), -1);
    mIni.WriteUInt(S("u"), 4000000000u);
    mIni.WriteUInt64(S("u64"), 18446744073709551615ull);
    mIni.Flush();
    EXPECT_EQ(ReadFile(mPath), "[N]\nminus=4294967295\nu=4000000000\nu64=18446744073709551615\n\n");
    ProfilingIni back;
    Reload(back);
    back.SelectTopic(S("N"));
    // The sign is not restored on reading: the caller gets 4294967295 and has to narrow the value
    // to 32 bits to see -1 again.
    EXPECT_EQ(back.ReadInt(S("minus")), 4294967295LL);
    EXPECT_EQ(static_cast<std::int32_t>(back.ReadUInt(S("minus"))), -1);
}

TEST_F(ProfilingIniFile, WritesThatWouldChangeTheStructureAreRefused)
{
    const std::string original = "[A]\nk=1\n";
    Load(original);
    // Each entry would read back as something else than was written. For example, key "a=b" with
    // value "1" gives the line "a=b=1", which loads as key "a" with value "b=1", and the LF in the
    // first value would open a topic B.
    const struct {
        const char* name;
        std::string topic;
        std::string key;
        std::string value;
    } cases[] = {
        {"LF in value", "A", "k", "1\n[B]\nx=1"},
        {"CR in value", "A", "k", "1\r"},
        {"LF in key", "A", "a\nb", "1"},
        {"key opens a topic", "A", "[B]", "1"},
        {"= in key", "A", "a=b", "1"},
        {"] in topic", "A]x", "k", "1"},
        {"LF in topic", "A\nB", "k", "1"},
    };
    for (const auto& c : cases) {
        mIni.SelectTopic(S(c.topic));
        EXPECT_EQ(CodeOf([&] { mIni.WriteString(S(c.key), S(c.value)); }), 1146) << c.name;
    }
    // A refused write must not mark the store as changed, or Flush would rewrite the file in
    // normal form with a closing blank line.
    EXPECT_FALSE(mIni.IsChanged());
    mIni.Flush();
    EXPECT_EQ(ReadFile(mPath), original);
}

// ---- Topics and deletion ----------------------------------------------------------------------

TEST_F(ProfilingIniFile, TopicExistenceComesFromTheTables)
{
    Load("[A]\nk=1\n[Other]\no=1\n");
    mIni.SelectTopic(S("A"));
    mIni.DeleteTopic();
    // Selected again because DeleteTopic clears the current topic name.
    mIni.SelectTopic(S("A"));
    EXPECT_FALSE(mIni.TopicExists());
    TextList keys{S("stale")};
    mIni.GetKeys(keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(Read(mIni, "k"), "");
    mIni.WriteString(S("k"), S("2"));
    EXPECT_TRUE(mIni.TopicExists());
    mIni.Flush();
    // A topic created again after deletion counts as new and goes last, so [A] now follows
    // [Other].
    EXPECT_EQ(ReadFile(mPath), "[Other]\no=1\n\n[A]\nk=2\n\n") << "the topic is written once, with the new key";

    mIni.SelectTopic(S("Missing"));
    EXPECT_FALSE(mIni.KeyExists(S("k")));
    EXPECT_FALSE(mIni.TopicExists());
}

TEST_F(ProfilingIniFile, EmptyTopicHasNoKeysAndNoLines)
{
    Load("[A]\na=1\n[Empty]\n[B]\nb=1\n");
    mIni.SelectTopic(S("Empty"));
    EXPECT_TRUE(mIni.TopicExists());
    TextList list{S("stale")};
    mIni.GetKeys(list);
    EXPECT_TRUE(list.empty());
    mIni.GetTopicLines(list);
    EXPECT_TRUE(list.empty());
    StringBase<char> text;
    // An empty topic gives an empty text, without even the closing separator that a list of pairs
    // ends with.
    mIni.GetTopicText(text, '\n');
    EXPECT_TRUE(text.empty());
}

TEST_F(ProfilingIniFile, DeletedKeysDoNotComeBack)
{
    Load("[A]\nk=1\nj=2\nk =3\n;c\n");
    mIni.SelectTopic(S("A"));
    // "k=1" and "k =3" are the same key, so one call must remove both lines; a leftover "k =3"
    // would bring the key back at the next load.
    mIni.DeleteKey(S("k"));
    EXPECT_FALSE(mIni.KeyExists(S("k")));
    mIni.DeleteKey(S("absent"));
    mIni.Flush();
    EXPECT_EQ(ReadFile(mPath), "[A]\nj=2\n;c\n\n");
    ProfilingIni back;
    Reload(back);
    back.SelectTopic(S("A"));
    EXPECT_FALSE(back.KeyExists(S("k")));
}

TEST_F(ProfilingIniFile, DeletedTopicsDoNotComeBack)
{
    // Deleting A takes the second header [a] and everything below "A\", whatever the case, such as
    // [a\b\C]. [AB] shares the first letter but has no backslash after it, so it stays.
    Load("[A]\na=1\n[A\\B]\nb=1\n[a\\b\\C]\nc=1\n[AB]\nx=1\n[a]\na2=1\n");
    mIni.SelectTopic(S("A"));
    mIni.DeleteTopic();
    EXPECT_TRUE(mIni.GetTopicName().empty());
    mIni.Flush();
    EXPECT_EQ(ReadFile(mPath), "[AB]\nx=1\n\n");
    ProfilingIni back;
    Reload(back);
    TextList roots;
    back.GetRootTopics(roots);
    EXPECT_EQ(roots, TextList{S("AB")});
}

TEST_F(ProfilingIniFile, TopicsByPrefixAreDeletedTogether)
{
    // What the generic way (each first-level topic that begins with the
    // prefix, with the topics below it) would delete, in one pass.
    Load("[Task]\ns=1\n[Permissions a]\nk=1\n[Permissions a\\x]\nk=2\n[permissions B]\nk=3\n"
         "[Permissions]\np=1\n[Log]\nl\n");
    mIni.SelectTopic(S("Task"));
    mIni.DeleteTopicsStartingWith(S("Permissions "));
    // The current topic is cleared even though Task itself was not deleted. The prefix ends in a
    // blank, which is why [Permissions] stays, while [permissions B] goes because case is ignored.
    EXPECT_TRUE(mIni.GetTopicName().empty());
    mIni.Flush();
    EXPECT_EQ(ReadFile(mPath), "[Task]\ns=1\n\n[Permissions]\np=1\n\n[Log]\nl\n\n");
    // Nothing to delete: nothing changes.
    mIni.SelectTopic(S("Task"));
    mIni.DeleteTopicsStartingWith(S("Permissions "));
    // When nothing matches, the selection stays and no change is recorded.
    EXPECT_EQ(mIni.GetTopicName(), "Task");
    EXPECT_FALSE(mIni.IsChanged());
}

TEST_F(ProfilingIniFile, LoadTellsWhetherWritingBackKeepsEveryLine)
{
    struct Case {
        std::string text;
        bool kept;     // perhaps in another place
        bool inPlace;
    };
    // Line ends do not count as a difference, so the CR LF file is still in place. Lines before
    // the first topic are kept but move, while a repeated key or a second header for the same
    // topic loses a line.
    const std::vector<Case> cases = {
        {"[A]\r\nk=1\r\n", true, true},
        {"; first\r\n\r\n[A]\r\nk=1\r\n", true, false},
        {"[A]\nk=1\n[Log]\n", true, false},
        {"[A]\nk=1\nk=2\n", false, false},
        {"[A]\nk=1\n[a]\nj=1\n", false, false},
        {"", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Load(c.text);
        EXPECT_EQ(mIni.WritesBackAsLoaded(false), c.kept);
        EXPECT_EQ(mIni.WritesBackAsLoaded(true), c.inPlace);
        EXPECT_TRUE(mIni.GetFileState().known || c.text.empty());
    }
}

TEST_F(ProfilingIniFile, SubTopics)
{
    Load("[P]\np=1\n[P\\C1]\na=1\n[P\\C1\\G]\ng=1\n[P\\C2]\nb=1\n[p\\c3]\nc=1\n[Q\\X]\nq=1\n[q]\nq=2\n");
    TextList names;
    mIni.SelectTopic(S("P"));
    mIni.GetSubTopics(names);
    // [p\c3] is not listed under P: listing children compares case, although selecting a topic
    // does not. C1 appears once despite its own sub-topic.
    EXPECT_EQ(names, (TextList{S("C1"), S("C2")})) << "byte-for-byte prefix, each child once";
    mIni.SelectTopic(S("General"));
    mIni.GetSubTopics(names);
    // With General selected, the sub-topics are the first-level topics. "Q" is listed although
    // just [Q\X] names it, and "q" stands beside it as a separate entry.
    EXPECT_EQ(names, (TextList{S("P"), S("p"), S("Q"), S("q")}));
    mIni.GetRootTopics(names);
    EXPECT_EQ(names, (TextList{S("P"), S("p"), S("Q"), S("q")}));
    EXPECT_EQ(std::string(mIni.GetTopicName()), "General");

    mIni.SelectTopic(S("P"));
    mIni.EnterSubTopic(S("C1"));
    EXPECT_EQ(Read(mIni, "a"), "1");
    mIni.EnterSubTopic(S("G"));
    EXPECT_EQ(std::string(mIni.GetTopicName()), "P\\C1\\G");
    mIni.LeaveSubTopic();
    mIni.LeaveSubTopic();
    EXPECT_EQ(std::string(mIni.GetTopicName()), "P");
    mIni.LeaveSubTopic();
    EXPECT_EQ(std::string(mIni.GetTopicName()), "P") << "a first-level topic stays";

    mIni.SelectTopic(S("Q\\X"));
    mIni.LeaveSubTopic();
    EXPECT_TRUE(mIni.TopicExists()) << "[q] is topic Q";
    mIni.SelectTopic(S("R\\X"));
    mIni.LeaveSubTopic();
    EXPECT_FALSE(mIni.TopicExists());
    EXPECT_EQ(Read(mIni, "k"), "");
    // Leaving R\X selects R without creating it; the first write does that, and the new topic is
    // listed last.
    mIni.WriteString(S("k"), S("1"));
    mIni.GetRootTopics(names);
    EXPECT_EQ(names.back(), "R");
}

// ---- Preferences naming -------------------------------------------------------------------------

TEST(ProfilingIniScopes, PreferencesNamingBuildsTheFileName)
{
    TempDir dir;
    // Scope 3 takes its folder from this variable, so the file lands in the temporary folder and
    // not in the user's own configuration.
    testsupport::ScopedEnv xdg("XDG_CONFIG_HOME", dir.Path().c_str());
    ProfilingIni ini;
    ini.SetPreferencesNaming(true);
    ini.SetScope(3);
    ini.SetCompany(S("Acme"));
    // Comes last because it triggers the load: naming mode, scope and company must be set by then,
    // as they make up the path.
    ini.SetFileName(S("Tool"));
    const std::string expected = dir.File("com.vexa.Acme.Tool.ini");
    EXPECT_EQ(std::string(ini.GetFile()), expected);
    EXPECT_TRUE(testsupport::FileExists(expected)) << "SetFileName loads the file";

    ProfilingIni plain;
    plain.SetScope(2);
    EXPECT_EQ(std::string(plain.GetFile()), "/etc/xdg/");
    plain.SetCompany(S("Acme"));
    plain.SetFileName(S("Tool"));
    EXPECT_EQ(std::string(plain.GetFile()), "/etc/xdg/") << "without preferences naming nothing changes";
}

// ---- Topic texts, topic lines and lists -----------------------------------------------------

TEST_F(ProfilingIniFile, TopicTextRoundTripLeavesTheTopicAsItWas)
{
    const std::string file = "[A]\nname=x\npath=/a=b/c==\nbare\nempty=\n[A\\Sub]\ns=1\n[B]\nb=1\n";
    Load(file);
    mIni.SelectTopic(S("A"));
    StringBase<char> text;
    mIni.GetTopicText(text, '\0');
    const char expected[] = "name=x\0path=/a=b/c==\0bare\0empty=\0";
    // The size includes the terminator that the compiler adds to the literal, so the expected text
    // ends in two zero bytes: one closes the last pair, the other closes the list.
    EXPECT_EQ(text, std::string(expected, sizeof expected));
    mIni.SetTopicText(text, '\0');
    mIni.Flush();
    EXPECT_EQ(ReadFile(mPath), "[A]\nname=x\npath=/a=b/c==\nbare\nempty=\n\n[B]\nb=1\n\n")
        << "the pairs come back as they were; the sub-topic is replaced with the topic";
}

TEST_F(ProfilingIniFile, SetTopicTextReplacesTheTopic)
{
    Load("[T]\nold=1\n;c\n[T\\S]\ns=1\n[U]\nu=1\n");
    mIni.SelectTopic(S("T"));
    // An empty entry ends the text, so "ignored=3" after ";;" is never stored. The comment line
    // and the sub-topic [T\S] go with the old content.
    mIni.SetTopicText(S("b=2;a=1;;ignored=3;"), ';');
    mIni.Flush();
    EXPECT_EQ(ReadFile(mPath), "[T]\nb=2\na=1\n\n[U]\nu=1\n\n") << "in its place";

    mIni.SelectTopic(S("T"));
    mIni.SetTopicText(S(""), ';');
    EXPECT_FALSE(mIni.TopicExists()) << "an empty text deletes the topic and adds nothing";

    mIni.SelectTopic(S("U"));
    // The first pair is valid and the second holds a CR. The whole text therefore has to be
    // checked before the old topic is deleted, or u would be lost.
    EXPECT_EQ(CodeOf([&] { mIni.SetTopicText(S("a=1\nb=x\r"), '\n'); }), 1146);
    EXPECT_EQ(Read(mIni, "u"), "1") << "a refused text changes nothing";
}

TEST_F(ProfilingIniFile, GetTopicTextLeavesOutCommentsAndEmptyNames)
{
    Load("[A]\n;c=1\nk=v\n=x\nj=2\n");
    mIni.SelectTopic(S("A"));
    StringBase<char> text;
    mIni.GetTopicText(text, '|');
    // The comment and the pair without a name are left out, and the doubled separator marks the
    // end. A topic that does not exist gives "" with no separators.
    EXPECT_EQ(text, "k=v|j=2||");
    mIni.GetTopicText(text);
    EXPECT_EQ(text, "k=v\nj=2\n\n");
    mIni.SelectTopic(S("Missing"));
    mIni.GetTopicText(text, '|');
    EXPECT_EQ(text, "");
}

TEST_F(ProfilingIniFile, LoadFromMemoryReplacesTheCurrentTopic)
{
    Load("[M]\nold=1\n[N]\nn=1\n");
    mIni.SelectTopic(S("M"));
    const char raw[] = "a=1\0b=x=y\0";
    // sizeof counts the literal's own terminator, which supplies the second zero byte that ends
    // the block: 4 + 6 + 1 = 11 bytes.
    const std::string block(raw, sizeof raw);
    // False does not mean that nothing was loaded: the reads below find the new pairs.
    EXPECT_FALSE(mIni.LoadFromMemory(block.data(), block.size()));
    EXPECT_EQ(Read(mIni, "a"), "1");
    EXPECT_EQ(Read(mIni, "b"), "x=y");
    EXPECT_FALSE(mIni.KeyExists(S("old")));
}

TEST_F(ProfilingIniFile, SetTopicLinesKeepsValuesWhole)
{
    Load("[T]\nz=0\n");
    mIni.SelectTopic(S("T"));
    // Splitting happens at the first "=", so the later ones stay in the value. A line with an
    // empty name is skipped, and "plain" becomes a key with an empty value, saved as "plain=".
    mIni.SetTopicLines({S("path=/x=y/z"), S("b64=QUJD=="), S("=skipped"), S("plain"), S("z=1")});
    EXPECT_EQ(Read(mIni, "path"), "/x=y/z");
    EXPECT_EQ(Read(mIni, "b64"), "QUJD==");
    mIni.Flush();
    EXPECT_EQ(ReadFile(mPath), "[T]\nz=1\npath=/x=y/z\nb64=QUJD==\nplain=\n\n");
    TextList lines;
    mIni.GetTopicLines(lines);
    // GetTopicLines sorts by key, while the file keeps z first, where it stood before.
    EXPECT_EQ(lines, (TextList{S("b64=QUJD=="), S("path=/x=y/z"), S("plain="), S("z=1")})) << "key order";
}

TEST_F(ProfilingIniFile, SetTopicLinesWritesATextOfSeveralLinesLineByLine)
{
    Load("[Task]\nState=Done\n");
    mIni.SelectTopic(S("Log"));
    // One list entry may hold several lines. Both identical ERROR lines must survive, the "="
    // inside the first line must not alter it, and the final line break adds no empty line.
    mIni.SetTopicLines({S("* Processing file: /a=b.pdf\r\nERROR (3500) failed\r\nERROR (3500) failed\r\n")});
    mIni.Flush();
    EXPECT_EQ(ReadFile(mPath),
              "[Task]\nState=Done\n\n[Log]\n* Processing file: /a=b.pdf\nERROR (3500) failed\n"
              "ERROR (3500) failed\n\n");

    mIni.SelectTopic(S("Log"));
    // Entries are checked line by line after splitting, so a topic header hidden behind a harmless
    // first line is still refused.
    EXPECT_EQ(CodeOf([&] { mIni.SetTopicLines({S("ok\n[Task]\nState=Request")}); }), 1146);
    EXPECT_EQ(CodeOf([&] { mIni.SetTopicLines({S("k=a\nb")}); }), 0) << "each line stands alone";
    EXPECT_EQ(CodeOf([&] { mIni.SetTopicLines({S("[x]=1")}); }), 1146);
}

TEST_F(ProfilingIniFile, NumberLists)
{
    Load("[L]\nmixed=1,2;3\ndouble=1,,2\nempty=\nblanks= 4 , 5\n");
    mIni.SelectTopic(S("L"));
    vbs::Int64List ints{99};
    // Comma and semicolon both separate, and the 99 already in the list is replaced.
    mIni.ReadIntList(S("mixed"), ints);
    EXPECT_EQ(ints, (vbs::Int64List{1, 2, 3}));
    mIni.ReadIntList(S("double"), ints);
    // An empty item ends the list, so "1,,2" gives just 1.
    EXPECT_EQ(ints, (vbs::Int64List{1}));
    mIni.ReadIntList(S("empty"), ints);
    EXPECT_TRUE(ints.empty());
    vbs::UInt64List uints;
    mIni.ReadUIntList(S("blanks"), uints);
    EXPECT_EQ(uints, (vbs::UInt64List{4, 5}));

    // Items are narrowed to signed 32 bits: 2147483648 becomes -2147483648, 4294967295 becomes -1,
    // and 4294967296 + 5 keeps 5. The unsigned list below keeps its full 64 bits.
    mIni.WriteIntList(S("w"), {-1, 2147483648LL, 4294967295LL, 4294967296LL + 5});
    mIni.WriteUIntList(S("u"), {4294967296ull, 18446744073709551615ull});
    mIni.WriteIntList(S("none"), {});
    EXPECT_EQ(Read(mIni, "w"), "-1,-2147483648,-1,5");
    EXPECT_EQ(Read(mIni, "u"), "4294967296,18446744073709551615");
    // Writing an empty list still creates the key, with an empty value.
    EXPECT_TRUE(mIni.KeyExists(S("none")));
    EXPECT_EQ(Read(mIni, "none"), "");
}
