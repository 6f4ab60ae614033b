// The security settings dialog, driven on the active modal widget with a
// document of the stand-in host and a key file in a temporary configuration:
// the passwords shown (checked against passwords derived independently) and
// hidden again, also when the dialog closes; failures of the password source
// and of the host as message 23; the permissions dialog behind "&Set"; OK
// against Cancel and the window's close; the compatibility level chosen in
// the dialog, checked with qpdf in the protected file.
#include "ui/SecurityDialogQt.h"

#include "base/ByteBuffer.h"
#include "plugin/AbstractMessageHandler.h"
#include "plugin/Atoms.h"
#include "plugin/Document.h"
#include "plugin/Packager.h"
#include "plugin/PlimoSettings.h"
#include "plugin/PlugIn.h"
#include "sdk/PIHeaders.h"

#include "host/core/HostError.h"
#include "host/core/HostObjects.h"
#include "host/core/HostTables.h"

#include "DialogFixture.h"
#include "HostDocuments.h"
#include "ModalDriver.h"
#include "SystemLogCapture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using uitest::ModalAnswer;

// A test key; its passwords may be seen in this test only.
const char kKeyHex[] = "0f1e2d3c4b5a69788796a5b4c3d2e1f000112233445566778899aabbccddeeff";

// One password row as the author sees it.
struct Row {
    // A default Row passes neither check: ExpectHidden wants the placeholder text and a masked
    // field, ExpectShown wants an enabled one. A row whose controls were not found therefore fails
    // the test instead of passing quietly.
    std::string text;
    bool masked = false;
    bool enabled = false;
    bool readOnly = false;
    bool visible = true;  // the button's property "Vexa:PwdVisible"
    std::string button;
    bool buttonEnabled = false;
};

// Copies the state of one row by value, so a test can compare it after the dialog has gone. Both
// tab pages can be read at any time, because the children are found by object name and not by what
// is on screen.
Row ReadRow(QWidget& dialog, bool owner)
{
    Row row;
    auto* field = uitest::ChildOf<QLineEdit>(dialog, owner ? "ownerPassword" : "userPassword");
    auto* button = uitest::ChildOf<QPushButton>(dialog, owner ? "viewOwner" : "viewUser");
    if (!field || !button)
        return row;
    row.text = field->text().toStdString();
    // Only the Password echo mode counts as masked; any other mode reads as shown.
    row.masked = field->echoMode() == QLineEdit::Password;
    row.enabled = field->isEnabled();
    row.readOnly = field->isReadOnly();
    // A property that was never set yields an invalid QVariant, which also reads as false.
    row.visible = button->property("Vexa:PwdVisible").toBool();
    row.button = button->text().toStdString();
    row.buttonEnabled = button->isEnabled();
    return row;
}

// The hidden state after the first toggle.
void ExpectHidden(const Row& row, const std::string& button = "View")
{
    // Hiding replaces the text itself and does not merely mask it, so the field no longer holds
    // the password. The fixed placeholder also gives away nothing about the password's length.
    EXPECT_EQ(row.text, "NoNoNo");
    EXPECT_TRUE(row.masked);
    EXPECT_FALSE(row.enabled);
    EXPECT_TRUE(row.readOnly);
    EXPECT_FALSE(row.visible);
    // The label tells whether a toggle has run. A fresh dialog has "&View" and "Vie&w" with their
    // mnemonics, while a row that was toggled back has plain "View", the default here.
    EXPECT_EQ(row.button, button);
}

// A shown row is enabled but still read-only: the password can be selected and copied, not edited.
void ExpectShown(const Row& row, const std::string& password)
{
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both values on failure, and with
    // them a password in the test output.
    EXPECT_TRUE(row.text == password) << "the row does not show the derived password";
    EXPECT_FALSE(row.masked);
    EXPECT_TRUE(row.enabled);
    EXPECT_TRUE(row.readOnly);
    EXPECT_TRUE(row.visible);
    EXPECT_EQ(row.button, "Hide");
}

// Clicks `name`; a message box that opens meanwhile is read and closed with
// OK. Its text, or empty when none opened.
std::string ClickAndReadMessage(QWidget& dialog, const char* name)
{
    std::string message;
    // Must be in place before the click, since a modal box runs its own event loop inside Click,
    // which comes back only once the box is closed. If no box opens, the callback never runs and
    // the message stays empty.
    ModalAnswer box([&](QWidget& window) {
        message = uitest::TextOf(window, "message").toStdString();
        uitest::ClickButton(window, QDialogButtonBox::Ok);
    });
    uitest::Click(dialog, name);
    return message;
}

// Clicks "&Set" and hands the permissions dialog to `answer`.
void InPermissionsDialog(QWidget& dialog, const std::function<void(QWidget&)>& answer)
{
    ModalAnswer permissions([&](QWidget& window) {
        // A non-fatal check, so the answer below still runs and closes a window of the wrong name;
        // otherwise the click would stay blocked in its event loop.
        EXPECT_EQ(window.objectName(), "FrmPermissions");
        answer(window);
    });
    uitest::Click(dialog, "viewPermissions");
    // Here a dialog that does not open is a failure, unlike in ClickAndReadMessage, where no
    // message box is a valid result.
    EXPECT_TRUE(permissions.Answered());
}

// Only the fixed beginning of the message. The reason and a closing ")" follow it, so a full text
// is this prefix, for example the host's error text, then ")".
const std::string kMessage23 =
    "\nThe password cannot be shown because it could not be produced.\n\n(";

// A document of the in-process host, the plug-in's dialog factory, and a
// temporary configuration with the test key.
class SecurityDialogQtTest : public ::testing::Test {
protected:
    void SetUp() override { SetUpFor("en_US"); }

    // Does the whole preparation for one locale; the fixtures differ only in the locale that they
    // pass. The ASSERT lines leave this function early, and TearDown then still runs, so it has to
    // cope with members that were never filled.
    void SetUpFor(const char* locale)
    {
        // The host fixture comes first, as the atoms, the menu and the document below all use the
        // host's calls.
        mpFixture.reset(new uitest::DialogFixture(locale, false));
        Atoms::Init();
        AVMenubar menubar = AVAppGetMenubar();
        AVToolBar toolbar = AVAppGetToolBar();
        PlugIn::msPlugIn.SetupMenu(menubar, toolbar);
        ASSERT_NE(PlugIn::msPlugIn.GetDialogFactory(), nullptr);
        // The settings are a static object that outlives a test. Dropping it keeps values read
        // under another test's temporary configuration from reaching this one.
        ResetSettings();
        testsupport::WriteKeyFile(mConfig.Path(), kKeyHex);
        const std::string path = mWork.File("sample.pdf");
        testhost::WriteSamplePdf(path, "sample");
        mDoc = testhost::Open(path);
        ASSERT_NE(mDoc, nullptr);
        const std::string id = testhost::PermanentId(mDoc);
        ASSERT_FALSE(id.empty());
        // The expected passwords come from the key, the role word and the document's permanent
        // identifier, without going through the dialog. With the same key and document, only the
        // role makes the two differ.
        mUser = testsupport::DerivedPassword(kKeyHex, "user", id);
        mOwner = testsupport::DerivedPassword(kKeyHex, "owner", id);
        ASSERT_EQ(mUser.size(), 32u);
        // Were both equal, a dialog that swapped the two rows would still pass the tests.
        ASSERT_NE(mUser, mOwner);
        // Cleared last, so that TearDown judges only what the test itself caused to be logged.
        plugintest::CapturedSystemLog().clear();
    }

    void TearDown() override
    {
        // No password went to the system log.
        for (const auto& line : plugintest::CapturedSystemLog()) {
            // A substring search, so a password embedded in a longer log line is found as well.
            EXPECT_EQ(line.second.find(mUser), std::string::npos) << "a password was logged";
            EXPECT_EQ(line.second.find(mOwner), std::string::npos) << "a password was logged";
        }
        // Null when SetUpFor stopped before the document was open, or when a test failed to reopen
        // it.
        if (mDoc)
            PDDocClose(mDoc);
        // The plug-in is stopped while the host fixture still stands; the fixture goes only after
        // it.
        PlugIn::msPlugIn.Stop();
        mpFixture.reset();
        ResetSettings();
    }

    static void ResetSettings()
    {
        // Deleting a null pointer does nothing, so this may be called whether or not settings were
        // created. The pointer has to be cleared too, or the next use would reach a deleted
        // object.
        delete PlimoSettings::mpPlimoSettings;
        PlimoSettings::mpPlimoSettings = nullptr;
    }
    // Built from the temporary directory and not from the environment, so it keeps naming this
    // file even where a test points XDG_CONFIG_HOME elsewhere.
    std::string KeyPath() const { return mConfig.File("PlimoPdf/password.key"); }
    void WriteKey(const std::string& text, mode_t mode)
    {
        // The mode is set in a separate step after writing, because chmod is not subject to the
        // umask. A mode such as 0644 thus holds exactly, whatever the umask of the test run.
        testsupport::WriteFile(KeyPath(), text + "\n");
        ::chmod(KeyPath().c_str(), mode);
    }

    // Shows the dialog of the plug-in's factory on `document`; `answer` acts
    // on it; `after` sees the dialog once Show has returned, before it is
    // deleted. Returns what Show answered.
    bool Run(Document& document, bool editable, bool showPasswords,
             const std::function<void(QWidget&)>& answer,
             const std::function<void(QWidget&)>& after = nullptr)
    {
        // Owns the dialog until the end of this function. That leaves it alive after Show has
        // returned, so `after` can look at the closed window.
        std::unique_ptr<SecurityDialog> dialog(
            PlugIn::msPlugIn.GetDialogFactory()->CreateSecurityDialog());
        // The factory answers the plain interface; the cast gives the Qt class, which `after` can
        // take as a QWidget.
        auto* qt = dynamic_cast<SecurityDialogQt*>(dialog.get());
        EXPECT_NE(qt, nullptr);
        if (!qt)
            return false;
        // Registered before Show, which blocks until the dialog is closed. Each `answer` therefore
        // has to close the dialog as its last act.
        ModalAnswer modal(answer);
        const bool accepted = dialog->Show(&document, editable, showPasswords);
        EXPECT_TRUE(modal.Answered());
        if (after)
            after(*qt);
        return accepted;
    }

    std::unique_ptr<uitest::DialogFixture> mpFixture;
    testsupport::TempDir mConfig;
    testsupport::TempDir mWork;
    // Declared after mConfig, because its initialiser reads that path. Members are destroyed in
    // reverse order, so the variable is released before the directory it names.
    testsupport::ScopedEnv mXdg{"XDG_CONFIG_HOME", mConfig.Path().c_str()};
    PDDoc mDoc = nullptr;
    std::string mUser;
    std::string mOwner;
};

TEST_F(SecurityDialogQtTest, OpensOnTheEncryptionPageWithBothRowsHidden)
{
    Document document(mDoc);
    std::string objectName;
    std::string title;
    QSize size;
    // These start values are the opposite of what is expected below, or impossible like page -1.
    // If the callback never ran, the checks would fail.
    bool contextHelp = true;
    bool hasParent = true;
    bool hasIcon = false;
    int page = -1;
    std::vector<std::string> pages;
    Row user;
    Row owner;
    std::vector<std::string> firstPage;
    std::vector<std::string> secondPage;
    EXPECT_FALSE(Run(document, true, true, [&](QWidget& dialog) {
        objectName = dialog.objectName().toStdString();
        title = dialog.windowTitle().toStdString();
        size = dialog.size();
        contextHelp = dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint);
        hasParent = dialog.parentWidget() != nullptr;
        hasIcon = !dialog.windowIcon().isNull();
        if (auto* tabs = uitest::ChildOf<QTabWidget>(dialog, "tabWidget")) {
            page = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i)
                pages.push_back(tabs->tabText(i).toStdString());
        }
        user = ReadRow(dialog, false);
        owner = ReadRow(dialog, true);
        // What the tab key visits on each page.
        firstPage = uitest::TabVisits(dialog, "viewPermissions");
        if (auto* tabs = uitest::ChildOf<QTabWidget>(dialog, "tabWidget")) {
            // The second page has to be current before its tab order is walked, since controls on
            // a page that is not shown take no focus.
            tabs->setCurrentIndex(1);
            secondPage = uitest::TabVisits(dialog, "tabWidget");
        }
        uitest::ExpectHeaderSpans(dialog);
        uitest::ClickButton(dialog, QDialogButtonBox::Cancel);
    }));
    EXPECT_EQ(objectName, "FrmSecurity");
    EXPECT_EQ(title, "VEXAMONT Carobel PDF");
    EXPECT_EQ(size, QSize(615, 598));
    EXPECT_FALSE(contextHelp);
    EXPECT_FALSE(hasParent);
    EXPECT_TRUE(hasIcon);
    EXPECT_EQ(page, 0);
    EXPECT_EQ(pages, (std::vector<std::string>{"Encryption settings", "Plaintext passwords"}));
    ExpectHidden(user, "&View");
    ExpectHidden(owner, "Vie&w");
    EXPECT_TRUE(user.buttonEnabled);
    EXPECT_TRUE(owner.buttonEnabled);
    // The form's order: viewPermissions, buttonBox, tabWidget, userPassword,
    // viewUser, ownerPassword, viewOwner; disabled fields and the other
    // page's controls take no focus.
    EXPECT_EQ(firstPage, (std::vector<std::string>{"viewPermissions", "buttonBox", "tabWidget"}));
    // The walk starts at tabWidget, goes on to the two view buttons and then wraps round to the
    // start of the form's order. There viewPermissions lies on the hidden page and is skipped,
    // which leaves buttonBox as the last stop.
    EXPECT_EQ(secondPage, (std::vector<std::string>{"tabWidget", "viewUser", "viewOwner", "buttonBox"}));
}

TEST_F(SecurityDialogQtTest, ViewShowsTheDerivedPasswordsAndHideHidesThemWithoutAsking)
{
    Document document(mDoc);
    std::vector<Row> user;
    std::vector<Row> owner;
    std::vector<std::string> messages;
    EXPECT_TRUE(Run(document, true, true, [&](QWidget& dialog) {
        messages.push_back(ClickAndReadMessage(dialog, "viewUser"));
        user.push_back(ReadRow(dialog, false));
        // The other row is read after each click as well, to show that toggling one leaves its
        // neighbour alone.
        owner.push_back(ReadRow(dialog, true));
        messages.push_back(ClickAndReadMessage(dialog, "viewOwner"));
        owner.push_back(ReadRow(dialog, true));
        // Hiding asks nothing: without the key it still works.
        testsupport::RemoveTree(KeyPath());
        // With the key file gone, any request for a password here would open a message box and
        // leave a text in `messages`.
        messages.push_back(ClickAndReadMessage(dialog, "viewUser"));
        user.push_back(ReadRow(dialog, false));
        owner.push_back(ReadRow(dialog, true));
        // The file must be back with mode 0600 before the next click, which has to derive the
        // password anew.
        WriteKey(kKeyHex, 0600);
        // Shown again: the source is asked again.
        messages.push_back(ClickAndReadMessage(dialog, "viewUser"));
        user.push_back(ReadRow(dialog, false));
        uitest::ClickButton(dialog, QDialogButtonBox::Ok);
    }));
    // Compares the number of entries too: four clicks, and none of them opened a message box.
    EXPECT_EQ(messages, std::vector<std::string>(4, std::string()));
    ASSERT_EQ(user.size(), 3u);
    ASSERT_EQ(owner.size(), 3u);
    ExpectShown(user[0], mUser);
    ExpectHidden(owner[0], "Vie&w");  // the rows are independent
    ExpectShown(owner[1], mOwner);
    // The label is now "View" without a mnemonic, because this row has been shown and hidden once.
    // The owner row in the earlier check was untouched and so still had "Vie&w".
    ExpectHidden(user[1]);
    ExpectShown(owner[2], mOwner);
    ExpectShown(user[2], mUser);
}

TEST_F(SecurityDialogQtTest, PasswordsAreGoneFromTheDialogWhicheverWayItCloses)
{
    const std::vector<std::pair<const char*, std::function<void(QWidget&)>>> ways = {
        {"OK", [](QWidget& d) { uitest::ClickButton(d, QDialogButtonBox::Ok); }},
        {"Cancel", [](QWidget& d) { uitest::ClickButton(d, QDialogButtonBox::Cancel); }},
        {"close", [](QWidget& d) { d.close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.first);
        Document document(mDoc);
        Row shownUser;
        Row shownOwner;
        Row user;
        Row owner;
        bool leftInAField = true;
        // The result is not checked here, as it differs by the way of closing: OK gives true, the
        // other two give false.
        Run(document, true, true,
            [&](QWidget& dialog) {
                ClickAndReadMessage(dialog, "viewUser");
                ClickAndReadMessage(dialog, "viewOwner");
                // Read before closing, so the checks below can prove that there was a password to
                // remove.
                shownUser = ReadRow(dialog, false);
                shownOwner = ReadRow(dialog, true);
                way.second(dialog);
            },
            [&](QWidget& dialog) {
                EXPECT_FALSE(dialog.isVisible());
                user = ReadRow(dialog, false);
                owner = ReadRow(dialog, true);
                // The flag starts as true and is cleared only here, so a callback that is not
                // reached counts as a failure.
                leftInAField = false;
                // Looks through every line edit below the dialog, not just the two known rows, so
                // a copy in some further field would be found.
                for (QLineEdit* field : dialog.findChildren<QLineEdit*>())
                    if (field->text().toStdString() == mUser || field->text().toStdString() == mOwner)
                        leftInAField = true;
            });
        ExpectShown(shownUser, mUser);
        ExpectShown(shownOwner, mOwner);
        ExpectHidden(user);
        ExpectHidden(owner);
        EXPECT_FALSE(leftInAField) << "a password stayed in a field";
    }
}

TEST_F(SecurityDialogQtTest, ViewButtonsWorkOnlyWhenEditableAndOfferingPasswords)
{
    struct Case {
        bool editable;
        bool showPasswords;
    };
    // The three combinations in which at least one condition is missing; the tests above cover
    // both being true.
    for (const Case& c : {Case{true, false}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(std::string(c.editable ? "editable" : "not editable") +
                     (c.showPasswords ? ", passwords" : ", no passwords"));
        Document document(mDoc);
        Row user;
        Row owner;
        std::string messages;
        EXPECT_TRUE(Run(document, c.editable, c.showPasswords, [&](QWidget& dialog) {
            messages += ClickAndReadMessage(dialog, "viewUser");
            messages += ClickAndReadMessage(dialog, "viewOwner");
            user = ReadRow(dialog, false);
            owner = ReadRow(dialog, true);
            uitest::ClickButton(dialog, QDialogButtonBox::Ok);
        }));
        EXPECT_EQ(messages, "");
        EXPECT_FALSE(user.buttonEnabled);
        EXPECT_FALSE(owner.buttonEnabled);
        // The untouched label with its mnemonic shows that the clicks on the disabled buttons did
        // not even start a toggle.
        ExpectHidden(user, "&View");
        ExpectHidden(owner, "Vie&w");
    }
}

TEST_F(SecurityDialogQtTest, ARefusedKeyFileShowsMessage23WithItsReasonAndTheRowStaysHidden)
{
    struct Case {
        const char* name;
        const char* key;  // null: no key file
        mode_t mode;
        const char* words;
    };
    const std::vector<Case> cases = {
        {"readable by others", kKeyHex, 0644, "can be read by other users"},
        {"not a key", "12345", 0600, "64 hexadecimal digits"},
        {"missing", nullptr, 0600, "does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed for each case, so neither the content nor the mode of the previous file carries
        // over, and the case without a key really has none.
        testsupport::RemoveTree(KeyPath());
        if (c.key)
            WriteKey(c.key, c.mode);
        for (const char* button : {"viewUser", "viewOwner"}) {
            SCOPED_TRACE(button);
            const bool owner = std::string(button) == "viewOwner";
            Document document(mDoc);
            std::string message;
            Row row;
            EXPECT_TRUE(Run(document, true, true, [&](QWidget& dialog) {
                message = ClickAndReadMessage(dialog, button);
                row = ReadRow(dialog, owner);
                uitest::ClickButton(dialog, QDialogButtonBox::Ok);
            }));
            // Searching backwards from position 0 can match only at the start, so this asks
            // whether the message begins with the prefix.
            EXPECT_EQ(message.rfind(kMessage23, 0), 0u) << message;
            EXPECT_NE(message.find(KeyPath()), std::string::npos) << message;
            EXPECT_NE(message.find(c.words), std::string::npos) << message;
            EXPECT_EQ(message.back(), ')');
            // Checked against plain "View" for both buttons: the failed attempt has already
            // replaced the label and its mnemonic, although no password was shown.
            ExpectHidden(row);
        }
        // Showing never makes a key.
        EXPECT_EQ(testsupport::FileExists(KeyPath()), c.key != nullptr);
    }
}

// The identifier call raises, as a host error.
ASInt32 RaisingGetID(PDDoc, ASInt16, ASUns8*, ASInt32)
{
    // Raise leaves through the host's error mechanism and does not come back, hence no return
    // value.
    acrohost::Raise(acrohost::kErrBadParameter, "test");
}

TEST_F(SecurityDialogQtTest, AHostErrorWhileAskingIsShownAsMessage23AndTheDialogGoesOn)
{
    // Replaced only now, after SetUpFor has already read the document's identifier.
    HOST_SET_ENTRY(testhost::Table(HFTId::PDModel), PDDocGetID, &RaisingGetID);
    Document document(mDoc);
    document.Permissions = 0x4;
    std::string message;
    Row row;
    std::string second;
    EXPECT_TRUE(Run(document, true, true, [&](QWidget& dialog) {
        message = ClickAndReadMessage(dialog, "viewOwner");
        row = ReadRow(dialog, true);
        // The loop goes on: the permissions dialog still opens.
        InPermissionsDialog(dialog, [](QWidget& permissions) {
            uitest::Choose(permissions, "printing", 2);
            uitest::ClickButton(permissions, QDialogButtonBox::Ok);
        });
        // A second failure in the same dialog must give the same text, which shows that the first
        // one left nothing behind.
        second = ClickAndReadMessage(dialog, "viewUser");
        uitest::ClickButton(dialog, QDialogButtonBox::Ok);
    }));
    // The host's text for the error that it raised.
    char hostText[256] = {};
    ASGetErrorString(acrohost::kErrBadParameter, hostText, sizeof(hostText));
    ASSERT_NE(std::string(hostText), "");
    EXPECT_EQ(message, kMessage23 + hostText + ")");
    EXPECT_EQ(second, message);
    ExpectHidden(row);
    // Printing choice 2 adds 0x800 to the 0x4 that was set at the start, giving 0x804. The failed
    // views did not stop OK from handing this back.
    EXPECT_EQ(document.Permissions, 0x804u);
}

// ---- OK against Cancel and the window's close ----------------------------

TEST_F(SecurityDialogQtTest, OkHandsTheCopyBackAndCancelOrCloseChangeNothing)
{
    // The last three fields are what the document holds after Show: its Permissions,
    // AcrobatVersion and Version. Each case starts from 0x1000, 7 and 4. In the first one,
    // printing choice 2 adds 0x804, so 0x1000 becomes 0x1804, the level goes from 7 to 6, and the
    // store step raises Version from 4 to 6.
    struct Case {
        const char* name;
        bool editable;
        bool okInPermissions;
        std::function<void(QWidget&)> close;
        bool accepted;
        std::uint32_t permissions;
        std::uint32_t level;
        std::uint32_t version;
    };
    auto ok = [](QWidget& d) { uitest::ClickButton(d, QDialogButtonBox::Ok); };
    auto cancel = [](QWidget& d) { uitest::ClickButton(d, QDialogButtonBox::Cancel); };
    auto close = [](QWidget& d) { d.close(); };
    const std::vector<Case> cases = {
        {"OK", true, true, ok, true, 0x1804, 6, 6},
        {"OK, permissions cancelled", true, false, ok, true, 0x1000, 7, 6},
        // Not editable: the store step is skipped, permission changes come back.
        {"OK, not editable", false, true, ok, true, 0x1804, 6, 4},
        {"Cancel", true, true, cancel, false, 0x1000, 7, 4},
        {"close", true, true, close, false, 0x1000, 7, 4},
        {"close, not editable", false, true, close, false, 0x1000, 7, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document document(mDoc);
        document.Permissions = 0x1000;
        document.AcrobatVersion = 7;
        document.Version = 4;
        document.DontShowDefaultPwdDlg = true;
        // A value that none of the checks expects, so a visit that does not take place is noticed.
        int seenLevel = -2;
        int seenPrinting = -2;
        bool accepted = Run(document, c.editable, true, [&](QWidget& dialog) {
            InPermissionsDialog(dialog, [&](QWidget& permissions) {
                uitest::Choose(permissions, "compatibility", 6);
                uitest::Choose(permissions, "printing", 2);
                uitest::ClickButton(permissions, c.okInPermissions ? QDialogButtonBox::Ok
                                                                    : QDialogButtonBox::Cancel);
            });
            // A second visit starts from what the first one left.
            InPermissionsDialog(dialog, [&](QWidget& permissions) {
                seenLevel = uitest::ChosenValue(permissions, "compatibility");
                seenPrinting = uitest::ChosenValue(permissions, "printing");
                // This visit changes nothing, and closing it must not undo the choices that the
                // first visit left in the dialog's copy.
                permissions.close();
            });
            c.close(dialog);
        });
        EXPECT_EQ(accepted, c.accepted);
        // Depends only on how the permissions dialog was closed. Even where the security dialog is
        // later cancelled, the second visit sees 6, while the caller's document keeps 7.
        EXPECT_EQ(seenLevel, c.okInPermissions ? 6 : 7);
        EXPECT_EQ(seenPrinting, c.okInPermissions ? 2 : 0);
        EXPECT_EQ(document.Permissions, c.permissions);
        EXPECT_EQ(document.AcrobatVersion, c.level);
        EXPECT_EQ(document.Version, c.version);
        // Set before the dialog opened and not touched in it, so it has to survive the copy there
        // and back, as must the document handle.
        EXPECT_TRUE(document.DontShowDefaultPwdDlg);
        EXPECT_EQ(document.PdDoc, mDoc);
    }
}

TEST_F(SecurityDialogQtTest, ViewRecomputesTheSettingsVersionOfTheCopyOnly)
{
    // The store step of a view button reaches the caller only through OK.
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "OK" : "Cancel");
        Document document(mDoc);
        document.Version = 3;
        Run(document, true, true, [&](QWidget& dialog) {
            ClickAndReadMessage(dialog, "viewUser");
            uitest::ClickButton(dialog, accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        });
        // With Cancel the caller keeps 3, although the view button has already run on the dialog's
        // copy; with OK the recomputed 6 arrives.
        EXPECT_EQ(document.Version, accept ? 6u : 3u);
    }
}

TEST_F(SecurityDialogQtTest, CastByNameAnswersTheInterface)
{
    std::unique_ptr<SecurityDialog> dialog(
        PlugIn::msPlugIn.GetDialogFactory()->CreateSecurityDialog());
    auto* qt = dynamic_cast<SecurityDialogQt*>(dialog.get());
    ASSERT_NE(qt, nullptr);
    // The interface may lie at another address within the object than the QObject part. The cast
    // by name must therefore return the adjusted pointer, and the static_cast supplies the address
    // to compare with.
    EXPECT_EQ(qt->qt_metacast("SecurityDialog"), static_cast<SecurityDialog*>(qt));
    EXPECT_EQ(qt->qt_metacast("SecurityDialogQt"), static_cast<void*>(qt));
    EXPECT_STREQ(qt->metaObject()->className(), "SecurityDialogQt");
}

class SecurityDialogGermanTest : public SecurityDialogQtTest {
protected:
    void SetUp() override { SetUpFor("de_DE"); }
};

TEST_F(SecurityDialogGermanTest, TextsAreGerman)
{
    Document document(mDoc);
    // Filled in a fixed order that the expected list repeats: title, two tabs, three buttons, one
    // label, then the user button after showing and after hiding.
    std::vector<std::string> texts;
    Run(document, true, true, [&](QWidget& dialog) {
        texts.push_back(dialog.windowTitle().toStdString());
        if (auto* tabs = uitest::ChildOf<QTabWidget>(dialog, "tabWidget"))
            for (int i = 0; i < tabs->count(); ++i)
                texts.push_back(tabs->tabText(i).toStdString());
        for (const char* name : {"viewPermissions", "viewUser", "viewOwner"})
            if (auto* button = uitest::ChildOf<QPushButton>(dialog, name))
                texts.push_back(button->text().toStdString());
        texts.push_back(uitest::TextOf(dialog, "label_9").toStdString());
        ClickAndReadMessage(dialog, "viewUser");
        texts.push_back(ReadRow(dialog, false).button);
        // The second click hides the row again; its label then comes back without the mnemonic,
        // "Anzeigen" instead of "A&nzeigen".
        ClickAndReadMessage(dialog, "viewUser");
        texts.push_back(ReadRow(dialog, false).button);
        uitest::ClickButton(dialog, QDialogButtonBox::Cancel);
    });
    // The umlauts are written as UTF-8 bytes. A hex escape swallows every hex digit that follows
    // it, so a text with a letter from a to f right after one must be split into two literals.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "VEXAMONT Carobel PDF", "Verschl\xC3\xBCsselungseinstellungen",
                         "Passw\xC3\xB6rter im Klartext", "&Festlegen", "A&nzeigen", "An&zeigen",
                         "Besitzerpasswort", "Ausblenden", "Anzeigen"}));
}

// The password source's reason reads German too; the path in it stays byte
// for byte, a "%" sign and a non-ASCII letter included.
TEST_F(SecurityDialogGermanTest, ARefusedKeyFileShowsItsReasonInGerman)
{
    // QString::arg would take "%1" and "%2" for placeholders if the path were already in the text
    // when another argument is filled in. The message would then show a changed path.
    const std::string config = mConfig.File("Einstellungen %2 %1 \xC3\xBC");
    ::mkdir(config.c_str(), 0700);
    ::mkdir((config + "/PlimoPdf").c_str(), 0700);
    const std::string key = config + "/PlimoPdf/password.key";
    // Overrides the fixture's value for this test only; being local, it is undone before TearDown
    // runs.
    testsupport::ScopedEnv xdg("XDG_CONFIG_HOME", config.c_str());
    struct Case {
        const char* name;
        mode_t mode;  // 0: no key file
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"missing", 0,
         "Die Schl\xC3\xBCsseldatei \xE2\x80\x9E" + key + "\xE2\x80\x9C ist nicht vorhanden."},
        {"readable by others", 0644,
         "Die Schl\xC3\xBCsseldatei \xE2\x80\x9E" + key +
             "\xE2\x80\x9C ist f\xC3\xBCr andere Benutzer lesbar; nur ihr Eigent\xC3\xBCmer darf "
             "sie lesen k\xC3\xB6nnen (Modus 0600)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops settings left over from SetUpFor or from the previous case, which may belong to
        // another configuration or key file.
        ResetSettings();
        testsupport::RemoveTree(key);
        if (c.mode) {
            testsupport::WriteFile(key, std::string(kKeyHex) + "\n");
            ::chmod(key.c_str(), c.mode);
        }
        Document document(mDoc);
        std::string message;
        Run(document, true, true, [&](QWidget& dialog) {
            message = ClickAndReadMessage(dialog, "viewUser");
            uitest::ClickButton(dialog, QDialogButtonBox::Cancel);
        });
        // Compares the complete message, so a single altered byte in the path fails here, not just
        // a missing reason.
        EXPECT_EQ(message,
                  "\nDas Passwort kann nicht angezeigt werden, weil es nicht erzeugt werden konnte."
                  "\n\n(" + c.reason + ")");
    }
}

// ---- The compatibility level in the protected file --------------------------

// Reports nothing; counts what it was told.
class CountingHandler : public AbstractMessageHandler {
public:
    // The count lives in the test and is held by reference, so it can be read without keeping hold
    // of the handler, which is passed to the Packager.
    explicit CountingHandler(int& reports) : mReports(reports) {}
    void ShowMsgEncrypting(const vbs::StringBase<char>&) override { ++mReports; }
    void ShowLastError() override { ++mReports; }
    void ShowMsgModifySettings(const vbs::StringBase<char>&) override { ++mReports; }
    // Not counted: showing the passwords is no error report, and the test expects zero reports.
    void ShowPasswords(const SecureByteBuffer&, const SecureByteBuffer&) override {}

private:
    int& mReports;
};

// Returns the first capture group of the first match, so "R = (\d+)" on a line "R = 4" gives "4".
// Without a match the result is empty, which equals none of the expected values and so fails the
// caller's check.
std::string Field(const std::string& text, const std::string& pattern)
{
    std::smatch match;
    if (std::regex_search(text, match, std::regex(pattern)))
        return match[1].str();
    return std::string();
}

TEST_F(SecurityDialogQtTest, TheChosenCompatibilityLevelReachesTheProtectedFile)
{
    struct Case {
        int level;
        const char* method;      // qpdf's encryption method
        const char* pdfVersion;  // pdfinfo's
    };
    for (const Case& c : {Case{6, "RC4", "1.5"}, Case{7, "AESv2", "1.6"}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        Document document(mDoc);
        int reports = 0;
        // Created before the dialog runs and given the same document, so Protect and Save below
        // work with what OK has handed back.
        Packager packager(document, new CountingHandler(reports));
        ASSERT_TRUE(packager.CheckForSaving());
        // The level that the dialog did not start from.
        document.AcrobatVersion = c.level == 6 ? 7 : 6;
        EXPECT_TRUE(Run(document, true, true, [&](QWidget& dialog) {
            InPermissionsDialog(dialog, [&](QWidget& permissions) {
                uitest::Choose(permissions, "compatibility", c.level);
                // Printing choice 1 is what sets the 0x4 expected in the file's P value below.
                uitest::Choose(permissions, "printing", 1);
                uitest::ClickButton(permissions, QDialogButtonBox::Ok);
            });
            uitest::ClickButton(dialog, QDialogButtonBox::Ok);
        }));
        // Fatal, because the checks on the protected file mean nothing if the chosen level did not
        // get this far.
        ASSERT_EQ(document.AcrobatVersion, static_cast<std::uint32_t>(c.level));
        ASSERT_TRUE(packager.Protect());
        const std::string target = mWork.File("protected" + std::to_string(c.level) + ".pdf");
        ASPathName path = acrohost::NewPathName(target);
        // Non-fatal, so the path name is released below even when saving fails.
        EXPECT_TRUE(packager.Save(path));
        ASFileSysReleasePath(nullptr, path);
        EXPECT_EQ(reports, 0);

        const auto shown =
            testsupport::RunCommand({"qpdf", "--show-encryption", "--password=" + mUser, target});
        EXPECT_EQ(shown.exitCode, 0) << shown.err;
        // Both levels give the same revision and 128 bits; they differ only in the stream method
        // and the PDF version.
        EXPECT_EQ(Field(shown.out, "R = (\\d+)"), "4");
        EXPECT_EQ(Field(shown.out, "stream encryption method: (\\w+)"), c.method) << shown.out;
        // qpdf prints P as a signed 32-bit number. 0xFFFFF2C0 with 0x4 added is 0xFFFFF2C4, which
        // reads as -3388; without the cast, the text would be a large positive number.
        EXPECT_EQ(Field(shown.out, "P = (-?\\d+)"),
                  std::to_string(static_cast<std::int32_t>(0xFFFFF2C0u | 0x4)));
        const auto json = testsupport::RunCommand(
            {"qpdf", "--json", "--json-key=encrypt", "--password=" + mUser, target});
        EXPECT_EQ(Field(json.out, "\"bits\": (\\d+)"), "128");
        const auto info = testsupport::RunCommand({"pdfinfo", "-upw", mUser, target});
        EXPECT_EQ(info.exitCode, 0) << info.err;
        EXPECT_EQ(Field(info.out, "PDF version: *([0-9.]+)"), c.pdfVersion);
        // Run without a password, so the check has to fail; success would mean that the file opens
        // for anyone.
        EXPECT_NE(testsupport::RunCommand({"qpdf", "--check", target}).exitCode, 0);

        // Reopened for the next level.
        PDDocClose(mDoc);
        // The new handle goes into the member, so the next round builds its Document on it and
        // TearDown closes the last one.
        mDoc = testhost::Open(mWork.File("sample.pdf"));
    }
}

}  // namespace
