/*
 * Passes failures of the protect path to the report procedure of a host batch command. The Show
 * methods for a refused encryption or settings change go through ReportMessage, which builds the
 * text and hands it to ReportError; ShowLastError calls ReportError directly with a host error
 * code. ReportError converts the UTF-8 text to a host text that lives just as long as the report
 * call.
 */
#include "tasks/BatchMessageHandler.h"

#include "plugin/Resource.h"
#include "sdk/PIHeaders.h"
#include "tasks/BatchCommand.h"

namespace {

// Destroys a host text when the report is done; the report procedure only
// reads it.
class ScopedText {
public:
    explicit ScopedText(ASText text) : mText(text) {}
    ~ScopedText()
    {
        // Null after Release, or when a report carries no text; there is nothing to destroy then.
        if (mText)
            ASTextDestroy(mText);
    }
    ScopedText(const ScopedText&) = delete;
    ScopedText& operator=(const ScopedText&) = delete;
    ASText Get() const { return mText; }
    ASText Release()
    {
        // Clearing the member hands ownership to the caller; otherwise the destructor would
        // destroy the text being returned.
        ASText text = mText;
        mText = nullptr;
        return text;
    }

private:
    ASText mText;
};

}  // namespace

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
    // The code is meaningful only while a host exception is being handled, so call this from
    // within the handler.
    ReportError(mCommand, ASGetExceptionErrorCode(), vbs::StringBase<char>());
}

void BatchMessageHandler::ShowMsgModifySettings(const vbs::StringBase<char>& errorText)
{
    ReportMessage(msgid::kModifySettings, errorText);
}

void BatchMessageHandler::ShowPasswords(const SecureByteBuffer& userPassword,
                                        const SecureByteBuffer& ownerPassword)
{
}
