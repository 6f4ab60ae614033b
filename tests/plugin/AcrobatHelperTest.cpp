// Host helpers against the stand-in host in this process.
#include "plugin/AcrobatHelper.h"

#include "plugin/HostFrame.h"
#include "plugin/PlugIn.h"

#include "HostDocuments.h"
#include "InProcessHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::TempDir;
using testsupport::WriteFile;

// Brings up the in-process host for a test and owns the path names made in it. Tests can therefore
// create a path name in the middle of an expression without releasing it.
class AcrobatHelperTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test calls helpers without a
    // host.
    void SetUp() override { ASSERT_TRUE(plugintest::SetUpInProcessHost()); }

    // A host path name of `path`; released by the fixture.
    ASPathName PathName(const std::string& path)
    {
        ASPathName name = ASFileSysCreatePathName(ASGetDefaultFileSys(),
                                                  ASAtomFromString("Cstring"), path.c_str(),
                                                  nullptr);
        // Recorded so that TearDown can release it, also when an assertion ends the test early.
        mPaths.push_back(name);
        return name;
    }
    void TearDown() override
    {
        for (ASPathName name : mPaths)
            ASFileSysReleasePath(ASGetDefaultFileSys(), name);
    }

    TempDir mDir;
    std::vector<ASPathName> mPaths;
};

// ---- The PDF test ------------------------------------------------------------

struct PdfCase {
    // Becomes the last part of the gtest name, so it has to be unique and made of letters and
    // digits.
    const char* name;
    std::string file;     // name in the temporary folder
    std::string content;  // written unless `create` is false
    bool create;
    bool expected;
};

// The tail starts at byte `offset`, counted from 0, after that many filler characters.
std::string Padded(std::size_t offset, const std::string& tail)
{
    return std::string(offset, 'x') + tail;
}

class IsPdfDocumentTest : public AcrobatHelperTest,
                          public ::testing::WithParamInterface<PdfCase> {};

// Asks twice about the same file, first with the default file system given explicitly and then
// with null. The file is written only if the case wants it to exist.
TEST_P(IsPdfDocumentTest, ByExtensionOrHeader)
{
    const PdfCase& c = GetParam();
    const std::string path = mDir.File(c.file);
    if (c.create)
        WriteFile(path, c.content);
    EXPECT_EQ(AcrobatHelper::IsPdfDocument(PathName(path), ASGetDefaultFileSys()), c.expected);
    // A null file system is the default one.
    EXPECT_EQ(AcrobatHelper::IsPdfDocument(PathName(path), nullptr), c.expected);
}

// The two padded cases fix the search window at the first 1024 bytes: from 1019 the five bytes of
// "%PDF-" end at 1023 and count, from 1020 they end at 1024 and do not. ShortHeader lacks the
// final hyphen. In FolderLikeExtension the ".pdf" belongs to the folder and must not count as the
// file's extension.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsPdfDocumentTest,
    ::testing::Values(
        PdfCase{"LowerExtension", "a.pdf", "not a pdf", true, true},
        PdfCase{"UpperExtension", "a.PDF", "", true, true},
        PdfCase{"MixedExtension", "a.pDf", "", true, true},
        // The extension alone decides; the file need not exist.
        PdfCase{"MissingWithExtension", "gone.pdf", "", false, true},
        PdfCase{"OtherExtension", "a.pdfx", "plain text", true, false},
        PdfCase{"OtherExtensionWithHeader", "a.pdfx", "%PDF-1.4\n", true, true},
        PdfCase{"NoExtensionWithHeader", "noext", "%PDF-1.7\n%\xE2\xE3\n", true, true},
        PdfCase{"HeaderAfterJunk", "junk", Padded(1019, "%PDF-"), true, true},
        PdfCase{"HeaderPastWindow", "late", Padded(1020, "%PDF-"), true, false},
        PdfCase{"ShortHeader", "short", "%PDF", true, false},
        PdfCase{"EmptyFile", "empty", "", true, false},
        PdfCase{"MissingFile", "missing", "", false, false},
        PdfCase{"FolderLikeExtension", "dir.pdf/file", "text", false, false}),
    [](const ::testing::TestParamInfo<PdfCase>& info) { return info.param.name; });

// A deep folder gives paths longer than 255 bytes; they are tested like any
// other (the old platform buffer refused them).
TEST_F(AcrobatHelperTest, IsPdfDocumentTakesPathsOfAnyLength)
{
    std::string folder = mDir.Path();
    // A round adds 61 bytes, a slash and 60 letters, until the path has at least 600. The folders
    // are made one by one because mkdir creates a single level, and their short names stay within
    // the limit for one path component.
    while (folder.size() < 600) {
        folder += "/" + std::string(60, 'd');
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    }
    const std::string named = folder + "/protected.pdf";
    const std::string unnamed = folder + "/protected";
    WriteFile(named, "%PDF-1.6\n");
    WriteFile(unnamed, "%PDF-1.6\n");
    ASSERT_GT(named.size(), 255u);
    EXPECT_TRUE(AcrobatHelper::IsPdfDocument(PathName(named), nullptr));
    EXPECT_TRUE(AcrobatHelper::IsPdfDocument(PathName(unnamed), nullptr));
    // The same path with other content changes the answer, which shows that without an extension
    // the header decides.
    WriteFile(unnamed, "text");
    EXPECT_FALSE(AcrobatHelper::IsPdfDocument(PathName(unnamed), nullptr));
}

TEST_F(AcrobatHelperTest, IsPdfDocumentDoesNotReadSpecialFiles)
{
    // Opening a FIFO for reading would wait for a writer; the test must
    // answer at once.
    const std::string fifo = mDir.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(AcrobatHelper::IsPdfDocument(PathName(fifo), nullptr));
    // A folder is no regular file either and gets the same answer.
    EXPECT_FALSE(AcrobatHelper::IsPdfDocument(PathName(mDir.Path()), nullptr));
}

TEST_F(AcrobatHelperTest, IsPdfDocumentIsFalseWithoutPlatformPath)
{
    EXPECT_FALSE(AcrobatHelper::IsPdfDocument(nullptr, nullptr));
}

// ---- Texts, names and errors -------------------------------------------------

TEST_F(AcrobatHelperTest, HostTextsRoundTripInTheHostEncoding)
{
    // The last literal is split because a hex escape takes in all hex digits that follow, and "e"
    // is one: "\x9Fe" would be read as a single oversized character.
    for (const char* text : {"", "Save encrypted document", "Gr\xC3\xBC\xC3\x9F" "e"}) {
        ASText hostText = AcrobatHelper::PIASTextFromString(text);
        ASSERT_NE(hostText, nullptr);
        EXPECT_EQ(AcrobatHelper::StringFromASText(hostText), text);
        ASTextDestroy(hostText);
    }
    EXPECT_EQ(AcrobatHelper::StringFromASText(nullptr), "");
}

TEST_F(AcrobatHelperTest, FileNameOfPathNameHasNoFolder)
{
    // Neither file exists; the name is taken from the path alone. The second case has its only
    // slash at the start.
    EXPECT_EQ(AcrobatHelper::GetFileNameOfASPathName(PathName("/some/folder/My File.pdf")),
              "My File.pdf");
    EXPECT_EQ(AcrobatHelper::GetFileNameOfASPathName(PathName("/top.pdf")), "top.pdf");
}

TEST_F(AcrobatHelperTest, CosObjIsValidIsFalseForTheNullObject)
{
    // A null object is not valid even when CosNull is the type asked for.
    const CosObj null = CosNewNull();
    for (int type : {CosNull, CosInteger, CosBoolean, CosString, CosDict})
        EXPECT_FALSE(AcrobatHelper::CosObjIsValid(null, type)) << type;
}

TEST_F(AcrobatHelperTest, ErrorTextsComeFromTheHost)
{
    // A code the host knows: the same text as the host's own table, taken
    // from the low 32 bits of the code only.
    const ASErrorCode known = 0x00020001;
    char expected[256] = {};
    ASGetErrorString(known, expected, sizeof(expected));
    // Guards the comparisons below, which would prove nothing if both texts were empty.
    ASSERT_STRNE(expected, "");
    EXPECT_EQ(AcrobatHelper::GetAcroErrorCodeAndText(known), expected);
    // The code becomes 0xABCD00020001; its upper half must not affect the lookup. The ull suffix
    // makes the shift a 64-bit one.
    EXPECT_EQ(AcrobatHelper::GetAcroErrorCodeAndText((0xABCDull << 32) | known), expected);
    // A code without text.
    EXPECT_EQ(AcrobatHelper::GetAcroErrorCodeAndText(0x7FFF1234), "");
}

// ---- Documents ---------------------------------------------------------------

ASInt16 gHostMajor = 0;

// Put into the host's table in place of AVAppGetVersion. A plain function pointer cannot carry
// state, so the major version comes from gHostMajor.
void HostVersion(ASInt16* major, ASInt16* minor)
{
    if (major)
        *major = gHostMajor;
    if (minor)
        *minor = 0;
}

// The plug-in's record of the host version, as init leaves it.
void RecordHostMajorVersion(ASInt16 major)
{
    // The version and the table entry are set before Start, so that the plug-in sees the requested
    // version when it starts.
    gHostMajor = major;
    HOST_SET_ENTRY(testhost::Table(HFTId::AcroView), AVAppGetVersion, &HostVersion);
    PlugIn::msPlugIn.Start();
}

class AcrobatHelperDocumentTest : public AcrobatHelperTest {
protected:
    void SetUp() override
    {
        // The host has to be up before the derived fixture prepares its sample.
        AcrobatHelperTest::SetUp();
        mPlain = mDir.File("plain.pdf");
        testhost::WriteSamplePdf(mPlain, "plain");
    }
    // A copy of the sample protected with the user password "user".
    std::string Protected()
    {
        const std::string path = mDir.File("protected.pdf");
        // Needs the qpdf tool on the path. The owner password is "owner" and the key has 128 bits.
        // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value.
        const auto result = testsupport::RunCommand(
            {"qpdf", "--encrypt", "user", "owner", "128", "--use-aes=y", "--", mPlain, path});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return path;
    }

    std::string mPlain;
};

struct ClearCase {
    const char* name;
    ASInt16 hostMajor;
    // Whether the passwords are expected to be zeroed on this host version.
    bool clears;
};

class ClearPdfPasswordsTest : public AcrobatHelperDocumentTest,
                              public ::testing::WithParamInterface<ClearCase> {};

TEST_P(ClearPdfPasswordsTest, ZeroesOnlyThePasswordBytesOnOlderHosts)
{
    const ClearCase& c = GetParam();
    RecordHostMajorVersion(c.hostMajor);
    PDDoc doc = testhost::Open(Protected(), "user");
    StdSecurityData data = static_cast<StdSecurityData>(PDDocGetSecurityData(doc));
    ASSERT_NE(data, nullptr);
    // Both arrays are filled to the last byte with non-zero letters, so that a cleared byte and an
    // untouched one can be told apart. The copy is taken after that, for comparing the other
    // fields.
    std::memset(data->userPW, 'u', sizeof(data->userPW));
    std::memset(data->ownerPW, 'o', sizeof(data->ownerPW));
    const StdSecurityDataRec before = *data;

    AcrobatHelper::ClearPdfPasswords(doc);

    for (std::size_t i = 0; i < 32; ++i) {
        EXPECT_EQ(data->userPW[i], c.clears ? '\0' : 'u') << i;
        EXPECT_EQ(data->ownerPW[i], c.clears ? '\0' : 'o') << i;
    }
    // The 33rd byte and every other field stay.
    EXPECT_EQ(data->userPW[32], 'u');
    EXPECT_EQ(data->ownerPW[32], 'o');
    EXPECT_EQ(data->perms, before.perms);
    EXPECT_EQ(data->revision, before.revision);
    EXPECT_EQ(data->hasUserPW, before.hasUserPW);
    EXPECT_EQ(data->encryptMethod, before.encryptMethod);
    PDDocClose(doc);
}

// Versions 8 and 9 lie on either side of the limit: up to 8 the passwords are cleared, from 9 on
// they are left alone.
INSTANTIATE_TEST_SUITE_P(Hosts, ClearPdfPasswordsTest,
                         ::testing::Values(ClearCase{"Version6", 6, true},
                                           ClearCase{"Version8", 8, true},
                                           ClearCase{"Version9", 9, false},
                                           ClearCase{"Version11", 11, false}),
                         [](const ::testing::TestParamInfo<ClearCase>& info) {
                             return info.param.name;
                         });

TEST_F(AcrobatHelperDocumentTest, ClearPdfPasswordsLeavesADocumentWithoutSecurityData)
{
    // Version 8 is one where passwords are cleared, so the call cannot pass merely because the
    // host is too new.
    RecordHostMajorVersion(8);
    PDDoc doc = testhost::Open(mPlain);
    ASSERT_EQ(PDDocGetSecurityData(doc), nullptr);
    EXPECT_NO_THROW(AcrobatHelper::ClearPdfPasswords(doc));
    PDDocClose(doc);
}

TEST_F(AcrobatHelperDocumentTest, OpenPdfDocumentOpensOrRaises)
{
    PDDoc doc = AcrobatHelper::OpenPdfDocument(mPlain);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(PDDocGetNumPages(doc), 1);
    EXPECT_EQ(AcrobatHelper::GetFileNameOfPdDoc(doc), "plain.pdf");

    // Catalog and objects by Cos type.
    const CosObj root = CosDocGetRoot(PDDocGetCosDoc(doc));
    EXPECT_TRUE(AcrobatHelper::CosObjIsValid(root, CosDict));
    EXPECT_FALSE(AcrobatHelper::CosObjIsValid(root, CosInteger));
    const CosObj number = CosNewInteger(PDDocGetCosDoc(doc), ASFalse, 5);
    EXPECT_TRUE(AcrobatHelper::CosObjIsValid(number, CosInteger));
    EXPECT_FALSE(AcrobatHelper::CosObjIsValid(number, CosDict));
    PDDocClose(doc);

    // A file that cannot be opened raises into the caller's frame; a
    // protected one needs a password the plain open does not have.
    for (const std::string& path : {mDir.File("missing.pdf"), Protected()}) {
        // The null pointer is the answer if the open raises. Without this frame the host error
        // would leave the test body.
        PDDoc none = CallInHostFrame<PDDoc>(nullptr, [&] {
            return AcrobatHelper::OpenPdfDocument(path);
        });
        EXPECT_EQ(none, nullptr) << path;
    }
}

// ---- Folders -----------------------------------------------------------------

std::string ProgramFolder()
{
    // readlink adds no terminator and returns -1 on failure, so the string is built from the
    // returned length and is empty on failure. "/opt/t/run" gives "/opt/t", without a trailing
    // slash.
    char buffer[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    std::string path(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    return path.substr(0, path.rfind('/'));
}

TEST(AcrobatHelperFolders, PluginFolderHoldsTheImageAndEndsWithSeparator)
{
    // Linked into this test program, the plug-in core's image is the program.
    const vbs::FileString folder = AcrobatHelper::GetPluginBundlePath();
    EXPECT_EQ(folder, ProgramFolder() + "/");
}

TEST(AcrobatHelperFolders, HostFolderIsTheProgramsFolder)
{
    // The host runs inside this program, so its folder is the program's; unlike the plug-in folder
    // it has no separator at the end.
    EXPECT_EQ(AcrobatHelper::GetAcrobatBundlePath(), ProgramFolder());
}

}  // namespace
