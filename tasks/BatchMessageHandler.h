// The reports of the protect path inside a host batch sequence: reports
// through the command's report procedure.
#ifndef TASKS_BATCHMESSAGEHANDLER_H
#define TASKS_BATCHMESSAGEHANDLER_H

#include "plugin/AbstractMessageHandler.h"
#include "sdk/AVTypes.h"

// Turns each failure report of a Packager into an error report (type 2) of
// the host command. Without a report procedure (AVCommandGetReportProc gives
// none) it reports nothing. Created for one document and owned by its
// Packager; the command belongs to the host. Host main thread only.
class BatchMessageHandler : public AbstractMessageHandler {
public:
    explicit BatchMessageHandler(AVCommand command);
    ~BatchMessageHandler() override;

    // Message 1 [+ "\n\n(" + reason + ")"], error code 0.
    void ShowMsgEncrypting(const vbs::StringBase<char>& errorText) override;
    // The error code of the host exception being handled, with the host's
    // text for it (none when the host has no text).
    void ShowLastError() override;
    // Message 24 [+ "\n\n(" + reason + ")"], error code 0.
    void ShowMsgModifySettings(const vbs::StringBase<char>& errorText) override;
    // Nothing: the passwords are reported nowhere.
    void ShowPasswords(const SecureByteBuffer& userPassword,
                       const SecureByteBuffer& ownerPassword) override;

    // Reports `text` (UTF-8; empty: no text) with `code` as an error of
    // `command`, when the command has a report procedure. For the command's
    // own failures as well as the Packager's.
    static void ReportError(AVCommand command, ASErrorCode code, const vbs::StringBase<char>& text);

private:
    void ReportMessage(unsigned long long messageId, const vbs::StringBase<char>& errorText);

    AVCommand mCommand;
};

// A new host text of the UTF-8 `text`; the caller destroys it (or hands it
// to a cabinet).
ASText NewUtf8Text(const vbs::StringBase<char>& text);

#endif  // TASKS_BATCHMESSAGEHANDLER_H
