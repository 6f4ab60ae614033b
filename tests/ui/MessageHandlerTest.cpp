// The interactive message handler: one message box a report, deleted after
// it, also when an exception leaves; host errors as host alerts; nothing
// without a dialog factory.
#include "ui/MessageHandler.h"

#include "base/ByteBuffer.h"
#include "plugin/Atoms.h"
#include "plugin/PlugIn.h"
#include "sdk/PIExcept.h"
#include "sdk/PIHeaders.h"

#include "DialogFixture.h"
#include "ModalDriver.h"

#include "host/core/HostTables.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

const char kReason[] = "no key file";

// A test whose SetUp fails fatally skips its body but still reaches TearDown, so TearDown must
// cope with a set-up that went only part of the way.
class MessageHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mpFixture.reset(new uitest::DialogFixture("en_US", false));
        Atoms::Init();  // the tool button's name
        AVMenubar menubar = AVAppGetMenubar();
        AVToolBar toolbar = AVAppGetToolBar();
        PlugIn::msPlugIn.SetupMenu(menubar, toolbar);
        ASSERT_NE(PlugIn::msPlugIn.GetDialogFactory(), nullptr);
        // What the host wrote during set-up is dropped here, so that a test can compare the whole
        // output with just what its own reports caused.
        mpFixture->TakeHostOutput();
    }
    void TearDown() override
    {
        // The plug-in stops while the fixture still exists. The test without a factory has called
        // Stop already, so it runs twice there.
        PlugIn::msPlugIn.Stop();
        mpFixture.reset();
    }

    // The text of the message box that `report` shows, closed with OK.
    std::string ShownText(const std::function<void()>& report)
    {
        std::string text;
        // The answer must be in place before `report` runs: a modal box holds that call in its own
        // event loop, and only from there can the text be read and OK be clicked.
        uitest::ModalAnswer answer([&](QWidget& dialog) {
            text = uitest::TextOf(dialog, "message").toStdString();
            uitest::ClickButton(dialog, QDialogButtonBox::Ok);
        });
        report();
        EXPECT_TRUE(answer.Answered());
        return text;
    }

    // Held by pointer so that SetUp and TearDown decide when it is built and destroyed, the latter
    // after the plug-in has stopped.
    std::unique_ptr<uitest::DialogFixture> mpFixture;
    MessageHandler mHandler;
};

TEST_F(MessageHandlerTest, EachReportShowsItsOwnDialogAndDeletesIt)
{
    // A reason is added in parentheses after a blank line; the empty reason further down leaves
    // the sentence alone, without empty parentheses.
    EXPECT_EQ(ShownText([&] { mHandler.ShowMsgEncrypting(kReason); }),
              "The document was not protected because its passwords could not be produced."
              "\n\n(no key file)");
    // Counted between the two reports, so that a box left over from the first cannot hide behind
    // the second.
    EXPECT_EQ(uitest::CountTopLevel("FrmMessage"), 0);
    EXPECT_EQ(ShownText([&] { mHandler.ShowMsgModifySettings(""); }),
              "The security settings of this protected document cannot be changed because its "
              "passwords could not be produced.");
    EXPECT_EQ(uitest::CountTopLevel("FrmMessage"), 0);
    EXPECT_EQ(mpFixture->TakeHostOutput(), "");
}

TEST_F(MessageHandlerTest, HostErrorBecomesAHostAlertWithItsText)
{
    const ASErrorCode code = 0x00020001;
    char expected[256] = {};
    // The expected text comes from the host itself, and it must not be empty, or the comparison
    // below would prove little.
    ASGetErrorString(code, expected, sizeof(expected));
    ASSERT_STRNE(expected, "");
    try {
        PIExceptionFrame frame;
        ASRaise(code);
    } catch (const _miExceptionInfo&) {
        // The call takes no error code, so it is made inside the handler, while the raised error
        // is the current one.
        mHandler.ShowLastError();
    }
    EXPECT_EQ(mpFixture->TakeHostOutput(), std::string("alert (stop): ") + expected + " [OK]\n");
    EXPECT_EQ(uitest::CountTopLevel("FrmMessage"), 0);
}

TEST_F(MessageHandlerTest, ShowPasswordsShowsNothing)
{
    SecureByteBuffer user;
    SecureByteBuffer owner;
    // Closes a box that should not be there, so the test would fail instead of hanging.
    uitest::ModalAnswer watch([](QWidget& dialog) { dialog.close(); });
    mHandler.ShowPasswords(user, owner);
    QApplication::processEvents();
    EXPECT_FALSE(watch.Answered());
    EXPECT_EQ(uitest::CountTopLevel("FrmMessage"), 0);
    EXPECT_EQ(mpFixture->TakeHostOutput(), "");
}

// The host's alert raises a host error: it leaves the report, and the
// dialog is deleted all the same.
ASInt32 RaisingAlert(AVIconType, const char*, const char*, const char*, const char*, ASBool)
{
    ASRaise(0x00010001);
    return 0;
}

TEST_F(MessageHandlerTest, DialogIsDeletedWhenAnExceptionLeaves)
{
    acrohost::HostTable& view = *acrohost::TableRegistry::Instance().Standard(HFTId::AcroView);
    HOST_SET_ENTRY(view, AVAlert, &RaisingAlert);
    bool raised = false;
    try {
        // The inner frame and handler supply the error to report; the outer pair catches what the
        // replaced alert raises out of that report.
        PIExceptionFrame frame;
        try {
            PIExceptionFrame inner;
            ASRaise(0x00020001);
        } catch (const _miExceptionInfo&) {
            mHandler.ShowLastError();
        }
    } catch (const _miExceptionInfo& e) {
        // 0x00010001 is the alert's own error. Had the first one, 0x00020001, come out instead,
        // `raised` would stay false.
        raised = e.ErrorCode() == 0x00010001;
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ(uitest::CountTopLevel("FrmMessage"), 0);
}

TEST_F(MessageHandlerTest, WithoutAFactoryAReportDoesNothing)
{
    PlugIn::msPlugIn.Stop();
    ASSERT_EQ(PlugIn::msPlugIn.GetDialogFactory(), nullptr);
    // No answer waits here, as none of the three reports may open a box.
    mHandler.ShowMsgEncrypting(kReason);
    mHandler.ShowMsgModifySettings(kReason);
    try {
        PIExceptionFrame frame;
        ASRaise(0x00020001);
    } catch (const _miExceptionInfo&) {
        mHandler.ShowLastError();
    }
    EXPECT_EQ(mpFixture->TakeHostOutput(), "");
}

}  // namespace
