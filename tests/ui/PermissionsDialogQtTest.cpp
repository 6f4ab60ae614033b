// The permissions and compatibility dialog, driven on the active modal
// widget: the permission bits shown in the lists and boxes, the bits the
// author's choices give, the boxes' coupling, the compatibility level, OK
// against Cancel and the window's close, the window and its texts.
#include "ui/PermissionsDialogQt.h"

#include "plugin/Document.h"

#include "DialogFixture.h"
#include "ModalDriver.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using uitest::ChosenValue;
using uitest::ModalAnswer;

// Permission values are compared as hex text so that a failure prints bits that can be read, such
// as 0x804 instead of 2052.
std::string Hex(std::uint32_t value)
{
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

// What the dialog showed when it opened.
struct Shown {
    // The start value -2 is neither an entry's value nor the -1 that ChosenValue gives for no
    // choice, so a reading that never took place shows up in the comparison.
    int compatibility = -2;
    int printing = -2;
    int changes = -2;
    bool copying = false;
    bool accessibility = false;
    bool accessibilityEnabled = false;
};

Shown Read(QWidget& dialog)
{
    Shown shown;
    shown.compatibility = ChosenValue(dialog, "compatibility");
    shown.printing = ChosenValue(dialog, "printing");
    shown.changes = ChosenValue(dialog, "changes");
    // A missing box is reported by ChildOf and leaves the field at false, so the remaining
    // controls are still read.
    if (auto* copying = uitest::ChildOf<QCheckBox>(dialog, "copying"))
        shown.copying = copying->isChecked();
    if (auto* box = uitest::ChildOf<QCheckBox>(dialog, "accessibility")) {
        shown.accessibility = box->isChecked();
        shown.accessibilityEnabled = box->isEnabled();
    }
    return shown;
}

// Ticks or unticks the check box `name` with a click, when it is not so.
void Tick(QWidget& dialog, const char* name, bool ticked)
{
    // The click goes through the widget, so the dialog's own reactions take place. A disabled box
    // ignores it, which makes the order of two calls matter when one box locks the other.
    if (auto* box = uitest::ChildOf<QCheckBox>(dialog, name))
        if (box->isChecked() != ticked)
            box->click();
}

// Common ground for the tests that show the dialog: Run creates it through the factory, answers it
// and hands back both Show's result and the dialog's copy of the document.
class PermissionsDialogQtTest : public ::testing::Test {
protected:
    // Shows `document` in a dialog of the factory; `answer` acts on it.
    // Returns what Show answered; the dialog's copy goes to `result`.
    bool Run(Document& document, const std::function<void(QWidget&)>& answer, Document* result = nullptr,
             bool editable = true)
    {
        std::unique_ptr<PermissionsDialog> dialog(mFixture.Factory().CreatePermissionsDialog());
        // Only the Qt class offers WorkingCopy, while the factory returns the interface. The cast
        // does not change ownership; `dialog` still deletes the object.
        auto* qt = dynamic_cast<PermissionsDialogQt*>(dialog.get());
        EXPECT_NE(qt, nullptr);
        if (!qt)
            return false;
        // Set up before Show, which returns only when the dialog has been closed, here by the
        // callback.
        ModalAnswer modal(answer);
        const bool accepted = dialog->Show(&document, editable);
        EXPECT_TRUE(modal.Answered());
        // Copied whether or not the dialog was accepted, which is how the Cancel tests see that
        // nothing was stored. It has to happen before the dialog is destroyed at the end of this
        // function.
        if (result)
            *result = qt->WorkingCopy();
        return accepted;
    }

    uitest::DialogFixture mFixture{"en_US"};
};

// ---- Bits in: what the lists and boxes show, and what OK gives back ------

struct InCase {
    // The bits that the dialog starts from. Each row also names its test through this value, so no
    // value may occur in two rows.
    std::uint32_t permissions;
    // Value of the chosen print entry: 0 for none, 1 for low resolution (0x4), 2 for high
    // resolution (0x804, both bits together).
    int printing;
    // Value of the chosen entry for changes: 3 for none, 4 for pages (0x440), 5 for forms (0x140),
    // 6 for comments (0x160), 7 for any change (0x168).
    int changes;
    bool copying;
    bool accessibility;
    // False exactly in the rows where copying is ticked, since copying locks this box.
    bool accessibilityEnabled;
    std::uint32_t afterOk;  // Permissions after OK without a change
};

// The rows turn on exact matches. The change bits are 0x568 taken together, and an entry is shown
// only when the bits set among them equal its own. For 0x148 that leaves 0x148, which is neither
// 0x140 nor 0x168, so "None" is shown and OK writes no change bit. For 0xFFFFFFFF all of 0x568 is
// set, again without a match, so OK leaves 0xFFFFFA97, while the print bits 0x804 match high
// resolution and stay.
const InCase kInCases[] = {
    {0x0, 0, 3, false, false, true, 0x0},
    {0x4, 1, 3, false, false, true, 0x4},
    {0x804, 2, 3, false, false, true, 0x804},
    // 0x800 alone is no print entry; OK clears it.
    {0x800, 0, 3, false, false, true, 0x0},
    {0x440, 0, 4, false, false, true, 0x440},
    {0x140, 0, 5, false, false, true, 0x140},
    {0x160, 0, 6, false, false, true, 0x160},
    {0x168, 0, 7, false, false, true, 0x168},
    // Change bits that match no entry exactly: "None"; OK clears them all.
    {0x568, 0, 3, false, false, true, 0x0},
    {0x8, 0, 3, false, false, true, 0x0},
    {0x20, 0, 3, false, false, true, 0x0},
    {0x40, 0, 3, false, false, true, 0x0},
    {0x100, 0, 3, false, false, true, 0x0},
    {0x400, 0, 3, false, false, true, 0x0},
    {0x148, 0, 3, false, false, true, 0x0},
    // Copying comes with text access, which cannot be turned off then.
    {0x10, 0, 3, true, true, false, 0x210},
    {0x200, 0, 3, false, true, true, 0x200},
    {0x210, 0, 3, true, true, false, 0x210},
    // Bits outside the dialog's reach stay.
    {0x1 | 0x1000, 0, 3, false, false, true, 0x1 | 0x1000},
    // 0x40 of these is a change bit that matches no entry: OK clears it.
    {0xFFFFF0C0u, 0, 3, false, false, true, 0xFFFFF080u},
    {0xFFFFFFFFu, 2, 3, true, true, false, 0xFFFFFFFFu & ~0x568u},
};

// Adds the row as a parameter to the shared fixture; each row runs as a test of its own with a new
// fixture.
class PermissionBitsInTest : public PermissionsDialogQtTest,
                             public ::testing::WithParamInterface<InCase> {};

TEST_P(PermissionBitsInTest, ListsAndBoxesShowTheBitsAndOkKeepsWhatTheyShow)
{
    const InCase& c = GetParam();
    Document document;
    document.Permissions = c.permissions;
    Shown shown;
    Document result;
    EXPECT_TRUE(Run(document, [&](QWidget& dialog) {
        // Read before OK is clicked, because the click ends the dialog.
        shown = Read(dialog);
        uitest::ClickButton(dialog, QDialogButtonBox::Ok);
    }, &result));
    EXPECT_EQ(shown.printing, c.printing);
    EXPECT_EQ(shown.changes, c.changes);
    EXPECT_EQ(shown.copying, c.copying);
    EXPECT_EQ(shown.accessibility, c.accessibility);
    EXPECT_EQ(shown.accessibilityEnabled, c.accessibilityEnabled);
    // Even an untouched dialog may change the bits, as OK writes what the controls show: 0x10
    // comes in, copying ticks text access, and 0x210 goes out.
    EXPECT_EQ(Hex(result.Permissions), Hex(c.afterOk));
    // The caller's document is never written: the caller takes the copy.
    EXPECT_EQ(Hex(document.Permissions), Hex(c.permissions));
}

INSTANTIATE_TEST_SUITE_P(Bits, PermissionBitsInTest, ::testing::ValuesIn(kInCases),
                         [](const ::testing::TestParamInfo<InCase>& info) {
                             // Drops the "0x" and puts a P in front, so 0x804 runs as "P804".
                             // gtest accepts only letters, digits and underscores here and wants
                             // each name once.
                             return "P" + Hex(info.param.permissions).substr(2);
                         });

// ---- Choices out: the bits that the author's choices give ----------------

struct OutCase {
    // Used as the name of the test, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // The bits before the choices. Rows with a start other than 0 check that the bits of the
    // former entry are removed, not just added to.
    std::uint32_t before;
    int printing;
    int changes;
    bool copying;
    // The state wanted for the box at the end. With copying ticked it can only be true, because
    // the box is locked then.
    bool accessibility;
    std::uint32_t after;
};

// The expected bits are the entries' bits joined with those outside the dialog. "Everything" is
// 0x804 | 0x168 | 0x210 = 0xB7C. "OutsideBitsStay" starts at 0xFFFFF0C1 and gains 0x4, 0x160 and
// 0x200, which gives 0xFFFFF3E5. The mask 0xF7C in the last row is all that the dialog governs:
// 0x804 for printing, 0x568 for changes, 0x10 for copying and 0x200 for text access. Taking it all
// from 0xFFFFFFFF leaves 0xFFFFF083.
const OutCase kOutCases[] = {
    {"Nothing", 0x0, 0, 3, false, false, 0x0},
    {"PrintLow", 0x0, 1, 3, false, false, 0x4},
    {"PrintHigh", 0x0, 2, 3, false, false, 0x804},
    {"PrintLowFromHigh", 0x804, 1, 3, false, false, 0x4},
    {"PrintNoneFromHigh", 0x804, 0, 3, false, false, 0x0},
    {"Pages", 0x0, 0, 4, false, false, 0x440},
    {"Forms", 0x0, 0, 5, false, false, 0x140},
    {"Comments", 0x0, 0, 6, false, false, 0x160},
    {"AnyChange", 0x0, 0, 7, false, false, 0x168},
    {"FormsFromAnyChange", 0x168, 0, 5, false, false, 0x140},
    {"ChangesNoneFromPages", 0x440, 0, 3, false, false, 0x0},
    {"Copying", 0x0, 0, 3, true, true, 0x210},
    {"AccessibilityAlone", 0x0, 0, 3, false, true, 0x200},
    {"Everything", 0x0, 2, 7, true, true, 0xB7C},
    {"OutsideBitsStay", 0xFFFFF0C1u, 1, 6, false, true, 0xFFFFF0C1u | 0x4 | 0x160 | 0x200},
    {"OutsideBitsStayWhenAllIsTaken", 0xFFFFFFFFu, 0, 3, false, false,
     0xFFFFFFFFu & ~0xF7Cu},
};

// Same arrangement as for the bits coming in, but with rows that say what to choose.
class PermissionChoicesOutTest : public PermissionsDialogQtTest,
                                 public ::testing::WithParamInterface<OutCase> {};

TEST_P(PermissionChoicesOutTest, ChosenEntriesAndTicksGiveTheBits)
{
    const OutCase& c = GetParam();
    Document document;
    document.Permissions = c.before;
    Document result;
    EXPECT_TRUE(Run(document, [&](QWidget& dialog) {
        // Every control is set in every row, also to what it shows already, so a row does not
        // depend on how its start value was displayed.
        uitest::Choose(dialog, "printing", c.printing);
        uitest::Choose(dialog, "changes", c.changes);
        // Copying must come first. In the last row both boxes start ticked and text access is
        // locked; unticking copying frees it, and only then can the next line untick it. The other
        // way round, its click would be ignored and 0x200 would remain.
        Tick(dialog, "copying", c.copying);
        Tick(dialog, "accessibility", c.accessibility);
        uitest::ClickButton(dialog, QDialogButtonBox::Ok);
    }, &result));
    EXPECT_EQ(Hex(result.Permissions), Hex(c.after));
}

INSTANTIATE_TEST_SUITE_P(Choices, PermissionChoicesOutTest, ::testing::ValuesIn(kOutCases),
                         [](const ::testing::TestParamInfo<OutCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- Coupling of the two boxes -------------------------------------------

TEST_F(PermissionsDialogQtTest, CopyingTicksAndLocksTextAccessUntilUnticked)
{
    Document document;
    Document result;
    // One reading at the start and one after each of the three clicks, compared after the dialog
    // has closed.
    std::vector<Shown> steps;
    EXPECT_TRUE(Run(document, [&](QWidget& dialog) {
        steps.push_back(Read(dialog));
        uitest::Click(dialog, "copying");        // on
        steps.push_back(Read(dialog));
        uitest::Click(dialog, "accessibility");  // disabled: nothing happens
        steps.push_back(Read(dialog));
        uitest::Click(dialog, "copying");        // off
        steps.push_back(Read(dialog));
        uitest::ClickButton(dialog, QDialogButtonBox::Ok);
    }, &result));
    // Fatal on purpose: the lines below index the readings and would run past the end if the
    // callback had not completed.
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_FALSE(steps[0].accessibility);
    EXPECT_TRUE(steps[0].accessibilityEnabled);
    EXPECT_TRUE(steps[1].copying);
    EXPECT_TRUE(steps[1].accessibility);
    EXPECT_FALSE(steps[1].accessibilityEnabled);
    // The click on the locked box has left the tick as it was.
    EXPECT_TRUE(steps[2].accessibility);
    // Unticking copying frees text access and leaves its tick.
    EXPECT_FALSE(steps[3].copying);
    EXPECT_TRUE(steps[3].accessibility);
    EXPECT_TRUE(steps[3].accessibilityEnabled);
    // Only 0x200 is left: copying's 0x10 went with its tick, but the text access that it brought
    // along stays and is stored.
    EXPECT_EQ(Hex(result.Permissions), Hex(0x200));
}

// ---- Compatibility level ------------------------------------------------------

TEST_F(PermissionsDialogQtTest, CompatibilityShowsTheLevelAndOkStoresTheChosenOne)
{
    // One run of the dialog: the level it starts from, what the list shows, what is chosen and
    // what OK stores.
    struct Case {
        std::uint32_t level;
        int shown;          // -1: no entry chosen
        // 0 can mark "no choice" because the entries' values are 6 and 7.
        int choose;         // 0: no choice
        std::uint32_t after;
    };
    // The pairs cover a level kept, a level switched, and levels without an entry. {5, -1, 0, 5}
    // shows no entry and OK keeps 5, whereas {5, -1, 6, 6} becomes 6 by an explicit choice.
    const std::vector<Case> cases = {
        {6, 6, 0, 6}, {7, 7, 0, 7}, {6, 6, 7, 7}, {7, 7, 6, 6},
        // A level that no entry holds stays unless the author chooses one.
        {5, -1, 0, 5}, {0, -1, 0, 0}, {5, -1, 6, 6}, {9, -1, 7, 7},
    };
    for (const Case& c : cases) {
        // Names the level and the choice in a failure message, since all the cases share one test.
        SCOPED_TRACE("level " + std::to_string(c.level) + " choice " + std::to_string(c.choose));
        Document document;
        document.AcrobatVersion = c.level;
        // Bits unrelated to the level, to see that storing a level leaves the permissions alone.
        document.Permissions = 0x804;
        int shown = -2;
        Document result;
        EXPECT_TRUE(Run(document, [&](QWidget& dialog) {
            shown = ChosenValue(dialog, "compatibility");
            if (c.choose)
                uitest::Choose(dialog, "compatibility", c.choose);
            uitest::ClickButton(dialog, QDialogButtonBox::Ok);
        }, &result));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(result.AcrobatVersion, c.after);
        EXPECT_EQ(Hex(result.Permissions), Hex(0x804));
        // The new level is in the dialog's copy only; the document passed to Show keeps its own.
        EXPECT_EQ(document.AcrobatVersion, c.level);
    }
}

// ---- OK against Cancel and the window's close ----------------------------

TEST_F(PermissionsDialogQtTest, CancelAndCloseLeaveTheCopyAsItCameIn)
{
    // The two ways out that must not store anything. Both make Show answer false.
    const std::vector<std::pair<const char*, std::function<void(QWidget&)>>> ways = {
        {"Cancel", [](QWidget& d) { uitest::ClickButton(d, QDialogButtonBox::Cancel); }},
        {"close", [](QWidget& d) { d.close(); }},
    };
    // Leaving without OK has to discard the choices whatever the editable flag says.
    for (bool editable : {true, false}) {
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(way.first) + (editable ? " editable" : " not editable"));
            Document document;
            // 0x4 shows as low-resolution printing, and 0x1000 lies outside the dialog. Together
            // with the level and version below, this is the state that has to come back unchanged.
            document.Permissions = 0x1004;
            document.AcrobatVersion = 7;
            document.Version = 4;
            Document result;
            EXPECT_FALSE(Run(document, [&](QWidget& dialog) {
                // Every choice differs from what came in, so a store by mistake could not go
                // unnoticed: the permissions would then read 0x1B7C instead of 0x1004, and the
                // level 6 instead of 7.
                uitest::Choose(dialog, "compatibility", 6);
                uitest::Choose(dialog, "printing", 2);
                uitest::Choose(dialog, "changes", 7);
                uitest::Click(dialog, "copying");
                way.second(dialog);
            }, &result, editable));
            EXPECT_EQ(Hex(result.Permissions), Hex(0x1004));
            EXPECT_EQ(result.AcrobatVersion, 7u);
            EXPECT_EQ(result.Version, 4u);
        }
    }
}

TEST_F(PermissionsDialogQtTest, NotEditableStillOffersEveryControlAndOkStores)
{
    Document document;
    // Starts false and is set to true only inside the callback, so a callback that never ran
    // cannot pass as "all enabled".
    bool allEnabled = false;
    Document result;
    EXPECT_TRUE(Run(document, [&](QWidget& dialog) {
        allEnabled = true;
        for (const char* name : {"compatibility", "printing", "changes", "copying", "accessibility"})
            if (auto* widget = uitest::ChildOf<QWidget>(dialog, name))
                allEnabled = allEnabled && widget->isEnabled();
        // A real change followed by OK shows that the controls work as well as look enabled: the
        // choice of low resolution reaches the copy as 0x4.
        uitest::Choose(dialog, "printing", 1);
        uitest::ClickButton(dialog, QDialogButtonBox::Ok);
    }, &result, false));
    // A control that was not found does not lower this flag; ChildOf reports it as a failure of
    // its own.
    EXPECT_TRUE(allEnabled);
    EXPECT_EQ(Hex(result.Permissions), Hex(0x4));
}

// ---- Window and texts ----------------------------------------------------------

struct Texts {
    std::string title;
    std::vector<std::string> labels;  // label, label_2, label_3, copying, accessibility, groupBox
    QStringList compatibility;
    QStringList printing;
    QStringList changes;
};

// Fills the labels in the order that the expected lists use. The comparison goes by position, so a
// new label has to be added at the same place in both.
Texts ReadTexts(QWidget& dialog)
{
    Texts texts;
    texts.title = dialog.windowTitle().toStdString();
    // These texts keep the & that marks the shortcut letter, as QLabel returns its text
    // unprocessed; the expected texts contain it too.
    for (const char* name : {"label", "label_2", "label_3"})
        texts.labels.push_back(uitest::TextOf(dialog, name).toStdString());
    for (const char* name : {"copying", "accessibility"})
        if (auto* box = uitest::ChildOf<QCheckBox>(dialog, name))
            texts.labels.push_back(box->text().toStdString());
    if (auto* group = uitest::ChildOf<QGroupBox>(dialog, "groupBox"))
        texts.labels.push_back(group->title().toStdString());
    texts.compatibility = uitest::EntriesOf(dialog, "compatibility");
    texts.printing = uitest::EntriesOf(dialog, "printing");
    texts.changes = uitest::EntriesOf(dialog, "changes");
    return texts;
}

TEST_F(PermissionsDialogQtTest, WindowAsTheFormGivesIt)
{
    Document document;
    std::string objectName;
    QSize size;
    QSize needed;
    bool contextHelp = true;
    bool hasParent = true;
    bool hasIcon = false;
    bool hasHeader = false;
    std::vector<std::string> chain;
    std::vector<std::string> buddies;
    EXPECT_FALSE(Run(document, [&](QWidget& dialog) {
        objectName = dialog.objectName().toStdString();
        size = dialog.size();
        needed = dialog.minimumSizeHint();
        contextHelp = dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint);
        hasParent = dialog.parentWidget() != nullptr;
        hasIcon = !dialog.windowIcon().isNull();
        if (auto* header = uitest::ChildOf<QLabel>(dialog, "lblHeader"))
            hasHeader = !header->pixmap(Qt::ReturnByValue).isNull();
        for (const char* name : {"label", "label_2", "label_3"})
            if (auto* label = uitest::ChildOf<QLabel>(dialog, name))
                buddies.push_back(label->buddy() ? label->buddy()->objectName().toStdString() : "");
        // The controls in the order that the tab key visits them.
        chain = uitest::TabVisits(dialog, "compatibility");
        uitest::ExpectHeaderSpans(dialog);
        uitest::ClickButton(dialog, QDialogButtonBox::Cancel);
    }));
    EXPECT_EQ(objectName, "FrmPermissions");
    // The form's size, wider when the longest entry needs it (nothing is cut).
    EXPECT_EQ(size, QSize(518, 374).expandedTo(needed));
    EXPECT_FALSE(contextHelp);
    EXPECT_FALSE(hasParent);
    EXPECT_TRUE(hasIcon);
    EXPECT_TRUE(hasHeader);
    EXPECT_EQ(buddies, (std::vector<std::string>{"compatibility", "printing", "changes"}));
    EXPECT_EQ(chain, (std::vector<std::string>{"compatibility", "printing", "changes", "copying",
                                               "accessibility", "buttonBox"}));
}

TEST(PermissionsDialogTextsTest, EnglishAndGermanTexts)
{
    struct Case {
        const char* locale;
        Texts expected;
    };
    const std::vector<Case> cases = {
        {"en_US",
         {"Permissions / Compatibility",
          {"&Compatibility:", "&Printing Allowed:", "&Changes Allowed:",
           "Enable copying of text, images, and other content",
           "Enable text access for screen reader devices for the &visually impaired",
           "Permissions"},
          {"Acrobat 6 or higher", "Acrobat 7 or higher"},
          {"None", "Low Resolution (150 dpi)", "High Resolution"},
          {"None", "Inserting, deleting, and rotating pages",
           "Filling in form fields and signing existing signature fields",
           "Commenting, filling in form fields, and signing existing signature fields",
           "Any except extracting pages"}}},
        {"de_DE",
         {"Berechtigungen / Kompatibilit\xC3\xA4t",
          {"&Kompatibilit\xC3\xA4t:", "&Drucken erlaubt:", "\xC3\x84&nderungen erlaubt:",
           "Kopieren von Text, Bildern und anderen Inhalten zulassen",
           "Textzugriff f\xC3\xBCr Bildschirmleser &sehbehinderter Benutzer zulassen",
           "Berechtigungen"},
          {QString::fromUtf8("Acrobat 6 oder h\xC3\xB6her"), QString::fromUtf8("Acrobat 7 oder h\xC3\xB6her")},
          {"Keine", QString::fromUtf8("Niedrige Aufl\xC3\xB6sung (150 dpi)"),
           QString::fromUtf8("Hohe Aufl\xC3\xB6sung")},
          {"Keine", QString::fromUtf8("Einf\xC3\xBCgen, L\xC3\xB6schen und Drehen von Seiten"),
           "Ausf\xC3\xBCllen von Formularfeldern und Unterschreiben vorhandener "
           "Unterschriftsfelder",
           "Kommentieren, Ausf\xC3\xBCllen von Formularfeldern und Unterschreiben vorhandener "
           "Unterschriftsfelder",
           QString::fromUtf8("Alles au\xC3\x9F" "er dem Extrahieren von Seiten")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        uitest::DialogFixture fixture(c.locale);
        std::unique_ptr<PermissionsDialog> dialog(fixture.Factory().CreatePermissionsDialog());
        Texts texts;
        Document document;
        ModalAnswer modal([&](QWidget& window) {
            texts = ReadTexts(window);
            window.close();
        });
        dialog->Show(&document, true);
        EXPECT_EQ(texts.title, c.expected.title);
        EXPECT_EQ(texts.labels, c.expected.labels);
        EXPECT_EQ(texts.compatibility, c.expected.compatibility);
        EXPECT_EQ(texts.printing, c.expected.printing);
        EXPECT_EQ(texts.changes, c.expected.changes);
    }
}

// The longest entries do not widen the dialog much beyond its form in either
// language (at the font of the pictures, DejaVu Sans 9 pt, at which the
// form's own texts fit it); the open lists are wide enough for every entry,
// and the closed ones give their entry in full as tool tip.
TEST(PermissionsDialogSizeTest, NearTheFormsWidthWithEveryEntryReadable)
{
    for (const char* locale : {"en_US", "de_DE"}) {
        SCOPED_TRACE(locale);
        uitest::DialogFixture fixture(locale);
        const QFont font = QApplication::font();
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        std::unique_ptr<PermissionsDialog> dialog(fixture.Factory().CreatePermissionsDialog());
        Document document;
        // Low resolution printing; commenting, forms and signing.
        document.Permissions = 0x4 | 0x160;
        int width = 0;
        ModalAnswer modal([&](QWidget& window) {
            width = window.width();
            for (const char* name : {"printing", "changes"}) {
                SCOPED_TRACE(name);
                auto* box = uitest::ChildOf<QComboBox>(window, name);
                if (!box)
                    continue;
                EXPECT_NE(box->currentIndex(), 0);
                EXPECT_EQ(box->toolTip(), box->currentText());
                box->setCurrentIndex(0);
                EXPECT_EQ(box->toolTip(), box->currentText());
                const QAbstractItemView* list = box->view();
                const QFontMetrics metrics(list->font());
                for (int row = 0; row < box->count(); ++row)
                    EXPECT_GT(list->minimumWidth() - 2 * list->frameWidth(),
                              metrics.horizontalAdvance(box->itemText(row)))
                        << box->itemText(row).toStdString();
            }
            window.close();
        });
        dialog->Show(&document, true);
        EXPECT_TRUE(modal.Answered());
        QApplication::setFont(font);
        EXPECT_GE(width, 518);
        EXPECT_LE(width, 620);
    }
}

// Needs no event loop, as the dialog is created but never shown.
TEST_F(PermissionsDialogQtTest, CastByNameAnswersTheInterface)
{
    std::unique_ptr<PermissionsDialog> dialog(mFixture.Factory().CreatePermissionsDialog());
    auto* qt = dynamic_cast<PermissionsDialogQt*>(dialog.get());
    ASSERT_NE(qt, nullptr);
    // The interface is one base among others, so its part of the object may lie at another address
    // than the object itself. The cast by name has to give that adjusted pointer, the same as
    // static_cast does.
    EXPECT_EQ(qt->qt_metacast("PermissionsDialog"), static_cast<PermissionsDialog*>(qt));
    EXPECT_EQ(qt->qt_metacast("PermissionsDialogQt"), static_cast<void*>(qt));
    // The class must have meta information of its own; without it the name reported would be that
    // of a base class.
    EXPECT_STREQ(qt->metaObject()->className(), "PermissionsDialogQt");
}

}  // namespace
