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
    std::string objectName;
    std::string title;
    std::string text;
    int width = 0;
    int height = 0;
    // This and hasParent start as true because the window test expects false; a box that was not
    // read cannot pass.
    bool contextHelp = true;
    bool hasParent = true;
    bool plainText = false;
    bool wordWrap = false;
    QList<QSize> iconSizes;
    QSize header;
    // Stays empty if the box has no button box or no OK button, and then fails the comparison with
    // "OK".
    std::string okText;
};

// Shows a message with `show` and reads the dialog; `close` ends it (OK by
// default).
Seen ShowAndRead(const std::function<void()>& show,
                 const std::function<void(QWidget&)>& close = nullptr)
{
    Seen seen;
    // Has to be in place before show() is called, because the box is read and closed while show()
    // is still running. The lambda writes to the local `seen` by reference, which outlives it.
    ModalAnswer answer([&](QWidget& dialog) {
        seen.objectName = dialog.objectName().toStdString();
        seen.title = dialog.windowTitle().toStdString();
        seen.text = uitest::TextOf(dialog, "message").toStdString();
        seen.width = dialog.width();
        seen.height = dialog.height();
        seen.contextHelp = dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint);
        seen.hasParent = dialog.parentWidget() != nullptr;
        // A missing label leaves both flags false, so the tests fail on their expectations instead
        // of on a null pointer.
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
        // A `close` handed in takes over completely: it must end the dialog itself, since OK is
        // then not clicked here.
        if (close)
            close(dialog);
        else
            uitest::ClickButton(dialog, QDialogButtonBox::Ok);
    });
    show();
    // Without this check, a box that did not appear would show up only as a set of starting
    // values.
    EXPECT_TRUE(answer.Answered());
    return seen;
}

// Has 65 characters, which also makes it the short case of the wrapping test below.
const char kReason[] = "The key file /home/a/.config/PlimoPdf/password.key cannot be read";

// One way of raising a message and the exact text expected for it in each language. The name
// becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct TextCase {
    const char* name;
    std::function<void(MessageDialogQt&)> show;
    std::string english;
    std::string german;
};

// The expected texts must stay above kTextCases, which is built from them: objects at namespace
// scope in one source file are initialised in the order of their definitions.
const std::string kEncryptingEn =
    "The document was not protected because its passwords could not be produced.";
const std::string kEncryptingDe =
    "Das Dokument wurde nicht gesch\xC3\xBCtzt, weil seine Passw\xC3\xB6rter nicht erzeugt "
    "werden konnten.";
// The leading line break is part of the message; the texts are compared exactly.
const std::string kViewEn = "\nThe password cannot be shown because it could not be produced.";
const std::string kViewDe =
    "\nDas Passwort kann nicht angezeigt werden, weil es nicht erzeugt werden konnte.";
const std::string kModifyEn =
    "The security settings of this protected document cannot be changed because its "
    "passwords could not be produced.";
const std::string kModifyDe =
    "Die Sicherheitseinstellungen dieses gesch\xC3\xBCtzten Dokuments k\xC3\xB6nnen nicht "
    "ge\xC3\xA4ndert werden, weil seine Passw\xC3\xB6rter nicht erzeugt werden konnten.";
const std::string kOpenEn =
    "The protected document cannot be opened because its password could not be produced.";
// The literal is split after \xB6 because a hex escape takes in every hex digit that follows: the
// two letters f of the word would otherwise be read as part of the number.
const std::string kOpenDe =
    "Das gesch\xC3\xBCtzte Dokument kann nicht ge\xC3\xB6" "ffnet werden, weil sein Passwort "
    "nicht erzeugt werden konnte.";
// Expected twice: from CreatedWithNewerVersion and from DisplayMessage with the number 1805.
const std::string kNewerEn =
    "This document was encrypted with a newer version of the Carobel PDF plugin!\nYou can "
    "download the latest software updates from the VEXA homepage https://www.vexamont.example/";
const std::string kNewerDe =
    "Dieses Dokument wurde mit einer neueren Version des Carobel-PDF-Plug-ins verschl\xC3\xBCsselt!"
    "\nDie neuesten Softwareaktualisierungen finden Sie auf der VEXA-Website "
    "https://www.vexamont.example/";
// A reason is added after an empty line and in brackets. The cases with an empty reason expect the
// bare message, without brackets.
const std::string kSuffix = std::string("\n\n(") + kReason + ")";

// Shared by the cases and the window tests, none of which changes it directly; it only fills the
// document parameter.
Document gDocument;

// A new case needs only an entry here; it then runs in both languages. The cases for
// ShowMsgOpenDoc also check its result, from within the call.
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

struct Language {
    const char* locale;
    bool german;
};

// Each pair of a language and a text is a test of its own: 2 languages and 11 texts give 22 tests.
class MessageDialogQtTest
    : public ::testing::TestWithParam<std::tuple<Language, TextCase>> {};

TEST_P(MessageDialogQtTest, ShowsTheTranslatedMessage)
{
    const Language& language = std::get<0>(GetParam());
    const TextCase& c = std::get<1>(GetParam());
    // Declared before the dialog, so that it is destroyed after it: the catalogues must be
    // installed when the texts are looked up, and a widget must not outlive the Qt application.
    uitest::DialogFixture fixture(language.locale);
    std::unique_ptr<MessageDialog> dialog(fixture.Factory().CreateMessageDialog());
    // The cases call the Qt class directly, while the factory returns only the interface.
    auto* qt = dynamic_cast<MessageDialogQt*>(dialog.get());
    ASSERT_NE(qt, nullptr);

    const Seen seen = ShowAndRead([&] { c.show(*qt); });
    EXPECT_EQ(seen.text, language.german ? c.german : c.english);
    EXPECT_EQ(seen.title, "VEXAMONT Carobel PDF");
    EXPECT_EQ(seen.okText, "OK");
    // An empty host output shows that the message went to the Qt box alone and not to a host alert
    // as well.
    EXPECT_EQ(fixture.TakeHostOutput(), "");
    EXPECT_FALSE(qt->isVisible()) << "hidden again after OK";
}

INSTANTIATE_TEST_SUITE_P(
    Messages, MessageDialogQtTest,
    ::testing::Combine(::testing::Values(Language{"en_US", false}, Language{"de_DE", true}),
                       ::testing::ValuesIn(kTextCases)),
    [](const ::testing::TestParamInfo<std::tuple<Language, TextCase>>& info) {
        // Gives names such as ViewPassword_de. The language suffix is needed because each text
        // occurs once per language and test names must differ.
        return std::string(std::get<1>(info.param).name) +
               (std::get<0>(info.param).german ? "_de" : "_en");
    });

class MessageDialogWindowTest : public ::testing::Test {
protected:
    // Built anew for each test and destroyed after the test's local variables, so the dialogs are
    // gone before the factory.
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
    ASSERT_FALSE(seen.header.isEmpty());
    EXPECT_LT(seen.header.width(), 429);
}

// A reason with a path far wider than the dialog: the text wraps within the
// dialog's width, breaking the path where it must, the dialog grows in height
// and the whole text is shown. Words that fit a line keep their shape.
struct LongTextCase {
    const char* name;
    std::string reason;
};

// Fills up with the letter f to exactly 300 characters. For "/home/a" and "/password.key" that is
// 8 + 279 + 13. Start, separator and end together must not exceed 300, because the subtraction is
// unsigned and would wrap round to a huge count.
std::string PathOf300(const std::string& start, char separator, const std::string& end)
{
    std::string path = start + separator;
    path.append(300 - path.size() - end.size(), 'f');
    return path + end;
}

std::string ManyShortFolders()
{
    // Each folder adds 7 characters: 41 of them give 287, still below 288, so a 42nd follows and
    // the path has 294, or 307 with the file name.
    std::string path;
    while (path.size() < 288)
        path += "/folder";
    return path + "/password.key";
}

TEST_F(MessageDialogWindowTest, LongPathsWrapWithinTheWidth)
{
    // The long cases differ in where a line can break: at one of a few separators, at many, at
    // backslashes, or nowhere at all in an unbroken run of 300 letters.
    const LongTextCase cases[] = {
        {"LongFolderName", "The key file " + PathOf300("/home/a", '/', "/password.key") + " cannot be read"},
        {"ManyShortFolders", "The key file " + ManyShortFolders() + " cannot be read"},
        {"Backslashes", "The key file " + PathOf300("C:\\Users\\a", '\\', "\\password.key") + " cannot be read"},
        {"NoSeparator", std::string(300, 'x')},
        {"Short", kReason},
    };
    for (const LongTextCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case, so that the height one long text needed cannot carry over to
        // the next.
        std::unique_ptr<MessageDialog> dialog(mFixture.Factory().CreateMessageDialog());
        QString shown;
        QSize size;
        // Stays false unless the callback gets as far as measuring the label.
        bool whole = false;
        const Seen seen = ShowAndRead([&] { dialog->ShowMsgEncrypting(c.reason.c_str()); },
                                      [&](QWidget& window) {
                                          auto* label = uitest::ChildOf<QLabel>(window, "message");
                                          ASSERT_NE(label, nullptr);
                                          // The label's raw text, including any break characters
                                          // put into it. It and the sizes are taken here because
                                          // the box is still open and laid out.
                                          shown = label->text();
                                          size = window.size();
                                          // Three conditions: the label lies within the window, no
                                          // unbreakable piece is wider than the label, and the
                                          // height that the wrapped text needs at this width is
                                          // there.
                                          whole = window.rect().contains(label->geometry()) &&
                                                  label->minimumSizeHint().width() <= label->width() &&
                                                  label->heightForWidth(label->width()) <= label->height();
                                          uitest::ClickButton(window, QDialogButtonBox::Ok);
                                      });
        // The text as read by TextOf must equal the message without added break characters, even
        // where the label's raw text contains them.
        EXPECT_EQ(seen.text, kEncryptingEn + "\n\n(" + c.reason + ")");
        EXPECT_EQ(size.width(), 490);
        // Only the height may grow; 295 is the height of the box with a short message.
        EXPECT_GE(size.height(), 295);
        EXPECT_TRUE(whole);
        // The limit separates the short reason of 65 characters from the others, which have 300 or
        // more. U+200B is a zero-width space: it allows a line break without showing anything, and
        // only the long texts may contain it.
        if (c.reason.size() < 100)
            EXPECT_EQ(shown.toStdString(), seen.text) << "no breaks added";
        else
            EXPECT_TRUE(shown.contains(QChar(0x200B)));
    }
}

TEST_F(MessageDialogWindowTest, HeaderStripSpansTheDialog)
{
    std::unique_ptr<MessageDialog> dialog(mFixture.Factory().CreateMessageDialog());
    ShowAndRead([&] { dialog->ShowMsgEncrypting(""); }, [](QWidget& window) {
        // Measured while the window is open; the button is clicked afterwards because this
        // callback replaces the default OK.
        uitest::ExpectHeaderSpans(window);
        uitest::ClickButton(window, QDialogButtonBox::Ok);
    });
}

TEST_F(MessageDialogWindowTest, MarkupIsShownAsPlainText)
{
    // Read as rich text, the tags would disappear and the entity would turn into a plain
    // ampersand, so the characters would no longer be found as written.
    const char markup[] = "<b>key</b> <img src=\"/etc/passwd\"> &amp;";
    // The markup comes in by both routes: first as a reason inside a message, then as the whole
    // message.
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<MessageDialog> dialog(mFixture.Factory().CreateMessageDialog());
        const Seen seen = ShowAndRead([&] {
            if (i == 0)
                dialog->ShowMsgEncrypting(markup);
            else
                dialog->DisplayMessage(vbs::StringBase<char>(markup), true);
        });
        // Asks for the explicit format, since a QLabel left at its default guesses from the
        // content whether a text is markup.
        EXPECT_TRUE(seen.plainText);
        // A search and not a comparison, because in the first round the markup stands inside the
        // brackets of the reason.
        EXPECT_NE(seen.text.find(markup), std::string::npos) << seen.text;
    }
}

TEST_F(MessageDialogWindowTest, OpenDocAnswersZeroWhenTheWindowIsClosed)
{
    std::unique_ptr<ReaderMessageDialog> dialog(mFixture.Factory().CreateReaderMessageDialog(gDocument));
    // Starts at -1 so that the 0 can only come from the call.
    int result = -1;
    ShowAndRead([&] { result = dialog->ShowMsgOpenDoc(gDocument, kReason); },
                [](QWidget& window) { window.close(); });
    EXPECT_EQ(result, 0);
}

TEST_F(MessageDialogWindowTest, ReaderDialogIsTheSameWhateverTheDocument)
{
    // An invented handle with no document behind it, used only to be different from gDocument;
    // creating the dialog must not read through it.
    Document other(reinterpret_cast<PDDoc>(0x1234));
    std::unique_ptr<ReaderMessageDialog> first(mFixture.Factory().CreateReaderMessageDialog(gDocument));
    std::unique_ptr<ReaderMessageDialog> second(mFixture.Factory().CreateReaderMessageDialog(other));
    EXPECT_NE(dynamic_cast<MessageDialogQt*>(first.get()), nullptr);
    EXPECT_NE(dynamic_cast<MessageDialogQt*>(second.get()), nullptr);
    // Cast by name, the dialog answers both interfaces.
    auto* qt = dynamic_cast<MessageDialogQt*>(first.get());
    // qt_metacast returns an untyped pointer. With two interfaces as bases, each has its own place
    // within the object, so the address for each name must match what static_cast gives for that
    // base.
    EXPECT_EQ(qt->qt_metacast("ReaderMessageDialog"), static_cast<ReaderMessageDialog*>(qt));
    EXPECT_EQ(qt->qt_metacast("MessageDialog"), static_cast<MessageDialog*>(qt));
}

TEST_F(MessageDialogWindowTest, HostAlertShowsTheTextWithOneOkButtonAndNoWindow)
{
    std::unique_ptr<MessageDialog> dialog(mFixture.Factory().CreateMessageDialog());
    bool modalShown = false;
    {
        // Here the answer is expected not to be used. Should a window open after all, it is
        // recorded and closed, so that the test fails instead of waiting for a click.
        ModalAnswer watch([&](QWidget& window) {
            modalShown = true;
            window.close();
        });
        // With false as the second argument the text goes to the host's alert; the tests above
        // pass true and get the Qt box.
        dialog->DisplayMessage(vbs::StringBase<char>("Host error \xC3\xBC text"), false);
        // Lets pending events run, so that a window opened without blocking would still be noticed
        // before the check.
        QApplication::processEvents();
        EXPECT_FALSE(watch.Answered());
    }
    EXPECT_FALSE(modalShown);
    auto* qt = dynamic_cast<MessageDialogQt*>(dialog.get());
    EXPECT_FALSE(qt->isVisible());
    // One line of output for one alert, with the two UTF-8 bytes of the umlaut unchanged.
    EXPECT_EQ(mFixture.TakeHostOutput(), "alert (stop): Host error \xC3\xBC text [OK]\n");
}

}  // namespace
