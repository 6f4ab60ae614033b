// Saving with new Standard security data and without, checked with the
// independent tools qpdf and pdfinfo.
#include "HostTestSupport.h"
#include "PdfFixtures.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace acrohost::call;
using hostfixtures::Authorization;
using hostfixtures::Fixture;
using hostfixtures::MakeFixture;
using hostfixtures::OpenWith;

// The two passwords differ, so a tool's answer tells which of them opened the file.
const char kUser[] = "user-password-1";
const char kOwner[] = "owner-password-2";

// Gives the document new Standard security data as the plug-in fills it.
void Protect(PDDoc doc, ASInt32 revision, ASInt32 method, ASInt32 perms, ASInt32 keyLength = 16)
{
    // The handler has to be chosen first: without an accepted one PDDocNewSecurityData raises, as
    // SecurityChangesNeedTheOwnerPassword shows.
    PDDocSetNewCryptHandler(doc, ASAtomFromString("Standard"));
    StdSecurityDataRec* data = static_cast<StdSecurityDataRec*>(PDDocNewSecurityData(doc));
    // A new record comes with defaults: revision 3, RC4, a key of 16 bytes and no permissions.
    // Checking them here pins them in each test that protects a document.
    EXPECT_EQ(3, data->revision);
    EXPECT_EQ(StdEncryptMethodRC4, data->encryptMethod);
    EXPECT_EQ(16, data->keyLength);
    EXPECT_EQ(0, data->perms);
    data->newUserPW = data->hasUserPW = ASTrue;
    std::strcpy(data->userPW, kUser);
    data->newOwnerPW = data->hasOwnerPW = ASTrue;
    std::strcpy(data->ownerPW, kOwner);
    data->perms = perms;
    data->keyLength = keyLength;
    data->revision = revision;
    data->encryptMethod = method;
    data->encryptMetadata = ASFalse;
    PDDocSetNewSecurityData(doc, data);
    // New encryption changes the strings and streams throughout the file, so the document has to
    // be written anew as a whole.
    PDDocSetFlags(doc, PDDocRequiresFullSave);
}

// An empty target passes no new path, which saves onto the file that the document was read from.
// The default flags ask for linearization, and version 0.0 asks for no particular PDF version.
void Save(PDDoc doc, const std::string& target, ASInt32 flags = PDSaveFull | PDSaveLinearized | PDSaveCollectGarbage,
          ASInt32 major = 0, ASInt32 minor = 0)
{
    ASPathName path = target.empty() ? nullptr : acrohost::NewPathName(target);
    // The braces set the fields not named below to zero.
    PDDocSaveParamsRec params{};
    params.size = sizeof(params);
    params.saveFlags = flags;
    params.newPath = path;
    params.fileSys = ASGetDefaultFileSys();
    params.major = major;
    params.minor = minor;
    // The path is released by a destructor because the save can raise: hostfixtures::ErrorOf
    // catches that further out, and a release written after the call would be skipped.
    struct Release {
        ASPathName path;
        ~Release() { acrohost::ReleasePathName(path); }
    } release{path};
    PDDocSaveWithParams(doc, &params);
}

// The /VEXASecurity /Plimo dictionary's /Perms of a file read as a Cos
// document alone, without a password; -1 when it is not there.
ASInt32 LockedSettingsPerms(const std::string& path)
{
    CosDocOpenParamsRec params{sizeof(CosDocOpenParamsRec), 0, nullptr, acrohost::NewPathName(path), nullptr};
    // PDF encryption covers strings and streams but not numbers in plain objects. The value can
    // therefore be read here without a password as long as its dictionary does not sit in an
    // encrypted object stream.
    CosDoc locked = CosDocOpenWithParams(&params);
    CosObj plimo = CosDictGet(CosDictGet(CosDocGetRoot(locked), ASAtomFromString("VEXASecurity")),
                              ASAtomFromString("Plimo"));
    const ASInt32 perms =
        CosObjGetType(plimo) == CosDict ? CosIntegerValue(CosDictGet(plimo, ASAtomFromString("Perms"))) : -1;
    CosDocClose(locked);
    acrohost::ReleasePathName(params.pathName);
    return perms;
}

class SavingTest : public ::testing::Test {
protected:
    void SetUp() override { acrohost::InstallHostServices(); }
    // Each test has to close what it opens; a document left open fails the test that left it, not
    // a later one.
    void TearDown() override { EXPECT_EQ(0u, acrohost::OpenDocumentCount()); }

    // GoogleTest makes a new fixture object for each test, so each gets a folder of its own and
    // can compare the complete list of names in it.
    testsupport::TempDir mDir;
};

struct SecurityCase {
    ASInt32 revision;
    ASInt32 method;
    const char* toolMethod;    // qpdf's name of the method
    const char* algorithm;     // pdfinfo's
};

void PrintTo(const SecurityCase& level, std::ostream* out)
{
    *out << "R" << level.revision << " method " << level.method;
}

class SecurityLevelTest : public SavingTest,
                          public ::testing::WithParamInterface<std::tuple<SecurityCase, ASInt32>> {};

TEST_P(SecurityLevelTest, SavedFilesOpenInTheToolsWithEitherPasswordAndShowTheGivenSecurity)
{
    const SecurityCase level = std::get<0>(GetParam());
    const ASInt32 perms = std::get<1>(GetParam());
    // This source has no /ID. The key of revisions 3 and 4 is computed from the identifier, so a
    // saved file that opens also shows that one was made and written.
    const std::string source = MakeFixture(mDir.Path(), "source.pdf", Fixture::NoId);
    const std::string target = mDir.File("protected.pdf");
    PDDoc doc = OpenWith(source, nullptr);
    Protect(doc, level.revision, level.method, perms);
    Save(doc, target);
    // Closed before the tools run, so they judge the finished file and not a state in memory.
    PDDocClose(doc);

    const testsupport::CommandResult check = testsupport::RunCommand({"qpdf", "--check", target});
    EXPECT_NE(0, check.exitCode) << "opens without a password";
    // A broken file would also give a nonzero status, so the message is checked too: the password
    // must be what is wrong.
    EXPECT_NE(std::string::npos, (check.out + check.err).find("invalid password")) << check.out << check.err;
    const testsupport::CommandResult noPassword = testsupport::RunCommand({"pdfinfo", target});
    EXPECT_NE(0, noPassword.exitCode);

    // PDF's reserved bits (7, 8, 13-32) are set; bit 0x200 is set at revision 4.
    const long long expectedP =
        static_cast<int32_t>(0xFFFFF0C0u | static_cast<uint32_t>(perms) | (level.revision == 4 ? 0x200u : 0u));
    // Permissions 0x804 give 0xFFFFF8C4 at revision 3, which is -1852 as a signed 32-bit number,
    // and 0xFFFFFAC4 at revision 4, which is -1340. The sign matters, since /P is a signed number
    // and is compared as one.
    for (const char* password : {kUser, kOwner}) {
        int exitCode = 0;
        const std::string shown = hostfixtures::ShowEncryption(target, password, exitCode);
        EXPECT_EQ(0, exitCode) << shown;
        EXPECT_EQ(std::string::npos, shown.find("Incorrect password")) << shown;
        EXPECT_EQ(std::to_string(level.revision), hostfixtures::ValueOf(shown, "R ="));
        EXPECT_EQ(expectedP, hostfixtures::PermissionsOf(shown)) << shown;
        // This compares addresses and not texts: the loop runs over the two arrays themselves, so
        // the pointer tells which password is in use.
        const bool owner = password == kOwner;
        EXPECT_NE(std::string::npos,
                  shown.find(owner ? "Supplied password is owner password" : "Supplied password is user password"));

        const testsupport::CommandResult json =
            testsupport::RunCommand({"qpdf", "--json", "--json-key=encrypt", std::string("--password=") + password, target});
        // The methods for streams and for strings are separate settings in the file, so both are
        // looked at.
        for (const std::string& field : {std::string("\"bits\": 128"),
                                         "\"streammethod\": \"" + std::string(level.toolMethod) + "\"",
                                         "\"stringmethod\": \"" + std::string(level.toolMethod) + "\"",
                                         "\"R\": " + std::to_string(level.revision)})
            EXPECT_NE(std::string::npos, json.out.find(field)) << field << "\n" << json.out;

        // pdfinfo is told whether the password is the owner's or the user's, which confirms its
        // role independently of qpdf.
        const testsupport::CommandResult info =
            testsupport::RunCommand({"pdfinfo", owner ? "-opw" : "-upw", password, target});
        EXPECT_EQ(0, info.exitCode) << info.err;
        EXPECT_NE(std::string::npos, hostfixtures::ValueOf(info.out, "Encrypted").find(level.algorithm)) << info.out;
    }
}

// Three levels crossed with four permission values make twelve cases. AES appears with revision 4
// only, because the host refuses it for revision 3.
INSTANTIATE_TEST_SUITE_P(
    LevelsAndPermissions, SecurityLevelTest,
    ::testing::Combine(::testing::Values(SecurityCase{3, StdEncryptMethodRC4, "RC4", "algorithm:RC4"},
                                         SecurityCase{4, StdEncryptMethodRC4, "RC4", "algorithm:RC4"},
                                         SecurityCase{4, StdEncryptMethodAESV2, "AESv2", "algorithm:AES"}),
                       ::testing::Values(0, 0x804, 0xF3C, 0x14)),
    [](const ::testing::TestParamInfo<std::tuple<SecurityCase, ASInt32>>& info) {
        const SecurityCase& level = std::get<0>(info.param);
        char name[64];
        // Revision, method and permissions together keep the test names unique, as GoogleTest
        // requires; its names take letters, digits and underscores only.
        std::snprintf(name, sizeof(name), "R%d_M%d_P%X", level.revision, level.method, std::get<1>(info.param));
        return std::string(name);
    });

TEST_F(SavingTest, CatalogEntriesPutThroughCosAreInTheSavedFile)
{
    // The source comes with object streams, so the save also has to handle a catalog that can come
    // from inside one.
    const std::string source = MakeFixture(mDir.Path(), "source.pdf", Fixture::ObjectStreams);
    const std::string target = mDir.File("protected.pdf");
    PDDoc doc = OpenWith(source, nullptr);
    CosDoc cos = PDDocGetCosDoc(doc);
    CosObj root = CosDocGetRoot(cos);
    // ASFalse makes the new objects direct, so the dictionaries are written as part of the
    // catalog. The numbers 1 and 3 match the entries that are put into each below.
    CosObj security = CosNewDict(cos, ASFalse, 1);
    CosObj plimo = CosNewDict(cos, ASFalse, 3);
    CosDictPut(root, ASAtomFromString("VEXASecurity"), security);
    CosDictPut(security, ASAtomFromString("Plimo"), plimo);
    CosDictPut(plimo, ASAtomFromString("V"), CosNewInteger(cos, ASFalse, 6));
    CosDictPut(plimo, ASAtomFromString("Perms"), CosNewInteger(cos, ASFalse, 0x804));
    CosDictPut(plimo, ASAtomFromString("SNP"), CosNewBoolean(cos, ASFalse, ASTrue));
    Protect(doc, 4, StdEncryptMethodAESV2, 0x804);
    Save(doc, target);
    // The handles still work on the document, which is now the saved file.
    EXPECT_EQ(6, CosIntegerValue(CosDictGet(plimo, ASAtomFromString("V"))));
    PDDocClose(doc);

    // qpdf decrypts the saved file and finds the entries in the catalog.
    const std::string plain = mDir.File("decrypted.pdf");
    // The options --qdf and disabled object streams give a file whose dictionaries are plain text,
    // so the entries can be searched for in its bytes. The permissions 0x804 appear there in
    // decimal, 2052.
    const testsupport::CommandResult decrypt = testsupport::RunCommand(
        {"qpdf", std::string("--password=") + kUser, "--decrypt", "--qdf", "--object-streams=disable", target, plain});
    ASSERT_EQ(0, decrypt.exitCode) << decrypt.err;
    const std::string text = testsupport::ReadFile(plain);
    EXPECT_NE(std::string::npos, text.find("/VEXASecurity")) << text;
    EXPECT_NE(std::string::npos, text.find("/Perms 2052"));

    // Before any password: the settings are readable in the locked state.
    EXPECT_EQ(0x804, LockedSettingsPerms(target));

    Authorization auth;
    auth.password = kUser;
    PDDoc again = OpenWith(target, &auth);
    // Walks down from the catalog again, since the handles taken before belonged to the document
    // that is closed by now.
    CosObj readPlimo = CosDictGet(CosDictGet(CosDocGetRoot(PDDocGetCosDoc(again)), ASAtomFromString("VEXASecurity")),
                                  ASAtomFromString("Plimo"));
    ASSERT_EQ(CosDict, CosObjGetType(readPlimo));
    EXPECT_EQ(6, CosIntegerValue(CosDictGet(readPlimo, ASAtomFromString("V"))));
    EXPECT_EQ(0x804, CosIntegerValue(CosDictGet(readPlimo, ASAtomFromString("Perms"))));
    EXPECT_TRUE(CosBooleanValue(CosDictGet(readPlimo, ASAtomFromString("SNP"))));
    PDDocClose(again);
}

TEST_F(SavingTest, SettingsFromAnObjectStreamStayReadableBeforeThePassword)
{
    // In this source the settings sit in an object stream. Such a stream is encrypted as a whole,
    // so a save that left them there would hide them until a password is given.
    const std::string source = MakeFixture(mDir.Path(), "source.pdf", Fixture::CatalogInObjStm);
    const std::string target = mDir.File("protected.pdf");
    PDDoc doc = OpenWith(source, nullptr);
    Protect(doc, 4, StdEncryptMethodAESV2, 0x804);
    Save(doc, target, PDSaveFull);
    PDDocClose(doc);

    EXPECT_EQ(2052, LockedSettingsPerms(target));
}

TEST_F(SavingTest, ThePermanentIdentifierSurvivesSaves)
{
    // One source has no /ID and the other has one from qpdf, so an identifier made by the host and
    // one read from the file are both followed through the saves.
    for (Fixture kind : {Fixture::NoId, Fixture::ClassicXref}) {
        const std::string source = MakeFixture(mDir.Path(), "source.pdf", kind);
        PDDoc doc = OpenWith(source, nullptr);
        const std::string id = hostfixtures::PermanentId(doc);
        // The identifier must be there right after opening, also for the source that has none in
        // its file.
        ASSERT_EQ(16u, id.size());
        Save(doc, mDir.File("plain.pdf"));
        EXPECT_EQ(id, hostfixtures::PermanentId(doc));
        // The document in memory and the written file are asked separately, so an identifier that
        // is kept in only one of them fails.
        EXPECT_EQ(hostfixtures::Hex(id), hostfixtures::FileIdHex(mDir.File("plain.pdf"), ""));
        // The same document is saved a second time, now with encryption, so the identifier has to
        // last through two saves in a row and a change of security.
        Protect(doc, 3, StdEncryptMethodRC4, 0x14);
        Save(doc, mDir.File("protected.pdf"));
        EXPECT_EQ(id, hostfixtures::PermanentId(doc));
        EXPECT_EQ(hostfixtures::Hex(id), hostfixtures::FileIdHex(mDir.File("protected.pdf"), kUser));
        PDDocClose(doc);

        Authorization auth;
        auth.password = kUser;
        PDDoc again = OpenWith(mDir.File("protected.pdf"), &auth);
        // The key is computed from the identifier, so it has to be available while the document is
        // still locked.
        EXPECT_EQ(id, auth.lockedId) << "readable before the password";
        EXPECT_EQ(id, hostfixtures::PermanentId(again));
        PDDocClose(again);
    }
}

TEST_F(SavingTest, SecurityDataTheHostDoesNotWriteRaisesAndLeavesTheTargetAlone)
{
    struct Case {
        ASInt32 revision;
        ASInt32 method;
        ASInt32 keyLength;
        ASErrorCode code;
        const char* named;
    };
    const std::string source = MakeFixture(mDir.Path(), "source.pdf", Fixture::ClassicXref);
    const std::string target = mDir.File("target.pdf");
    // Known text in the target shows afterwards whether the refused save touched it.
    testsupport::WriteFile(target, "the earlier target");
    // The cases cover two revisions, two methods and one key length that the host does not write.
    // AES with revision 3 is refused for its method, which the text gives by its number, 6.
    for (const Case& c : {Case{2, StdEncryptMethodRC4, 16, acrohost::kErrBadRevision, "revision 2"},
                          Case{6, StdEncryptMethodAESV2, 16, acrohost::kErrBadRevision, "revision 6"},
                          Case{4, 3, 16, acrohost::kErrBadMethod, "method 3"},
                          Case{3, StdEncryptMethodAESV2, 16, acrohost::kErrBadMethod, "method 6"},
                          Case{3, StdEncryptMethodRC4, 5, acrohost::kErrBadKeyLength, "key length 5"}}) {
        // Opened anew for each case, so the refused data of one cannot reach the next.
        PDDoc doc = OpenWith(source, nullptr);
        Protect(doc, c.revision, c.method, 0, c.keyLength);
        std::string text;
        // Protect accepts the values as they are; it is the save that has to raise, and its text
        // must name the offending value.
        EXPECT_EQ(c.code, hostfixtures::ErrorOf([&] { Save(doc, target); }, &text));
        EXPECT_NE(std::string::npos, text.find(c.named)) << text;
        PDDocClose(doc);
        EXPECT_EQ("the earlier target", testsupport::ReadFile(target));
        // Just the two known files may be in the folder, so a temporary file that a failed save
        // leaves behind is noticed.
        EXPECT_EQ((std::vector<std::string>{"source.pdf", "target.pdf"}), testsupport::FolderNames(mDir.Path()));
    }
}

TEST_F(SavingTest, ATargetThatCannotBeWrittenRaisesWithATextAndStaysUnchanged)
{
    const std::string source = MakeFixture(mDir.Path(), "source.pdf", Fixture::ClassicXref);
    // The same document serves for each of the attempts, so a failed save has to leave it able to
    // try again and to close.
    PDDoc doc = OpenWith(source, nullptr);
    std::string text;
    EXPECT_EQ(acrohost::kErrSaveFailed, hostfixtures::ErrorOf([&] { Save(doc, mDir.File("no/such/folder/x.pdf")); }, &text));
    EXPECT_NE(std::string::npos, text.find("no/such/folder/x.pdf")) << text;

    // A target that is a folder cannot be replaced.
    const std::string folder = mDir.File("folder.pdf");
    ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
    // A file inside shows that the folder is not cleared to make room for the document.
    testsupport::WriteFile(folder + "/inside", "kept");
    EXPECT_EQ(acrohost::kErrSaveFailed, hostfixtures::ErrorOf([&] { Save(doc, folder); }));
    EXPECT_EQ("kept", testsupport::ReadFile(folder + "/inside"));

    // Root is not held back by permission bits, so the save into a read-only folder would succeed
    // there; this part is for other users.
    if (geteuid() != 0) {
        const std::string locked = mDir.File("locked");
        ASSERT_EQ(0, mkdir(locked.c_str(), 0755));
        testsupport::WriteFile(locked + "/target.pdf", "unchanged");
        // Mode 0555 forbids adding, renaming or removing names in the folder. The target's own
        // mode is left as it is, so a host that wrote over it in place instead would be noticed by
        // the check of its text.
        chmod(locked.c_str(), 0555);
        EXPECT_EQ(acrohost::kErrSaveFailed, hostfixtures::ErrorOf([&] { Save(doc, locked + "/target.pdf"); }));
        EXPECT_EQ("unchanged", testsupport::ReadFile(locked + "/target.pdf"));
        // Write permission has to come back before the temporary folder can be emptied and
        // removed.
        chmod(locked.c_str(), 0755);
    }
    PDDocClose(doc);
    EXPECT_EQ((std::vector<std::string>{"folder.pdf", "source.pdf"}),
              [&] {
                  auto names = testsupport::FolderNames(mDir.Path());
                  // This folder exists only when the test does not run as root, so it is taken out
                  // of the list before the comparison.
                  names.erase(std::remove(names.begin(), names.end(), "locked"), names.end());
                  return names;
              }())
        << "no temporary file is left";
}

TEST_F(SavingTest, SavingOntoTheFileTheDocumentWasReadFromWorks)
{
    const std::string path = MakeFixture(mDir.Path(), "doc.pdf", Fixture::ObjectStreams);
    PDDoc doc = OpenWith(path, nullptr);
    CosDoc cos = PDDocGetCosDoc(doc);
    CosObj root = CosDocGetRoot(cos);
    // After the first round the document reads from the file that it has just replaced; the second
    // round shows that it can do the same again from there.
    for (int round = 1; round <= 2; ++round) {
        CosDictPut(root, ASAtomFromString("Round"), CosNewInteger(cos, ASFalse, round));
        Save(doc, std::string());
        const testsupport::CommandResult check = testsupport::RunCommand({"qpdf", "--check", path});
        EXPECT_EQ(0, check.exitCode) << check.out << check.err;
        const testsupport::CommandResult catalog =
            testsupport::RunCommand({"qpdf", "--show-object=trailer", "--filtered-stream-data", path});
        // A successful save clears the mark for unsaved changes, which the new entry of this round
        // would otherwise leave set.
        EXPECT_EQ(0, PDDocGetFlags(doc) & PDDocNeedsSave);
    }
    // The handle was taken before both saves and must still lead to the live catalog, with the
    // value of the last round.
    EXPECT_EQ(2, CosIntegerValue(CosDictGet(root, ASAtomFromString("Round"))));
    PDDocClose(doc);

    PDDoc again = OpenWith(path, nullptr);
    EXPECT_EQ(2, CosIntegerValue(CosDictGet(CosDocGetRoot(PDDocGetCosDoc(again)), ASAtomFromString("Round"))));
    PDDocClose(again);
}

TEST_F(SavingTest, ASaveAsMovesTheDocumentToItsTargetUnlessItIsACopy)
{
    const std::string source = MakeFixture(mDir.Path(), "source.pdf", Fixture::ClassicXref);
    PDDoc doc = OpenWith(source, nullptr);
    // Asks for the path by way of the document's file, which has to agree with DocPath after each
    // save. The acquired path belongs to the caller and is released here.
    auto filePath = [&] {
        ASPathName path = ASFileAcquirePathName(PDDocGetFile(doc));
        const std::string text = acrohost::PathText(path);
        ASFileSysReleasePath(nullptr, path);
        return text;
    };
    // With PDSaveCopy the document stays tied to its source. This comes before the move, after
    // which the source is no longer the document's file.
    Save(doc, mDir.File("copy.pdf"), PDSaveFull | PDSaveCopy);
    EXPECT_EQ(source, acrohost::DocPath(doc));
    EXPECT_EQ(source, filePath());
    Save(doc, mDir.File("moved.pdf"), PDSaveFull);
    EXPECT_EQ(mDir.File("moved.pdf"), acrohost::DocPath(doc));
    EXPECT_EQ(mDir.File("moved.pdf"), filePath());
    PDDocClose(doc);
    EXPECT_TRUE(testsupport::FileExists(mDir.File("copy.pdf")));
}

TEST_F(SavingTest, AnExistingEncryptionIsKeptWithoutNewSecurityData)
{
    struct Case {
        Fixture kind;
        const char* user;
        const char* owner;
        const char* revision;
        const char* method;  // qpdf's stream encryption method; qpdf names none below revision 4
    };
    // Revisions 2 and 6 are ones that the host refuses to write as new security data, yet it has
    // to keep them when a file already has them.
    for (const Case& c : {Case{Fixture::R2, "user2", "owner2", "2", ""},
                          Case{Fixture::R3, "user3", "owner3", "3", ""},
                          Case{Fixture::R4, "user4", "owner4", "4", "AESv2"},
                          Case{Fixture::R6, "user6", "owner6", "6", "AESv3"}}) {
        const std::string source = MakeFixture(mDir.Path(), "encrypted.pdf", c.kind);
        const std::string target = mDir.File("copy.pdf");
        int sourceExit = 0;
        const long long sourcePerms =
            hostfixtures::PermissionsOf(hostfixtures::ShowEncryption(source, c.user, sourceExit));
        // PermissionsOf answers 0 for a missing value, so a 0 here would let the comparison below
        // pass with nothing on either side.
        ASSERT_NE(0, sourcePerms) << c.revision;
        Authorization auth;
        auth.password = c.user;
        PDDoc doc = OpenWith(source, &auth);
        // No call of Protect comes before this save: without new security data the old encryption
        // has to be carried over.
        Save(doc, target, PDSaveFull);
        // The document is the saved file now and still reads.
        EXPECT_EQ(1, PDDocGetNumPages(doc)) << c.revision;
        EXPECT_EQ(target, acrohost::DocPath(doc));
        PDDocClose(doc);
        // The document was opened with the user password alone, from which the owner password
        // cannot be worked out. That both still open the copy shows that the stored entries were
        // carried over and not made anew.
        for (const char* password : {c.user, c.owner}) {
            int exitCode = 0;
            const std::string shown = hostfixtures::ShowEncryption(target, password, exitCode);
            EXPECT_EQ(0, exitCode) << shown;
            EXPECT_EQ(c.revision, hostfixtures::ValueOf(shown, "R =")) << shown;
            EXPECT_EQ(c.method, hostfixtures::ValueOf(shown, "stream encryption method")) << shown;
            EXPECT_EQ(sourcePerms, hostfixtures::PermissionsOf(shown)) << shown;
        }
        const testsupport::CommandResult check =
            testsupport::RunCommand({"qpdf", std::string("--password=") + c.user, "--check", target});
        EXPECT_EQ(0, check.exitCode) << c.revision << "\n" << check.out << check.err;
    }
}

TEST_F(SavingTest, ALaterSaveKeepsTheEncryptionExactlyWhicheverPasswordOpenedIt)
{
    struct Case {
        ASInt32 revision;
        ASInt32 method;
        ASInt32 perms;
        ASInt32 major;  // the version the first save asks for
        ASInt32 minor;
    };
    struct Later {
        const char* password;
        ASInt32 flags;
        bool saveAs;
    };
    const ASInt32 full = PDSaveFull | PDSaveLinearized | PDSaveCollectGarbage;
    // The second case asks for version 1.5 in its first save; the others leave the version open.
    // The later saves ask for none, so they must not disturb what the first one wrote.
    for (const Case& c : {Case{3, StdEncryptMethodRC4, 0x804, 0, 0}, Case{4, StdEncryptMethodRC4, 0x804, 1, 5},
                          Case{4, StdEncryptMethodRC4, 0xF3C, 0, 0}, Case{4, StdEncryptMethodAESV2, 0x14, 0, 0}}) {
        const std::string source = MakeFixture(mDir.Path(), "source.pdf", Fixture::NoId);
        const std::string first = mDir.File("protected.pdf");
        PDDoc doc = OpenWith(source, nullptr);
        Protect(doc, c.revision, c.method, c.perms);
        Save(doc, first, full, c.major, c.minor);
        PDDocClose(doc);
        // The summary of the first save is the measure for each later one and is compared as a
        // whole. The checks that follow make sure it really names the revision and method, so two
        // summaries that say nothing cannot pass as equal.
        const std::string before = testsupport::PdfEncryptionSummary(first, kUser);
        ASSERT_NE(std::string::npos, before.find(" R=" + std::to_string(c.revision) + " ")) << before;
        if (c.revision == 4) {
            EXPECT_NE(std::string::npos, before.find(" V=4 ")) << before;
            // Protect switches the encryption of metadata off, and revision 4 can record that.
            EXPECT_NE(std::string::npos, before.find(" metadata=plain")) << before;
        }
        EXPECT_NE(std::string::npos,
                  before.find(c.method == StdEncryptMethodRC4 ? "streammethod=\"RC4\"" : "streammethod=\"AESv2\""))
            << before;

        // Four saves cover the pairs: each password meets both sets of flags and both kinds of
        // target, and each set of flags meets both kinds of target.
        for (const Later& later : {Later{kUser, PDSaveFull, false}, Later{kUser, full, true},
                                   Later{kOwner, PDSaveFull, true}, Later{kOwner, full, false}}) {
            const std::string working = mDir.File("working.pdf");
            // A fresh copy of the first file, so that a save in place does not change the start of
            // the next round.
            testsupport::WriteFile(working, testsupport::ReadFile(first));
            Authorization auth;
            auth.password = later.password;
            PDDoc opened = OpenWith(working, &auth);
            const std::string target = later.saveAs ? mDir.File("later.pdf") : std::string();
            Save(opened, target, later.flags);
            // The document is the saved file and saves once more the same.
            Save(opened, target, later.flags);
            EXPECT_EQ(1, PDDocGetNumPages(opened));
            PDDocClose(opened);
            const std::string saved = later.saveAs ? mDir.File("later.pdf") : working;
            const std::string what = "R" + std::to_string(c.revision) + " method " + std::to_string(c.method) +
                                     " opened with " + later.password + (later.saveAs ? ", saved as" : ", saved");
            // Read with both passwords: a save by the user must not lose the owner's, and a save
            // by the owner must not replace the user's.
            EXPECT_EQ(before, testsupport::PdfEncryptionSummary(saved, kUser)) << what;
            EXPECT_EQ(before, testsupport::PdfEncryptionSummary(saved, kOwner)) << what;
            const testsupport::CommandResult check =
                testsupport::RunCommand({"qpdf", std::string("--password=") + kUser, "--check", saved});
            EXPECT_EQ(0, check.exitCode) << what << "\n" << check.out << check.err;
            EXPECT_EQ(std::string::npos, check.err.find("WARNING")) << what << "\n" << check.err;
            // Linearization is checked only where the flags asked for it.
            if (later.flags == full) {
                const testsupport::CommandResult lin = testsupport::RunCommand(
                    {"qpdf", std::string("--password=") + kUser, "--check-linearization", saved});
                EXPECT_NE(std::string::npos, lin.out.find("no linearization errors")) << what << "\n" << lin.out;
            }
            // Removed so that the next save to this name cannot be judged by an old file. After a
            // save in place there is nothing to remove, and the call just fails.
            std::remove(mDir.File("later.pdf").c_str());
        }
    }
    EXPECT_EQ((std::vector<std::string>{"protected.pdf", "source.pdf", "working.pdf"}),
              testsupport::FolderNames(mDir.Path()));
}

TEST_F(SavingTest, SecurityChangesNeedTheOwnerPassword)
{
    const std::string source = MakeFixture(mDir.Path(), "r3.pdf", Fixture::R3);
    Authorization auth;
    auth.password = "user3";
    PDDoc doc = OpenWith(source, &auth);
    // With the user password the security may not be changed. No handler is chosen after that
    // refusal, so the next call has nothing to make its data for and raises another error.
    EXPECT_EQ(acrohost::kErrNoPermission,
              hostfixtures::ErrorOf([&] { PDDocSetNewCryptHandler(doc, ASAtomFromString("Standard")); }));
    EXPECT_EQ(acrohost::kErrBadCryptHandler,
              hostfixtures::ErrorOf([&] { PDDocNewSecurityData(doc); }));
    PDDocClose(doc);

    Authorization owner;
    owner.password = "owner3";
    PDDoc opened = OpenWith(source, &owner);
    std::string text;
    // The owner gets past the permission check, so the error is now about the unknown handler, and
    // its text names it.
    EXPECT_EQ(acrohost::kErrBadCryptHandler,
              hostfixtures::ErrorOf([&] { PDDocSetNewCryptHandler(opened, ASAtomFromString("Custom")); }, &text));
    EXPECT_NE(std::string::npos, text.find("Custom"));
    PDDocSetNewCryptHandler(opened, ASAtomNull);  // removes the security at the next save
    Save(opened, mDir.File("open.pdf"));
    PDDocClose(opened);
    int exitCode = 0;
    const std::string shown = hostfixtures::ShowEncryption(mDir.File("open.pdf"), "", exitCode);
    EXPECT_NE(std::string::npos, shown.find("File is not encrypted")) << shown;
}

TEST_F(SavingTest, LinearizationAndTheRequestedVersionAreHonoured)
{
    const std::string source = MakeFixture(mDir.Path(), "source.pdf", Fixture::NoId);
    const std::string target = mDir.File("fast.pdf");
    PDDoc doc = OpenWith(source, nullptr);
    Protect(doc, 4, StdEncryptMethodRC4, 0x804);
    // Revision 4 uses crypt filters, which came with PDF 1.5, so this version can hold the
    // security asked for. With AES the file would need 1.6.
    Save(doc, target, PDSaveFull | PDSaveLinearized | PDSaveCollectGarbage, 1, 5);
    PDDocClose(doc);
    // The source is a PDF 1.4 file, so the header must come from the request and not from the
    // source.
    EXPECT_EQ("%PDF-1.5", testsupport::ReadFile(target).substr(0, 8));
    const testsupport::CommandResult lin = testsupport::RunCommand(
        {"qpdf", std::string("--password=") + kUser, "--check-linearization", target});
    EXPECT_EQ(0, lin.exitCode) << lin.out << lin.err;
    EXPECT_NE(std::string::npos, lin.out.find("no linearization errors")) << lin.out;
}

}  // namespace

namespace {

// A document without pages: qpdf writes it, but cannot linearize it.
std::string PagelessPdf()
{
    return hostfixtures::PdfOfObjects({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"});
}

TEST_F(SavingTest, ADocumentThatCannotBeLinearizedIsSavedWithoutAndTheHostSaysSo)
{
    const std::string source = mDir.File("pageless.pdf");
    testsupport::WriteFile(source, PagelessPdf());
    const testsupport::CommandResult refused =
        testsupport::RunCommand({"qpdf", "--linearize", source, mDir.File("by-qpdf.pdf")});
    // Confirms the premise first: with a qpdf that can linearize such a file the test stops here
    // and does not fail later for an unrelated reason.
    ASSERT_NE(0, refused.exitCode) << "the fixture must be one that qpdf cannot linearize";
    // A failed run can leave a partial file, and the names in the folder are compared at the end.
    std::remove(mDir.File("by-qpdf.pdf").c_str());

    const std::string target = mDir.File("saved.pdf");
    PDDoc doc = OpenWith(source, nullptr);
    Protect(doc, 4, StdEncryptMethodAESV2, 0x804);
    ::testing::internal::CaptureStderr();
    // The default flags of Save ask for linearization, which this document cannot have. The save
    // must still succeed and give the reason on stderr.
    Save(doc, target);
    // Ends the capture before the checks, so that their own messages reach the console.
    const std::string warning = ::testing::internal::GetCapturedStderr();
    PDDocClose(doc);
    EXPECT_NE(std::string::npos, warning.find("saved.pdf: saved without linearization")) << warning;
    EXPECT_NE(std::string::npos, warning.find("linearization data")) << "qpdf's reason: " << warning;

    const testsupport::CommandResult check =
        testsupport::RunCommand({"qpdf", std::string("--password=") + kUser, "--check", target});
    EXPECT_EQ(0, check.exitCode) << check.out << check.err;
    int exitCode = 0;
    const std::string shown = hostfixtures::ShowEncryption(target, kUser, exitCode);
    // The file written without linearization must still have the encryption that was asked for.
    EXPECT_NE(std::string::npos, shown.find("AESv2")) << shown;
    EXPECT_EQ((std::vector<std::string>{"pageless.pdf", "saved.pdf"}), testsupport::FolderNames(mDir.Path()));
}

}  // namespace

namespace {

struct DamagedCase {
    const char* source;  // "text" or "valgrind"
    unsigned seed;
};

void PrintTo(const DamagedCase& c, std::ostream* out)
{
    *out << c.source << " seed " << c.seed;
}

class DamagedSaveTest : public SavingTest, public ::testing::WithParamInterface<DamagedCase> {};

// A protecting save (linearized, as the plug-in asks) of a damaged file
// that qpdf cannot linearize is either refused or as whole as qpdf's own
// plain rewrite of it: the same pages with the same text.
TEST_P(DamagedSaveTest, ASavedDamagedFileKeepsEveryPageThatQpdfKeeps)
{
    const DamagedCase c = GetParam();
    const std::string source = std::string(c.source) == "text" ? hostfixtures::TextPdf(mDir.Path(), 150)
                                                                 : hostfixtures::ValgrindManual(mDir.Path());
    if (source.empty())
        GTEST_SKIP() << "valgrind's manual is not installed (package valgrind)";
    const std::string damaged = mDir.File("damaged.pdf");
    // Ten flipped bits at places fixed by the seed, so a case is the same in each run as long as
    // the source file is.
    testsupport::WriteFile(damaged, hostfixtures::Flipped(source, c.seed, 10));
    const testsupport::CommandResult linearized =
        testsupport::RunCommand({"qpdf", "--linearize", damaged, mDir.File("by-qpdf-linearized.pdf")});
    // qpdf exits with 2 for errors and 3 for warnings, so 2 means that it gave up on linearizing.
    // A seed whose damage no longer causes that stops here.
    ASSERT_EQ(2, linearized.exitCode) << "the case must be one that qpdf cannot linearize";
    const std::string reference = mDir.File("by-qpdf.pdf");
    const testsupport::CommandResult plain = testsupport::RunCommand({"qpdf", damaged, reference});
    // Warnings are expected of a damaged file; only an error would leave no reference to compare
    // with.
    ASSERT_NE(2, plain.exitCode) << "qpdf's own rewrite is the measure: " << plain.err;

    const std::string target = mDir.File("saved.pdf");
    ::testing::internal::CaptureStderr();
    ASErrorCode error = 0;
    PDDoc doc = nullptr;
    // The damage can already stop the opening, which counts as a refusal just like a failed save.
    // ErrorOf catches the raise, so the capture of stderr is ended on each path.
    error = hostfixtures::ErrorOf([&] { doc = OpenWith(damaged, nullptr); });
    if (error == 0) {
        Protect(doc, 4, StdEncryptMethodRC4, 0x804);
        error = hostfixtures::ErrorOf([&] { Save(doc, target); });
        // Closed after a failed save as well, since TearDown expects no open documents.
        PDDocClose(doc);
    }
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    if (error != 0) {
        // A refusal is an accepted outcome, but it must not leave a partial target.
        EXPECT_FALSE(testsupport::FileExists(target));
        return;
    }
    size_t expectedPages = 0;
    size_t savedPages = 0;
    const std::vector<std::string> expected = hostfixtures::PageTexts(reference, "", expectedPages);
    // With the owner password the permissions set by Protect do not limit the reader.
    const std::vector<std::string> saved = hostfixtures::PageTexts(target, kOwner, savedPages);
    // qpdf counts the pages and mutool gives the texts. Both can lose pages on damaged input, so
    // the measure is qpdf's rewrite and not the number of pages before the damage.
    EXPECT_EQ(expectedPages, savedPages) << warnings;
    // Has to stop the test when the lengths differ, because the loop indexes both lists with one
    // counter.
    ASSERT_EQ(expected.size(), saved.size()) << warnings;
    for (size_t page = 0; page < expected.size(); ++page)
        EXPECT_EQ(expected[page], saved[page]) << "page " << page + 1;
}

// A seed must meet both premises of the test: qpdf cannot linearize the damaged file but can still
// rewrite it. A new seed has to be tried against both first.
INSTANTIATE_TEST_SUITE_P(FlippedBits, DamagedSaveTest,
                         ::testing::Values(DamagedCase{"text", 1}, DamagedCase{"text", 45}, DamagedCase{"text", 147},
                                           DamagedCase{"text", 165}, DamagedCase{"valgrind", 35},
                                           DamagedCase{"valgrind", 598}),
                         [](const ::testing::TestParamInfo<DamagedCase>& info) {
                             return std::string(info.param.source) + "_" + std::to_string(info.param.seed);
                         });

}  // namespace

namespace {

// Inputs that qpdf reads (repairing the damaged one) but writes broken when
// it encrypts and linearizes them: a string in the trailer.
struct UnsoundCase {
    // Also serves as the test's name, so it has to be unique and made of letters and digits.
    const char* name;
    bool damaged;  // the /Info reference flipped, else a clean string entry
    ASInt32 method;
    bool kept;  // the later save keeps the encryption of a first, plain save
};

void PrintTo(const UnsoundCase& c, std::ostream* out)
{
    *out << c.name;
}

class UnsoundWriteTest : public SavingTest, public ::testing::WithParamInterface<UnsoundCase> {};

// A linearized save whose written file does not read back without repair is
// written again without linearization and says so: what it leaves reads as
// cleanly as qpdf's own plain rewrite of the input.
TEST_P(UnsoundWriteTest, AWrittenFileThatNeedsRepairIsWrittenAgainWithoutLinearization)
{
    const UnsoundCase c = GetParam();
    const std::string input = mDir.File("input.pdf");
    // Either way the trailer holds a string: in the damaged input through the reference that is no
    // longer one, in the other through the /Note entry.
    testsupport::WriteFile(input, c.damaged ? hostfixtures::InfoReferenceFlipped(hostfixtures::ClassicTextPdf(20))
                                            : hostfixtures::ClassicTextPdf(20, "/Note (from the producer)"));
    const testsupport::CommandResult read = testsupport::RunCommand({"qpdf", "--check", input});
    // The damaged input gives warnings, status 3, and the other none, which confirms that each
    // input is what its case says.
    EXPECT_EQ(c.damaged ? 3 : 0, read.exitCode) << read.out << read.err;
    // qpdf's own plain rewrite is the measure: it keeps the integer /Info
    // of the damaged one, which qpdf's check warns about once.
    testsupport::RunCommand({"qpdf", input, mDir.File("plain.pdf")});
    const testsupport::CommandResult plain = testsupport::RunCommand({"qpdf", "--check", mDir.File("plain.pdf")});
    const std::string byQpdf = mDir.File("by-qpdf.pdf");
    // AES is used whatever method the case has, because it changes the length of a string: a start
    // vector of 16 bytes and padding to full blocks turn 5 bytes into 32. RC4 would leave the
    // length as it was.
    testsupport::RunCommand({"qpdf", "--encrypt", "u", "o", "128", "--use-aes=y", "--", "--linearize",
                             "--object-streams=disable", input, byQpdf});
    const testsupport::CommandResult broken = testsupport::RunCommand({"qpdf", "--check", "--password=o", byQpdf});
    ASSERT_NE(std::string::npos, (broken.out + broken.err).find("xref not found")) << "the case must be one that "
                                                                                       "qpdf writes broken";

    const std::string target = mDir.File("saved.pdf");
    PDDoc doc = OpenWith(input, nullptr);
    Protect(doc, 4, c.method, 0x804);
    // In these cases the document comes back from a protected file, so the save under test has no
    // new security data and must carry the encryption over.
    if (c.kept) {
        // Saved without linearization, so that the defect under test cannot arise before the later
        // save.
        Save(doc, mDir.File("first.pdf"), PDSaveFull);
        PDDocClose(doc);
        Authorization auth;
        auth.password = kUser;
        doc = OpenWith(mDir.File("first.pdf"), &auth);
    }
    ::testing::internal::CaptureStderr();
    Save(doc, target);
    const std::string warning = ::testing::internal::GetCapturedStderr();
    // The document still has its pages after the save, whichever way the file was written in the
    // end.
    EXPECT_EQ(20, PDDocGetNumPages(doc));
    PDDocClose(doc);
    // RC4 keeps a string's length, and only where its encrypted bytes are
    // written at another length is the linearized file broken.
    const bool notLinearized =
        warning.find("saved.pdf: saved without linearization: the written file does not read back") !=
        std::string::npos;
    // With AES the warning is required; with RC4 the save may go either way, and the checks below
    // follow the way that was taken.
    EXPECT_TRUE(notLinearized || c.method == StdEncryptMethodRC4) << warning;
    for (const char* password : {kUser, kOwner}) {
        const testsupport::CommandResult check =
            testsupport::RunCommand({"qpdf", std::string("--password=") + password, "--check", target});
        // The damaged input keeps a warning even in qpdf's own rewrite, so the saved file is held
        // to the same status and the same number of warnings, not to none.
        EXPECT_EQ(plain.exitCode, check.exitCode) << check.out << check.err;
        EXPECT_EQ(testsupport::CountOccurrences(plain.err, "WARNING"),
                  testsupport::CountOccurrences(check.err, "WARNING"))
            << check.err;
        EXPECT_EQ(std::string::npos, check.err.find("damaged")) << check.err;
        // What the file itself says about linearization must agree with what the host reported.
        EXPECT_NE(std::string::npos, check.out.find(notLinearized ? "File is not linearized" : "File is linearized"))
            << check.out;
    }
    int exitCode = 0;
    const std::string shown = hostfixtures::ShowEncryption(target, kUser, exitCode);
    // The method has to be the one asked for on both ways of writing, and in the kept cases the
    // one of the first save.
    EXPECT_EQ(c.method == StdEncryptMethodAESV2 ? "AESv2" : "RC4",
              hostfixtures::ValueOf(shown, "stream encryption method"))
        << shown;
    // A name that begins with a dot is taken for a temporary file of the save, also when the file
    // was written twice.
    for (const std::string& name : testsupport::FolderNames(mDir.Path()))
        EXPECT_NE('.', name[0]) << "a temporary file is left: " << name;
}

// Five of the eight combinations of input, method and origin of the encryption, with both values
// of each among them.
INSTANTIATE_TEST_SUITE_P(
    TrailerStrings, UnsoundWriteTest,
    ::testing::Values(UnsoundCase{"DamagedNewAes", true, StdEncryptMethodAESV2, false},
                      UnsoundCase{"DamagedNewRc4", true, StdEncryptMethodRC4, false},
                      UnsoundCase{"CleanNewAes", false, StdEncryptMethodAESV2, false},
                      UnsoundCase{"DamagedKeptAes", true, StdEncryptMethodAESV2, true},
                      UnsoundCase{"CleanKeptRc4", false, StdEncryptMethodRC4, true}),
    [](const ::testing::TestParamInfo<UnsoundCase>& info) { return std::string(info.param.name); });

}  // namespace
