// Saving with new Standard security data and without, checked with the
// independent tools qpdf and pdfinfo.
#include "HostTestSupport.h"
#include "PdfFixtures.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace acrohost::call;
using hostfixtures::Authorization;
using hostfixtures::Fixture;
using hostfixtures::MakeFixture;
using hostfixtures::OpenWith;

// The two passwords differ, so the tools can say which of them opened a file.
const char kUser[] = "user-password-1";
const char kOwner[] = "owner-password-2";

// Gives the document new Standard security data as the plug-in fills it.
void Protect(PDDoc doc, ASInt32 revision, ASInt32 method, ASInt32 perms, ASInt32 keyLength = 16)
{
    // The handler has to be chosen first: PDDocNewSecurityData raises when the document has no
    // security handler to make data for, as SecurityChangesNeedTheOwnerPassword shows.
    PDDocSetNewCryptHandler(doc, ASAtomFromString("Standard"));
    StdSecurityDataRec* data = static_cast<StdSecurityDataRec*>(PDDocNewSecurityData(doc));
    // The host's starting values are checked before they are overwritten: revision 3, RC4, 16
    // bytes and no permissions.
    EXPECT_EQ(3, data->revision);
    EXPECT_EQ(StdEncryptMethodRC4, data->encryptMethod);
    EXPECT_EQ(16, data->keyLength);
    EXPECT_EQ(0, data->perms);
    data->newUserPW = data->hasUserPW = ASTrue;
    // A longer constant must still fit the record's array together with its terminator.
    std::strcpy(data->userPW, kUser);
    data->newOwnerPW = data->hasOwnerPW = ASTrue;
    std::strcpy(data->ownerPW, kOwner);
    data->perms = perms;
    // Counted in bytes: 16 is the 128-bit key that qpdf reports later, and 5 would be 40 bits.
    data->keyLength = keyLength;
    data->revision = revision;
    data->encryptMethod = method;
    data->encryptMetadata = ASFalse;
    PDDocSetNewSecurityData(doc, data);
    // New encryption changes the strings and streams of the whole file, so appending only the
    // changed objects would not do.
    PDDocSetFlags(doc, PDDocRequiresFullSave);
}

void Save(PDDoc doc, const std::string& target, ASInt32 flags = PDSaveFull | PDSaveLinearized | PDSaveCollectGarbage,
          ASInt32 major = 0, ASInt32 minor = 0)
{
    // An empty target becomes a null path, which saves onto the document's own file.
    ASPathName path = target.empty() ? nullptr : acrohost::NewPathName(target);
    // The braces zero the fields that are not set below.
    PDDocSaveParamsRec params{};
    params.size = sizeof(params);
    params.saveFlags = flags;
    params.newPath = path;
    params.fileSys = ASGetDefaultFileSys();
    params.major = major;
    params.minor = minor;
    // Several tests expect the save to raise, so the path is released by a destructor, which also
    // runs when an exception passes through.
    struct Release {
        ASPathName path;
        ~Release() { acrohost::ReleasePathName(path); }
    } release{path};
    PDDocSaveWithParams(doc, &params);
}

// A folder that cannot be opened gives an empty list, so a comparison with the expected names
// fails instead of crashing.
std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        }
        closedir(dir);
    }
    // readdir promises no order, and the callers compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

// The /VEXASecurity /Plimo dictionary's /Perms of a file read as a Cos
// document alone, without a password; -1 when it is not there.
ASInt32 LockedSettingsPerms(const std::string& path)
{
    // The path is the fourth field. It stays in params, so that it can be released after the
    // document is closed.
    CosDocOpenParamsRec params{sizeof(CosDocOpenParamsRec), 0, nullptr, acrohost::NewPathName(path), nullptr};
    CosDoc locked = CosDocOpenWithParams(&params);
    CosObj plimo = CosDictGet(CosDictGet(CosDocGetRoot(locked), ASAtomFromString("VEXASecurity")),
                              ASAtomFromString("Plimo"));
    const ASInt32 perms =
        CosObjGetType(plimo) == CosDict ? CosIntegerValue(CosDictGet(plimo, ASAtomFromString("Perms"))) : -1;
    // The number is read before this call, because the dictionary belongs to the document being
    // closed.
    CosDocClose(locked);
    acrohost::ReleasePathName(params.pathName);
    return perms;
}

class SavingTest : public ::testing::Test {
protected:
    void SetUp() override { acrohost::InstallHostServices(); }
    // Each test has to close the documents it opened; one left open fails here and not in a later
    // test.
    void TearDown() override { EXPECT_EQ(0u, acrohost::OpenDocumentCount()); }

    // The test framework builds a new fixture object for each test, so the folder starts empty and
    // file names can be reused between tests.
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

// SavingTest already derives from the framework's Test class. WithParamInterface adds only the
// parameter, where TestWithParam would bring in a second Test base.
class SecurityLevelTest : public SavingTest,
                          public ::testing::WithParamInterface<std::tuple<SecurityCase, ASInt32>> {};

TEST_P(SecurityLevelTest, SavedFilesOpenInTheToolsWithEitherPasswordAndShowTheGivenSecurity)
{
    const SecurityCase level = std::get<0>(GetParam());
    const ASInt32 perms = std::get<1>(GetParam());
    const std::string source = MakeFixture(mDir.Path(), "source.pdf", Fixture::NoId);
    const std::string target = mDir.File("protected.pdf");
    PDDoc doc = OpenWith(source, nullptr);
    Protect(doc, level.revision, level.method, perms);
    Save(doc, target);
    PDDocClose(doc);

    const testsupport::CommandResult check = testsupport::RunCommand({"qpdf", "--check", target});
    // A file that opens here would have an empty user password. The text is checked as well, so
    // that a failure for another reason does not pass.
    EXPECT_NE(0, check.exitCode) << "opens without a password";
    EXPECT_NE(std::string::npos, (check.out + check.err).find("invalid password")) << check.out << check.err;
    const testsupport::CommandResult noPassword = testsupport::RunCommand({"pdfinfo", target});
    EXPECT_NE(0, noPassword.exitCode);

    // PDF's reserved bits (7, 8, 13-32) are set; bit 0x200 is set at revision 4.
    const long long expectedP =
        static_cast<int32_t>(0xFFFFF0C0u | static_cast<uint32_t>(perms) | (level.revision == 4 ? 0x200u : 0u));
    for (const char* password : {kUser, kOwner}) {
        int exitCode = 0;
        const std::string shown = hostfixtures::ShowEncryption(target, password, exitCode);
        EXPECT_EQ(0, exitCode) << shown;
        EXPECT_EQ(std::string::npos, shown.find("Incorrect password")) << shown;
        EXPECT_EQ(std::to_string(level.revision), hostfixtures::ValueOf(shown, "R ="));
        // With 0x804 at revision 3 the value is 0xFFFFF0C0 | 0x804 = 0xFFFFF8C4, which is -1852 as
        // a signed 32-bit number. At revision 4 the added 0x200 makes it 0xFFFFFAC4, or -1340.
        EXPECT_EQ(expectedP, hostfixtures::PermissionsOf(shown)) << shown;
        // Compares addresses, not text. That is enough because the loop walks over these two
        // arrays themselves.
        const bool owner = password == kOwner;
        EXPECT_NE(std::string::npos,
                  shown.find(owner ? "Supplied password is owner password" : "Supplied password is user password"));

        const testsupport::CommandResult json =
            testsupport::RunCommand({"qpdf", "--json", "--json-key=encrypt", std::string("--password=") + password, target});
        // Strings and streams can have different methods in the format, so both are checked. The
        // key has 128 bits in each case, since Protect is called with its default of 16 bytes.
        for (const std::string& field : {std::string("\"bits\": 128"),
                                         "\"streammethod\": \"" + std::string(level.toolMethod) + "\"",
                                         "\"stringmethod\": \"" + std::string(level.toolMethod) + "\"",
                                         "\"R\": " + std::to_string(level.revision)})
            EXPECT_NE(std::string::npos, json.out.find(field)) << field << "\n" << json.out;

        // The option tells pdfinfo which kind of password it gets, so the owner password has to
        // work as such and not just as a second user password.
        const testsupport::CommandResult info =
            testsupport::RunCommand({"pdfinfo", owner ? "-opw" : "-upw", password, target});
        EXPECT_EQ(0, info.exitCode) << info.err;
        EXPECT_NE(std::string::npos, hostfixtures::ValueOf(info.out, "Encrypted").find(level.algorithm)) << info.out;
    }
}

// Three levels combined with four permission values make twelve tests.
INSTANTIATE_TEST_SUITE_P(
    LevelsAndPermissions, SecurityLevelTest,
    ::testing::Combine(::testing::Values(SecurityCase{3, StdEncryptMethodRC4, "RC4", "algorithm:RC4"},
                                         SecurityCase{4, StdEncryptMethodRC4, "RC4", "algorithm:RC4"},
                                         SecurityCase{4, StdEncryptMethodAESV2, "AESv2", "algorithm:AES"}),
                       ::testing::Values(0, 0x804, 0xF3C, 0x14)),
    [](const ::testing::TestParamInfo<std::tuple<SecurityCase, ASInt32>>& info) {
        const SecurityCase& level = std::get<0>(info.param);
        char name[64];
        // Names may hold only letters, digits and underscores. The three numbers keep them
        // distinct: AESV2 is method 6, so revision 4 with 0x804 becomes "R4_M6_P804".
        std::snprintf(name, sizeof(name), "R%d_M%d_P%X", level.revision, level.method, std::get<1>(info.param));
        return std::string(name);
    });

TEST_F(SavingTest, CatalogEntriesPutThroughCosAreInTheSavedFile)
{
    const std::string source = MakeFixture(mDir.Path(), "source.pdf", Fixture::ObjectStreams);
    const std::string target = mDir.File("protected.pdf");
    PDDoc doc = OpenWith(source, nullptr);
    CosDoc cos = PDDocGetCosDoc(doc);
    CosObj root = CosDocGetRoot(cos);
    // ASFalse makes these direct objects. They reach the file only as part of the catalog into
    // which they are put.
    CosObj security = CosNewDict(cos, ASFalse, 1);
    CosObj plimo = CosNewDict(cos, ASFalse, 3);
    // The dictionaries are linked before they are filled, so the test also relies on the handles
    // naming the live objects and not copies.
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
    // The qdf form without object streams writes the dictionaries as plain text, so that a simple
    // search finds the names.
    const testsupport::CommandResult decrypt = testsupport::RunCommand(
        {"qpdf", std::string("--password=") + kUser, "--decrypt", "--qdf", "--object-streams=disable", target, plain});
    // Stops the test, because without the decrypted file the checks on its text would say nothing.
    ASSERT_EQ(0, decrypt.exitCode) << decrypt.err;
    const std::string text = testsupport::ReadFile(plain);
    EXPECT_NE(std::string::npos, text.find("/VEXASecurity")) << text;
    // 0x804 is 2048 + 4 = 2052; PDF files hold integers in decimal.
    EXPECT_NE(std::string::npos, text.find("/Perms 2052"));

    // Before any password: the settings are readable in the locked state.
    EXPECT_EQ(0x804, LockedSettingsPerms(target));

    Authorization auth;
    auth.password = kUser;
    PDDoc again = OpenWith(target, &auth);
    CosObj readPlimo = CosDictGet(CosDictGet(CosDocGetRoot(PDDocGetCosDoc(again)), ASAtomFromString("VEXASecurity")),
                                  ASAtomFromString("Plimo"));
    // The entries below can be read only from a dictionary, so the test ends here if it is
    // missing.
    ASSERT_EQ(CosDict, CosObjGetType(readPlimo));
    EXPECT_EQ(6, CosIntegerValue(CosDictGet(readPlimo, ASAtomFromString("V"))));
    EXPECT_EQ(0x804, CosIntegerValue(CosDictGet(readPlimo, ASAtomFromString("Perms"))));
    EXPECT_TRUE(CosBooleanValue(CosDictGet(readPlimo, ASAtomFromString("SNP"))));
    PDDocClose(again);
}

// PDF encryption covers strings and streams, not numbers in ordinary objects. An object stream is
// encrypted as a whole, however, so a number in it cannot be read before the password. The source
// keeps the settings in such a stream, and the save has to write them where they stay readable.
TEST_F(SavingTest, SettingsFromAnObjectStreamStayReadableBeforeThePassword)
{
    const std::string source = MakeFixture(mDir.Path(), "source.pdf", Fixture::CatalogInObjStm);
    const std::string target = mDir.File("protected.pdf");
    PDDoc doc = OpenWith(source, nullptr);
    Protect(doc, 4, StdEncryptMethodAESV2, 0x804);
    // Neither linearization nor garbage collection is asked for, so the result cannot depend on
    // the rewriting those options bring.
    Save(doc, target, PDSaveFull);
    PDDocClose(doc);

    EXPECT_EQ(2052, LockedSettingsPerms(target));
}

TEST_F(SavingTest, ThePermanentIdentifierSurvivesSaves)
{
    // The first file has no /ID, so the host has to supply an identifier and keep it; the second
    // already carries one made by qpdf.
    for (Fixture kind : {Fixture::NoId, Fixture::ClassicXref}) {
        const std::string source = MakeFixture(mDir.Path(), "source.pdf", kind);
        PDDoc doc = OpenWith(source, nullptr);
        const std::string id = hostfixtures::PermanentId(doc);
        // The identifier is compared through several saves below, so an empty one must not pass as
        // equal to another empty one.
        ASSERT_EQ(16u, id.size());
        Save(doc, mDir.File("plain.pdf"));
        EXPECT_EQ(id, hostfixtures::PermanentId(doc));
        EXPECT_EQ(hostfixtures::Hex(id), hostfixtures::FileIdHex(mDir.File("plain.pdf"), ""));
        // The same open document is saved again, now encrypted, so the identifier has to survive
        // two saves in a row. At revision 3 the file key is derived from it too, and a changed
        // value would make the password fail.
        Protect(doc, 3, StdEncryptMethodRC4, 0x14);
        Save(doc, mDir.File("protected.pdf"));
        EXPECT_EQ(id, hostfixtures::PermanentId(doc));
        EXPECT_EQ(hostfixtures::Hex(id), hostfixtures::FileIdHex(mDir.File("protected.pdf"), kUser));
        PDDocClose(doc);

        Authorization auth;
        auth.password = kUser;
        PDDoc again = OpenWith(mDir.File("protected.pdf"), &auth);
        // lockedId was noted inside the authorize procedure, before the password was presented.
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
    // Earlier content in the target makes a partly written or emptied file visible after the
    // refusal.
    testsupport::WriteFile(target, "the earlier target");
    // The cases cover two revisions, two methods that do not fit their revision, and a short key.
    // The text must name the refused value, so that the user learns what was wrong.
    for (const Case& c : {Case{2, StdEncryptMethodRC4, 16, acrohost::kErrBadRevision, "revision 2"},
                          Case{6, StdEncryptMethodAESV2, 16, acrohost::kErrBadRevision, "revision 6"},
                          Case{4, 3, 16, acrohost::kErrBadMethod, "method 3"},
                          Case{3, StdEncryptMethodAESV2, 16, acrohost::kErrBadMethod, "method 6"},
                          Case{3, StdEncryptMethodRC4, 5, acrohost::kErrBadKeyLength, "key length 5"}}) {
        // A new document for each case, so that refused security data is not carried into the next
        // one.
        PDDoc doc = OpenWith(source, nullptr);
        Protect(doc, c.revision, c.method, 0, c.keyLength);
        std::string text;
        // Only the save runs inside ErrorOf. An error raised earlier, by Protect, would leave the
        // test, so this also fixes the moment of the refusal.
        EXPECT_EQ(c.code, hostfixtures::ErrorOf([&] { Save(doc, target); }, &text));
        EXPECT_NE(std::string::npos, text.find(c.named)) << text;
        PDDocClose(doc);
        EXPECT_EQ("the earlier target", testsupport::ReadFile(target));
        // A temporary file left by the refused save would show up as a third name.
        EXPECT_EQ((std::vector<std::string>{"source.pdf", "target.pdf"}), FolderEntries(mDir.Path()));
    }
}

TEST_F(SavingTest, ATargetThatCannotBeWrittenRaisesWithATextAndStaysUnchanged)
{
    const std::string source = MakeFixture(mDir.Path(), "source.pdf", Fixture::ClassicXref);
    PDDoc doc = OpenWith(source, nullptr);
    std::string text;
    // The parent folders do not exist. The text has to name the target, so that the message is
    // useful to the user.
    EXPECT_EQ(acrohost::kErrSaveFailed, hostfixtures::ErrorOf([&] { Save(doc, mDir.File("no/such/folder/x.pdf")); }, &text));
    EXPECT_NE(std::string::npos, text.find("no/such/folder/x.pdf")) << text;

    // A target that is a folder cannot be replaced.
    const std::string folder = mDir.File("folder.pdf");
    ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
    // The file inside keeps the folder from being empty, and it shows afterwards that the folder
    // was not touched.
    testsupport::WriteFile(folder + "/inside", "kept");
    EXPECT_EQ(acrohost::kErrSaveFailed, hostfixtures::ErrorOf([&] { Save(doc, folder); }));
    EXPECT_EQ("kept", testsupport::ReadFile(folder + "/inside"));

    // The superuser may write despite the mode bits, so this part could not fail as expected and
    // is passed over.
    if (geteuid() != 0) {
        const std::string locked = mDir.File("locked");
        ASSERT_EQ(0, mkdir(locked.c_str(), 0755));
        testsupport::WriteFile(locked + "/target.pdf", "unchanged");
        // Without write permission on the folder, no file in it can be created or replaced, though
        // the target itself is still readable.
        chmod(locked.c_str(), 0555);
        EXPECT_EQ(acrohost::kErrSaveFailed, hostfixtures::ErrorOf([&] { Save(doc, locked + "/target.pdf"); }));
        EXPECT_EQ("unchanged", testsupport::ReadFile(locked + "/target.pdf"));
        // Write permission is given back so that the temporary folder's contents can be deleted
        // after the test.
        chmod(locked.c_str(), 0755);
    }
    PDDocClose(doc);
    EXPECT_EQ((std::vector<std::string>{"folder.pdf", "source.pdf"}),
              [&] {
                  // "locked" exists only when the test does not run as the superuser. Taking it
                  // out lets one expected list serve both cases.
                  auto names = FolderEntries(mDir.Path());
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
    // The second round matters: the document then reads from the file that the first save put in
    // place, still through the root handle taken before it.
    for (int round = 1; round <= 2; ++round) {
        CosDictPut(root, ASAtomFromString("Round"), CosNewInteger(cos, ASFalse, round));
        Save(doc, std::string());
        const testsupport::CommandResult check = testsupport::RunCommand({"qpdf", "--check", path});
        EXPECT_EQ(0, check.exitCode) << check.out << check.err;
        const testsupport::CommandResult catalog =
            testsupport::RunCommand({"qpdf", "--show-object=trailer", "--filtered-stream-data", path});
        // A finished save has to clear the mark for unsaved changes, which the CosDictPut above
        // gives a reason to set.
        EXPECT_EQ(0, PDDocGetFlags(doc) & PDDocNeedsSave);
    }
    EXPECT_EQ(2, CosIntegerValue(CosDictGet(root, ASAtomFromString("Round"))));
    PDDocClose(doc);

    // Opening the file again shows that the last value is on disk and not only in the open
    // document.
    PDDoc again = OpenWith(path, nullptr);
    EXPECT_EQ(2, CosIntegerValue(CosDictGet(CosDocGetRoot(PDDocGetCosDoc(again)), ASAtomFromString("Round"))));
    PDDocClose(again);
}

TEST_F(SavingTest, ASaveAsMovesTheDocumentToItsTargetUnlessItIsACopy)
{
    const std::string source = MakeFixture(mDir.Path(), "source.pdf", Fixture::ClassicXref);
    PDDoc doc = OpenWith(source, nullptr);
    // Asks for the path a second way, through the document's file object, because DocPath and the
    // file could come apart after a save. The acquired path is released before the text is
    // returned.
    auto filePath = [&] {
        ASPathName path = ASFileAcquirePathName(PDDocGetFile(doc));
        const std::string text = acrohost::PathText(path);
        ASFileSysReleasePath(nullptr, path);
        return text;
    };
    // PDSaveCopy writes the file but leaves the document on its source. The next save, without
    // that flag, moves it to the new file.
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
    for (const Case& c : {Case{Fixture::R2, "user2", "owner2", "2", ""},
                          Case{Fixture::R3, "user3", "owner3", "3", ""},
                          Case{Fixture::R4, "user4", "owner4", "4", "AESv2"},
                          Case{Fixture::R6, "user6", "owner6", "6", "AESv3"}}) {
        const std::string source = MakeFixture(mDir.Path(), "encrypted.pdf", c.kind);
        const std::string target = mDir.File("copy.pdf");
        int sourceExit = 0;
        const long long sourcePerms =
            hostfixtures::PermissionsOf(hostfixtures::ShowEncryption(source, c.user, sourceExit));
        // PermissionsOf gives 0 when qpdf shows no value. Without this check, two missing values
        // would count as equal later.
        ASSERT_NE(0, sourcePerms) << c.revision;
        Authorization auth;
        auth.password = c.user;
        PDDoc doc = OpenWith(source, &auth);
        // Protect is not called, so the save must carry the present encryption over. The host was
        // given only the user password, yet the owner password has to open the result as well.
        Save(doc, target, PDSaveFull);
        // The document is the saved file now and still reads.
        EXPECT_EQ(1, PDDocGetNumPages(doc)) << c.revision;
        EXPECT_EQ(target, acrohost::DocPath(doc));
        PDDocClose(doc);
        // Both passwords are tried on the saved file, and revision, method and permissions have to
        // match the source under each.
        for (const char* password : {c.user, c.owner}) {
            int exitCode = 0;
            const std::string shown = hostfixtures::ShowEncryption(target, password, exitCode);
            EXPECT_EQ(0, exitCode) << shown;
            EXPECT_EQ(c.revision, hostfixtures::ValueOf(shown, "R =")) << shown;
            // For revisions 2 and 3 the expected text is empty, which is what ValueOf gives for a
            // line that is absent.
            EXPECT_EQ(c.method, hostfixtures::ValueOf(shown, "stream encryption method")) << shown;
            EXPECT_EQ(sourcePerms, hostfixtures::PermissionsOf(shown)) << shown;
        }
        const testsupport::CommandResult check =
            testsupport::RunCommand({"qpdf", std::string("--password=") + c.user, "--check", target});
        // Beyond the encryption data, --check also reads the file's structure and streams, so
        // content that no longer fits the key would fail here.
        EXPECT_EQ(0, check.exitCode) << c.revision << "\n" << check.out << check.err;
    }
}

TEST_F(SavingTest, SecurityChangesNeedTheOwnerPassword)
{
    const std::string source = MakeFixture(mDir.Path(), "r3.pdf", Fixture::R3);
    Authorization auth;
    auth.password = "user3";
    PDDoc doc = OpenWith(source, &auth);
    // The user password opens the file but does not allow a change of its security.
    EXPECT_EQ(acrohost::kErrNoPermission,
              hostfixtures::ErrorOf([&] { PDDocSetNewCryptHandler(doc, ASAtomFromString("Standard")); }));
    // The refused call above set no handler, so there is nothing to make security data for.
    EXPECT_EQ(acrohost::kErrBadCryptHandler,
              hostfixtures::ErrorOf([&] { PDDocNewSecurityData(doc); }));
    PDDocClose(doc);

    Authorization owner;
    owner.password = "owner3";
    PDDoc opened = OpenWith(source, &owner);
    std::string text;
    // Even with the owner password, a handler the host does not know is refused, and the error
    // text names it.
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
    // RC4 at revision 4 fits PDF 1.5, while AESV2 belongs to PDF 1.6 and would not suit the
    // version asked for below.
    Protect(doc, 4, StdEncryptMethodRC4, 0x804);
    Save(doc, target, PDSaveFull | PDSaveLinearized | PDSaveCollectGarbage, 1, 5);
    PDDocClose(doc);
    // The source says 1.4, so the 1.5 in the first eight bytes can only come from the save.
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
    const std::string objects[] = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"};
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < 2; ++i) {
        // As in the other hand-made files, the offset is noted before the object's text is
        // appended, so the table points at its first digit.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 3\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        // One entry takes 20 characters and a terminator, so 24 are enough.
        char entry[24];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    return pdf + "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

TEST_F(SavingTest, ADocumentThatCannotBeLinearizedIsSavedWithoutAndTheHostSaysSo)
{
    const std::string source = mDir.File("pageless.pdf");
    testsupport::WriteFile(source, PagelessPdf());
    const testsupport::CommandResult refused =
        testsupport::RunCommand({"qpdf", "--linearize", source, mDir.File("by-qpdf.pdf")});
    // Makes sure the premise holds. If qpdf could linearize this file, the fallback would not be
    // reached and the test would prove nothing.
    ASSERT_NE(0, refused.exitCode) << "the fixture must be one that qpdf cannot linearize";
    // Removes whatever the refused run may have left, because the folder is listed at the end.
    std::remove(mDir.File("by-qpdf.pdf").c_str());

    const std::string target = mDir.File("saved.pdf");
    PDDoc doc = OpenWith(source, nullptr);
    Protect(doc, 4, StdEncryptMethodAESV2, 0x804);
    ::testing::internal::CaptureStderr();
    // The default flags include PDSaveLinearized, so the host tries that first and has to fall
    // back.
    Save(doc, target);
    // Ends the capture before the checks, so that later messages reach the normal error output
    // again.
    const std::string warning = ::testing::internal::GetCapturedStderr();
    PDDocClose(doc);
    EXPECT_NE(std::string::npos, warning.find("saved.pdf: saved without linearization")) << warning;
    EXPECT_NE(std::string::npos, warning.find("linearization data")) << "qpdf's reason: " << warning;

    const testsupport::CommandResult check =
        testsupport::RunCommand({"qpdf", std::string("--password=") + kUser, "--check", target});
    EXPECT_EQ(0, check.exitCode) << check.out << check.err;
    int exitCode = 0;
    const std::string shown = hostfixtures::ShowEncryption(target, kUser, exitCode);
    // The fallback must not lose the encryption along with the linearization.
    EXPECT_NE(std::string::npos, shown.find("AESv2")) << shown;
    // The attempt that failed must leave no partial or temporary file beside the result.
    EXPECT_EQ((std::vector<std::string>{"pageless.pdf", "saved.pdf"}), FolderEntries(mDir.Path()));
}

}  // namespace
