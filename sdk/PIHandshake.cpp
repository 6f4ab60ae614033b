// The default handshake; a plug-in that defines PIHandshake itself replaces it.
#include "sdk/PIMain.h"

ASBool PIHandshake(ASUns32 handshakeVersion, void* handshakeData)
{
    PIHandshakeData* data = static_cast<PIHandshakeData*>(handshakeData);
    // Both checks come before the first write, so a refused handshake leaves the record untouched.
    if (handshakeVersion != kPIHandshakeVersion || data == nullptr)
        return ASFalse;
    data->extensionName = PIExtensionName();
    // Making a callback is itself a host call and needs gExtensionID, so PISetupSDK must have
    // filled the globals first.
    data->exportHFTsCallback = ASCallbackCreate(gExtensionID, reinterpret_cast<void*>(&PIExportHFTs));
    data->importReplaceAndRegisterCallback =
        ASCallbackCreate(gExtensionID, reinterpret_cast<void*>(&PIImportReplaceAndRegister));
    data->initCallback = ASCallbackCreate(gExtensionID, reinterpret_cast<void*>(&PIInit));
    data->unloadCallback = ASCallbackCreate(gExtensionID, reinterpret_cast<void*>(&PIUnload));
    return ASTrue;
}
