#include "tasks/BatchMessageHandler.h"

#include "plugin/AcrobatHelper.h"
#include "plugin/Resource.h"
#include "plugin/ScopedText.h"
#include "sdk/PIHeaders.h"
#include "tasks/BatchCommand.h"

ASText NewUtf8Text(const vbs::StringBase<char>& text)
{
    ScopedText made(ASTextNew());
    ASTextSetUnicodeFormatted(made.Get(), reinterpret_cast<const ASUns8*>(text.c_str()), kUTF8,
                              static_cast<ASInt32>(text.size()));
    return made.Release();
}

BatchMessageHandler::BatchMessageHandler(AVCommand command) : mCommand(command) {}

BatchMessageHandler::~BatchMessageHandler() = default;

void BatchMessageHandler::ReportError(AVCommand command, ASErrorCode code,
                                      const vbs::StringBase<char>& text)
{
    AVCommandReportProc report = AVCommandGetReportProc(command);
    // Checked here too, because callers can reach this static method without passing through
    // ReportMessage.
    if (!report)
        return;
    ScopedText message(text.empty() ? nullptr : NewUtf8Text(text));
    report(kAVReportError, code, message.Get(), nullptr, command);
}

void BatchMessageHandler::ReportMessage(unsigned long long messageId,
                                        const vbs::StringBase<char>& errorText)
{
    if (!AVCommandGetReportProc(mCommand))
        return;
    // This is a reference to a string shared through BatchCommand, so each message overwrites the
    // previous one and the finished text stays there after the report.
    vbs::StringBase<char>& text = BatchCommand::msMessageText;
    FormatMessage(text, messageId, 0, nullptr);
    if (!errorText.empty())
        text += "\n\n(" + errorText + ")";
    ReportError(mCommand, ASNoError, text);
}

void BatchMessageHandler::ShowMsgEncrypting(const vbs::StringBase<char>& errorText)
{
    ReportMessage(msgid::kEncrypting, errorText);
}

void BatchMessageHandler::ShowLastError()
{
    if (!AVCommandGetReportProc(mCommand))
        return;
    const ASErrorCode code = ASGetExceptionErrorCode();
    ReportError(mCommand, code, AcrobatHelper::GetAcroErrorCodeAndText(static_cast<ASUns32>(code)));
}

void BatchMessageHandler::ShowMsgModifySettings(const vbs::StringBase<char>& errorText)
{
    ReportMessage(msgid::kModifySettings, errorText);
}

void BatchMessageHandler::ShowPasswords(const SecureByteBuffer& userPassword,
                                        const SecureByteBuffer& ownerPassword)
{
}
