#include "host/core/HostServices.h"
#include "host/core/SupportParts.h"
namespace acrohost {
void InstallFileServices(HostTable&) {}
void InstallCabServices(HostTable&) {}
void InstallCosServices(HostTable&) {}
void InstallPDModelServices(HostTable&) {}
void InstallExtraServices(HostTable&) {}
}
