// Entry points that only the plug-in library carries. The protocol's other
// entries (AcroPluginMain, PISetupSDK, PIHandshake, GetRequestedHFT) and the
// table globals come with the plug-in core and the host interface library.
#include "sdk/PIHeaders.h"

// The reference number of the plug-in's resource map. This platform has no
// resource maps, so it stays at "none" (-1).
extern "C" AS_EXPORT ASInt16 GetAcroPluginResourceMap()
{
    static ASInt16 sResourceMap = -1;
    return sResourceMap;
}
