// The plug-in's handshake: its name and its four handshake callbacks.
#include "sdk/PIMain.h"

#include "plugin/PlugIn.h"
#include "plugin/PlugInCallback.h"

// Accepts only the handshake version this code was built with and a non-null record; otherwise
// nothing is written. On success it records the name and four callbacks, each wrapped under
// gExtensionID, for the host to call later; none of them runs here.
ASBool PIHandshake(ASUns32 handshakeVersion, void* handshakeData)
{
    PIHandshakeData* data = static_cast<PIHandshakeData*>(handshakeData);
    if (handshakeVersion != kPIHandshakeVersion || data == nullptr)
        return ASFalse;
    data->extensionName = PlugIn::ExtensionName();
    data->exportHFTsCallback =
        ASCallbackCreate(gExtensionID, reinterpret_cast<void*>(&PlugInCallback::PluginExportHFTs));
    data->importReplaceAndRegisterCallback = ASCallbackCreate(
        gExtensionID, reinterpret_cast<void*>(&PlugInCallback::PluginImportReplaceAndRegister));
    data->initCallback =
        ASCallbackCreate(gExtensionID, reinterpret_cast<void*>(&PlugInCallback::PluginInit));
    data->unloadCallback =
        ASCallbackCreate(gExtensionID, reinterpret_cast<void*>(&PlugInCallback::PluginUnload));
    return ASTrue;
}
