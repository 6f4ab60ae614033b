#include "host/av/ViewerErrors.h"

#include "host/core/HostError.h"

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

}  // namespace acrohost
