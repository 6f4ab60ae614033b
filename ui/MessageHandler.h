// The reports of an interactive protect: message boxes and host alerts.
#ifndef UI_MESSAGEHANDLER_H
#define UI_MESSAGEHANDLER_H

#include "plugin/AbstractMessageHandler.h"

#include <memory>

class MessageDialog;

// A new message dialog of the plug-in's dialog factory, for one message;
// null without a dialog factory (after unload).
std::unique_ptr<MessageDialog> NewMessageDialog();

// Each report creates a message dialog with the plug-in's dialog factory and
// deletes it right after, also when an exception leaves the report. Without
// a dialog factory (after unload) a report shows nothing.
class MessageHandler : public AbstractMessageHandler {
public:
    MessageHandler() = default;
    ~MessageHandler() override;

    void ShowMsgEncrypting(const vbs::StringBase<char>& reason) override;
    // A host alert with one button "OK" and the text of the host error being
    // handled.
    void ShowLastError() override;
    void ShowMsgModifySettings(const vbs::StringBase<char>& reason) override;
    // Shows nothing: the passwords are never shown.
    void ShowPasswords(const SecureByteBuffer& userPassword,
                       const SecureByteBuffer& ownerPassword) override;
};

#endif  // UI_MESSAGEHANDLER_H
