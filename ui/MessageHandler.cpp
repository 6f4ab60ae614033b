/*
 * Passes the reports of a protect run on to message dialogs. NewMessageDialog asks the plug-in for
 * its factory at each call, because the factory can be gone after unload, and the reports that
 * show something test its result before use.
 */
#include "ui/MessageHandler.h"

#include "plugin/AcrobatHelper.h"
#include "plugin/PlugIn.h"
#include "sdk/PIHeaders.h"
#include "ui/DialogFactory.h"
#include "ui/MessageDialog.h"

std::unique_ptr<MessageDialog> NewMessageDialog()
{
    const DialogFactory* factory = PlugIn::msPlugIn.GetDialogFactory();
    if (!factory)
        return nullptr;
    // The factory hands over ownership; the dialog is later deleted through MessageDialog's
    // virtual destructor.
    return std::unique_ptr<MessageDialog>(factory->CreateMessageDialog());
}

MessageHandler::~MessageHandler() = default;

void MessageHandler::ShowMsgEncrypting(const vbs::StringBase<char>& reason)
{
    if (const std::unique_ptr<MessageDialog> dialog = NewMessageDialog())
        dialog->ShowMsgEncrypting(reason);
}

void MessageHandler::ShowLastError()
{
    if (const std::unique_ptr<MessageDialog> dialog = NewMessageDialog()) {
        // Reads the host's current error, so the report belongs inside the handler of that error.
        const auto code = static_cast<unsigned long long>(ASGetExceptionErrorCode());
        // False selects the host alert instead of the Qt window.
        dialog->DisplayMessage(AcrobatHelper::GetAcroErrorCodeAndText(code), false);
    }
}

void MessageHandler::ShowMsgModifySettings(const vbs::StringBase<char>& reason)
{
    if (const std::unique_ptr<MessageDialog> dialog = NewMessageDialog())
        dialog->ShowMsgModifySettings(reason);
}

void MessageHandler::ShowPasswords(const SecureByteBuffer&, const SecureByteBuffer&) {}
