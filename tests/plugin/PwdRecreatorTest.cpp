// The user password in a protected document's security data around the
// host's own saves: restored for the save and cleared after it on host major
// versions up to 8, untouched from version 9 on. Runs the plug-in's save
// replacements in front of recording host save methods.
#include "plugin/PwdRecreator.h"

#include "base/ByteBuffer.h"
#include "plugin/AbstractMessageHandler.h"
#include "plugin/Document.h"
#include "plugin/Packager.h"
#include "plugin/PlimoSettings.h"
#include "plugin/PlugIn.h"
#include "plugin/PlugInImpl.h"

#include "host/core/HostError.h"
#include "host/core/HostObjects.h"

#include "HostDocuments.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// Written by SetUp, with a line end, into the key file that serves as password source.
const char kKeyHex[] = "9a8b7c6d5e4f30211203f4e5d6c7b8a99a8b7c6d5e4f30211203f4e5d6c7b8a9";

// Kept at file level because HostVersion is called through the table as a plain function and gets
// no context.
ASInt16 gHostMajor = 8;
void HostVersion(ASInt16* major, ASInt16* minor)
{
    *major = gHostMajor;
    *minor = 0;
}

// This test's views are their documents.
PDDoc DocOfView(AVDoc avDoc)
{
    // The cast and its counterpart ViewOf undo each other, so the tests need no viewer layer: one
    // pointer serves as both view and document.
    return reinterpret_cast<PDDoc>(avDoc);
}
AVDoc ViewOf(PDDoc doc)
{
    return reinterpret_cast<AVDoc>(doc);
}

// What the host's save method saw.
struct SaveSeen {
    // Must end at 1 per save: 0 means the replacement swallowed the call, 2 that it passed it on
    // twice.
    int calls = 0;
    std::string userPW;
    std::string ownerPW;
    // Makes the host method raise, but only after it has recorded what it saw.
    bool raise = false;
};
// Shared with the host methods, which are plain functions. Tests reset it before a save so that no
// earlier values remain.
SaveSeen gSeen;

// Copies the passwords during the save, since the replacement may clear them as soon as this
// returns.
void LookAtPasswords(AVDoc avDoc)
{
    ++gSeen.calls;
    auto* data = static_cast<StdSecurityData>(PDDocGetSecurityData(DocOfView(avDoc)));
    gSeen.userPW = data ? std::string(data->userPW, strnlen(data->userPW, 33)) : "<none>";
    gSeen.ownerPW = data ? std::string(data->ownerPW, strnlen(data->ownerPW, 33)) : "<none>";
    if (gSeen.raise)
        acrohost::Raise(acrohost::kErrFileWrite, "test");
}
ASBool HostSave(AVDoc avDoc)
{
    LookAtPasswords(avDoc);
    return ASTrue;
}
ASBool HostSaveAs(AVDoc avDoc)
{
    LookAtPasswords(avDoc);
    return ASTrue;
}
ASBool HostSaveAsWithParams(AVDoc avDoc, AVDocSaveParams)
{
    LookAtPasswords(avDoc);
    return ASTrue;
}

// Shows nothing and keeps the user password reported by the packager, which the tests later
// compare with what the host saw. The string is held by reference and must outlive the handler.
class SilentHandler : public AbstractMessageHandler {
public:
    explicit SilentHandler(std::string& user) : mUser(user) {}
    void ShowMsgEncrypting(const vbs::StringBase<char>&) override {}
    void ShowLastError() override {}
    void ShowMsgModifySettings(const vbs::StringBase<char>&) override {}
    void ShowPasswords(const SecureByteBuffer& user, const SecureByteBuffer&) override
    {
        mUser = reinterpret_cast<const char*>(user.GetData());
    }

private:
    std::string& mUser;
};

enum class SaveKind { Save, SaveAs, SaveAsWithParams };

// Calls through the host table instead of calling HostSave and its siblings directly, so that the
// plug-in's replacement runs first and passes on to the recording method.
ASBool SaveThroughTheTable(SaveKind kind, AVDoc avDoc)
{
    AVDocSaveParamsRec params{};
    // The record states its own size, which has to be set before it is passed on.
    params.size = sizeof(params);
    switch (kind) {
    case SaveKind::Save:
        return AVDocDoSave(avDoc);
    case SaveKind::SaveAs:
        return AVDocDoSaveAs(avDoc);
    case SaveKind::SaveAsWithParams:
        return AVDocDoSaveAsWithParams(avDoc, &params);
    }
    return ASFalse;
}

// A protected file, opened with its user password, seen open by the
// plug-in, in front of the recording save methods.
class PwdRecreatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testhost::Install();
        auto& view = testhost::Table(HFTId::AcroView);
        HOST_SET_ENTRY(view, AVAppGetVersion, &HostVersion);
        HOST_SET_ENTRY(view, AVDocGetPDDoc, &DocOfView);
        HOST_SET_ENTRY(view, AVDocDoSave, &HostSave);
        HOST_SET_ENTRY(view, AVDocDoSaveAs, &HostSaveAs);
        HOST_SET_ENTRY(view, AVDocDoSaveAsWithParams, &HostSaveAsWithParams);
        PlugIn::msPlugIn.ReplaceMethods();
        gSeen = SaveSeen();

        testsupport::WriteKeyFile(mConfig.Path(), kKeyHex);
        delete PlimoSettings::mpPlimoSettings;
        PlimoSettings::mpPlimoSettings = nullptr;

        // Protect a sample and open the result with its user password.
        testhost::WriteSamplePdf(mWork.File("sample.pdf"), "recreator");
        PDDoc plain = testhost::Open(mWork.File("sample.pdf"));
        Document document(plain);
        {
            Packager packager(document, new SilentHandler(mUser));
            ASSERT_TRUE(packager.CheckForSaving());
            ASSERT_TRUE(packager.Protect());
            ASPathName target = acrohost::NewPathName(mWork.File("protected.pdf"));
            packager.Save(target);
            ASFileSysReleasePath(nullptr, target);
        }
        PDDocClose(plain);
        ASSERT_EQ(32u, mUser.size());
        // Opened as a reader opens it: through the plug-in's authorize
        // procedure, with the password from the source.
        ASPathName path = acrohost::NewPathName(mWork.File("protected.pdf"));
        mDoc = PlugIn::msPlugIn.GetImpl().GetAuthorizer().OpenEncrypted(path, nullptr);
        ASFileSysReleasePath(nullptr, path);
        ASSERT_NE(nullptr, mDoc);
        AcrobatHelperClear();
        PlugIn::msPlugIn.DocDidOpen(ViewOf(mDoc), 0);
    }
    void TearDown() override
    {
        if (mDoc) {
            PlugIn::msPlugIn.DocDidClose(ViewOf(mDoc));
            PDDocClose(mDoc);
        }
        delete PlimoSettings::mpPlimoSettings;
        PlimoSettings::mpPlimoSettings = nullptr;
    }

    // The version is set before Start, so the plug-in started here goes by the new value.
    void StartHost(ASInt16 major)
    {
        gHostMajor = major;
        PlugIn::msPlugIn.Start();
    }
    StdSecurityData Security() { return static_cast<StdSecurityData>(PDDocGetSecurityData(mDoc)); }
    // The record as the open left it, with both password fields zero.
    void AcrobatHelperClear()
    {
        if (StdSecurityData data = Security()) {
            std::memset(data->userPW, 0, sizeof(data->userPW));
            std::memset(data->ownerPW, 0, sizeof(data->ownerPW));
        }
    }
    std::string KeyPath() const { return mConfig.File("PlimoPdf/password.key"); }

    // Declared before mXdg, which takes its path, so the folder exists when the variable is set
    // and is removed after the variable is restored.
    testsupport::TempDir mConfig;
    testsupport::TempDir mWork;
    testsupport::ScopedEnv mXdg{"XDG_CONFIG_HOME", mConfig.Path().c_str()};
    std::string mUser;
    PDDoc mDoc = nullptr;
};

}  // namespace

TEST_F(PwdRecreatorTest, UserPasswordIsInTheSecurityDataDuringEachHostSaveOnly)
{
    ASSERT_NE(nullptr, Security());
    // 8 is the highest version with the restore, and 6 lies well inside the range.
    for (ASInt16 major : {6, 8}) {
        StartHost(major);
        for (SaveKind kind : {SaveKind::Save, SaveKind::SaveAs, SaveKind::SaveAsWithParams}) {
            SCOPED_TRACE("host " + std::to_string(major) + ", save kind " +
                         std::to_string(static_cast<int>(kind)));
            // Leaves something in the owner field, so the empty owner password seen by the host
            // proves that the field is cleared before the save and not only after it.
            std::strcpy(Security()->ownerPW, "left-over");
            gSeen = SaveSeen();
            EXPECT_TRUE(SaveThroughTheTable(kind, ViewOf(mDoc)));
            EXPECT_EQ(1, gSeen.calls);
            EXPECT_EQ(mUser, gSeen.userPW);
            EXPECT_EQ("", gSeen.ownerPW);
            // Compares all 32 bytes, because a cleared first byte alone would pass as an empty
            // string with the password still behind it.
            const char zeros[32] = {};
            EXPECT_EQ(0, std::memcmp(zeros, Security()->userPW, 32));
            EXPECT_EQ(0, std::memcmp(zeros, Security()->ownerPW, 32));
        }
    }
}

TEST_F(PwdRecreatorTest, PasswordsAreClearedWhenTheHostSaveRaises)
{
    StartHost(7);
    gSeen.raise = true;
    // The host error does not reach the caller: the replacement answers false, and the clearing
    // below must have happened on that path too.
    EXPECT_FALSE(SaveThroughTheTable(SaveKind::Save, ViewOf(mDoc)));
    EXPECT_EQ(1, gSeen.calls);
    EXPECT_EQ(mUser, gSeen.userPW);
    const char zeros[32] = {};
    EXPECT_EQ(0, std::memcmp(zeros, Security()->userPW, 32));
}

TEST_F(PwdRecreatorTest, NothingChangesFromHostVersionNine)
{
    StartHost(9);
    // A marker that both a restore and a clearing would wipe, so finding it afterwards rules out
    // either one. The user field was emptied by SetUp and must stay empty.
    std::strcpy(Security()->ownerPW, "kept");
    for (SaveKind kind : {SaveKind::Save, SaveKind::SaveAs, SaveKind::SaveAsWithParams}) {
        gSeen = SaveSeen();
        EXPECT_TRUE(SaveThroughTheTable(kind, ViewOf(mDoc)));
        EXPECT_EQ("", gSeen.userPW);
        EXPECT_EQ("kept", gSeen.ownerPW);
    }
    EXPECT_STREQ("kept", Security()->ownerPW);
}

TEST_F(PwdRecreatorTest, APasswordSourceFailureLeavesTheSecurityDataAsItWas)
{
    StartHost(8);
    ::chmod(KeyPath().c_str(), 0644);
    // The key file has just been made readable for others, which the password source refuses, so
    // the restore below gets no password. The marker shows whether it touched the record before
    // giving up.
    std::strcpy(Security()->ownerPW, "kept");
    PlugIn::msPlugIn.GetImpl().RestoreUserPwd(mDoc);
    EXPECT_STREQ("", Security()->userPW);
    EXPECT_STREQ("kept", Security()->ownerPW);

    // The scoped form clears on its way out all the same.
    {
        // The constructor attempts the restore and fails, leaving the marker in place; the
        // destructor at the end of the block clears the fields, as the check after it shows.
        PwdRecreator recreator(PlugIn::msPlugIn.GetImpl(), ViewOf(mDoc));
        EXPECT_EQ(mDoc, recreator.GetPdDoc());
        EXPECT_STREQ("kept", Security()->ownerPW);
    }
    EXPECT_STREQ("", Security()->ownerPW);
}

TEST_F(PwdRecreatorTest, DidOpenAndDidCloseKeepTheDocumentMapInStep)
{
    DocumentMap& map = PlugIn::msPlugIn.GetImpl().GetAuthorizer().GetDocumentMap();
    ASSERT_TRUE(map.Exists(mDoc));
    EXPECT_EQ(6u, map[mDoc].Version) << "read from the settings dictionary at the open";
    // A value that neither reading the dictionary nor a new entry gives, so it shows that a second
    // open notification keeps the existing entry.
    map[mDoc].Version = 5;
    PlugIn::msPlugIn.DocDidOpen(ViewOf(mDoc), 0);
    EXPECT_EQ(5u, map[mDoc].Version);
    PlugIn::msPlugIn.DocDidClose(ViewOf(mDoc));
    EXPECT_FALSE(map.Exists(mDoc));
    // A repeated close for a document no longer in the map must do nothing.
    PlugIn::msPlugIn.DocDidClose(ViewOf(mDoc));
    EXPECT_FALSE(map.Exists(mDoc));
    PlugIn::msPlugIn.DocDidOpen(ViewOf(mDoc), 0);
    // The entry is new: it holds neither the 5 set above nor the 6 read when the document was
    // opened through the authorizer.
    EXPECT_EQ(4u, map[mDoc].Version);
}

TEST_F(PwdRecreatorTest, ADocumentWhosePasswordWasTypedKeepsItsSecurityData)
{
    // The same protected file opened by a person with its user password (the
    // host's plain open): neither restored nor cleared around host saves.
    PlugIn::msPlugIn.DocDidClose(ViewOf(mDoc));
    PDDocClose(mDoc);
    mDoc = testhost::Open(mWork.File("protected.pdf"), mUser);
    PlugIn::msPlugIn.DocDidOpen(ViewOf(mDoc), 0);
    ASSERT_NE(nullptr, Security());
    EXPECT_FALSE(PlugIn::msPlugIn.GetImpl().GetAuthorizer().HasSourcePassword(mDoc));
    StartHost(8);
    std::strcpy(Security()->userPW, "typed");
    for (SaveKind kind : {SaveKind::Save, SaveKind::SaveAs, SaveKind::SaveAsWithParams}) {
        gSeen = SaveSeen();
        EXPECT_TRUE(SaveThroughTheTable(kind, ViewOf(mDoc)));
        EXPECT_EQ("typed", gSeen.userPW);
        EXPECT_STREQ("typed", Security()->userPW) << "not cleared after the save";
    }
    PlugIn::msPlugIn.GetImpl().RestoreUserPwd(mDoc);
    EXPECT_STREQ("typed", Security()->userPW);

    // A document without the settings dictionary, with a typed password.
    const std::string foreign = mWork.File("foreign.pdf");
    ASSERT_EQ(0, testsupport::RunCommand({"qpdf", "--encrypt", "u", "o", "128", "--use-aes=y", "--", mWork.File("sample.pdf"),
                                          foreign}).exitCode);
    PDDoc other = testhost::Open(foreign, "u");
    PlugIn::msPlugIn.DocDidOpen(ViewOf(other), 0);
    EXPECT_FALSE(PlugIn::msPlugIn.GetImpl().KeepsSourcePassword(other));
    gSeen = SaveSeen();
    EXPECT_TRUE(SaveThroughTheTable(SaveKind::Save, ViewOf(other)));
    EXPECT_EQ("", gSeen.userPW) << "no derived password written into another document";
    PlugIn::msPlugIn.DocDidClose(ViewOf(other));
    PDDocClose(other);
}
