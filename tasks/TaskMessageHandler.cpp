#include "tasks/TaskMessageHandler.h"

#include "plugin/AcrobatHelper.h"
#include "plugin/Resource.h"
#include "sdk/PIHeaders.h"
#include "tasks/AcrobatTask.h"
#include "tasks/TaskErrors.h"
#include "tasks/TaskLogText.h"

TaskMessageHandler::TaskMessageHandler(std::ostringstream& log) : mLog(log), miLastError(0) {}

TaskMessageHandler::~TaskMessageHandler() = default;

void TaskMessageHandler::LogMessage(std::int64_t code, unsigned long long messageId,
                                    const vbs::StringBase<char>& errorText)
{
    vbs::StringBase<char> text;
    FormatMessage(text, messageId, 0, nullptr);
    if (!errorText.empty())
        text += "\r\n\r\n(" + errorText + ")";
    // One entry, one line: the line breaks between message and reason are
    // written as the log writes them in any text.
    mLog << "ERROR " << AcrobatTask::ErrorCode(code) << ": " << EscapeLogText(text) << "\r\n";
    miLastError = code;
}

void TaskMessageHandler::ShowMsgEncrypting(const vbs::StringBase<char>& errorText)
{
    LogMessage(taskerror::kEncryptingFailed, msgid::kEncrypting, errorText);
}

void TaskMessageHandler::ShowLastError()
{
    const ASErrorCode code = ASGetExceptionErrorCode();
    const vbs::StringBase<char> text =
        AcrobatHelper::GetAcroErrorCodeAndText(static_cast<ASUns32>(code));
    if (!text.empty())
        mLog << "ACROBAT ERROR " << AcrobatTask::ErrorCode(taskerror::kHostError) << ": " << EscapeLogText(text)
             << "\r\n";
    // Set outside the condition, so a host error without a text still counts as a failure although
    // no line is logged.
    miLastError = taskerror::kHostError;
}

void TaskMessageHandler::ShowMsgModifySettings(const vbs::StringBase<char>& errorText)
{
    LogMessage(taskerror::kModifySettingsRefused, msgid::kModifySettings, errorText);
}

void TaskMessageHandler::ShowPasswords(const SecureByteBuffer& /*userPassword*/,
                                       const SecureByteBuffer& /*ownerPassword*/)
{
    // The document is protected in memory only; the task logs "SUCCESS"
    // once the file is saved.
}
