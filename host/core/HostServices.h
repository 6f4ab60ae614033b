// Setting up the host's tables and services.
#ifndef HOST_CORE_HOSTSERVICES_H
#define HOST_CORE_HOSTSERVICES_H

#include "sdk/HFTLayout.h"

namespace acrohost {

class HostTable;

// Creates every table of sdk/tables/Tables.def at its version, replacing
// tables made before (and so every replacement), and fills the services of
// "Core", "AcroSupport", "Cos", "PDModel" and "ASExtra". The viewer layer
// fills "AcroView" afterwards (TableRegistry::Standard(HFTId::AcroView)).
void InstallHostServices();

// The services of one table each; InstallHostServices calls them.
void InstallCoreServices(HostTable& table);
void InstallSupportServices(HostTable& table);
void InstallCosServices(HostTable& table);
void InstallPDModelServices(HostTable& table);
void InstallExtraServices(HostTable& table);

// The standard "Core" table's entry array: what the host hands a plug-in in
// its PISetupData. Null before InstallHostServices.
HFT CoreHFT();

}  // namespace acrohost

#endif  // HOST_CORE_HOSTSERVICES_H
