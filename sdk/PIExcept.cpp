/*
 * Ties the host's exception frames to C++ scope, so that a host error unwinds as an exception.
 */
#include "sdk/PIExcept.h"

void miThrowExceptionToHandler(ASExceptionFrame* frame)
{
    // A null frame still throws, with ASNoError.
    throw _miExceptionInfo(frame != nullptr ? frame->errorCode : ASNoError);
}

PIExceptionFrame::PIExceptionFrame() : mFrame{sizeof(ASExceptionFrame), ASNoError, nullptr}
{
    ASPushExceptionFrame(&mFrame, &miThrowExceptionToHandler);
}

PIExceptionFrame::~PIExceptionFrame()
{
    ASPopExceptionFrame();
}
