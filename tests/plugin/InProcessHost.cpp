/*
 * Plays the part of the loading host: services are installed first, because the record handed to
 * the plug-in's setup refers to their core table.
 */
#include "InProcessHost.h"

#include "host/core/Extensions.h"
#include "host/core/HostServices.h"
#include "sdk/PIMain.h"

namespace plugintest {

bool SetUpInProcessHost()
{
    acrohost::InstallHostServices();
    PISetupData data{sizeof(PISetupData), kPIHandshakeVersion,
                     acrohost::NewExtension("/in-process/PlimoPdf.so", "/in-process/"),
                     acrohost::CoreHFT(), nullptr};
    return PISetupSDK(kPIHandshakeVersion, &data) != ASFalse;
}

}  // namespace plugintest
