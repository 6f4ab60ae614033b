#include "ui/PermissionsDialogQt.h"

#include "ui_PermissionsDialogQt.h"

#include "sdk/PDTypes.h"
#include "ui/DialogResources.h"
#include "ui/Mnemonics.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>
#include <QString>
#include <QStyleOptionComboBox>
#include <QStyleOptionViewItem>
#include <QStylePainter>
#include <QVariant>

#include <cstdint>

namespace {

constexpr std::uint32_t kPrintMask = StdPermPrint | StdPermPrintHigh;
constexpr std::uint32_t kPrintLow = StdPermPrint;
constexpr std::uint32_t kChangesMask =
    StdPermModify | StdPermAnnotate | StdPermSaveAs | StdPermFillIn | StdPermAssemble;
constexpr std::uint32_t kCopy = StdPermCopy;
constexpr std::uint32_t kAccessibility = StdPermAccessible;

// The entries' values (stored under Qt::UserRole).
enum Printing { kPrintNone = 0, kPrintLowResolution = 1, kPrintHighResolution = 2 };
// Numbered on from Printing, so that 0, the value read from a list without a selection, is not a
// changes entry.
enum Changes { kChangesNone = 3, kChangesPages = 4, kChangesForms = 5, kChangesComments = 6,
               kChangesAny = 7 };

// The change bits of each changes entry, in the order in which a combination
// of P & 0x568 is compared with them.
struct ChangeBits {
    int value;
    std::uint32_t bits;
};
// The rows are 0x140, 0x160, 0x168 and 0x440. They are compared for equality and all differ, so at
// most one matches: 0x160 gives kChangesComments. kChangesNone has no row, because it stands for
// no bits.
constexpr ChangeBits kChangeBits[] = {
    {kChangesForms, StdPermFillIn | StdPermSaveAs},
    {kChangesComments, StdPermFillIn | StdPermAnnotate | StdPermSaveAs},
    {kChangesAny, StdPermFillIn | StdPermAnnotate | StdPermModify | StdPermSaveAs},
    {kChangesPages, StdPermAssemble | StdPermSaveAs}};

// Selects the entry whose value is `value`; none when no entry holds it.
void SelectValue(QComboBox& box, int value)
{
    // findData answers -1 for an unknown value, and setting index -1 clears the selection.
    box.setCurrentIndex(box.findData(QVariant(value), Qt::UserRole));
}

int SelectedValue(const QComboBox& box)
{
    // Without a selection the data is an invalid QVariant, which toInt turns into 0.
    return box.currentData(Qt::UserRole).toInt();
}

// QComboBox's own style option, as its paint event fills it.
struct ComboOption : QComboBox {
    static void Fill(const QComboBox& box, QStyleOptionComboBox& option)
    {
        (box.*(&ComboOption::initStyleOption))(&option);
    }
};

// Paints a closed list as QComboBox does, but an entry wider than the box is
// cut short with an ellipsis rather than cut off at the arrow.
class ElidedEntry : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QComboBox*>(watched);
        if (event->type() != QEvent::Paint || !box || box->isEditable())
            return false;
        QStylePainter painter(box);
        painter.setPen(box->palette().color(QPalette::Text));
        QStyleOptionComboBox option;
        ComboOption::Fill(*box, option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                   QStyle::SC_ComboBoxEditField, box);
        if (!option.currentIcon.isNull())
            field.setLeft(field.left() + option.iconSize.width() + 4);
        // The label is drawn one pixel in from each side of the field.
        option.currentText =
            option.fontMetrics.elidedText(option.currentText, Qt::ElideRight, field.width() - 2);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
        return true;
    }
};

// Characters that the printing and changes lists ask room for; their long
// entries would otherwise make the dialog far wider than its form.
constexpr int kListCharacters = 24;

// Sizes `box` by kListCharacters instead of by its longest entry; its open
// list is as wide as its longest entry, and the chosen entry is its tool tip,
// for when the closed box shows it cut short.
void FitList(QComboBox& box, QObject& painter)
{
    box.installEventFilter(&painter);
    box.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box.setMinimumContentsLength(kListCharacters);
    QAbstractItemView& list = *box.view();
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.font = list.font();
    option.decorationSize = box.iconSize();
    int widest = 0;
    for (int row = 0; row < box.count(); ++row) {
        const QModelIndex index = box.model()->index(row, box.modelColumn(), box.rootModelIndex());
        widest = qMax(widest, list.itemDelegate()->sizeHint(option, index).width());
    }
    if (box.count() > box.maxVisibleItems())
        widest += list.verticalScrollBar()->sizeHint().width();
    list.setMinimumWidth(widest + 2 * list.frameWidth());
    QComboBox* combo = &box;
    auto showChosen = [combo] { combo->setToolTip(combo->currentText()); };
    QObject::connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), combo, showChosen);
    showChosen();
}

}  // namespace

PermissionsDialogQt::PermissionsDialogQt()
    : QDialog(nullptr), mWorkingCopy(nullptr), mpUi(new Ui_FrmPermissions)
{
    mpUi->setupUi(this);
    SpanHeaderStrip(*mpUi->lblHeader);
    KeepStandardButtonMnemonicsApart(*this, *mpUi->buttonBox);
    connect(mpUi->copying, &QCheckBox::clicked, this, &PermissionsDialogQt::copying_clicked);

    mpUi->compatibility->addItem(tr("Acrobat 6 or higher"), QVariant(6));
    mpUi->compatibility->addItem(tr("Acrobat 7 or higher"), QVariant(7));

    mpUi->printing->addItem(tr("None"), QVariant(int(kPrintNone)));
    mpUi->printing->addItem(tr("Low Resolution (150 dpi)"), QVariant(int(kPrintLowResolution)));
    mpUi->printing->addItem(tr("High Resolution"), QVariant(int(kPrintHighResolution)));

    mpUi->changes->addItem(tr("None"), QVariant(int(kChangesNone)));
    mpUi->changes->addItem(tr("Inserting, deleting, and rotating pages"), QVariant(int(kChangesPages)));
    mpUi->changes->addItem(tr("Filling in form fields and signing existing signature fields"),
                           QVariant(int(kChangesForms)));
    mpUi->changes->addItem(
        tr("Commenting, filling in form fields, and signing existing signature fields"),
        QVariant(int(kChangesComments)));
    mpUi->changes->addItem(tr("Any except extracting pages"), QVariant(int(kChangesAny)));

    auto* painter = new ElidedEntry(this);
    FitList(*mpUi->printing, *painter);
    FitList(*mpUi->changes, *painter);

    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

PermissionsDialogQt::~PermissionsDialogQt() = default;

bool PermissionsDialogQt::Show(Document* document, bool editable)
{
    // The document must not be null. From here on only the copy is read and changed.
    mWorkingCopy = *document;
    mEditable = editable;

    // A level that no entry holds (such as 5) selects no entry.
    SelectValue(*mpUi->compatibility, static_cast<int>(mWorkingCopy.AcrobatVersion));

    const std::uint32_t p = mWorkingCopy.Permissions;
    int printing = kPrintNone;
    // Both bits together mean high resolution and the low bit alone means low. The high bit
    // without the low one matches neither test and shows as None.
    if ((p & kPrintMask) == kPrintLow)
        printing = kPrintLowResolution;
    else if ((p & kPrintMask) == kPrintMask)
        printing = kPrintHighResolution;
    SelectValue(*mpUi->printing, printing);

    int changes = kChangesNone;
    for (const ChangeBits& entry : kChangeBits) {
        // The match must be exact: the form-filling bit 0x100 without the save-as bit 0x40 fits no
        // row and shows as None.
        if ((p & kChangesMask) == entry.bits) {
            changes = entry.value;
            break;
        }
    }
    SelectValue(*mpUi->changes, changes);

    mpUi->copying->setChecked((p & kCopy) != 0);
    mpUi->accessibility->setChecked((p & kAccessibility) != 0);
    // Must follow both setChecked calls, because a ticked copying box overrides the accessibility
    // state just set.
    copying_clicked();

    return exec() == QDialog::Accepted;
}

void PermissionsDialogQt::accept()
{
    // With no entry selected the copy keeps its level, so a document at level 5 stays at 5 unless
    // the author picks another.
    if (mpUi->compatibility->currentIndex() >= 0)
        mWorkingCopy.AcrobatVersion = static_cast<std::uint32_t>(SelectedValue(*mpUi->compatibility));

    std::uint32_t p = mWorkingCopy.Permissions;
    const int printing = SelectedValue(*mpUi->printing);
    if (printing == kPrintHighResolution) {
        p |= kPrintMask;
    } else {
        p &= ~kPrintMask;
        if (printing == kPrintLowResolution)
            p |= kPrintLow;
    }

    // All change bits are cleared before the selected row is added, so going from 0x168 to the
    // forms entry leaves 0x140, and None leaves 0.
    p &= ~kChangesMask;
    const int changes = SelectedValue(*mpUi->changes);
    for (const ChangeBits& entry : kChangeBits)
        if (changes == entry.value)
            p |= entry.bits;

    if (mpUi->copying->isChecked())
        p |= kCopy;
    else
        p &= ~kCopy;
    // A disabled box still reports its tick, so copying always brings the accessibility bit with
    // it.
    if (mpUi->accessibility->isChecked())
        p |= kAccessibility;
    else
        p &= ~kAccessibility;

    mWorkingCopy.Permissions = p;
    // Comes last because it ends the modal loop, after which Show returns and the caller may read
    // the copy.
    QDialog::accept();
}

void PermissionsDialogQt::copying_clicked()
{
    // Copying includes accessibility, so the second box is ticked and locked. Unticking copying
    // only unlocks it; the tick stays until the author removes it.
    if (mpUi->copying->isChecked()) {
        mpUi->accessibility->setChecked(true);
        mpUi->accessibility->setEnabled(false);
    } else {
        mpUi->accessibility->setEnabled(true);
    }
}
