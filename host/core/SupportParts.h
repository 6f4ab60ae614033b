// The parts of the "AcroSupport" table that live in their own units.
#ifndef HOST_CORE_SUPPORTPARTS_H
#define HOST_CORE_SUPPORTPARTS_H

namespace acrohost {

class HostTable;

// Path names, file systems, files and memory streams (FileServices.cpp).
void InstallFileServices(HostTable& table);
// Cabinets (CabServices.cpp).
void InstallCabServices(HostTable& table);

}  // namespace acrohost

#endif  // HOST_CORE_SUPPORTPARTS_H
