/*
 * Turns host error codes into control flow. Raise records code and detail for the thread, writes
 * the code into the innermost frame of a per-thread stack and calls that frame's restore
 * procedure, with a HostError exception as the fallback. HostFrame pushes a frame on the same
 * stack whose restore procedure throws, so host code gets an exception where other frames get
 * their own procedure. The texts are shared by the threads and read and changed under one lock.
 */
#include "host/core/HostError.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace acrohost {

namespace {

struct FrameRecord {
    ASExceptionFrame* frame;
    ASExceptionRestoreProc restore;
};

// Innermost frame last. The records hold plain pointers, so a frame has to leave this stack before
// its storage ends.
thread_local std::vector<FrameRecord> tFrames;
thread_local ASErrorCode tLastError = ASNoError;
thread_local std::string tLastDetail;

std::mutex& TextLock()
{
    static std::mutex lock;
    return lock;
}

std::map<ASErrorCode, std::string>& Texts()
{
    static std::map<ASErrorCode, std::string> texts{
        {kErrGeneral, "A general error occurred"},
        {kErrNoMemory, "Out of memory"},
        {kErrBadParameter, "Bad parameter"},
        {kErrNoSuchCall, "The host does not offer this call"},
        {kErrBadSelector, "No such entry in the host function table"},
        {kErrNotReplaced, "The entry was not replaced by this procedure"},
        {kErrNotImplemented, "Not implemented by this host"},
        {kErrCancelled, "The operation was cancelled"},
        {kErrFileNotFound, "The file does not exist"},
        {kErrFileOpen, "The file cannot be opened"},
        {kErrFileRead, "The file cannot be read"},
        {kErrFileWrite, "The file cannot be written"},
        {kErrBadPathType, "Unknown kind of path specification"},
        {kErrNoPermission, "Access to the file is denied"},
        {kErrBadFile, "Bad file handle"},
        {kErrNotPDF, "The file is not a PDF document"},
        {kErrBadPDF, "The file is damaged and could not be repaired"},
        {kErrCannotRepair, "The file is damaged; it can be opened with repair"},
        {kErrNeedPassword, "The document needs a password"},
        {kErrOpenRefused, "The document was not opened: no valid password was given"},
        {kErrDocLocked, "The document is locked until a password is given"},
        {kErrBadDoc, "Bad document handle"},
        {kErrSaveFailed, "The document could not be saved"},
        {kErrBadCryptHandler, "Unknown security handler"},
        {kErrBadRevision, "Unsupported revision of the Standard security handler"},
        {kErrBadMethod, "Unsupported encryption method"},
        {kErrBadKeyLength, "Unsupported key length"},
        {kErrBadSecurityData, "Bad security data"},
        {kErrBadCosObj, "Bad Cos object"},
        {kErrCosType, "The Cos object has the wrong type"},
        {kErrCosRange, "Index out of range"},
        {kErrBadCab, "Bad cabinet"},
        {kErrBadText, "Bad text object"},
    };
    return texts;
}

// Builds what() for HostError. A known code with a detail gives "Bad parameter (a null
// replacement)"; a code without a text, such as 0x00010009, gives "Host error 65545".
std::string Compose(ASErrorCode code, const std::string& detail)
{
    std::string text = ErrorText(code);
    if (text.empty())
        text = "Host error " + std::to_string(code);
    if (!detail.empty())
        text += " (" + detail + ")";
    return text;
}

[[noreturn]] void ThrowHostError(ASExceptionFrame* frame)
{
    throw HostError(frame->errorCode, tLastDetail);
}

}  // namespace

std::string ErrorText(ASErrorCode code)
{
    std::lock_guard<std::mutex> guard(TextLock());
    auto it = Texts().find(code);
    return it != Texts().end() ? it->second : std::string();
}

void RegisterErrorText(ASErrorCode code, const std::string& text)
{
    std::lock_guard<std::mutex> guard(TextLock());
    Texts()[code] = text;
}

HostError::HostError(ASErrorCode code, const std::string& detail)
    : std::runtime_error(Compose(code, detail)), mCode(code), mDetail(detail)
{
}

void Raise(ASErrorCode code, const std::string& detail)
{
    tLastError = code;
    tLastDetail = detail;
    if (!tFrames.empty()) {
        // A copy of the record, because the restore procedure may change the stack or not return
        // at all. The frame is not popped here; that stays with the code that pushed it.
        FrameRecord top = tFrames.back();
        top.frame->errorCode = code;
        if (top.restore != nullptr)
            top.restore(top.frame);
    }
    throw HostError(code, detail);
}

ASErrorCode LastError()
{
    return tLastError;
}

const std::string& LastErrorDetail()
{
    return tLastDetail;
}

void PushFrame(ASExceptionFrame* frame, ASExceptionRestoreProc restore)
{
    // Checked before the push, so this error goes to the frame that encloses the rejected one.
    if (frame == nullptr)
        Raise(kErrBadParameter, "a null exception frame");
    frame->errorCode = ASNoError;
    frame->hostLink = nullptr;
    tFrames.push_back(FrameRecord{frame, restore});
}

void PopFrame()
{
    if (!tFrames.empty())
        tFrames.pop_back();
}

size_t FrameDepth()
{
    return tFrames.size();
}

void TruncateFrames(size_t depth)
{
    if (tFrames.size() > depth)
        tFrames.resize(depth);
}

// mDepth is read before the push, so it counts only the frames outside this one.
HostFrame::HostFrame() : mFrame{sizeof(ASExceptionFrame), ASNoError, nullptr}, mDepth(FrameDepth())
{
    PushFrame(&mFrame, &ThrowHostError);
}

HostFrame::~HostFrame()
{
    // Cutting back to the saved depth removes this frame together with any frames pushed inside it
    // and never popped, also while an exception unwinds.
    TruncateFrames(mDepth);
}

}  // namespace acrohost
