#include "ui/MessageHandler.h"

#include "plugin/AcrobatHelper.h"
#include "plugin/PlugIn.h"
#include "sdk/PIHeaders.h"
#include "ui/DialogFactory.h"
#include "ui/MessageDialog.h"

#include <cstdint>
#include <memory>

namespace {

// Runs show(dialog) on a new message dialog of the plug-in's factory and
// deletes the dialog on every way out; nothing without a factory.
template <typename Show>
void WithMessageDialog(Show show)
{
    const DialogFactory* factory = PlugIn::msPlugIn.GetDialogFactory();
    if (!factory)
        return;
    std::unique_ptr<MessageDialog> dialog(factory->CreateMessageDialog());
    show(*dialog);
}

}  // namespace

MessageHandler::~MessageHandler() = default;

void MessageHandler::ShowMsgEncrypting(const vbs::StringBase<char>& reason)
{
    WithMessageDialog([&](MessageDialog& dialog) { dialog.ShowMsgEncrypting(reason); });
}

void MessageHandler::ShowLastError()
{
    WithMessageDialog([](MessageDialog& dialog) {
        const std::int64_t code = static_cast<std::int32_t>(ASGetExceptionErrorCode());
        dialog.DisplayMessage(
            AcrobatHelper::GetAcroErrorCodeAndText(static_cast<unsigned long long>(code)), false);
    });
}

void MessageHandler::ShowMsgModifySettings(const vbs::StringBase<char>& reason)
{
    WithMessageDialog([&](MessageDialog& dialog) { dialog.ShowMsgModifySettings(reason); });
}

void MessageHandler::ShowPasswords(const SecureByteBuffer&, const SecureByteBuffer&) {}
