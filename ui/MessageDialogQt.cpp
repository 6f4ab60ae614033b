/*
 * Every message shown by Qt ends in the QString overload of DisplayMessage, which sets the label
 * and runs the dialog modally. The overloads that start from an id build their text inside
 * CallGuarded, so a failure there is logged and no message appears. The overload for a ready UTF-8
 * text has no such guard around its conversion, and it alone can bypass Qt for a host alert.
 */
#include "ui/MessageDialogQt.h"

#include "ui_MessageDialogQt.h"

#include "plugin/Resource.h"
#include "sdk/PIHeaders.h"
#include "ui/FormatMessageQt.h"
#include "ui/GuardedCall.h"
#include "ui/ModalHandler.h"

#include <QString>

namespace {

constexpr int kWidth = 490;
constexpr int kHeight = 295;

}  // namespace

MessageDialogQt::MessageDialogQt() : QDialog(nullptr), mpUi(new Ui_FrmMessage)
{
    mpUi->setupUi(this);
    resize(kWidth, kHeight);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

MessageDialogQt::~MessageDialogQt() = default;

void MessageDialogQt::DisplayMessage(const vbs::StringBase<char>& text, bool useQt)
{
    if (useQt) {
        DisplayMessage(QString::fromUtf8(text.c_str(), static_cast<int>(text.size())));
        return;
    }
    AVAlert(ALERT_STOP, text.c_str(), "OK", nullptr, nullptr, ASFalse);
}

void MessageDialogQt::DisplayMessage(long long id)
{
    // RunModal guards the modal run itself; this guard is for the lookup and translation before
    // it.
    CallGuarded("message dialog", [&] {
        QString text;
        FormatMessageQt(text, static_cast<unsigned long long>(id));
        // The QString argument selects the overload that shows the text, so this is no recursion.
        DisplayMessage(text);
    });
}

void MessageDialogQt::ShowMsgEncrypting(const vbs::StringBase<char>& reason)
{
    DisplayWithReason(msgid::kEncrypting, reason);
}

void MessageDialogQt::ShowMsgViewPassword(const vbs::StringBase<char>& reason)
{
    DisplayWithReason(msgid::kViewPassword, reason);
}

void MessageDialogQt::ShowMsgModifySettings(const vbs::StringBase<char>& reason)
{
    DisplayWithReason(msgid::kModifySettings, reason);
}

int MessageDialogQt::ShowMsgOpenDoc(Document&, const vbs::StringBase<char>& reason)
{
    DisplayWithReason(msgid::kOpenDocument, reason);
    return 0;
}

void MessageDialogQt::CreatedWithNewerVersion(Document&)
{
    DisplayMessage(msgid::kNewerVersion);
}

void MessageDialogQt::DisplayMessage(const QString& text)
{
    mpUi->message->setText(text);
    RunModal(*this);
}

void MessageDialogQt::DisplayWithReason(unsigned long long id, const vbs::StringBase<char>& reason)
{
    CallGuarded("message dialog", [&] {
        QString text;
        FormatMessageQt(text, id);
        // Added after translation, because the reason is free text and not part of the catalogue's
        // message.
        AppendReason(text, reason);
        DisplayMessage(text);
    });
}
