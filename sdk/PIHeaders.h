// What a plug-in includes: the host's types and records, the table globals
// that setup fills, and one inline call wrapper per table entry, named like
// the call (ASAtomFromString, PDDocOpenEx, CosDictGet, ...). A wrapper reads
// the entry from the table at each call, so replaced entries take effect.
// Link the library acrosdk_plugin, which defines the globals and the
// plug-in protocol (sdk/PIMain.h).
#ifndef SDK_PIHEADERS_H
#define SDK_PIHEADERS_H

#include "sdk/HFTLayout.h"
#include "sdk/PIProtocol.h"

// ---- Globals the plug-in's setup fills (exported) ------------------------------
#define HFT_TABLE(ID, NAME, VERSION)              \
    extern "C" AS_EXPORT HFT g##ID##HFT;          \
    extern "C" AS_EXPORT ASVersion g##ID##Version;
#include "sdk/tables/Tables.def"
#undef HFT_TABLE

// The plug-in's identity, handed over at setup.
extern "C" AS_EXPORT ASExtension gExtensionID;
// The plug-in's and the host's bundles (folders ending in "/"), retained at
// the first entry; empty texts until then.
extern "C" AS_EXPORT const char* gPluginBundle;
extern "C" AS_EXPORT const char* gAppBundle;

// ---- Call wrappers ---------------------------------------------------------------
#define HFT_ENTRY(SEL, RET, NAME, PARAMS, ARGS) \
    inline RET NAME PARAMS { return reinterpret_cast<NAME##_SELPROTO>(HFT_TABLE_PTR[SEL]) ARGS; }

#define HFT_TABLE_PTR gCoreHFT
#include "sdk/tables/CoreTable.def"
#undef HFT_TABLE_PTR
#define HFT_TABLE_PTR gAcroSupportHFT
#include "sdk/tables/AcroSupportTable.def"
#undef HFT_TABLE_PTR
#define HFT_TABLE_PTR gCosHFT
#include "sdk/tables/CosTable.def"
#undef HFT_TABLE_PTR
#define HFT_TABLE_PTR gPDModelHFT
#include "sdk/tables/PDModelTable.def"
#undef HFT_TABLE_PTR
#define HFT_TABLE_PTR gPDFEditWriteHFT
#include "sdk/tables/PDFEditWriteTable.def"
#undef HFT_TABLE_PTR
#define HFT_TABLE_PTR gPDFEditReadHFT
#include "sdk/tables/PDFEditReadTable.def"
#undef HFT_TABLE_PTR
#define HFT_TABLE_PTR gPDSysFontHFT
#include "sdk/tables/PDSysFontTable.def"
#undef HFT_TABLE_PTR
#define HFT_TABLE_PTR gPagePDEContentHFT
#include "sdk/tables/PagePDEContentTable.def"
#undef HFT_TABLE_PTR
#define HFT_TABLE_PTR gAcroViewHFT
#include "sdk/tables/AcroViewTable.def"
#undef HFT_TABLE_PTR
#define HFT_TABLE_PTR gPDSWriteHFT
#include "sdk/tables/PDSWriteTable.def"
#undef HFT_TABLE_PTR
#define HFT_TABLE_PTR gPDSReadHFT
#include "sdk/tables/PDSReadTable.def"
#undef HFT_TABLE_PTR
#define HFT_TABLE_PTR gMacintoshHFT
#include "sdk/tables/MacintoshTable.def"
#undef HFT_TABLE_PTR
#define HFT_TABLE_PTR gASExtraHFT
#include "sdk/tables/ASExtraTable.def"
#undef HFT_TABLE_PTR

#undef HFT_ENTRY

// ---- Helpers -----------------------------------------------------------------------
// A callback of this extension for a procedure, as the table entry's type.
#define ASCallbackCreateProto(PROTO, proc) \
    (reinterpret_cast<PROTO>(ASCallbackCreate(gExtensionID, reinterpret_cast<void*>(proc))))
// The entry that the replacement `callback` replaced in the table, typed
// as the call NAME, to be called with the replacement's own arguments.
#define CALL_REPLACED_PROC(hft, NAME, callback) \
    (reinterpret_cast<NAME##_SELPROTO>(HFTGetReplacedEntry((hft), NAME##_SEL, reinterpret_cast<HFTEntry>(callback))))

#endif  // SDK_PIHEADERS_H
