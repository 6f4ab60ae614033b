// The plug-in side of the plug-in protocol (library acrosdk_plugin).
//
// AcroPluginMain and PISetupSDK are defined by the library: setup records
// the extension and the "Core" table, imports every table of
// sdk/tables/Tables.def by name and version into g<id>HFT/g<id>Version and
// hands back PIHandshake.
//
// PIHandshake has a default definition in the library that fills the
// handshake data from the five hooks below, which a plug-in then defines. A
// plug-in may instead define PIHandshake itself; the library's default (and
// its need for the hooks) then drops out at link time.
#ifndef SDK_PIMAIN_H
#define SDK_PIMAIN_H

#include "sdk/PIHeaders.h"

// First entry; resolved by name (PI_MAIN_SYMBOL). Retains the bundles of a
// PIBundleData, answers the smaller of appHandshakeVersion and
// kPIHandshakeVersion and hands over PISetupSDK.
extern "C" AS_EXPORT ASBool AcroPluginMain(ASUns32 appHandshakeVersion, ASUns32* handshakeVersion,
                                           PISetupSDKProcType* setupProc, void* bundleData);

// Setup: false when a version does not match, "AcroSupport" is older than
// 0x60000 or missing at 0x80000, or any table is missing (then the plug-in is
// not loaded). Host errors pass to the host.
extern "C" AS_EXPORT ASBool PISetupSDK(ASUns32 handshakeVersion, void* setupData);

// Handshake: false for a version other than kPIHandshakeVersion; otherwise
// fills the PIHandshakeData and answers true.
extern "C" AS_EXPORT ASBool PIHandshake(ASUns32 handshakeVersion, void* handshakeData);

// One table by name at a version or, when the host lacks it, at the first of
// the older protocol versions 0x50001, 0x50000, 0x40005, 0x40000, 0x20003,
// 0x20002, 0x20001 that is not below `version`. Null when none; `found`
// (optional) receives the version the table reports.
extern "C" AS_EXPORT HFT GetRequestedHFT(const char* name, ASVersion version, ASVersion* found);

// Hooks of the default PIHandshake, defined by the plug-in.
ASAtom PIExtensionName(void);
ASBool PIExportHFTs(void);
ASBool PIImportReplaceAndRegister(void);
ASBool PIInit(void);
ASBool PIUnload(void);

#endif  // SDK_PIMAIN_H
