// The message box, driven on the active modal widget: its texts in English
// and German, the reason suffix, plain text, its window, and the host alert.
#include "ui/MessageDialogQt.h"

#include "plugin/Document.h"

#include "DialogFixture.h"
#include "ModalDriver.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QApplication>
#include <QIcon>
#include <QLabel>

#include <functional>
#include <memory>
#include <string>

namespace {

using uitest::ModalAnswer;

// What the author saw of one message box.
struct Seen {
    // The flags start with the opposite of what the window tests expect, so a dialog that was
    // never read cannot pass for a correct one.
    std::string objectName;
    std::string title;
    std::string text;
    int width = 0;
    int height = 0;
    bool contextHelp = true;
    bool hasParent = true;
    bool plainText = false;
    bool wordWrap = false;
    QList<QSize> iconSizes;
    QSize header;
    std::string okText;
};

// Shows a message with `show` and reads the dialog; `close` ends it (OK by
// default).
Seen ShowAndRead(const std::function<void()>& show,
                 const std::function<void(QWidget&)>& close = nullptr)
{
    Seen seen;
    // Set up before `show` runs, because `show` blocks until the dialog is closed. What the tests
    // need is copied into `seen`, so that they do not depend on the window afterwards.
    ModalAnswer answer([&](QWidget& dialog) {
        seen.objectName = dialog.objectName().toStdString();
        seen.title = dialog.windowTitle().toStdString();
        seen.text = uitest::TextOf(dialog, "message").toStdString();
        seen.width = dialog.width();
        seen.height = dialog.height();
        seen.contextHelp = dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint);
        seen.hasParent = dialog.parentWidget() != nullptr;
        // A label that is not found leaves its fields at their start values, and the tests that
        // check them fail there instead of crashing here.
        if (auto* message = dialog.findChild<QLabel*>(QStringLiteral("message"))) {
            seen.plainText = message->textFormat() == Qt::PlainText;
            seen.wordWrap = message->wordWrap();
        }
        seen.iconSizes = dialog.windowIcon().availableSizes();
        if (auto* header = dialog.findChild<QLabel*>(QStringLiteral("lblHeader")))
            seen.header = header->pixmap(Qt::ReturnByValue).size();
        if (auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
            if (QPushButton* ok = box->button(QDialogButtonBox::Ok))
                seen.okText = ok->text().toStdString();
        if (close)
            close(dialog);
        else
            uitest::ClickButton(dialog, QDialogButtonBox::Ok);
    });
    // Returns once the reader above has ended the dialog. Answered() then confirms that a modal
    // dialog did appear; otherwise `seen` would hold nothing but start values.
    show();
    EXPECT_TRUE(answer.Answered());
    return seen;
}

const char kReason[] = "The key file /home/a/.config/PlimoPdf/password.key cannot be read";

// One call on the dialog and the text it must show in each language. The call is a function
// object, so a single test body can drive message functions with different parameters.
struct TextCase {
    const char* name;
    std::function<void(MessageDialogQt&)> show;
    std::string english;
    std::string german;
};

// The expected texts stand before kTextCases because its rows join them at program start. Within
// one file such objects are built in the order of their definition, and a string defined further
// down would be read before it exists.
const std::string kEncryptingEn =
    "The document was not protected because its passwords could not be produced.";
const std::string kEncryptingDe =
    "Das Dokument wurde nicht gesch\xC3\xBCtzt, weil seine Kennw\xC3\xB6rter nicht erzeugt "
    "werden konnten.";
// The line break at the start is part of the expected message, in both languages.
const std::string kViewEn = "\nThe password cannot be shown because it could not be produced.";
const std::string kViewDe =
    "\nDas Kennwort kann nicht angezeigt werden, weil es nicht erzeugt werden konnte.";
const std::string kModifyEn =
    "The security settings of this protected document cannot be changed because its "
    "passwords could not be produced.";
const std::string kModifyDe =
    "Die Sicherheitseinstellungen dieses gesch\xC3\xBCtzten Dokuments k\xC3\xB6nnen nicht "
    "ge\xC3\xA4ndert werden, weil seine Kennw\xC3\xB6rter nicht erzeugt werden konnten.";
const std::string kOpenEn =
    "The protected document cannot be opened because its password could not be produced.";
// The literal is split after \xB6 because a hex escape takes in every hex digit that follows, and
// 'f' is one. The "\x9F" "e" further down is split for the same reason.
const std::string kOpenDe =
    "Das gesch\xC3\xBCtzte Dokument kann nicht ge\xC3\xB6" "ffnet werden, weil sein Kennwort "
    "nicht erzeugt werden konnte.";
const std::string kNewerEn =
    "This document was encrypted with a newer version of the Carobel PDF plugin!\nYou can "
    "download the latest software updates from the VEXA homepage https://www.vexamont.example/";
const std::string kNewerDe =
    "Dieses Dokument wurde mit einer neueren Version des Carobel-PDF-Plugins verschl\xC3\xBCsselt!"
    "\nDie neuesten Software-Aktualisierungen finden Sie auf der VEXA-Homepage "
    "https://www.vexamont.example/";
// A reason follows the message after a blank line, in parentheses. It is not translated, so one
// suffix serves both languages.
const std::string kSuffix = std::string("\n\n(") + kReason + ")";

// The message functions ask for a document, but the expected texts do not depend on it, so the
// tests share this one.
Document gDocument;

// Each row runs once in each language. The OpenDoc rows also check the returned 0 inside their
// call. Number 1805 must give the same text as CreatedWithNewerVersion, while an unknown number
// gives "<Unkown>", spelled like that and left untranslated.
const TextCase kTextCases[] = {
    {"EncryptingWithoutReason", [](MessageDialogQt& d) { d.ShowMsgEncrypting(""); },
     kEncryptingEn, kEncryptingDe},
    {"EncryptingWithReason", [](MessageDialogQt& d) { d.ShowMsgEncrypting(kReason); },
     kEncryptingEn + kSuffix, kEncryptingDe + kSuffix},
    {"ViewPassword", [](MessageDialogQt& d) { d.ShowMsgViewPassword(kReason); },
     kViewEn + kSuffix, kViewDe + kSuffix},
    {"ModifySettings", [](MessageDialogQt& d) { d.ShowMsgModifySettings(""); }, kModifyEn,
     kModifyDe},
    {"ModifySettingsWithReason", [](MessageDialogQt& d) { d.ShowMsgModifySettings(kReason); },
     kModifyEn + kSuffix, kModifyDe + kSuffix},
    {"OpenDocWithReason",
     [](MessageDialogQt& d) { EXPECT_EQ(d.ShowMsgOpenDoc(gDocument, kReason), 0); },
     kOpenEn + kSuffix, kOpenDe + kSuffix},
    {"OpenDocWithoutReason",
     [](MessageDialogQt& d) { EXPECT_EQ(d.ShowMsgOpenDoc(gDocument, ""), 0); }, kOpenEn,
     kOpenDe},
    {"NewerVersionHasNoReason", [](MessageDialogQt& d) { d.CreatedWithNewerVersion(gDocument); },
     kNewerEn, kNewerDe},
    {"MessageNumber1805", [](MessageDialogQt& d) { d.DisplayMessage(1805LL); }, kNewerEn,
     kNewerDe},
    {"MessageNumberUnknown", [](MessageDialogQt& d) { d.DisplayMessage(99999LL); }, "<Unkown>",
     "<Unkown>"},
    // A text handed in is shown as it is, in either language.
    {"TextAsGiven",
     [](MessageDialogQt& d) { d.DisplayMessage(vbs::StringBase<char>("Gr\xC3\xBC\xC3\x9F" "e"), true); },
     "Gr\xC3\xBC\xC3\x9F" "e", "Gr\xC3\xBC\xC3\x9F" "e"},
};

// The locale goes to the fixture; `german` selects the column of TextCase to compare with.
struct Language {
    const char* locale;
    bool german;
};

class MessageDialogQtTest
    : public ::testing::TestWithParam<std::tuple<Language, TextCase>> {};

TEST_P(MessageDialogQtTest, ShowsTheTranslatedMessage)
{
    const Language& language = std::get<0>(GetParam());
    const TextCase& c = std::get<1>(GetParam());
    // Has to exist before the dialog: the message is translated by the catalogues that the factory
    // installs for this locale.
    uitest::DialogFixture fixture(language.locale);
    std::unique_ptr<MessageDialog> dialog(fixture.Factory().CreateMessageDialog());
    // The factory returns the MessageDialog interface, whereas the rows and isVisible() need the
    // Qt class. The assertion ends the test before a null pointer could be used.
    auto* qt = dynamic_cast<MessageDialogQt*>(dialog.get());
    ASSERT_NE(qt, nullptr);

    const Seen seen = ShowAndRead([&] { c.show(*qt); });
    EXPECT_EQ(seen.text, language.german ? c.german : c.english);
    EXPECT_EQ(seen.title, "VEXAMONT Carobel PDF");
    EXPECT_EQ(seen.okText, "OK");
    // The host printed nothing, so the message went to the Qt window and not to a host alert as
    // well.
    EXPECT_EQ(fixture.TakeHostOutput(), "");
    EXPECT_FALSE(qt->isVisible()) << "hidden again after OK";
}

// Pairs 2 locales with 11 messages, which gives 22 tests. The suffix keeps the names apart:
// EncryptingWithReason becomes EncryptingWithReason_en and EncryptingWithReason_de.
INSTANTIATE_TEST_SUITE_P(
    Messages, MessageDialogQtTest,
    ::testing::Combine(::testing::Values(Language{"en_US", false}, Language{"de_DE", true}),
                       ::testing::ValuesIn(kTextCases)),
    [](const ::testing::TestParamInfo<std::tuple<Language, TextCase>>& info) {
        return std::string(std::get<1>(info.param).name) +
               (std::get<0>(info.param).german ? "_de" : "_en");
    });

class MessageDialogWindowTest : public ::testing::Test {
protected:
    // A member, so it is made anew for each test and outlives the dialogs that a test body holds
    // in local variables.
    uitest::DialogFixture mFixture{"en_US"};
};

TEST_F(MessageDialogWindowTest, OpensAt490By295WithoutContextHelpOrParent)
{
    std::unique_ptr<MessageDialog> dialog(mFixture.Factory().CreateMessageDialog());
    const Seen seen = ShowAndRead([&] { dialog->ShowMsgEncrypting(""); });
    EXPECT_EQ(seen.objectName, "FrmMessage");
    EXPECT_EQ(seen.width, 490);
    EXPECT_EQ(seen.height, 295);
    EXPECT_FALSE(seen.contextHelp);
    EXPECT_FALSE(seen.hasParent);
    EXPECT_TRUE(seen.wordWrap);
    // The compiled-in pictures: the icon in three sizes, the header strip
    // narrower than the dialog.
    EXPECT_TRUE(seen.iconSizes.contains(QSize(16, 16)));
    EXPECT_TRUE(seen.iconSizes.contains(QSize(32, 32)));
    EXPECT_TRUE(seen.iconSizes.contains(QSize(48, 48)));
    // Checked before the width: without a picture the size is empty, and its width would pass the
    // comparison below.
    ASSERT_FALSE(seen.header.isEmpty());
    EXPECT_LT(seen.header.width(), 429);
}

TEST_F(MessageDialogWindowTest, MarkupIsShownAsPlainText)
{
    const char markup[] = "<b>key</b> <img src=\"/etc/passwd\"> &amp;";
    // The first round passes the markup as a reason and the second as the message itself. A reason
    // stands inside a longer text, hence the search for the markup and not a comparison of the
    // whole.
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<MessageDialog> dialog(mFixture.Factory().CreateMessageDialog());
        const Seen seen = ShowAndRead([&] {
            if (i == 0)
                dialog->ShowMsgEncrypting(markup);
            else
                dialog->DisplayMessage(vbs::StringBase<char>(markup), true);
        });
        EXPECT_TRUE(seen.plainText);
        EXPECT_NE(seen.text.find(markup), std::string::npos) << seen.text;
    }
}

TEST_F(MessageDialogWindowTest, OpenDocAnswersZeroWhenTheWindowIsClosed)
{
    std::unique_ptr<ReaderMessageDialog> dialog(mFixture.Factory().CreateReaderMessageDialog(gDocument));
    // Starts at -1, so the 0 below can only come from the call.
    int result = -1;
    ShowAndRead([&] { result = dialog->ShowMsgOpenDoc(gDocument, kReason); },
                [](QWidget& window) { window.close(); });
    EXPECT_EQ(result, 0);
}

TEST_F(MessageDialogWindowTest, ReaderDialogIsTheSameWhateverTheDocument)
{
    // 0x1234 is not the address of a document, so the test also relies on nothing here reading
    // through the handle.
    Document other(reinterpret_cast<PDDoc>(0x1234));
    std::unique_ptr<ReaderMessageDialog> first(mFixture.Factory().CreateReaderMessageDialog(gDocument));
    std::unique_ptr<ReaderMessageDialog> second(mFixture.Factory().CreateReaderMessageDialog(other));
    EXPECT_NE(dynamic_cast<MessageDialogQt*>(first.get()), nullptr);
    EXPECT_NE(dynamic_cast<MessageDialogQt*>(second.get()), nullptr);
    // Cast by name, the dialog answers both interfaces.
    auto* qt = dynamic_cast<MessageDialogQt*>(first.get());
    // qt_metacast returns an untyped pointer, which the caller converts to the interface it named.
    // The two base parts of the dialog can lie at different addresses, so the result must equal
    // what static_cast gives for that base.
    EXPECT_EQ(qt->qt_metacast("ReaderMessageDialog"), static_cast<ReaderMessageDialog*>(qt));
    EXPECT_EQ(qt->qt_metacast("MessageDialog"), static_cast<MessageDialog*>(qt));
}

TEST_F(MessageDialogWindowTest, HostAlertShowsTheTextWithOneOkButtonAndNoWindow)
{
    std::unique_ptr<MessageDialog> dialog(mFixture.Factory().CreateMessageDialog());
    bool modalShown = false;
    {
        // Should a modal window open after all, the watcher closes it, and the test fails on
        // modalShown instead of waiting for a click.
        ModalAnswer watch([&](QWidget& window) {
            modalShown = true;
            window.close();
        });
        dialog->DisplayMessage(vbs::StringBase<char>("Host error \xC3\xBC text"), false);
        // Gives pending events a chance to run, so that a window which was only queued would be
        // noticed too.
        QApplication::processEvents();
        EXPECT_FALSE(watch.Answered());
    }
    EXPECT_FALSE(modalShown);
    auto* qt = dynamic_cast<MessageDialogQt*>(dialog.get());
    EXPECT_FALSE(qt->isVisible());
    // With false as the second argument the text goes to the host, bytes unchanged, with OK as the
    // only button.
    EXPECT_EQ(mFixture.TakeHostOutput(), "alert (stop): Host error \xC3\xBC text [OK]\n");
}

}  // namespace
