// Opening documents on qpdf: plain, damaged, encrypted with the authorize
// procedure and the locked state; identifiers, permission requests, Cos
// documents opened alone, file specifications of actions.
#include "HostTestSupport.h"
#include "PdfFixtures.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace acrohost::call;
using hostfixtures::Authorization;
using hostfixtures::Fixture;
using hostfixtures::MakeFixture;
using hostfixtures::OpenWith;

// Every test must close the documents it opens, because TearDown compares the host's open count
// with zero. An ASSERT that fails while a document is open leaves the test early, so this count
// then fails as well. That second message is a consequence, not a second cause.
class DocumentsTest : public ::testing::Test {
protected:
    void SetUp() override { acrohost::InstallHostServices(); }
    void TearDown() override { EXPECT_EQ(0u, acrohost::OpenDocumentCount()); }

    // googletest builds a new fixture object for each test, so each test writes its files into its
    // own TempDir. The member outlives TearDown, so the folder object still exists when the open
    // count is checked.
    testsupport::TempDir mDir;
};

TEST_F(DocumentsTest, UnencryptedFilesOpenWithoutTheAuthorizeProcedure)
{
    // The same file name is used in each round, which works because the document of one round is
    // closed before the next fixture is made.
    for (Fixture kind : {Fixture::NoId, Fixture::ClassicXref, Fixture::ObjectStreams}) {
        const std::string path = MakeFixture(mDir.Path(), "plain.pdf", kind);
        // The procedure is offered although it is not needed. The count of zero calls afterwards
        // shows that the host did not ask it.
        Authorization auth;
        PDDoc doc = OpenWith(path, &auth);
        EXPECT_EQ(0, auth.calls);
        EXPECT_EQ(1, PDDocGetNumPages(doc));
        EXPECT_EQ(0, PDDocGetFlags(doc) & PDDocWasRepaired);
        EXPECT_EQ(ASAtomNull, PDDocGetCryptHandler(doc));
        EXPECT_EQ(nullptr, PDDocGetSecurityData(doc));
        CosObj root = CosDocGetRoot(PDDocGetCosDoc(doc));
        ASSERT_EQ(CosDict, CosObjGetType(root));
        EXPECT_EQ(ASAtomFromString("Catalog"), CosNameValue(CosDictGet(root, ASAtomFromString("Type"))));
        // The path goes through a path name and back, so both sides of the comparison are in the
        // form the host gives to paths. The name made here is released here.
        ASPathName name = acrohost::NewPathName(path);
        EXPECT_EQ(acrohost::PathText(name), acrohost::DocPath(doc));
        acrohost::ReleasePathName(name);
        PDDocClose(doc);
    }
}

// One security level. The name becomes the suffix of the test's name, user and owner are the two
// passwords that open the file, and revision and method are what the security data must report
// after the open.
struct EncryptedCase {
    const char* name;
    Fixture kind;
    const char* user;
    const char* owner;
    ASInt32 revision;
    ASInt32 method;
};

// Takes the set-up and the open-document check from DocumentsTest and adds the parameter, so each
// level runs through both tests below with a folder of its own.
class EncryptedOpenTest : public DocumentsTest, public ::testing::WithParamInterface<EncryptedCase> {};

TEST_P(EncryptedOpenTest, TheAuthorizeProcedureUnlocksWithEitherPassword)
{
    const EncryptedCase& c = GetParam();
    const std::string path = MakeFixture(mDir.Path(), "enc.pdf", c.kind);
    // The identifier is read from the file before the loop opens anything. It is the yardstick for
    // two later values: the one recorded while the document was locked and the one read after
    // unlocking. Hex keeps a failure message readable.
    const std::string fileId = hostfixtures::FileIdHex(path, c.user);
    ASSERT_FALSE(fileId.empty());
    for (const char* password : {c.user, c.owner}) {
        Authorization auth;
        auth.password = password;
        PDDoc doc = OpenWith(path, &auth);
        EXPECT_EQ(1, auth.calls);
        // wasLocked, rootReadable, lockedId and status are what the procedure recorded during the
        // open. They have to be looked at through auth, since the document is already unlocked
        // when OpenWith returns.
        EXPECT_TRUE(auth.wasLocked);
        EXPECT_TRUE(auth.rootReadable);
        EXPECT_EQ(fileId, hostfixtures::Hex(auth.lockedId)) << "the trailer is readable while locked";
        EXPECT_EQ(PDPermReqGranted, auth.status);
        EXPECT_FALSE(acrohost::IsDocLocked(doc));
        EXPECT_EQ(fileId, hostfixtures::Hex(hostfixtures::PermanentId(doc)));
        EXPECT_EQ(ASAtomFromString("Standard"), PDDocGetCryptHandler(doc));
        const StdSecurityDataRec* data = static_cast<const StdSecurityDataRec*>(PDDocGetSecurityData(doc));
        ASSERT_NE(nullptr, data);
        EXPECT_EQ(c.revision, data->revision);
        EXPECT_EQ(c.method, data->encryptMethod);
        EXPECT_EQ(1, PDDocGetNumPages(doc));
        // Compares the text, not the pointers. Both passwords open the file, but only the owner
        // password may change security: with R3, "owner3" expects Granted and "user3" expects
        // Denied.
        const bool owner = std::string(password) == c.owner;
        EXPECT_EQ(owner ? PDPermReqGranted : PDPermReqDenied,
                  PDDocPermRequest(doc, PDPermReqObjDoc, PDPermReqOprSecure, nullptr));
        PDDocClose(doc);
    }
}

// Separates two kinds of failure. If a procedure exists and does not unlock the file, the error is
// kErrOpenRefused, whether it gave a wrong password or none. If there is no procedure at all, the
// error is kErrNeedPassword. The count of one shows that a procedure that gives up is not asked
// again.
TEST_P(EncryptedOpenTest, WrongOrMissingPasswordsAreRefused)
{
    const std::string path = MakeFixture(mDir.Path(), "enc.pdf", GetParam().kind);
    Authorization wrong;
    wrong.password = "not-the-password";
    std::string text;
    EXPECT_EQ(acrohost::kErrOpenRefused, hostfixtures::ErrorOf([&] { OpenWith(path, &wrong); }, &text));
    EXPECT_EQ(PDPermReqDenied, wrong.status);
    // The error text must name the file, so a caller that opens several can tell which one was
    // refused.
    EXPECT_NE(std::string::npos, text.find(path)) << text;

    Authorization none;  // answers false without presenting anything
    EXPECT_EQ(acrohost::kErrOpenRefused, hostfixtures::ErrorOf([&] { OpenWith(path, &none); }));
    EXPECT_EQ(1, none.calls);

    EXPECT_EQ(acrohost::kErrNeedPassword, hostfixtures::ErrorOf([&] { OpenWith(path, nullptr); }));
}

// The lambda turns the name field into the test suffix, so names must be unique and made of
// letters, digits or underscores. R2 and R3 share the RC4 method and differ only in revision,
// which is why the test checks both values.
INSTANTIATE_TEST_SUITE_P(Levels, EncryptedOpenTest,
                         ::testing::Values(EncryptedCase{"R2", Fixture::R2, "user2", "owner2", 2, StdEncryptMethodRC4},
                                           EncryptedCase{"R3", Fixture::R3, "user3", "owner3", 3, StdEncryptMethodRC4},
                                           EncryptedCase{"R4", Fixture::R4, "user4", "owner4", 4, StdEncryptMethodAESV2},
                                           EncryptedCase{"R6", Fixture::R6, "user6", "owner6", 6, StdEncryptMethodAESV3}),
                         [](const ::testing::TestParamInfo<EncryptedCase>& info) { return info.param.name; });

// The password a plain authorize procedure presents (it has no client data).
std::string gPlainPassword;

// Reads gPlainPassword at the time of the call, so the variable must be set before the open
// starts. The request takes its data as a non-const pointer, hence the const_cast. Anything but
// PDPermReqGranted counts as a refusal.
ASBool PresentPlainPassword(PDDoc doc)
{
    return PDDocPermRequest(doc, PDPermReqObjDoc, PDPermReqOprOpen, const_cast<char*>(gPlainPassword.c_str())) ==
                   PDPermReqGranted
               ? ASTrue
               : ASFalse;
}

TEST_F(DocumentsTest, ThePlainOpenOpensWhatNeedsNoPasswordAndRepairsOnRequest)
{
    struct Case {
        Fixture kind;
        bool withProc;
        const char* password;
        bool repair;
        ASErrorCode code;  // 0: opens
    };
    // The pairs differ in one condition each. BadXref opens with repair and raises
    // kErrCannotRepair without it. R3 raises kErrNeedPassword without a procedure, opens with
    // "user3" and raises kErrOpenRefused with "wrong". Repair does not help NotPdf.
    for (const Case& c : {Case{Fixture::ClassicXref, false, "", false, 0},
                          Case{Fixture::BadXref, false, "", true, 0},
                          Case{Fixture::BadXref, false, "", false, acrohost::kErrCannotRepair},
                          Case{Fixture::R3, false, "", false, acrohost::kErrNeedPassword},
                          Case{Fixture::R3, true, "user3", false, 0},
                          Case{Fixture::R3, true, "wrong", false, acrohost::kErrOpenRefused},
                          Case{Fixture::NotPdf, false, "", true, acrohost::kErrNotPDF}}) {
        const std::string path = MakeFixture(mDir.Path(), "plain.pdf", c.kind);
        ASPathName name = acrohost::NewPathName(path);
        gPlainPassword = c.password;
        // Reset in each round. When PDDocOpen raises, the assignment is not reached and doc stays
        // null, so the check below skips the rest for the refused cases and does not use the
        // document of an earlier round.
        PDDoc doc = nullptr;
        EXPECT_EQ(c.code, hostfixtures::ErrorOf([&] {
                      doc = PDDocOpen(name, ASGetDefaultFileSys(), c.withProc ? &PresentPlainPassword : nullptr,
                                      c.repair ? ASTrue : ASFalse);
                  }))
            << path << " password \"" << c.password << "\"";
        acrohost::ReleasePathName(name);
        if (doc == nullptr)
            continue;
        EXPECT_EQ(1, PDDocGetNumPages(doc));
        // The repaired flag must be set for exactly the case that was both damaged and opened with
        // repair. The undamaged files must not carry it.
        EXPECT_EQ(c.repair && c.kind == Fixture::BadXref, (PDDocGetFlags(doc) & PDDocWasRepaired) != 0);
        // Only R3 with "user3" gets here with a procedure, since the wrong password has left the
        // loop already. The user password opens the file but does not allow changes.
        if (c.withProc) {
            EXPECT_EQ(PDPermReqDenied, PDDocPermRequest(doc, PDPermReqObjDoc, PDPermReqOprModify, nullptr))
                << "opened with the user password";
        }
        PDDocClose(doc);
    }
}

TEST_F(DocumentsTest, DamagedFilesAreRepairedOrRefusedWithAText)
{
    const std::string bad = MakeFixture(mDir.Path(), "bad.pdf", Fixture::BadXref);
    PDDoc doc = OpenWith(bad, nullptr, true);
    EXPECT_NE(0, PDDocGetFlags(doc) & PDDocWasRepaired);
    EXPECT_EQ(1, PDDocGetNumPages(doc));
    PDDocClose(doc);

    struct Case {
        Fixture kind;
        bool repair;
        ASErrorCode code;
    };
    // The first case is the file that was just opened with repair, now without it. The other two
    // ask for repair and still fail, each with its own code: a truncated PDF gives kErrBadPDF, a
    // file that is no PDF gives kErrNotPDF.
    for (const Case& c : {Case{Fixture::BadXref, false, acrohost::kErrCannotRepair},
                          Case{Fixture::Truncated, true, acrohost::kErrBadPDF},
                          Case{Fixture::NotPdf, true, acrohost::kErrNotPDF}}) {
        const std::string path = MakeFixture(mDir.Path(), "damaged.pdf", c.kind);
        std::string text;
        EXPECT_EQ(c.code, hostfixtures::ErrorOf([&] { OpenWith(path, nullptr, c.repair); }, &text));
        EXPECT_FALSE(text.empty());
    }
    EXPECT_EQ(acrohost::kErrFileNotFound, hostfixtures::ErrorOf([&] { OpenWith(mDir.File("missing.pdf"), nullptr); }));
}

TEST_F(DocumentsTest, ADocumentWithoutIdGetsOneAtOpen)
{
    const std::string path = MakeFixture(mDir.Path(), "noid.pdf", Fixture::NoId);
    PDDoc doc = OpenWith(path, nullptr);
    // Asked twice on the same document, the identifier must stay the same 16 bytes. The file is
    // not saved between the two opens, so the second open has no stored identifier to find and
    // makes a new one.
    const std::string id = hostfixtures::PermanentId(doc);
    EXPECT_EQ(16u, id.size());
    EXPECT_EQ(id, hostfixtures::PermanentId(doc));
    PDDocClose(doc);

    PDDoc again = OpenWith(path, nullptr);
    EXPECT_NE(id, hostfixtures::PermanentId(again)) << "random, not derived from the file";
    PDDocClose(again);
}

struct PermCase {
    const char* password;  // of the R3 fixture (print low only); empty: unencrypted file
    PDPermReqObj obj;
    PDPermReqOpr opr;
    PDPermReqStatus expected;
};

TEST_F(DocumentsTest, PermissionRequestsAnswerFromPAndThePassword)
{
    const std::string plain = MakeFixture(mDir.Path(), "plain.pdf", Fixture::ClassicXref);
    const std::string r3 = MakeFixture(mDir.Path(), "r3.pdf", Fixture::R3);
    // Unknown objects and operations are reported as such even for the unencrypted file, which
    // grants the rest. Whether an operation is known depends on the object: Create is unknown for
    // a document but merely denied for an annotation. With "user3", Any is granted because
    // PrintLow is, and All is denied because Modify is.
    const PermCase cases[] = {
        {"", PDPermReqObjDoc, PDPermReqOprModify, PDPermReqGranted},
        {"", PDPermReqObjDoc, PDPermReqOprSecure, PDPermReqGranted},
        {"", 10, PDPermReqOprAll, PDPermReqUnknownObject},
        {"", PDPermReqObjDoc, PDPermReqOprCreate, PDPermReqUnknownOperation},
        {"", PDPermReqObjLink, PDPermReqOprCopy, PDPermReqUnknownOperation},
        {"user3", PDPermReqObjDoc, PDPermReqOprOpen, PDPermReqGranted},
        {"user3", PDPermReqObjDoc, PDPermReqOprModify, PDPermReqDenied},
        {"user3", PDPermReqObjDoc, PDPermReqOprPrintLow, PDPermReqGranted},
        {"user3", PDPermReqObjDoc, PDPermReqOprPrintHigh, PDPermReqDenied},
        {"user3", PDPermReqObjDoc, PDPermReqOprCopy, PDPermReqDenied},
        {"user3", PDPermReqObjDoc, PDPermReqOprAny, PDPermReqGranted},
        {"user3", PDPermReqObjDoc, PDPermReqOprAll, PDPermReqDenied},
        {"user3", PDPermReqObjPage, PDPermReqOprRotate, PDPermReqDenied},
        {"user3", PDPermReqObjAnnot, PDPermReqOprCreate, PDPermReqDenied},
        {"owner3", PDPermReqObjDoc, PDPermReqOprModify, PDPermReqGranted},
        {"owner3", PDPermReqObjDoc, PDPermReqOprAll, PDPermReqGranted},
        {"owner3", PDPermReqObjEF, PDPermReqOprExport, PDPermReqGranted},
    };
    for (const PermCase& c : cases) {
        Authorization auth;
        auth.password = c.password;
        // An empty password selects the unencrypted file, any other the R3 file.
        PDDoc doc = OpenWith(*c.password != '\0' ? r3 : plain, &auth);
        EXPECT_EQ(c.expected, PDDocPermRequest(doc, c.obj, c.opr, nullptr))
            << c.password << " object " << c.obj << " operation " << c.opr;
        PDDocClose(doc);
    }
}

TEST_F(DocumentsTest, ALockedCosDocumentOpenedAloneShowsItsCatalog)
{
    const std::string path = MakeFixture(mDir.Path(), "r3.pdf", Fixture::R3);
    // The fields are filled by position: the record's size, the repair flag, and the path name in
    // the fourth place. The path name belongs to this test and is released after the document is
    // closed.
    CosDocOpenParamsRec params{sizeof(CosDocOpenParamsRec), CosDocOpenDoRepair, nullptr, acrohost::NewPathName(path), nullptr};
    CosDoc cos = CosDocOpenWithParams(&params);
    CosObj root = CosDocGetRoot(cos);
    ASSERT_EQ(CosDict, CosObjGetType(root));
    EXPECT_EQ(CosDict, CosObjGetType(CosDictGet(root, ASAtomFromString("Pages"))));
    // While locked, the structure can be read but not changed. The catalog and its Pages
    // dictionary are found, yet adding a key raises kErrDocLocked.
    EXPECT_EQ(acrohost::kErrDocLocked,
              hostfixtures::ErrorOf([&] { CosDictPut(root, ASAtomFromString("X"), CosNewInteger(cos, 0, 1)); }));
    CosDocClose(cos);
    acrohost::ReleasePathName(params.pathName);
}

TEST_F(DocumentsTest, FileSpecificationsOfActionsResolveAgainstTheDocument)
{
    const std::string path = MakeFixture(mDir.Path(), "links.pdf", Fixture::ClassicXref);
    PDDoc doc = OpenWith(path, nullptr);
    CosDoc cos = PDDocGetCosDoc(doc);
    struct Case {
        std::string spec;
        bool asDictionary;
        std::string expected;
    };
    // A relative specification starts at the document's folder. With the folder /tmp/x,
    // "../up.pdf" must give /tmp/up.pdf, which the expected value builds by cutting the folder at
    // its last slash. An absolute path ignores the folder.
    for (const Case& c : {Case{"sub/target.pdf", false, mDir.Path() + "/sub/target.pdf"},
                          Case{"../up.pdf", true, mDir.Path().substr(0, mDir.Path().rfind('/')) + "/up.pdf"},
                          Case{"/abs/t.pdf", false, "/abs/t.pdf"}}) {
        CosObj action = CosNewDict(cos, ASFalse, 2);
        CosDictPut(action, ASAtomFromString("S"), CosNewName(cos, ASFalse, ASAtomFromString("GoToR")));
        CosObj text = CosNewString(cos, ASFalse, c.spec.data(), static_cast<ASTArraySize>(c.spec.size()));
        // The F entry of the action may be the string itself or a dictionary whose own F holds the
        // string. Both forms must resolve in the same way.
        if (c.asDictionary) {
            CosObj spec = CosNewDict(cos, ASFalse, 1);
            CosDictPut(spec, ASAtomFromString("F"), text);
            CosDictPut(action, ASAtomFromString("F"), spec);
        } else {
            CosDictPut(action, ASAtomFromString("F"), text);
        }
        EXPECT_EQ(ASAtomFromString("GoToR"), PDActionGetSubtype(action));
        // The document's own path is the base for relative specifications. Both this name and the
        // target are acquired, so each is released once per round.
        ASPathName docPath = ASFileAcquirePathName(PDDocGetFile(doc));
        ASPathName target = PDFileSpecAcquireASPath(PDActionGetFileSpec(action), docPath);
        ASSERT_NE(nullptr, target);
        EXPECT_EQ(c.expected, acrohost::PathText(target));
        ASFileSysReleasePath(nullptr, target);
        ASFileSysReleasePath(nullptr, docPath);
    }
    CosObj noSpec = CosNewDict(cos, ASFalse, 0);
    EXPECT_EQ(nullptr, PDActionGetFileSpec(noSpec));
    PDDocClose(doc);
}

TEST_F(DocumentsTest, CloseObserversSeeEveryClosedDocument)
{
    const std::string path = MakeFixture(mDir.Path(), "plain.pdf", Fixture::ClassicXref);
    std::vector<PDDoc> closed;
    // The lambda holds a reference to the local vector, so the observer has to be removed before
    // the test returns. Otherwise a later close would write into a vector that is gone.
    const int id = acrohost::AddDocCloseObserver([&](PDDoc doc) { closed.push_back(doc); });
    PDDoc doc = OpenWith(path, nullptr);
    // Adds a second reference. PDDocClose then gives up one and the document stays open, and
    // PDDocRelease gives up the last one, which really closes it.
    PDDocAcquire(doc);
    PDDocClose(doc);
    EXPECT_TRUE(acrohost::IsDocOpen(doc)) << "a reference is left";
    PDDocRelease(doc);
    EXPECT_FALSE(acrohost::IsDocOpen(doc));
    // Exactly one notification is expected, so the close that left a reference must not have
    // reported anything. From here on doc is only a stale handle, and using it must raise
    // kErrBadDoc.
    EXPECT_EQ(std::vector<PDDoc>{doc}, closed);
    EXPECT_EQ(acrohost::kErrBadDoc, hostfixtures::ErrorOf([&] { PDDocGetFlags(doc); }));
    acrohost::RemoveDocCloseObserver(id);
}

}  // namespace
