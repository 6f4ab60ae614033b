// Host exception frames. A caller pushes a frame with a restore procedure
// before host calls that may fail and pops it on every way out. When the host
// raises an error (ASRaise) it stores the code in the innermost frame and
// calls that frame's restore procedure, which must not return; the plug-in's
// procedure miThrowExceptionToHandler throws _miExceptionInfo. Without a
// frame the host's own top level handles the error.
#ifndef SDK_ASEXCEPT_H
#define SDK_ASEXCEPT_H

#include "sdk/ASTypes.h"

// A frame as the caller owns it (on its stack). size must be
// sizeof(ASExceptionFrame); the host fills errorCode and uses hostLink.
struct ASExceptionFrame {
    ASSize_t size;
    ASErrorCode errorCode;  // set by the host before the restore procedure runs
    void* hostLink;         // the host's, do not touch
};

// Called by the host with the innermost frame when an error is raised.
typedef void (*ASExceptionRestoreProc)(ASExceptionFrame* frame);

// The exception the plug-in side throws for a host error. Default visibility,
// so that host and plug-in agree on its type information.
class AS_EXPORT _miExceptionInfo {
public:
    explicit _miExceptionInfo(ASErrorCode errorCode) : mErrorCode(errorCode) {}
    // The host error code that was raised.
    ASErrorCode ErrorCode() const { return mErrorCode; }

private:
    ASErrorCode mErrorCode;
};

#endif  // SDK_ASEXCEPT_H
