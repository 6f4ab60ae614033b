// How a protect operation reports its outcome: interactively, into a task's
// log, or for a batch sequence.
#ifndef PLUGIN_ABSTRACTMESSAGEHANDLER_H
#define PLUGIN_ABSTRACTMESSAGEHANDLER_H

#include "base/StringBase.h"

class SecureByteBuffer;

// The reports of a Packager. No implementation writes the passwords of
// ShowPasswords anywhere in clear text.
class AbstractMessageHandler {
public:
    AbstractMessageHandler() = default;
    virtual ~AbstractMessageHandler() = default;
    AbstractMessageHandler(const AbstractMessageHandler&) = delete;
    AbstractMessageHandler& operator=(const AbstractMessageHandler&) = delete;

    // Protecting failed because the password source failed; `errorText` is
    // the source's reason and may be empty.
    virtual void ShowMsgEncrypting(const vbs::StringBase<char>& errorText) = 0;
    // Protecting failed with a host error; called while the host exception is
    // being handled, so the handler takes its code (ASGetExceptionErrorCode).
    virtual void ShowLastError() = 0;
    // The settings of an already protected document may not be changed;
    // `errorText` as for ShowMsgEncrypting. The Packager never calls it.
    virtual void ShowMsgModifySettings(const vbs::StringBase<char>& errorText) = 0;
    // Protecting succeeded with these passwords (each a zero-terminated text
    // of at most 32 characters in a 33-byte buffer).
    virtual void ShowPasswords(const SecureByteBuffer& userPassword,
                               const SecureByteBuffer& ownerPassword) = 0;
};

#endif  // PLUGIN_ABSTRACTMESSAGEHANDLER_H
