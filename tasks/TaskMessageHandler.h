// The reports of the protect path inside a task: lines of the task's log.
#ifndef TASKS_TASKMESSAGEHANDLER_H
#define TASKS_TASKMESSAGEHANDLER_H

#include "plugin/AbstractMessageHandler.h"

#include <cstdint>
#include <sstream>

// Turns each report of a Packager into a log line ending with "\r\n" and
// remembers the code of the last failure (3505, 3506 or 3601; 0 while none
// was reported). Outside texts in the lines are escaped (EscapeLogText).
// Created by the task for one document and owned by its Packager; the log
// belongs to the task, which outlives the handler. Host main thread only.
class TaskMessageHandler : public AbstractMessageHandler {
public:
    explicit TaskMessageHandler(std::ostringstream& log);
    ~TaskMessageHandler() override;

    // "ERROR (3505): " + message 1 [+ "\r\n\r\n(" + reason + ")"]; code 3505.
    void ShowMsgEncrypting(const vbs::StringBase<char>& errorText) override;
    // "ACROBAT ERROR (3601): " + the host's text of the current host
    // exception's code, when the host has a text; code 3601 in either case.
    void ShowLastError() override;
    // "ERROR (3506): " + message 24 [+ "\r\n\r\n(" + reason + ")"]; code 3506.
    void ShowMsgModifySettings(const vbs::StringBase<char>& errorText) override;
    // Nothing: the document is only protected in memory, and the task logs
    // "SUCCESS" when it has saved the file. The passwords are written
    // nowhere; the code stays.
    void ShowPasswords(const SecureByteBuffer& userPassword,
                       const SecureByteBuffer& ownerPassword) override;

    std::int64_t GetLastError() const { return miLastError; }

private:
    void LogMessage(std::int64_t code, unsigned long long messageId,
                    const vbs::StringBase<char>& errorText);

    std::ostringstream& mLog;
    std::int64_t miLastError;
};

#endif  // TASKS_TASKMESSAGEHANDLER_H
