// The message box of protecting and of the security dialog.
#ifndef UI_MESSAGEDIALOG_H
#define UI_MESSAGEDIALOG_H

#include "base/StringBase.h"

// Created by DialogFactory::CreateMessageDialog for one message; the caller
// deletes it through this interface. Each operation shows its message
// modally and returns when the author closes it. A `reason` is the password
// source's text for its failure, possibly empty; a non-empty one is shown in
// parentheses below the message.
class MessageDialog {
public:
    MessageDialog() = default;
    virtual ~MessageDialog() = default;
    MessageDialog(const MessageDialog&) = delete;
    MessageDialog& operator=(const MessageDialog&) = delete;

    // Shows `text` (UTF-8) in the dialog; with `useQt` false the text goes
    // to a host alert with one button "OK" instead, and no Qt window shows. A
    // host error of the alert passes to the caller's host exception frame.
    virtual void DisplayMessage(const vbs::StringBase<char>& text, bool useQt) = 0;
    // Shows message `id` of the plug-in's message texts, translated.
    virtual void DisplayMessage(long long id) = 0;
    // Protecting failed because the password source failed (message 1).
    virtual void ShowMsgEncrypting(const vbs::StringBase<char>& reason) = 0;
    // A password could not be made visible (message 23).
    virtual void ShowMsgViewPassword(const vbs::StringBase<char>& reason) = 0;
    // The settings of a protected document may not be changed (message 24).
    virtual void ShowMsgModifySettings(const vbs::StringBase<char>& reason) = 0;
};

#endif  // UI_MESSAGEDIALOG_H
