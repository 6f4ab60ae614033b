// Host errors: codes with texts, raising into exception frames, and the
// exception the host's own code and top level catch.
#ifndef HOST_CORE_HOSTERROR_H
#define HOST_CORE_HOSTERROR_H

#include "sdk/ASExcept.h"

#include <stdexcept>
#include <string>

namespace acrohost {

// Error codes of this host: (system << 16) | number. Texts: ErrorText.
enum HostErrorCode : ASErrorCode {
    // general
    kErrGeneral = 0x00010001,
    kErrNoMemory = 0x00010002,
    kErrBadParameter = 0x00010003,
    kErrNoSuchCall = 0x00010004,
    kErrBadSelector = 0x00010005,
    kErrNotReplaced = 0x00010006,
    kErrNotImplemented = 0x00010007,
    kErrCancelled = 0x00010008,
    // files and paths
    kErrFileNotFound = 0x00020001,
    kErrFileOpen = 0x00020002,
    kErrFileRead = 0x00020003,
    kErrFileWrite = 0x00020004,
    kErrBadPathType = 0x00020005,
    kErrNoPermission = 0x00020006,
    kErrBadFile = 0x00020007,
    // documents
    kErrNotPDF = 0x00030001,
    kErrBadPDF = 0x00030002,
    kErrCannotRepair = 0x00030003,
    kErrNeedPassword = 0x00030004,
    kErrOpenRefused = 0x00030005,
    kErrDocLocked = 0x00030006,
    kErrBadDoc = 0x00030007,
    kErrSaveFailed = 0x00030008,
    // security
    kErrBadCryptHandler = 0x00040001,
    kErrBadRevision = 0x00040002,
    kErrBadMethod = 0x00040003,
    kErrBadKeyLength = 0x00040004,
    kErrBadSecurityData = 0x00040005,
    // Cos
    kErrBadCosObj = 0x00050001,
    kErrCosType = 0x00050002,
    kErrCosRange = 0x00050003,
    // cabinets and texts
    kErrBadCab = 0x00060001,
    kErrBadText = 0x00060002
};

// The text of a code; empty when the host has none.
std::string ErrorText(ASErrorCode code);
// Registers (or replaces) the text of a code, for other parts of the host.
void RegisterErrorText(ASErrorCode code, const std::string& text);

// The exception the host throws for an error raised outside any frame, or
// inside a frame of the host's own (HostFrame). what() is the code's text,
// with the detail when one was given.
class HostError : public std::runtime_error {
public:
    explicit HostError(ASErrorCode code, const std::string& detail = std::string());
    ASErrorCode Code() const { return mCode; }
    const std::string& Detail() const { return mDetail; }

private:
    ASErrorCode mCode;
    std::string mDetail;
};

// Raises a host error: records it as the last error of the thread (with the
// detail, see LastErrorDetail), stores the code in the innermost frame and
// calls its restore procedure; when there is no frame, or the procedure
// returns, throws HostError.
[[noreturn]] void Raise(ASErrorCode code, const std::string& detail = std::string());

// The code and detail of the error raised last on this thread.
ASErrorCode LastError();
const std::string& LastErrorDetail();

// Frames (ASPushExceptionFrame / ASPopExceptionFrame).
void PushFrame(ASExceptionFrame* frame, ASExceptionRestoreProc restore);
void PopFrame();
size_t FrameDepth();
// Drops frames above depth, for a top level that recovers from a callback
// that did not pop its frames.
void TruncateFrames(size_t depth);

// A frame of the host's own for the life of the object: a host error raised
// inside it arrives as HostError, also when plug-in frames are outside.
class HostFrame {
public:
    HostFrame();
    ~HostFrame();
    HostFrame(const HostFrame&) = delete;
    HostFrame& operator=(const HostFrame&) = delete;

private:
    ASExceptionFrame mFrame;
    size_t mDepth;
};

}  // namespace acrohost

#endif  // HOST_CORE_HOSTERROR_H
