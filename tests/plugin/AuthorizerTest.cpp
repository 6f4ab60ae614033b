// The plug-in's open of protected documents against the stand-in host in
// this process: the authorize procedure, the password source's user
// password, the no-fallback flag, the bound on undecided answers, and the
// document map after opens that the host refused.
#include "plugin/Authorizer.h"

#include "base/ByteBuffer.h"
#include "plugin/AbstractMessageHandler.h"
#include "plugin/Document.h"
#include "plugin/HostFrame.h"
#include "plugin/Packager.h"
#include "plugin/PlimoSettings.h"
#include "plugin/PlugIn.h"
#include "plugin/PlugInImpl.h"

#include "host/core/HostObjects.h"
#include "host/pd/HostDoc.h"

#include "host/av/Viewer.h"
#include "ui/DialogResources.h"

#include "AuthorizerFixture.h"
#include "HostDocuments.h"
#include "ModalDriver.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using authorizertest::AuthorizerFixture;
using authorizertest::kKeyHex;
using authorizertest::kOtherKeyHex;

Authorizer& TheAuthorizer()
{
    return PlugIn::msPlugIn.GetImpl().GetAuthorizer();
}

class AuthorizerTest : public AuthorizerFixture {};

TEST_F(AuthorizerTest, AFileThatNeedsNoPasswordOpensWithoutThePasswordSource)
{
    testsupport::RemoveTree(KeyPath());  // the source would fail if it were asked
    bool refused = false;
    PDDoc doc = OpenThroughPlugIn(Plain(), refused);
    ASSERT_NE(nullptr, doc);
    EXPECT_FALSE(refused);
    EXPECT_TRUE(TheAuthorizer().GetDocumentMap().Exists(doc));
    EXPECT_FALSE(TheAuthorizer().HasSourcePassword(doc));
    EXPECT_FALSE(TheAuthorizer().GetNoFallback());
    // The procedure did not run for it; the open ran Authorize itself once,
    // which asked the host once.
    EXPECT_EQ(1, OpenRequests());
}

TEST_F(AuthorizerTest, AProtectedFileOpensWithItsSourcePasswordWhichIsClearedAfterwards)
{
    for (ASInt16 major : {8, 11}) {
        SCOPED_TRACE("host " + std::to_string(major));
        StartHost(major);
        bool refused = false;
        PDDoc doc = OpenThroughPlugIn(Protected(false), refused);
        ASSERT_NE(nullptr, doc);
        EXPECT_TRUE(TheAuthorizer().HasSourcePassword(doc));
        EXPECT_TRUE(TheAuthorizer().GetDocumentMap()[doc].HasVexaSecurity());
        EXPECT_EQ(6u, TheAuthorizer().GetDocumentMap()[doc].Version);
        const auto* data = static_cast<StdSecurityData>(PDDocGetSecurityData(doc));
        ASSERT_NE(nullptr, data);
        const char zeros[32] = {};
        EXPECT_EQ(0, std::memcmp(zeros, data->userPW, 32));
        EXPECT_EQ(0, std::memcmp(zeros, data->ownerPW, 32));
        // The first request without a password, then one with it.
        EXPECT_EQ(2, OpenRequests());
        CloseThroughPlugIn(doc);
        EXPECT_FALSE(TheAuthorizer().HasSourcePassword(doc));
        ResetRequests();
    }
}

TEST_F(AuthorizerTest, AnotherKeySetsTheNoFallbackFlagOfTheDocumentAndLeavesNoMapEntry)
{
    struct Case {
        bool snp;
        bool noFallback;
    };
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.snp ? "SNP" : "no SNP");
        const std::string file = Protected(c.snp);
        WriteKey(kOtherKeyHex);
        const size_t entries = TheAuthorizer().GetDocumentMap().size();
        bool refused = false;
        EXPECT_EQ(nullptr, OpenThroughPlugIn(file, refused));
        EXPECT_TRUE(refused) << "the host refused the open";
        EXPECT_EQ(c.noFallback, TheAuthorizer().GetNoFallback());
        EXPECT_EQ(entries, TheAuthorizer().GetDocumentMap().size()) << "the refused document's entry is gone";
        // The next open starts with the flag cleared.
        PDDoc plain = OpenThroughPlugIn(Plain(), refused);
        ASSERT_NE(nullptr, plain);
        EXPECT_FALSE(TheAuthorizer().GetNoFallback());
        CloseThroughPlugIn(plain);
        WriteKey(kKeyHex);
    }
}

TEST_F(AuthorizerTest, ANewerSettingsVersionIsRefusedWithoutAskingForThePassword)
{
    const std::string file = WithSettingsVersion(Protected(false), 7);
    bool refused = false;
    EXPECT_EQ(nullptr, OpenThroughPlugIn(file, refused));
    EXPECT_TRUE(refused);
    EXPECT_EQ(1, OpenRequests()) << "only the request without a password";
    EXPECT_EQ(0, PasswordRequests());
}

TEST_F(AuthorizerTest, UndecidedAnswersStopAtTheBound)
{
    AnswerPending(true);
    bool refused = false;
    EXPECT_EQ(nullptr, OpenThroughPlugIn(Protected(false), refused));
    EXPECT_TRUE(refused);
    EXPECT_EQ(1 + Authorizer::kMaxOpenAttempts, OpenRequests());
    EXPECT_EQ(Authorizer::kMaxOpenAttempts, PasswordRequests());
}

TEST_F(AuthorizerTest, AnUndecidedAnswerForAnOpenFileClosesWhatTheOpenAdded)
{
    // Opened, then opened again while the host answers "pending": the second
    // open gives the open document, which Authorize cannot grant; the
    // reference that open added is dropped and the document stays open.
    bool refused = false;
    PDDoc doc = OpenThroughPlugIn(Protected(false), refused);
    ASSERT_NE(nullptr, doc);
    ASSERT_EQ(1, acrohost::DocReferences(doc));
    AnswerPending(true);
    EXPECT_EQ(nullptr, OpenThroughPlugIn(Protected(false), refused));
    EXPECT_FALSE(refused);
    ASSERT_TRUE(acrohost::IsDocOpen(doc));
    EXPECT_EQ(1, acrohost::DocReferences(doc));
    AnswerPending(false);
    CloseThroughPlugIn(doc);
}

TEST_F(AuthorizerTest, ADocumentWithoutSettingsIsLeftToTheHost)
{
    const std::string foreign = Work("foreign.pdf");
    ASSERT_EQ(0, testsupport::RunCommand({"qpdf", "--encrypt", "u", "o", "128", "--use-aes=y", "--", Plain(),
                                          foreign}).exitCode);
    const size_t entries = TheAuthorizer().GetDocumentMap().size();
    bool refused = false;
    EXPECT_EQ(nullptr, OpenThroughPlugIn(foreign, refused));
    EXPECT_TRUE(refused);
    EXPECT_FALSE(TheAuthorizer().GetNoFallback());
    EXPECT_EQ(0, PasswordRequests());
    EXPECT_EQ(entries, TheAuthorizer().GetDocumentMap().size());
}

TEST_F(AuthorizerTest, AnOldSettingsVersionDoesNotInheritAStaleEntry)
{
    // A refused document with "SNP", then a document of settings version 3
    // (which has no "SNP" to read) with another key: whatever handle it
    // gets, its own settings decide, and they ask for the host's dialog.
    const std::string snp = Protected(true);
    const std::string old = WithSettingsVersion(Protected(false, "old"), 3);
    WriteKey(kOtherKeyHex);
    for (int round = 0; round < 3; ++round) {
        bool refused = false;
        EXPECT_EQ(nullptr, OpenThroughPlugIn(snp, refused));
        EXPECT_TRUE(TheAuthorizer().GetNoFallback());
        EXPECT_EQ(nullptr, OpenThroughPlugIn(old, refused));
        EXPECT_TRUE(refused);
        EXPECT_FALSE(TheAuthorizer().GetNoFallback()) << "round " << round;
    }
    EXPECT_TRUE(TheAuthorizer().GetDocumentMap().empty());
}

// The same with the plug-in initialised as far as its dialogs: a running
// viewer and the plug-in's dialog factory, so that the reader's messages show
// and are answered on the active modal widget.
class AuthorizerMessageTest : public AuthorizerFixture {
protected:
    void SetUp() override
    {
        AuthorizerFixture::SetUp();
        RegisterDialogResources();
        mViewer = std::make_unique<acrohost::Viewer>(acrohost::ViewerConfig(), mHostOutput);
        mViewer->Install();
        AVMenubar menubar = AVAppGetMenubar();
        AVToolBar toolbar = AVAppGetToolBar();
        PlugIn::msPlugIn.SetupMenu(menubar, toolbar);
        ASSERT_NE(nullptr, PlugIn::msPlugIn.GetDialogFactory());
    }
    void TearDown() override
    {
        PlugIn::msPlugIn.Stop();
        mViewer.reset();
        AuthorizerFixture::TearDown();
    }

    // Opens the file through the plug-in and answers every message box that
    // shows with OK; answers the messages' texts in order.
    std::vector<std::string> OpenAndReadMessages(const std::string& file, size_t messages, bool& refused,
                                                 PDDoc& doc)
    {
        std::vector<std::string> texts;
        std::vector<std::unique_ptr<uitest::ModalAnswer>> answers;
        std::function<void(QWidget&)> answer = [&](QWidget& dialog) {
            texts.push_back(uitest::TextOf(dialog, "message").toStdString());
            if (texts.size() < messages)
                answers.push_back(std::make_unique<uitest::ModalAnswer>(answer));
            uitest::ClickButton(dialog, QDialogButtonBox::Ok);
        };
        if (messages > 0)
            answers.push_back(std::make_unique<uitest::ModalAnswer>(answer));
        doc = OpenThroughPlugIn(file, refused);
        return texts;
    }

    // A new viewer of that major version, which the plug-in then sees.
    void RestartViewer(ASInt16 major)
    {
        mViewer.reset();
        acrohost::ViewerConfig config;
        config.versionMajor = major;
        mViewer = std::make_unique<acrohost::Viewer>(config, mHostOutput);
        mViewer->Install();
        PlugIn::msPlugIn.Start();
    }

    std::ostringstream mHostOutput;
    std::unique_ptr<acrohost::Viewer> mViewer;
};

TEST_F(AuthorizerMessageTest, ASecondOpenGivesTheOpenViewAndKeepsOneReference)
{
    for (ASInt16 major : {6, 11}) {
        SCOPED_TRACE("host " + std::to_string(major));
        RestartViewer(major);
        ASPathName path = acrohost::NewPathName(Protected(false));
        OpenFileData data{path, nullptr};
        AVDoc first = PlugIn::msPlugIn.GetImpl().OpenEncrypted(data);
        ASSERT_NE(nullptr, first);
        AVDoc second = PlugIn::msPlugIn.GetImpl().OpenEncrypted(data);
        ASFileSysReleasePath(nullptr, path);
        EXPECT_EQ(first, second);
        EXPECT_EQ(1, AVAppGetNumDocs());
        PDDoc doc = AVDocGetPDDoc(first);
        EXPECT_EQ(1, acrohost::DocReferences(doc)) << "the view's reference only";
        EXPECT_TRUE(TheAuthorizer().HasSourcePassword(doc));
        AVDocClose(first, ASTrue);
        EXPECT_FALSE(acrohost::IsDocOpen(doc)) << "closing the view closes the document";
        TheAuthorizer().DocumentClosed(doc);  // the did-close notification is not registered here
    }
}

TEST_F(AuthorizerMessageTest, ARefusedKeyFileIsToldOnceWithItsReasonAndCreatesNoKey)
{
    struct Case {
        const char* name;
        std::string keyFile;       // where the product settings point
        const char* content;       // null: no file there
        mode_t mode;
        const char* reason;        // in the message
    };
    const std::vector<Case> cases = {
        {"missing at a configured path", mConfig.File("keys/absent.key"), nullptr, 0600, "\" does not exist."},
        {"readable by others", mConfig.File("open.key"), kKeyHex, 0644, "\" can be read by other users"},
        {"not a key", mConfig.File("notakey.key"), "this is no key", 0600, "\" does not hold a key"},
    };
    for (bool snp : {false, true}) {
        const std::string file = Protected(snp);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (snp ? ", SNP" : ""));
            if (c.content) {
                testsupport::WriteFile(c.keyFile, std::string(c.content) + "\n");
                ::chmod(c.keyFile.c_str(), c.mode);
            }
            testsupport::WriteFile(mConfig.File("example.vexamont.PlimoPdf.ini"),
                                   "[PasswordSource]\nKeyFile=" + c.keyFile + "\n");
            delete PlimoSettings::mpPlimoSettings;
            PlimoSettings::mpPlimoSettings = nullptr;
            const std::string before = c.content ? testsupport::ReadFile(c.keyFile) : std::string();
            bool refused = false;
            PDDoc doc = nullptr;
            const std::vector<std::string> texts = OpenAndReadMessages(file, 1, refused, doc);
            EXPECT_EQ(nullptr, doc);
            EXPECT_TRUE(refused);
            EXPECT_EQ(snp, TheAuthorizer().GetNoFallback());
            ASSERT_EQ(1u, texts.size()) << "one message, one attempt";
            EXPECT_EQ(0u, texts[0].find("The protected document cannot be opened because its password could not "
                                        "be produced.\n\n(The key file \"" + c.keyFile + "\""))
                << texts[0];
            EXPECT_NE(std::string::npos, texts[0].find(c.reason)) << texts[0];
            EXPECT_EQ(0, PasswordRequests());
            EXPECT_EQ(c.content != nullptr, testsupport::FileExists(c.keyFile)) << "no key was created";
            if (c.content) {
                EXPECT_EQ(before, testsupport::ReadFile(c.keyFile));
            }
            EXPECT_TRUE(TheAuthorizer().GetDocumentMap().empty());
            ResetRequests();
        }
    }
}

TEST_F(AuthorizerMessageTest, ANewerSettingsVersionIsToldOnceAndThePasswordNeverAsked)
{
    const std::string file = WithSettingsVersion(Protected(false), 7);
    bool refused = false;
    PDDoc doc = nullptr;
    const std::vector<std::string> texts = OpenAndReadMessages(file, 1, refused, doc);
    EXPECT_EQ(nullptr, doc);
    EXPECT_TRUE(refused);
    ASSERT_EQ(1u, texts.size());
    EXPECT_EQ(0u, texts[0].find("This document was encrypted with a newer version")) << texts[0];
    EXPECT_EQ(0, PasswordRequests());
    // The same file at version 6 opens with no message at all.
    EXPECT_TRUE(OpenAndReadMessages(Protected(false), 0, refused, doc).empty());
    ASSERT_NE(nullptr, doc);
    CloseThroughPlugIn(doc);
}

}  // namespace
