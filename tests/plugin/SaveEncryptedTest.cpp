// "Save encrypted document" in process: a document that the host closes
// while one of the operation's dialogs is open is never written through a
// stale entry, and the operation ends without a message.
#include "plugin/PlugInImpl.h"

#include "plugin/Atoms.h"
#include "plugin/PlugIn.h"
#include "sdk/PIHeaders.h"

#include "DialogFixture.h"
#include "HostDocuments.h"
#include "ModalDriver.h"

#include "host/core/HostObjects.h"
#include "host/core/HostTables.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <memory>
#include <sstream>
#include <string>

namespace {

// SetUp writes these 64 hex digits and a line break to the key file in the test's own
// configuration folder.
const char kKeyHex[] = "1122334455667788990011223344556677889900112233445566778899001122";

// The save dialog of the test: counts its calls, closes the active document
// when asked, and answers gTarget.
int gSaveDialogs = 0;
// The save dialog is a plain function in a host table and can capture nothing, so it is steered
// through globals. SetUp resets them, or one test's close request would reach the next.
bool gCloseInSaveDialog = false;
std::string gTarget;

// Reports success even after closing the document. The caller therefore gets a valid path for a
// document that is gone, and has to notice that by itself.
ASBool ClosingSaveDialog(AVOpenSaveDialogParams, ASFileSys* outFileSys, ASPathName* outPath, AVFilterIndex*)
{
    ++gSaveDialogs;
    if (gCloseInSaveDialog)
        AVDocClose(AVAppGetActiveDoc(), ASTrue);
    *outPath = acrohost::NewPathName(gTarget);
    if (outFileSys)
        *outFileSys = ASGetDefaultFileSys();
    return ASTrue;
}

// Closes every modal dialog that shows meanwhile and counts them, so that an
// unexpected message box fails the test instead of waiting forever.
class UnexpectedDialogs {
public:
    // The handler captures this object, whose timer dies with it, so no tick can arrive later.
    // Create it after SetUp, which provides the application, and before the operation whose
    // dialogs it should watch.
    UnexpectedDialogs() : mTimer(new QTimer())
    {
        QObject::connect(mTimer.get(), &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                // The security dialog is expected and belongs to the test's ModalAnswer; closing
                // it here would compete with that answer.
                if (modal->objectName() != QLatin1String("FrmSecurity")) {
                    ++mCount;
                    modal->close();
                }
            }
        });
        // The timer also fires inside the event loop of a modal dialog, which is what lets it
        // close one while the operation waits. A dialog that survives a tick is counted again on
        // the next.
        mTimer->start(20);
    }
    int Count() const { return mCount; }

private:
    std::unique_ptr<QTimer> mTimer;
    int mCount = 0;
};

class SaveEncryptedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::WriteKeyFile(mConfig.Path(), kKeyHex);
        testhost::WriteSamplePdf(mWork.File("in.pdf"), "closed");
        gSaveDialogs = 0;
        gCloseInSaveDialog = false;
        gTarget = mWork.File("out.pdf");

        mpFixture.reset(new uitest::DialogFixture("en_US", false));
        Atoms::Init();
        AVMenubar menubar = AVAppGetMenubar();
        AVToolBar toolbar = AVAppGetToolBar();
        PlugIn::msPlugIn.SetupMenu(menubar, toolbar);
        PlugIn::msPlugIn.RegisterNotifications();
        Table().Replace(AVAppSaveDialog_SEL, reinterpret_cast<HFTEntry>(&ClosingSaveDialog), nullptr, 0);

        ASPathName path =
            ASFileSysCreatePathName(nullptr, ASAtomFromString("Cstring"), mWork.File("in.pdf").c_str(), nullptr);
        mView = AVDocOpenFromFileWithParams(path, nullptr, nullptr, nullptr);
        ASFileSysReleasePath(nullptr, path);
        ASSERT_NE(mView, nullptr);
        mDoc = AVDocGetPDDoc(mView);
        ASSERT_TRUE(Map().Exists(mDoc));
    }
    void TearDown() override
    {
        Table().Unreplace(AVAppSaveDialog_SEL, reinterpret_cast<HFTEntry>(&ClosingSaveDialog), nullptr);
        PlugIn::msPlugIn.Stop();
        mpFixture.reset();
    }

    static acrohost::HostTable& Table()
    {
        return *acrohost::TableRegistry::Instance().Standard(HFTId::AcroView);
    }
    // The alerts the host showed since the document opened.
    std::string HostAlerts()
    {
        std::string alerts;
        std::istringstream lines(mpFixture->TakeHostOutput());
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("alert", 0) == 0)
                alerts += line + "\n";
        return alerts;
    }
    static DocumentMap& Map() { return PlugIn::msPlugIn.GetImpl().GetAuthorizer().GetDocumentMap(); }

    testsupport::TempDir mConfig;
    testsupport::TempDir mWork;
    // Built from mConfig, so it must be declared after it. Members are destroyed in reverse order,
    // which ends the setting before the folder object goes.
    testsupport::ScopedEnv mConfigEnv{"XDG_CONFIG_HOME", mConfig.Path().c_str()};
    std::unique_ptr<uitest::DialogFixture> mpFixture;
    AVDoc mView = nullptr;
    // After a close this is only a key to look up in the map; the tests do not use it as a
    // document again.
    PDDoc mDoc = nullptr;
};

TEST_F(SaveEncryptedTest, ADocumentClosedWhileTheSecurityDialogIsOpenIsLeftAlone)
{
    UnexpectedDialogs unexpected;
    // Closes the document first and then presses OK, so the operation sees an accepted dialog and
    // not a cancelled one.
    uitest::ModalAnswer answer([&](QWidget& dialog) {
        EXPECT_EQ(dialog.objectName().toStdString(), "FrmSecurity");
        AVDocClose(mView, ASTrue);
        uitest::ClickButton(dialog, QDialogButtonBox::Ok);
    });
    PlugIn::msPlugIn.SaveEncrypted();
    EXPECT_TRUE(answer.Answered());
    EXPECT_FALSE(Map().Exists(mDoc));
    // The operation has to stop between the two dialogs; asking for a target would already be too
    // late.
    EXPECT_EQ(gSaveDialogs, 0);
    EXPECT_EQ(unexpected.Count(), 0) << "no message";
    EXPECT_EQ(HostAlerts(), "");
    EXPECT_FALSE(testsupport::FileExists(gTarget));
}

TEST_F(SaveEncryptedTest, ADocumentClosedWhileTheSaveDialogIsOpenIsNotSaved)
{
    gCloseInSaveDialog = true;
    UnexpectedDialogs unexpected;
    uitest::ModalAnswer answer([&](QWidget& dialog) { uitest::ClickButton(dialog, QDialogButtonBox::Ok); });
    PlugIn::msPlugIn.SaveEncrypted();
    EXPECT_TRUE(answer.Answered());
    // One call proves that the close happened in the save dialog and that the operation did not
    // end earlier for another reason.
    EXPECT_EQ(gSaveDialogs, 1);
    EXPECT_FALSE(Map().Exists(mDoc));
    EXPECT_EQ(unexpected.Count(), 0) << "no message";
    EXPECT_EQ(HostAlerts(), "");
    EXPECT_FALSE(testsupport::FileExists(gTarget));
}

// The same road with the document left open saves it (the two cases above
// differ from it only by the close).
TEST_F(SaveEncryptedTest, ADocumentLeftOpenIsSaved)
{
    UnexpectedDialogs unexpected;
    uitest::ModalAnswer answer([&](QWidget& dialog) { uitest::ClickButton(dialog, QDialogButtonBox::Ok); });
    PlugIn::msPlugIn.SaveEncrypted();
    EXPECT_TRUE(answer.Answered());
    EXPECT_EQ(gSaveDialogs, 1);
    EXPECT_EQ(unexpected.Count(), 0);
    // qpdf answers 0 here only if the file needs a password, and 2 if it is not encrypted, so this
    // shows that the target was written and is encrypted.
    EXPECT_EQ(testsupport::RunCommand({"qpdf", "--requires-password", gTarget}).exitCode, 0);
}

}  // namespace
