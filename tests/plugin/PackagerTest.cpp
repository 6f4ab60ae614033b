// Protecting and saving documents of the stand-in host, checked with qpdf and
// pdfinfo, with the passwords derived independently (openssl) from the key
// file and the document's identifier.
#include "plugin/Packager.h"

#include "base/ByteBuffer.h"
#include "plugin/AbstractMessageHandler.h"
#include "plugin/Document.h"
#include "plugin/PasswordSource.h"
#include "plugin/PlimoSettings.h"

#include "host/core/HostError.h"
#include "host/core/HostObjects.h"

#include "HostDocuments.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include <sys/stat.h>

using testsupport::RunCommand;
using testsupport::TempDir;

namespace {

const char kKeyHex[] = "f0e1d2c3b4a5968778695a4b3c2d1e0f00112233445566778899aabbccddeeff";
// Used only to derive a password that must not open the protected file.
const char kOtherKeyHex[] = "00112233445566778899aabbccddeeff0f1e2d3c4b5a69788796a5b4c3d2e1f0";

// What a protect reported.
struct Reports {
    // Counts rather than flags, so a message shown twice fails a test just as a missing one does.
    int encrypting = 0;
    std::string reason;
    int lastError = 0;
    ASErrorCode lastErrorCode = 0;
    int passwords = 0;
    std::string user;
    std::string owner;
};

// Writes into a Reports object of the test, which must outlive the handler. The tests create
// handlers with new, pass them to a Packager and do not delete them.
class RecordingHandler : public AbstractMessageHandler {
public:
    explicit RecordingHandler(Reports& reports) : mReports(reports) {}
    void ShowMsgEncrypting(const vbs::StringBase<char>& errorText) override
    {
        ++mReports.encrypting;
        mReports.reason = errorText;
    }
    void ShowLastError() override
    {
        ++mReports.lastError;
        // Taken at once, because a later host exception would replace the code.
        mReports.lastErrorCode = ASGetExceptionErrorCode();
    }
    void ShowMsgModifySettings(const vbs::StringBase<char>&) override {}
    void ShowPasswords(const SecureByteBuffer& user, const SecureByteBuffer& owner) override
    {
        ++mReports.passwords;
        // The text is read up to the first zero byte, so the buffers must end in one. Copies are
        // kept because the references are only good during the call.
        mReports.user = reinterpret_cast<const char*>(user.GetData());
        mReports.owner = reinterpret_cast<const char*>(owner.GetData());
    }

private:
    Reports& mReports;
};

// The password of `label` ("user", "owner"), derived independently.
std::string ExpectedPassword(const std::string& keyHex, const std::string& label,
                             const std::string& id)
{
    return testsupport::DerivedPassword(keyHex, label, id);
}

// Gives the first group of the first match. Without a match the result is empty, so a value
// missing from a tool's output fails the comparison.
std::string Field(const std::string& text, const std::string& pattern)
{
    std::smatch match;
    if (std::regex_search(text, match, std::regex(pattern)))
        return match[1].str();
    return std::string();
}

// The temporary configuration of one test: XDG_CONFIG_HOME, the key file
// (written when `keyHex` is given) and the product settings file.
class PackagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testhost::Install();
        ResetSettings();
        testsupport::WriteKeyFile(mConfig.Path(), kKeyHex);
    }
    void TearDown() override
    {
        for (PDDoc doc : mOpen)
            PDDocClose(doc);
        ResetSettings();
    }

    static void ResetSettings()
    {
        delete PlimoSettings::mpPlimoSettings;
        PlimoSettings::mpPlimoSettings = nullptr;
    }
    std::string KeyPath() const { return mConfig.File("PlimoPdf/password.key"); }
    void WriteProductSettings(const std::string& text)
    {
        testsupport::WriteFile(mConfig.File("example.vexamont.PlimoPdf.ini"), text);
        ResetSettings();
    }

    PDDoc OpenSample(const std::string& name)
    {
        const std::string path = mWork.File(name + ".pdf");
        // The file is written once per name, so a second open sees the same identifier and
        // therefore gets the same passwords.
        if (!testsupport::FileExists(path))
            testhost::WriteSamplePdf(path, name);
        PDDoc doc = testhost::Open(path);
        // One entry for each open, even if the host gives the same document again, so that every
        // open is matched by one close.
        mOpen.push_back(doc);
        return doc;
    }

    void CloseSample(PDDoc doc)
    {
        // Takes out a single entry. The document must have been recorded in mOpen, or there is
        // nothing valid to erase.
        mOpen.erase(std::find(mOpen.begin(), mOpen.end(), doc));
        PDDocClose(doc);
    }

    // CheckForSaving, Protect and (when `target` is not empty) Save.
    bool Protect(Document& document, Reports& reports, const std::string& target = std::string())
    {
        // The packager lives only for this call. What a test looks at afterwards is in the
        // document and the reports, both passed by reference.
        Packager packager(document, new RecordingHandler(reports));
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
        EXPECT_TRUE(packager.CheckForSaving());
        // A failed protection returns before the save, so no target file is written.
        if (!packager.Protect())
            return false;
        if (!target.empty()) {
            ASPathName path = acrohost::NewPathName(target);
            EXPECT_TRUE(packager.Save(path));
            ASFileSysReleasePath(nullptr, path);
        }
        return true;
    }

    TempDir mConfig;
    TempDir mWork;
    // Declared after mConfig because it is initialised from that folder's path, and members are
    // set up in order of declaration.
    testsupport::ScopedEnv mXdg{"XDG_CONFIG_HOME", mConfig.Path().c_str()};
    std::vector<PDDoc> mOpen;
};

struct Level {
    std::uint32_t acrobatVersion;
    const char* revision;      // qpdf's R
    const char* method;        // qpdf's stream method
    const char* pdfVersion;    // pdfinfo's "PDF version"
    std::uint32_t permissions;
    std::int32_t writtenP;     // the /P that must be in the file
};

// Adds only the parameter interface. TestWithParam would bring in a second Test base beside the
// one of PackagerTest.
class PackagerLevelTest : public PackagerTest, public ::testing::WithParamInterface<Level> {};

}  // namespace

TEST_P(PackagerLevelTest, SavedFileOpensWithTheDerivedPasswordsOnly)
{
    const Level& level = GetParam();
    PDDoc doc = OpenSample("level");
    // Read before protecting, because both passwords are derived from the key and this identifier.
    const std::string id = testhost::PermanentId(doc);
    ASSERT_FALSE(id.empty());

    Document document(doc);
    document.AcrobatVersion = level.acrobatVersion;
    document.Permissions = level.permissions;
    Reports reports;
    const std::string target = mWork.File("protected.pdf");
    ASSERT_TRUE(Protect(document, reports, target));
    EXPECT_EQ(1, reports.passwords);
    EXPECT_EQ(0, reports.encrypting);
    EXPECT_EQ(0, reports.lastError);
    // The document started at version 0; protecting sets it to 6 whatever the compatibility level.
    EXPECT_EQ(6u, document.Version);

    const std::string user = ExpectedPassword(kKeyHex, "user", id);
    const std::string owner = ExpectedPassword(kKeyHex, "owner", id);
    ASSERT_EQ(32u, user.size());
    EXPECT_EQ(user, reports.user);
    EXPECT_EQ(owner, reports.owner);
    EXPECT_NE(user, owner);

    // Both passwords go through the same checks. The loop tells them apart by comparing with the
    // user password, which works because the two differ.
    for (const std::string& password : {user, owner}) {
        SCOPED_TRACE(password == user ? "user password" : "owner password");
        const auto shown =
            RunCommand({"qpdf", "--show-encryption", "--password=" + password, target});
        EXPECT_EQ(0, shown.exitCode) << shown.err;
        EXPECT_EQ(level.revision, Field(shown.out, "R = (\\d+)"));
        // At level 7, 0xFFFFF2C0 with 0x804 gives 0xFFFFFAC4, which qpdf shows as -1340. At level
        // 5 the base is 0xFFFFF0C0 and the result -1852.
        EXPECT_EQ(std::to_string(level.writtenP), Field(shown.out, "P = (-?\\d+)"));
        const std::string which = password == user ? "user" : "owner";
        EXPECT_NE(std::string::npos,
                  shown.out.find("Supplied password is " + which + " password")) << shown.out;

        const auto json = RunCommand({"qpdf", "--json", "--json-key=encrypt",
                                      "--password=" + password, target});
        // The key has 128 bits at all four levels; only the revision and the method differ.
        EXPECT_EQ("128", Field(json.out, "\"bits\": (\\d+)"));
        EXPECT_EQ(level.method, Field(json.out, "\"method\": \"(\\w+)\""));

        const auto info = RunCommand({"pdfinfo", password == user ? "-upw" : "-opw", password,
                                      target});
        EXPECT_EQ(0, info.exitCode) << info.err;
        EXPECT_EQ(level.pdfVersion, Field(info.out, "PDF version: *([0-9.]+)"));
        EXPECT_EQ("yes", Field(info.out, "Encrypted: *(\\w+)"));
    }

    // Without a password qpdf tries the empty one, so this also shows that the file has a user
    // password that is not empty.
    const auto bare = RunCommand({"qpdf", "--check", target});
    EXPECT_NE(0, bare.exitCode);
    EXPECT_NE(std::string::npos, bare.err.find("invalid password")) << bare.err;
    const auto bareInfo = RunCommand({"pdfinfo", target});
    EXPECT_NE(0, bareInfo.exitCode);

    // The user password another key derives does not open the file.
    const std::string foreign = ExpectedPassword(kOtherKeyHex, "user", id);
    const auto wrong = RunCommand({"qpdf", "--check", "--password=" + foreign, target});
    EXPECT_NE(0, wrong.exitCode);

    // The settings dictionary is in the saved file.
    const std::string catalog = testsupport::PdfCatalog(target, user);
    // The dictionary keeps the permission bits as the caller gave them: at level 7 it says 2052
    // while /P says -1340. No "SNP" appears because this test writes no product settings.
    EXPECT_NE(std::string::npos,
              catalog.find("/VEXASecurity << /Plimo << /Perms " +
                           std::to_string(static_cast<std::int32_t>(level.permissions)) +
                           " /V 6 >> >>"))
        << catalog;
}

// Permission bits as the Standard security handler takes them; the file's
// /P has PDF's reserved bits set, and at revision 4 also 0x200.
INSTANTIATE_TEST_SUITE_P(
    Levels, PackagerLevelTest,
    ::testing::Values(
        Level{7, "4", "AESv2", "1.6", 0x804, static_cast<std::int32_t>(0xFFFFF2C0u | 0x804)},
        Level{6, "4", "RC4", "1.5", 0x004, static_cast<std::int32_t>(0xFFFFF2C0u | 0x004)},
        Level{5, "3", "RC4", "1.4", 0x804, static_cast<std::int32_t>(0xFFFFF0C0u | 0x804)},
        Level{9, "3", "RC4", "1.4", 0xF3C, static_cast<std::int32_t>(0xFFFFF0C0u | 0xF3C)}),
    [](const ::testing::TestParamInfo<Level>& info) {
        // GoogleTest needs a different name for each case, made of letters, digits and underscores
        // only.
        return "AcrobatVersion" + std::to_string(info.param.acrobatVersion);
    });

namespace {

// Host doubles, installed over single entries of the standard tables.
StdSecurityData (*gHostNewSecurityData)(PDDoc) = nullptr;
// Lets the host make the record and then marks two fields with values that the packager does not
// set itself. A mark still there afterwards means that the field was left to the host.
void* MarkedNewSecurityData(PDDoc doc)
{
    auto* data = static_cast<StdSecurityData>(gHostNewSecurityData(doc));
    data->revision = 99;
    data->encryptMethod = 77;
    return data;
}

PDDocSaveParamsRec gSaveParams;
std::string gSavePath;
// Writes no file. The record and the path text are copied because both belong to the caller, and
// the path is released right after the save.
void RecordingSave(PDDoc, PDDocSaveParams params)
{
    gSaveParams = *params;
    gSavePath = acrohost::PathText(params->newPath);
}

// Shared by the whole process, so a test must set it to 0 before it installs the double.
int gIdCalls = 0;
ASInt32 (*gHostGetID)(PDDoc, ASInt16, ASUns8*, ASInt32) = nullptr;
// Gives the identifier for the first password only (two calls each).
ASInt32 IdForFirstPasswordOnly(PDDoc doc, ASInt16 element, ASUns8* buffer, ASInt32 size)
{
    // Calls 1 and 2 reach the host and serve the user password. Call 3 and later ones answer 0, as
    // for a document without an identifier, so the owner password cannot be derived.
    return ++gIdCalls <= 2 ? gHostGetID(doc, element, buffer, size) : 0;
}

// Refuses the record: the host releases it (it made it with calloc) and
// raises.
void RaisingSetNewSecurityData(PDDoc, void* data)
{
    // The record holds both passwords in clear text, so it is wiped before the memory goes back.
    // After the raise the caller must not touch it again.
    std::memset(data, 0, sizeof(StdSecurityDataRec));
    std::free(data);
    acrohost::Raise(acrohost::kErrBadParameter, "test");
}

}  // namespace

TEST_F(PackagerTest, SecurityDataFollowsTheCompatibilityLevel)
{
    auto& pd = testhost::Table(HFTId::PDModel);
    // The host's function has to be fetched before the entry is replaced. The other way round, the
    // double would find itself in the table and call itself without end.
    gHostNewSecurityData =
        reinterpret_cast<StdSecurityData (*)(PDDoc)>(pd.Get(PDDocNewSecurityData_SEL));
    HOST_SET_ENTRY(pd, PDDocNewSecurityData, &MarkedNewSecurityData);
    struct Case {
        std::uint32_t level;
        ASInt32 revision;
        ASInt32 method;
    };
    // Levels 7 and 6 set both fields. Level 5 sets the revision only, so the mark 77 stays. Levels
    // 9 and 0 are not among the known ones and keep both marks, 99 and 77.
    const std::vector<Case> cases = {{7, 4, 6}, {6, 4, 2}, {5, 3, 77}, {9, 99, 77}, {0, 99, 77}};
    for (const Case& c : cases) {
        SCOPED_TRACE("AcrobatVersion " + std::to_string(c.level));
        // The document of the round before is still open, so each round protects it again and the
        // new record has to replace the old one.
        PDDoc doc = OpenSample("levels");
        Document document(doc);
        document.AcrobatVersion = c.level;
        document.Permissions = 0xFFFFF0C4u;
        Reports reports;
        ASSERT_TRUE(Protect(document, reports));
        EXPECT_EQ(ASAtomFromString("Standard"), PDDocGetNewCryptHandler(doc));
        auto* data = static_cast<StdSecurityData>(PDDocGetNewSecurityData(doc));
        ASSERT_NE(nullptr, data);
        EXPECT_EQ(sizeof(StdSecurityDataRec), data->size);
        EXPECT_EQ(c.revision, data->revision);
        EXPECT_EQ(c.method, data->encryptMethod);
        // The length is in bytes here: 16 bytes are the 128 bits that qpdf reports for the saved
        // files.
        EXPECT_EQ(16, data->keyLength);
        EXPECT_EQ(0, data->encryptMetadata);
        // The caller's bits arrive unchanged, as the signed value -3900. The packager adds no
        // reserved bits at this step.
        EXPECT_EQ(static_cast<ASInt32>(0xFFFFF0C4u), data->perms);
        EXPECT_TRUE(data->newUserPW && data->hasUserPW && data->newOwnerPW && data->hasOwnerPW);
        EXPECT_EQ(reports.user, std::string(data->userPW));
        EXPECT_EQ(reports.owner, std::string(data->ownerPW));
        // Encryption changes the strings and streams of the whole file, so an incremental save,
        // which leaves the old bytes in place, cannot be used.
        EXPECT_TRUE(PDDocGetFlags(doc) & PDDocRequiresFullSave);
    }
}

TEST_F(PackagerTest, SaveAsksForAFullLinearizedCollectedSaveAndPdf15AtLevel6)
{
    HOST_SET_ENTRY(testhost::Table(HFTId::PDModel), PDDocSaveWithParams, &RecordingSave);
    for (std::uint32_t level : {5u, 6u, 7u, 9u}) {
        SCOPED_TRACE("AcrobatVersion " + std::to_string(level));
        Document document(OpenSample("save"));
        document.AcrobatVersion = level;
        Reports reports;
        // Cleared in each round, so a save that did not happen cannot pass with the values of the
        // round before.
        gSaveParams = PDDocSaveParamsRec{};
        ASSERT_TRUE(Protect(document, reports, mWork.File("target.pdf")));
        EXPECT_EQ(sizeof(PDDocSaveParamsRec), gSaveParams.size);
        // Made up of PDSaveFull 0x01, PDSaveLinearized 0x04 and PDSaveCollectGarbage 0x20.
        EXPECT_EQ(0x25, gSaveParams.saveFlags);
        EXPECT_EQ(mWork.File("target.pdf"), gSavePath);
        EXPECT_EQ(ASGetDefaultFileSys(), gSaveParams.fileSys);
        // Only level 6 asks for a PDF version, 1.5. At the other levels both numbers stay 0 and
        // the choice is left to the host.
        EXPECT_EQ(level == 6 ? 1 : 0, gSaveParams.major);
        EXPECT_EQ(level == 6 ? 5 : 0, gSaveParams.minor);
    }
}

TEST_F(PackagerTest, ProductSettingsAloneDecideTheNoPasswordDialogFlag)
{
    struct Case {
        const char* name;
        const char* settings;
        bool documentFlag;
        bool snp;
    };
    // The document's own flag is the opposite of the expected result each time, so a flag that
    // merely survived would fail. In "absent" the key stands in another section, which counts as
    // not set.
    const std::vector<Case> cases = {
        {"one", "[DefaultParameter]\nDontShowDefaultPwdDlg=1\n", false, true},
        {"two", "[DefaultParameter]\nDontShowDefaultPwdDlg=2\n", true, false},
        {"absent", "[Other]\nDontShowDefaultPwdDlg=1\n", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteProductSettings(c.settings);
        // A sample of its own for each case, so no settings dictionary from an earlier case is in
        // the document.
        PDDoc doc = OpenSample(std::string("snp-") + c.name);
        Document document(doc);
        document.DontShowDefaultPwdDlg = c.documentFlag;
        Reports reports;
        const std::string target = mWork.File(std::string("snp-") + c.name + "-out.pdf");
        ASSERT_TRUE(Protect(document, reports, target));
        // Protecting writes the product setting back into the caller's document as well as into
        // the file.
        EXPECT_EQ(c.snp, document.DontShowDefaultPwdDlg);
        const std::string catalog = testsupport::PdfCatalog(target, reports.user);
        EXPECT_EQ(c.snp, catalog.find("/SNP true") != std::string::npos) << catalog;
        EXPECT_NE(std::string::npos, catalog.find("/V 6")) << catalog;
    }
}

TEST_F(PackagerTest, StoredPermissionsWinOverTheCallersOnes)
{
    PDDoc doc = OpenSample("stored");
    // Leaves a settings dictionary in the host document, as an earlier protection would. The
    // second Document below finds it through the same handle.
    Document earlier(doc);
    earlier.Version = 6;
    earlier.Permissions = 0x804;
    ASSERT_TRUE(earlier.StoreVexaSecurity());

    Document document(doc);
    document.Permissions = 0;
    document.Version = 4;
    Reports reports;
    // The steps are called one by one here, because the values have to be checked between
    // CheckForSaving and Protect.
    Packager packager(document, new RecordingHandler(reports));
    ASSERT_TRUE(packager.CheckForSaving());
    // CheckForSaving already reads the stored settings: 0 becomes 0x804 and version 4 becomes 6,
    // so Protect works with the stored permissions.
    EXPECT_EQ(0x804u, document.Permissions);
    EXPECT_EQ(6u, document.Version);
    ASSERT_TRUE(packager.Protect());
    EXPECT_EQ(0x804, static_cast<StdSecurityData>(PDDocGetNewSecurityData(doc))->perms);
}

TEST_F(PackagerTest, OwnerPasswordFailureChangesNothingAndIsReportedOnce)
{
    auto& pd = testhost::Table(HFTId::PDModel);
    gHostGetID = reinterpret_cast<decltype(gHostGetID)>(pd.Get(PDDocGetID_SEL));
    gIdCalls = 0;
    HOST_SET_ENTRY(pd, PDDocGetID, &IdForFirstPasswordOnly);
    PDDoc doc = OpenSample("failing");
    Document document(doc);
    Reports reports;
    EXPECT_FALSE(Protect(document, reports));
    // The user password could be derived and only the owner password fails, and that gives a
    // single message. The empty handler, record and flags below show that both passwords are
    // obtained before the document is touched.
    EXPECT_EQ(1, reports.encrypting);
    EXPECT_NE(std::string::npos, reports.reason.find("permanent identifier")) << reports.reason;
    EXPECT_EQ(0, reports.passwords);
    EXPECT_EQ(0, reports.lastError);
    EXPECT_EQ(ASAtomNull, PDDocGetNewCryptHandler(doc));
    EXPECT_EQ(nullptr, PDDocGetNewSecurityData(doc));
    EXPECT_FALSE(PDDocGetFlags(doc) & PDDocRequiresFullSave);
    EXPECT_FALSE(document.HasVexaSecurity());
}

TEST_F(PackagerTest, KeyFileProblemsAreReportedWithTheKeyFilesName)
{
    struct Case {
        const char* name;
        const char* content;    // null: no key file
        mode_t mode;
        const char* settings;   // product settings
        const char* words;
    };
    const std::string elsewhere = mWork.File("configured.key");
    const std::string settings = "[PasswordSource]\nKeyFile=" + elsewhere + "\n";
    // Each case fails at another point: the file's mode, its content, and its absence. The words
    // looked for are different, so one general message would not pass.
    const std::vector<Case> cases = {
        {"readable by others", kKeyHex, 0644, "", "other users"},
        {"not a key", "0123", 0600, "", "64 hexadecimal digits"},
        {"configured and missing", nullptr, 0600, settings.c_str(), "does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also called with an empty text, which leaves the default key path in force.
        WriteProductSettings(c.settings);
        // In the last case a file still lies at the default path, but the configured path takes
        // its place and must be the one named.
        if (c.content) {
            testsupport::WriteFile(KeyPath(), c.content);
            ::chmod(KeyPath().c_str(), c.mode);
        }
        Document document(OpenSample("keys"));
        Reports reports;
        EXPECT_FALSE(Protect(document, reports));
        EXPECT_EQ(1, reports.encrypting);
        EXPECT_EQ(0, reports.passwords);
        const std::string named = c.content ? KeyPath() : elsewhere;
        EXPECT_NE(std::string::npos, reports.reason.find(named)) << reports.reason;
        EXPECT_NE(std::string::npos, reports.reason.find(c.words)) << reports.reason;
        // Only a missing key at the default path is created. A configured file that does not exist
        // is an error and must not appear on disk.
        EXPECT_FALSE(testsupport::FileExists(elsewhere));
    }
}

TEST_F(PackagerTest, AHostErrorInTheSecurityStepIsReportedAsTheLastError)
{
    HOST_SET_ENTRY(testhost::Table(HFTId::PDModel), PDDocSetNewSecurityData,
                   &RaisingSetNewSecurityData);
    Document document(OpenSample("raising"));
    Reports reports;
    EXPECT_FALSE(Protect(document, reports));
    EXPECT_EQ(1, reports.lastError);
    EXPECT_EQ(acrohost::kErrBadParameter, reports.lastErrorCode);
    // The passwords are reported only after the security step has succeeded, and the settings
    // dictionary is stored later still, so a raise in this step leaves neither.
    EXPECT_EQ(0, reports.passwords);
    EXPECT_EQ(0, reports.encrypting);
    EXPECT_FALSE(document.HasVexaSecurity());
}

TEST_F(PackagerTest, CatalogThatIsNotADictionaryFailsProtectWithoutAReport)
{
    PDDoc doc = OpenSample("nocatalog");
    static CosObj (*nullRoot)(CosDoc) = [](CosDoc) { return CosObj{nullptr, 0}; };
    // Replaced only after the sample is open, so that the open itself still gets the real catalog.
    HOST_SET_ENTRY(testhost::Table(HFTId::Cos), CosDocGetRoot, nullRoot);
    Document document(doc);
    Reports reports;
    // Storing the dictionary is the last step and fails here. False from Protect therefore does
    // not mean that the document is unchanged.
    EXPECT_FALSE(Protect(document, reports));
    // The security is applied all the same; nothing but the passwords is told.
    EXPECT_EQ(1, reports.passwords);
    EXPECT_EQ(0, reports.encrypting);
    EXPECT_EQ(0, reports.lastError);
    EXPECT_EQ(ASAtomFromString("Standard"), PDDocGetNewCryptHandler(doc));
}

TEST_F(PackagerTest, ProtectingWithoutOwnerRightsIsAHostErrorOfTheSecurityStep)
{
    Reports first, second;
    Document plain(OpenSample("rights"));
    ASSERT_TRUE(Protect(plain, first, mWork.File("rights-protected.pdf")));
    // Closed first: an open of a file that is open gives its open document,
    // which the save left with owner rights.
    CloseSample(plain.PdDoc);
    // The user password opens the file but gives no right to change its security, so the host
    // raises kErrNoPermission in the security step.
    PDDoc reopened = testhost::Open(mWork.File("rights-protected.pdf"), first.user);
    mOpen.push_back(reopened);
    Document document(reopened);
    EXPECT_FALSE(Protect(document, second));
    EXPECT_EQ(1, second.lastError);
    EXPECT_EQ(acrohost::kErrNoPermission, second.lastErrorCode);
    EXPECT_EQ(0, second.passwords);
}

TEST_F(PackagerTest, PasswordsArePerDocumentAndStableAcrossProtects)
{
    Reports first, again, other, reprotected;
    Document a(OpenSample("one"));
    ASSERT_TRUE(Protect(a, first, mWork.File("one-protected.pdf")));
    Document b(OpenSample("one"));  // the same file opened a second time
    ASSERT_TRUE(Protect(b, again));
    // The key is the same but the identifier differs, which is enough to give other passwords.
    Document c(OpenSample("two"));
    ASSERT_TRUE(Protect(c, other));
    EXPECT_EQ(first.user, again.user);
    EXPECT_EQ(first.owner, again.owner);
    EXPECT_NE(first.user, other.user);
    EXPECT_NE(first.owner, other.owner);

    // The protected file, opened with its owner password (the user password
    // gives no right to change the security) and protected again.
    PDDoc reopened = testhost::Open(mWork.File("one-protected.pdf"), first.owner);
    mOpen.push_back(reopened);
    Document d(reopened);
    ASSERT_TRUE(Protect(d, reprotected, mWork.File("one-again.pdf")));
    // The first element of the identifier survives the save, so protecting the file again leads to
    // the same passwords and those already handed out stay valid.
    EXPECT_EQ(first.user, reprotected.user);
    EXPECT_EQ(first.owner, reprotected.owner);
    const auto check =
        RunCommand({"qpdf", "--check", "--password=" + first.user, mWork.File("one-again.pdf")});
    EXPECT_EQ(0, check.exitCode) << check.err;
}

TEST_F(PackagerTest, AMissingDefaultKeyIsCreatedWhenProtecting)
{
    // Removes the folder along with the key, so protecting has to create both.
    testsupport::RemoveTree(mConfig.File("PlimoPdf"));
    PDDoc doc = OpenSample("newkey");
    Document document(doc);
    Reports reports;
    ASSERT_TRUE(Protect(document, reports));
    struct stat info;
    ASSERT_EQ(0, ::stat(KeyPath().c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);
    const std::string key = testsupport::ReadFile(KeyPath()).substr(0, 64);
    // A key equal to the removed one would mean that nothing new was made. The password check
    // below then ties the reported password to the new file.
    EXPECT_NE(kKeyHex, key);
    EXPECT_EQ(ExpectedPassword(key, "user", testhost::PermanentId(doc)), reports.user);
}

TEST_F(PackagerTest, NoPasswordOrKeyInTheOutputOrTheFilesLeft)
{
    WriteProductSettings("[DefaultParameter]\nDontShowDefaultPwdDlg=1\n");
    Reports good, failed;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    PDDoc doc = OpenSample("secret");
    Document document(doc);
    // The results are only stored while the output is being captured. A fatal check at this point
    // would leave the test with the capture still on.
    const bool protectedOk = Protect(document, good, mWork.File("secret-protected.pdf"));
    ::chmod(KeyPath().c_str(), 0644);
    // The key file is now readable by others, so this protection is refused. That brings the
    // failure message into the texts searched, besides the output of a success.
    Document refused(OpenSample("secret"));
    const bool refusedOk = Protect(refused, failed);
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(protectedOk);
    ASSERT_FALSE(refusedOk);

    const std::vector<std::string> secrets = {good.user, good.owner, kKeyHex,
                                              testsupport::BytesFromHex(kKeyHex)};
    std::vector<std::string> texts = {out, err, failed.reason};
    std::size_t files = 0;
    for (const std::string& path : testsupport::ListFiles({mConfig.Path(), mWork.Path()})) {
        // The key file itself is left out, since it has to hold the key.
        if (path == KeyPath())
            continue;
        texts.push_back(testsupport::ReadFile(path));
        ++files;
    }
    EXPECT_GE(files, 3u);  // the sample, the protected file, the product settings
    // Files are compared as raw bytes, so the search also covers the protected PDF and the key in
    // binary form.
    for (const std::string& text : texts)
        for (const std::string& secret : secrets)
            EXPECT_EQ(std::string::npos, text.find(secret)) << "a secret was found";
}
