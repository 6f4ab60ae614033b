#include "ui/SecurityDialogQt.h"

#include "ui_SecurityDialogQt.h"

#include "base/ByteBuffer.h"
#include "plugin/AcrobatHelper.h"
#include "plugin/PasswordSource.h"
#include "sdk/PIExcept.h"
#include "ui/DialogResources.h"
#include "ui/GuardedCall.h"
#include "ui/MessageDialog.h"
#include "ui/MessageHandler.h"
#include "ui/Mnemonics.h"
#include "ui/ModalHandler.h"
#include "ui/PermissionsDialogQt.h"

#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QVariant>

#include <cstring>
#include <memory>

namespace {

constexpr int kWidth = 615;
constexpr int kHeight = 598;

// Set on each view button: true while its password is shown.
const char kVisibleProperty[] = "Vexa:PwdVisible";
// What a hidden row's field holds, so that it shows six masked characters.
const char kHiddenText[] = "NoNoNo";
constexpr std::size_t kPasswordBufferLength = PasswordSource::kPasswordBufferLength;

const char kWhere[] = "security dialog";

// Asks the password source for the user or the owner password of `document`
// inside a host exception frame. Nothing leaves it: a host error or any
// other exception is a failure of the source, with the host's text for the
// error (or the exception's text) as the reason; `password` then holds zeros.
bool AskPasswordSource(const Document& document, bool owner, SecureByteBuffer& password,
                       vbs::StringBase<char>& reason) noexcept
{
    try {
        try {
            PIExceptionFrame frame;
            return owner ? PasswordSource::GetOwnerPassword(document, password, reason)
                         : PasswordSource::GetUserPassword(document, password, reason);
        } catch (const _miExceptionInfo& e) {
            reason = AcrobatHelper::GetAcroErrorCodeAndText(static_cast<unsigned long long>(e.ErrorCode()));
            if (reason.empty())
                reason = CurrentExceptionText();
        }
    } catch (...) {
        reason = CurrentExceptionText();
    }
    vbs::SecureZero(password.GetData(), password.GetLength());
    return false;
}

// Message 23 with the reason, through a message dialog of the plug-in's
// dialog factory; without a factory the reason goes to the system log.
void ShowViewPasswordMessage(const vbs::StringBase<char>& reason)
{
    const std::unique_ptr<MessageDialog> dialog = NewMessageDialog();
    if (!dialog) {
        LogFailure(kWhere, reason);
        return;
    }
    dialog->ShowMsgViewPassword(reason);
}

}  // namespace

SecurityDialogQt::SecurityDialogQt()
    : QDialog(nullptr), mWorkingCopy(nullptr), mpUi(new Ui_FrmSecurity)
{
    mpUi->setupUi(this);
    SpanHeaderStrip(*mpUi->lblHeader);
    KeepStandardButtonMnemonicsApart(*this, *mpUi->buttonBox);
    connect(mpUi->viewPermissions, &QPushButton::clicked, this,
            &SecurityDialogQt::viewPermissions_clicked);
    connect(mpUi->viewUser, &QPushButton::clicked, this, &SecurityDialogQt::viewUser_clicked);
    connect(mpUi->viewOwner, &QPushButton::clicked, this, &SecurityDialogQt::viewOwner_clicked);

    mpUi->viewOwner->setProperty(kVisibleProperty, false);
    mpUi->viewUser->setProperty(kVisibleProperty, false);
    mpUi->ownerPassword->setText(QString::fromLatin1(kHiddenText));
    mpUi->ownerPassword->setEnabled(false);
    mpUi->userPassword->setText(QString::fromLatin1(kHiddenText));
    mpUi->userPassword->setEnabled(false);

    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(kWidth, kHeight);
}

SecurityDialogQt::~SecurityDialogQt() = default;

bool SecurityDialogQt::Show(Document* document, bool editable, bool showPasswords)
{
    mShowPasswords = showPasswords;
    mWorkingCopy = *document;
    mEditable = editable;
    ViewData();

    const int result = RunModal(*this);

    // The dialog lives on until the caller has protected and saved; no
    // password stays in it meanwhile.
    CallGuarded(kWhere, [&] {
        HidePwd(mpUi->viewUser, mpUi->userPassword);
        HidePwd(mpUi->viewOwner, mpUi->ownerPassword);
    });

    if (result != QDialog::Accepted)
        return false;
    *document = mWorkingCopy;
    return true;
}

void SecurityDialogQt::accept()
{
    if (mEditable)
        StoreData();
    QDialog::accept();
}

void SecurityDialogQt::viewPermissions_clicked()
{
    CallGuarded(kWhere, [&] {
        PermissionsDialogQt permissions;
        permissions.Show(&mWorkingCopy, mEditable);
        mWorkingCopy = permissions.WorkingCopy();
    });
}

void SecurityDialogQt::viewOwner_clicked()
{
    ViewPwd(mpUi->viewOwner, mpUi->ownerPassword, true);
}

void SecurityDialogQt::viewUser_clicked()
{
    ViewPwd(mpUi->viewUser, mpUi->userPassword, false);
}

void SecurityDialogQt::ViewPwd(QPushButton* button, QLineEdit* field, bool owner)
{
    CallGuarded(
        [&] {
            if (button->property(kVisibleProperty) != QVariant(false)) {
                HidePwd(button, field);
                return;
            }
            button->setProperty(kVisibleProperty, true);
            button->setText(tr("Hide"));
            field->setEchoMode(QLineEdit::Normal);
            field->setEnabled(true);
            StoreData();

            vbs::StringBase<char> reason;
            bool shown = false;
            {
                SecureByteBuffer password;  // zero-filled; wiped when it goes
                password.Resize(kPasswordBufferLength);
                shown = AskPasswordSource(mWorkingCopy, owner, password, reason);
                if (shown) {
                    const char* text = reinterpret_cast<const char*>(password.GetData());
                    const int length = text ? static_cast<int>(::strnlen(text, kPasswordBufferLength)) : 0;
                    // Straight from the buffer into the field, with no copy of
                    // our own. The copies that Qt keeps (the field's text, its
                    // layout) are Qt's and cannot be wiped.
                    field->setText(QString::fromLatin1(text, length));
                }
            }
            if (!shown) {
                HidePwd(button, field);
                ShowViewPasswordMessage(reason);
            }
        },
        [&](const vbs::StringBase<char>& text) {
            LogFailure(kWhere, text);
            HidePwd(button, field);
        });
}

void SecurityDialogQt::HidePwd(QPushButton* button, QLineEdit* field)
{
    button->setProperty(kVisibleProperty, false);
    button->setText(tr("View"));
    field->setText(QString::fromLatin1(kHiddenText));
    field->setEchoMode(QLineEdit::Password);
    field->setEnabled(false);
}

void SecurityDialogQt::ViewData()
{
    if (!mEditable || !mShowPasswords) {
        mpUi->viewOwner->setEnabled(false);
        mpUi->viewUser->setEnabled(false);
    }
}

void SecurityDialogQt::StoreData()
{
    mWorkingCopy.DetermineDocumentVersion();
}
