/*
 * Supplies the viewer's error texts and the one format in which its error lines show a code.
 */
#include "host/av/ViewerErrors.h"

#include "host/core/HostError.h"

#include <cstdio>

namespace acrohost {

void RegisterViewerErrorTexts()
{
    RegisterErrorText(kErrAVBadHandle, "The viewer object is not known to the host");
    RegisterErrorText(kErrAVNoDocument, "No document is open");
    RegisterErrorText(kErrAVBadIcon, "The icon data cannot be read");
    RegisterErrorText(kErrAVNoHandler, "No command handler has that name");
    RegisterErrorText(kErrAVBadRecord, "A record handed to the viewer is too small");
    RegisterErrorText(kErrAVNoViewer, "The viewer is not running");
}

std::string CodeText(ASErrorCode code)
{
    char buf[16];
    // Ten characters and the terminating zero fit the buffer. The cast to unsigned makes a
    // negative code print as its bit pattern.
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(code));
    return buf;
}

std::string ErrorReport(const HostError& error)
{
    return std::string(error.what()) + " (code " + CodeText(error.Code()) + ")";
}

}  // namespace acrohost
