#include "base/settings/VexaCtrlFile.h"

#include "base/Exception.h"
#include "base/FileException.h"
#include "base/Process.h"
#include "base/settings/CtrlFileType.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using vbs::CtrlFileType;
using vbs::VexaCtrlFile;

// The exact text of a new, otherwise empty task file, in the order the keys are written. The blank
// line ends the topic, so a further topic can be appended directly.
const char kTaskHeader[] =
    "[VEXAMONT Control File]\n"
    "Guid={00000000-0000-1100-8000-0000C06B5161}\n"
    "Description=VEXA Plimo Pdf Task File\n"
    "Version=1.00\n"
    "Encoding=UTF-8\n"
    "\n";

// The flags the tasks pass when they open a task file.
const int kTaskOpenFlags = 0x2401;

class VexaCtrlFileTest : public ::testing::Test {
protected:
    // Only builds a path; the file doesn't exist until a test writes or opens it.
    std::string Path(const char* name = "Task1.vbc") const { return mDir.File(name); }

    testsupport::TempDir mDir;
};

TEST_F(VexaCtrlFileTest, TaskFileTypeDescriptor)
{
    const CtrlFileType& type = vbs::kTaskFileType;
    EXPECT_EQ(type.flags, 0x2);
    EXPECT_STREQ(type.description, "VEXA Plimo Pdf Task File");
    // The major number sits above the lower 16 bits, so 1.00 is 0x10000. A minimum of 0 sets no
    // lower limit.
    EXPECT_EQ(type.Version(), 0x10000u);
    EXPECT_EQ(type.MinimumVersion(), 0u);
    ASSERT_NE(type.typeGuid, nullptr);
    // Compares addresses: the descriptor points into the shared GUID table and holds no copy of
    // its own.
    EXPECT_EQ(type.typeGuid, &vbs::kCtrlFileTypeGuids[0]);
    EXPECT_EQ(VexaCtrlFile::GuidText(*type.typeGuid), "{00000000-0000-1100-8000-0000C06B5161}");
}

TEST_F(VexaCtrlFileTest, NewFileGetsHeaderAndPassesItsCheck)
{
    {
        VexaCtrlFile file;
        file.Init(vbs::kTaskFileType);
        // With flags 0 a missing file is accepted and a header is made for it. The same call with
        // kTaskOpenFlags would throw.
        ASSERT_NO_THROW(file.Open(Path(), 0));
        EXPECT_TRUE(file.HasFileGuid());
        EXPECT_TRUE(file.GetFileGuid() == vbs::kCtrlFileTypeGuids[0]);
        EXPECT_EQ(file.GetSettings().GetBackendKind(), 5);
        EXPECT_FALSE(file.GetSettings().GetWriteBack());
        EXPECT_EQ(file.GetSettings().GetMode(), 2);
    }
    // The destructor wrote it.
    EXPECT_EQ(testsupport::ReadFile(Path()), kTaskHeader);

    // Opening it again passes, and keys written land after the header.
    {
        VexaCtrlFile file;
        file.Init(vbs::kTaskFileType);
        ASSERT_NO_THROW(file.Open(Path(), kTaskOpenFlags));
        // Opening leaves some other topic selected, so Task is chosen before the write; it is
        // created because the file has only a header.
        file.GetSettings().SelectTopic("Task");
        file.GetSettings().WriteString("State", "Accepted");
    }
    EXPECT_EQ(testsupport::ReadFile(Path()),
              std::string(kTaskHeader) + "[Task]\nState=Accepted\n\n");
}

TEST_F(VexaCtrlFileTest, MissingFileThatMustExist)
{
    VexaCtrlFile file;
    file.Init(vbs::kTaskFileType);
    try {
        file.Open(Path(), kTaskOpenFlags);
        // FAIL records the failure and returns from the test, so the catch block sees only what
        // Open throws.
        FAIL() << "no exception";
    } catch (const vbs::FileException& e) {
        EXPECT_EQ(e.GetCode(), 1001);
        EXPECT_EQ(e.GetFileName(), Path());
        // The missing file is reported with code 1001 and without a system error number, so
        // callers must go by the code.
        EXPECT_EQ(e.GetSystemError(), 0);
    }
    // The failed Open must not leave a new file behind, nor may it on later cleanup of the object.
    EXPECT_FALSE(testsupport::FileExists(Path()));
}

TEST_F(VexaCtrlFileTest, EmptyPathKeepsTheName)
{
    testsupport::WriteFile(Path(), kTaskHeader);
    VexaCtrlFile file;
    file.Init(vbs::kTaskFileType);
    file.Open(Path(), kTaskOpenFlags);
    // An empty path after a successful Open means the file already named, so it neither fails nor
    // clears the name.
    EXPECT_NO_THROW(file.Open("", kTaskOpenFlags));
    EXPECT_EQ(file.GetFileName(), Path());
}

// One header text and the outcome of opening it as a task file. The two parameters are compared
// only when code is not 0.
struct HeaderCase {
    const char* name;
    std::string header;      // the ini text of the file
    std::int64_t code;       // 0: opens
    std::string parameter1;
    std::string parameter2;
};

class VexaCtrlFileHeaders : public VexaCtrlFileTest,
                            public ::testing::WithParamInterface<HeaderCase> {};

// Puts the given lines into the header topic and adds a Task topic. It supplies the last line
// break itself, so lines that already end in one just leave a blank line, as with kGuidLine alone.
std::string Header(const std::string& lines)
{
    return "[VEXAMONT Control File]\n" + lines + "\n[Task]\nState=Request\n";
}

// A std::string rather than a character array, so that the cases can append further lines with the
// plus operator.
const std::string kGuidLine = "Guid={00000000-0000-1100-8000-0000C06B5161}\n";

TEST_P(VexaCtrlFileHeaders, TaskFileType)
{
    const HeaderCase& c = GetParam();
    testsupport::WriteFile(Path(), c.header);
    VexaCtrlFile file;
    file.Init(vbs::kTaskFileType);
    if (c.code == 0) {
        EXPECT_NO_THROW(file.Open(Path(), kTaskOpenFlags));
        return;
    }
    try {
        file.Open(Path(), kTaskOpenFlags);
        FAIL() << "no exception";
    } catch (const vbs::Exception& e) {
        EXPECT_EQ(e.GetCode(), c.code);
        EXPECT_EQ(e.GetParameter(1), c.parameter1);
        EXPECT_EQ(e.GetParameter(2), c.parameter2);
        // Errors found while opening carry the full path as their location, unlike the quoted file
        // name that AddErrorContext writes.
        EXPECT_EQ(e.GetLocation(), Path());
    }
}

// Empty keys count as missing: that is accepted for Specification and Version but gives error 1031
// for Guid. GUID digits match in either case, while Specification is case-sensitive. Older
// versions open, since the task type has no minimum; newer ones give 1114 with major times 100
// plus minor, so 1.01 is reported as 101 and 2 as 200. Malformed numbers have their own codes:
// 2020 when no digit follows the point, 2022 for text after the number and 2005 for 65536, which
// is out of range.
INSTANTIATE_TEST_SUITE_P(
    Cases, VexaCtrlFileHeaders,
    ::testing::Values(
        HeaderCase{"Complete", kTaskHeader, 0, "", ""},
        // The description check reads "Specification".
        HeaderCase{"AnyDescription", Header(kGuidLine + "Description=whatever\nVersion=1.00"), 0,
                   "", ""},
        HeaderCase{"SpecificationMatches",
                   Header(kGuidLine + "Specification=VEXA Plimo Pdf Task File"), 0, "", ""},
        HeaderCase{"SpecificationDiffers", Header(kGuidLine + "Specification=Other File"), 1036,
                   " \"VEXA Plimo Pdf Task File\"", ""},
        HeaderCase{"SpecificationCase",
                   Header(kGuidLine + "Specification=vexa plimo pdf task file"), 1036,
                   " \"VEXA Plimo Pdf Task File\"", ""},
        HeaderCase{"SpecificationEmpty", Header(kGuidLine + "Specification="), 0, "", ""},
        // The GUID.
        HeaderCase{"GuidLowerCase", Header("Guid={00000000-0000-1100-8000-0000c06b5161}"), 0, "",
                   ""},
        HeaderCase{"GuidTrailingText",
                   Header("Guid={00000000-0000-1100-8000-0000C06B5161} x"), 1031,
                   " (invalid file type GUID)", ""},
        HeaderCase{"GuidWithoutBraces", Header("Guid=00000000-0000-1100-8000-0000C06B5161"), 1031,
                   " (invalid file type GUID)", ""},
        HeaderCase{"GuidOfAnotherType", Header("Guid={00000001-0000-1100-8000-0000C06B5161}"),
                   1031, " (bad file type GUID)", ""},
        HeaderCase{"GuidMissing", Header("Version=1.00"), 1031, " (no file type GUID specified)",
                   ""},
        HeaderCase{"GuidEmpty", Header("Guid=\nVersion=1.00"), 1031,
                   " (no file type GUID specified)", ""},
        HeaderCase{"NoHeaderKeys", Header("Encoding=UTF-8"), 1031,
                   " (no file type GUID specified)", ""},
        HeaderCase{"NoHeaderTopic", "[Task]\nState=Request\n", 1144, "VEXAMONT Control File", ""},
        // The version.
        HeaderCase{"VersionMissing", Header(kGuidLine), 0, "", ""},
        HeaderCase{"VersionEmpty", Header(kGuidLine + "Version="), 0, "", ""},
        HeaderCase{"VersionMajorOnly", Header(kGuidLine + "Version=1"), 0, "", ""},
        HeaderCase{"VersionOnePoint", Header(kGuidLine + "Version=1.0"), 0, "", ""},
        HeaderCase{"VersionOlder", Header(kGuidLine + "Version=0.99"), 0, "", ""},
        HeaderCase{"VersionNewerMinor", Header(kGuidLine + "Version=1.01"), 1114, "101", ""},
        HeaderCase{"VersionNewerMajor", Header(kGuidLine + "Version=2"), 1114, "200", ""},
        HeaderCase{"VersionBadMinor", Header(kGuidLine + "Version=1.x"), 2020, "x", ""},
        HeaderCase{"VersionTrailing", Header(kGuidLine + "Version=1x"), 2022, "x", ""},
        HeaderCase{"VersionOutOfRange", Header(kGuidLine + "Version=65536"), 2005, "65536", ""}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

// The type accepts versions from 1.2 up to its own 2.5. Version 1.1 is below that and gives 1113
// with the found version 101 and the required 102. Version 1.2 equals the minimum and opens, so
// the limit is inclusive. The minor part is read as a whole number, which makes 1.1 mean minor 1
// and not 10.
TEST_F(VexaCtrlFileTest, MinimumVersion)
{
    const vbs::Guid guid = {7, 0, 0x1100, {0x80, 0, 0, 0, 0xC0, 0x6B, 0x51, 0x61}};
    const CtrlFileType type = {0, "Other", &guid, 2, 5, 1, 2};
    testsupport::WriteFile(Path(), Header("Guid=" + VexaCtrlFile::GuidText(guid) + "\nVersion=1.1"));
    VexaCtrlFile file;
    file.Init(type);
    try {
        file.Open(Path(), kTaskOpenFlags);
        FAIL() << "no exception";
    } catch (const vbs::Exception& e) {
        EXPECT_EQ(e.GetCode(), 1113);
        EXPECT_EQ(e.GetParameter(1), "101");
        EXPECT_EQ(e.GetParameter(2), "102");
    }
    testsupport::WriteFile(Path(), Header("Guid=" + VexaCtrlFile::GuidText(guid) + "\nVersion=1.2"));
    VexaCtrlFile again;
    again.Init(type);
    EXPECT_NO_THROW(again.Open(Path(), kTaskOpenFlags));
}

TEST_F(VexaCtrlFileTest, TypesWithoutGuidOrHeader)
{
    // Without a type GUID there is nothing to compare, so a header that holds only the encoding
    // opens, though the task type rejects it with 1031.
    const CtrlFileType noGuid = {0, nullptr, nullptr, 0, 0, 0, 0};
    testsupport::WriteFile(Path(), Header("Encoding=UTF-8"));
    {
        VexaCtrlFile file;
        file.Init(noGuid);
        EXPECT_NO_THROW(file.Open(Path(), kTaskOpenFlags));
        EXPECT_FALSE(file.HasFileGuid());
    }
    // A new file of such a type gets only the encoding.
    {
        // The inner scope destroys the object, which writes the new file before its text is
        // compared.
        VexaCtrlFile file;
        file.Init(noGuid);
        file.Open(Path("New.vbc"), 0);
    }
    EXPECT_EQ(testsupport::ReadFile(Path("New.vbc")),
              "[VEXAMONT Control File]\nEncoding=UTF-8\n\n");

    // The flag 0x1 makes the header optional. The same text without a header topic gives error
    // 1144 for the task type, which lacks this flag.
    const CtrlFileType optional = {0x1, "Task", &vbs::kCtrlFileTypeGuids[0], 1, 0, 0, 0};
    testsupport::WriteFile(Path(), "[Task]\nState=Request\n");
    VexaCtrlFile file;
    file.Init(optional);
    EXPECT_NO_THROW(file.Open(Path(), kTaskOpenFlags));
}

TEST_F(VexaCtrlFileTest, InMemoryText)
{
    // The flag 0x10 selects backend kind 4 as early as Init, where the task type gets kind 5.
    const CtrlFileType memory = {0x10, "Memory", nullptr, 1, 0, 0, 0};
    VexaCtrlFile file;
    file.Init(memory);
    EXPECT_EQ(file.GetSettings().GetBackendKind(), 4);
    EXPECT_NO_THROW(file.Open(Path("memory.vbc"), 0));
    // Open has already put the header into the settings, so its version can be read at once,
    // without closing and reopening.
    file.GetSettings().SelectTopic(VexaCtrlFile::kHeaderTopic);
    vbs::StringBase<char> version;
    file.GetSettings().ReadString("Version", version);
    EXPECT_EQ(version, "1.00");
}

// The code and key go in; the other three fields are what the exception must hold after
// AddErrorContext.
struct ContextCase {
    std::int64_t code;
    const char* key;
    std::int64_t codeOut;
    std::string parameter1Out;
    std::string location;
};

class VexaCtrlFileContext : public VexaCtrlFileTest,
                            public ::testing::WithParamInterface<ContextCase> {};

TEST_P(VexaCtrlFileContext, AddsFileTopicAndKey)
{
    const ContextCase& c = GetParam();
    testsupport::WriteFile(Path(), std::string(kTaskHeader) + "[Task]\nState=Request\n");
    VexaCtrlFile file;
    file.Init(vbs::kTaskFileType);
    file.Open(Path(), kTaskOpenFlags);
    // The topic named in the error text is the one selected when the context is added.
    file.GetSettings().SelectTopic("Task");

    vbs::Exception e(c.code, "p1", "p2", "p3", "before");
    // Set right before the call, because code 1140 takes its first parameter from the last system
    // error and any system call in between could change it.
    vbs::SetLastSystemError(13);
    file.AddErrorContext(e, c.key);
    EXPECT_EQ(e.GetCode(), c.codeOut);
    EXPECT_EQ(e.GetParameter(1), c.parameter1Out);
    EXPECT_EQ(e.GetLocation(), c.location);
}

// These texts hold the bare file name, without its directory, so they don't depend on the
// temporary path.
const char kWithKey[] = "file \"Task1.vbc\", topic [Task], value \"State\"";
const char kWithoutKey[] = "file \"Task1.vbc\", topic [Task]";

INSTANTIATE_TEST_SUITE_P(
    Codes, VexaCtrlFileContext,
    ::testing::Values(ContextCase{1147, "State", 1147, "p1", kWithKey},
                      ContextCase{1147, nullptr, 1147, "p1", kWithoutKey},
                      ContextCase{2020, "State", 2020, "p1", kWithKey},
                      ContextCase{1140, "State", 1145, "13", kWithKey},
                      ContextCase{1141, "State", 1147, "p1", kWithKey},
                      ContextCase{1142, "State", 1146, "p3", kWithKey},
                      ContextCase{1143, "State", 2005, "p3", kWithKey},
                      ContextCase{1144, "State", 1147, "p1", kWithoutKey},
                      ContextCase{1001, "State", 1001, "p1", "before"},
                      ContextCase{1002, "State", 1002, "p1", "before"},
                      ContextCase{1013, "State", 1013, "p1", "before"}),
    [](const auto& info) {
        return "Code" + std::to_string(info.param.code) + (info.param.key ? "" : "_NoKey");
    });

TEST_F(VexaCtrlFileTest, WithErrorContextGivesTheResultOrAddsTheContext)
{
    testsupport::WriteFile(Path(), std::string(kTaskHeader) + "[Task]\nState=Request\nCount=abc\n");
    VexaCtrlFile file;
    file.Init(vbs::kTaskFileType);
    file.Open(Path(), kTaskOpenFlags);
    file.GetSettings().SelectTopic("Task");

    // The result of the callable is passed through unchanged when it doesn't throw.
    EXPECT_EQ(file.WithErrorContext("State", [&] { return 7; }), 7);
    try {
        // Count holds abc, so ReadUInt throws. The exception passes on to the caller with its
        // location filled in from the file, the selected topic and the given key.
        file.WithErrorContext("Count", [&] { return file.GetSettings().ReadUInt("Count"); });
        ADD_FAILURE() << "no exception";
    } catch (const vbs::Exception& e) {
        EXPECT_EQ(e.GetLocation(), "file \"Task1.vbc\", topic [Task], value \"Count\"");
    }
}

TEST_F(VexaCtrlFileTest, FailedFinalFlushDoesNotThrow)
{
    // A second directory is used so that its removal doesn't touch the one the fixture owns.
    testsupport::TempDir other;
    const std::string path = other.File("Task1.vbc");
    testsupport::WriteFile(path, kTaskHeader);
    // Held by pointer so that the test decides when the destructor runs, namely after the
    // directory is gone.
    auto file = std::make_unique<VexaCtrlFile>();
    file->Init(vbs::kTaskFileType);
    file->Open(path, kTaskOpenFlags);
    file->GetSettings().SelectTopic("Task");
    file->GetSettings().WriteString("State", "Accepted");
    // The changed State has not been flushed by the test, so the destructor has something to write
    // and no place to write it. It must swallow that error, since an exception leaving a
    // destructor called by reset would end the process.
    testsupport::RemoveTree(other.Path());
    EXPECT_NO_THROW(file.reset());
}

}  // namespace
