// Host code calling through the host's own tables, so that a plug-in's
// replacement of an entry takes effect for the host too:
//     acrohost::call::AVDocDoSave(doc);
// Same names and types as the plug-in's wrappers, in namespace acrohost::call.
#ifndef HOST_CORE_HOSTCALLS_H
#define HOST_CORE_HOSTCALLS_H

#include "host/core/HostTables.h"
#include "sdk/HFTLayout.h"

namespace acrohost {

// The entry array of a standard table; raises kErrNoSuchCall when the host
// runs without that table.
HFT StandardEntries(HFTId id);

namespace call {

#define HFT_ENTRY(SEL, RET, NAME, PARAMS, ARGS) \
    inline RET NAME PARAMS { return reinterpret_cast<::NAME##_SELPROTO>(StandardEntries(HFT_TABLE_ID)[SEL]) ARGS; }

#define HFT_TABLE_ID HFTId::Core
#include "sdk/tables/CoreTable.def"
#undef HFT_TABLE_ID
#define HFT_TABLE_ID HFTId::AcroSupport
#include "sdk/tables/AcroSupportTable.def"
#undef HFT_TABLE_ID
#define HFT_TABLE_ID HFTId::Cos
#include "sdk/tables/CosTable.def"
#undef HFT_TABLE_ID
#define HFT_TABLE_ID HFTId::PDModel
#include "sdk/tables/PDModelTable.def"
#undef HFT_TABLE_ID
#define HFT_TABLE_ID HFTId::AcroView
#include "sdk/tables/AcroViewTable.def"
#undef HFT_TABLE_ID
#define HFT_TABLE_ID HFTId::ASExtra
#include "sdk/tables/ASExtraTable.def"
#undef HFT_TABLE_ID

#undef HFT_ENTRY

}  // namespace call
}  // namespace acrohost

#endif  // HOST_CORE_HOSTCALLS_H
