/*
 * Empty installers: every "Cos" and "PDModel" entry keeps raising kErrNoSuchCall.
 */
#include "host/core/HostServices.h"
#include "host/core/SupportParts.h"
namespace acrohost {
void InstallCosServices(HostTable&) {}
void InstallPDModelServices(HostTable&) {}
}
