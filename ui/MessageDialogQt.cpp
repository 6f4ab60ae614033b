#include "ui/MessageDialogQt.h"

#include "ui_MessageDialogQt.h"

#include "sdk/PIHeaders.h"
#include "ui/FormatMessageQt.h"
#include "ui/GuardedCall.h"
#include "ui/ModalHandler.h"

#include <QString>

namespace {

constexpr int kWidth = 490;
constexpr int kHeight = 295;

// Message ids of the plug-in's message texts.
constexpr unsigned long long kMsgEncrypting = 1;
constexpr unsigned long long kMsgViewPassword = 23;
constexpr unsigned long long kMsgModifySettings = 24;
constexpr unsigned long long kMsgOpenDoc = 1801;
constexpr long long kMsgNewerVersion = 1805;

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
    CallGuarded("message dialog", [&] {
        QString text;
        FormatMessageQt(text, static_cast<unsigned long long>(id));
        DisplayMessage(text);
    });
}

void MessageDialogQt::ShowMsgEncrypting(const vbs::StringBase<char>& reason)
{
    DisplayWithReason(kMsgEncrypting, reason);
}

void MessageDialogQt::ShowMsgViewPassword(const vbs::StringBase<char>& reason)
{
    DisplayWithReason(kMsgViewPassword, reason);
}

void MessageDialogQt::ShowMsgModifySettings(const vbs::StringBase<char>& reason)
{
    DisplayWithReason(kMsgModifySettings, reason);
}

int MessageDialogQt::ShowMsgOpenDoc(Document&, const vbs::StringBase<char>& reason)
{
    DisplayWithReason(kMsgOpenDoc, reason);
    return 0;
}

void MessageDialogQt::CreatedWithNewerVersion(Document&)
{
    DisplayMessage(kMsgNewerVersion);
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
        AppendReason(text, reason);
        DisplayMessage(text);
    });
}
