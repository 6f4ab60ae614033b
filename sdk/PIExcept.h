// Host exception frames on the plug-in side.
#ifndef SDK_PIEXCEPT_H
#define SDK_PIEXCEPT_H

#include "sdk/PIHeaders.h"

// The restore procedure of the plug-in's frames: throws _miExceptionInfo
// with the frame's error code.
[[noreturn]] void miThrowExceptionToHandler(ASExceptionFrame* frame);

// A frame pushed for the life of the object (with miThrowExceptionToHandler)
// and popped on every way out:
//     try { PIExceptionFrame frame; ...host calls... }
//     catch (const _miExceptionInfo& e) { ... e.ErrorCode() ... }
class PIExceptionFrame {
public:
    PIExceptionFrame();
    ~PIExceptionFrame();
    PIExceptionFrame(const PIExceptionFrame&) = delete;
    PIExceptionFrame& operator=(const PIExceptionFrame&) = delete;

private:
    ASExceptionFrame mFrame;
};

#endif  // SDK_PIEXCEPT_H
