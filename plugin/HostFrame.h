// Calls inside host exception frames: a host error raised inside the frame
// arrives as _miExceptionInfo and becomes the caller's "failed" result.
#ifndef PLUGIN_HOSTFRAME_H
#define PLUGIN_HOSTFRAME_H

#include "sdk/PIExcept.h"

// A host exception frame for the life of the object (pushed with
// miThrowExceptionToHandler, popped by the destructor).
using HostExceptionFrame = PIExceptionFrame;

// Runs body() inside a host exception frame and returns its result; a host
// error raised inside gives `onHostError`. Only _miExceptionInfo is caught;
// other exceptions pass on. The frame is popped on every way out.
template <typename Result, typename Body>
Result CallInHostFrame(Result onHostError, Body body)
{
    try {
        PIExceptionFrame frame;
        return body();
    } catch (const _miExceptionInfo&) {
        return onHostError;
    }
}

// The same for a body without a result: a host error ends the call.
template <typename Body>
void CallInHostFrame(Body body)
{
    try {
        PIExceptionFrame frame;
        body();
    } catch (const _miExceptionInfo&) {
    }
}

#endif  // PLUGIN_HOSTFRAME_H
