// The layout of every host function table, made from the description files
// in sdk/tables/: for each entry NAME a selector NAME_SEL and a procedure
// type NAME_SELPROTO, for each table an identifier HFTId::<id>, its name,
// version and size (largest selector + 1). Host and plug-in both build on
// this, so their tables cannot disagree.
//
// A description file holds one line per entry:
//   HFT_ENTRY(selector, result type, name, (parameters), (argument names))
// and the list of tables is sdk/tables/Tables.def.
#ifndef SDK_HFTLAYOUT_H
#define SDK_HFTLAYOUT_H

#include "sdk/ASCab.h"
#include "sdk/ASExcept.h"
#include "sdk/ASFiles.h"
#include "sdk/ASTypes.h"
#include "sdk/AVTypes.h"
#include "sdk/PDTypes.h"

// ---- Selectors and procedure types ----------------------------------------
#define HFT_ENTRY(SEL, RET, NAME, PARAMS, ARGS) \
    typedef RET(*NAME##_SELPROTO) PARAMS;       \
    constexpr ASUns32 NAME##_SEL = SEL;
#include "sdk/tables/CoreTable.def"
#include "sdk/tables/AcroSupportTable.def"
#include "sdk/tables/CosTable.def"
#include "sdk/tables/PDModelTable.def"
#include "sdk/tables/PDFEditWriteTable.def"
#include "sdk/tables/PDFEditReadTable.def"
#include "sdk/tables/PDSysFontTable.def"
#include "sdk/tables/PagePDEContentTable.def"
#include "sdk/tables/AcroViewTable.def"
#include "sdk/tables/PDSWriteTable.def"
#include "sdk/tables/PDSReadTable.def"
#include "sdk/tables/MacintoshTable.def"
#include "sdk/tables/ASExtraTable.def"
#undef HFT_ENTRY

// ---- Tables ------------------------------------------------------------------
enum class HFTId : ASUns32 {
#define HFT_TABLE(ID, NAME, VERSION) ID,
#include "sdk/tables/Tables.def"
#undef HFT_TABLE
    Count
};

namespace hft_layout {

template <size_t N>
constexpr ASUns32 MaxSelector(const ASUns32 (&sels)[N])
{
    ASUns32 max = 0;
    for (size_t i = 0; i < N; ++i)
        max = sels[i] > max ? sels[i] : max;
    return max;
}

// True when no selector repeats and none is 0 (index 0 is a placeholder).
template <size_t N>
constexpr bool SelectorsValid(const ASUns32 (&sels)[N])
{
    for (size_t i = 1; i < N; ++i) {
        if (sels[i] == 0)
            return false;
        for (size_t j = i + 1; j < N; ++j)
            if (sels[i] == sels[j])
                return false;
    }
    return true;
}

#define HFT_ENTRY(SEL, ...) SEL,
#define HFT_TABLE_LAYOUT_CHECK(ID)                                                   \
    static_assert(SelectorsValid(k##ID##Selectors), #ID ": selectors must be unique and above 0"); \
    constexpr ASUns32 k##ID##Size = MaxSelector(k##ID##Selectors) + 1;

constexpr ASUns32 kCoreSelectors[] = {0u,
#include "sdk/tables/CoreTable.def"
};
HFT_TABLE_LAYOUT_CHECK(Core)
constexpr ASUns32 kAcroSupportSelectors[] = {0u,
#include "sdk/tables/AcroSupportTable.def"
};
HFT_TABLE_LAYOUT_CHECK(AcroSupport)
constexpr ASUns32 kCosSelectors[] = {0u,
#include "sdk/tables/CosTable.def"
};
HFT_TABLE_LAYOUT_CHECK(Cos)
constexpr ASUns32 kPDModelSelectors[] = {0u,
#include "sdk/tables/PDModelTable.def"
};
HFT_TABLE_LAYOUT_CHECK(PDModel)
constexpr ASUns32 kPDFEditWriteSelectors[] = {0u,
#include "sdk/tables/PDFEditWriteTable.def"
};
HFT_TABLE_LAYOUT_CHECK(PDFEditWrite)
constexpr ASUns32 kPDFEditReadSelectors[] = {0u,
#include "sdk/tables/PDFEditReadTable.def"
};
HFT_TABLE_LAYOUT_CHECK(PDFEditRead)
constexpr ASUns32 kPDSysFontSelectors[] = {0u,
#include "sdk/tables/PDSysFontTable.def"
};
HFT_TABLE_LAYOUT_CHECK(PDSysFont)
constexpr ASUns32 kPagePDEContentSelectors[] = {0u,
#include "sdk/tables/PagePDEContentTable.def"
};
HFT_TABLE_LAYOUT_CHECK(PagePDEContent)
constexpr ASUns32 kAcroViewSelectors[] = {0u,
#include "sdk/tables/AcroViewTable.def"
};
HFT_TABLE_LAYOUT_CHECK(AcroView)
constexpr ASUns32 kPDSWriteSelectors[] = {0u,
#include "sdk/tables/PDSWriteTable.def"
};
HFT_TABLE_LAYOUT_CHECK(PDSWrite)
constexpr ASUns32 kPDSReadSelectors[] = {0u,
#include "sdk/tables/PDSReadTable.def"
};
HFT_TABLE_LAYOUT_CHECK(PDSRead)
constexpr ASUns32 kMacintoshSelectors[] = {0u,
#include "sdk/tables/MacintoshTable.def"
};
HFT_TABLE_LAYOUT_CHECK(Macintosh)
constexpr ASUns32 kASExtraSelectors[] = {0u,
#include "sdk/tables/ASExtraTable.def"
};
HFT_TABLE_LAYOUT_CHECK(ASExtra)

#undef HFT_TABLE_LAYOUT_CHECK
#undef HFT_ENTRY

// Name, version and size of each table, indexed by HFTId.
struct TableInfo {
    HFTId id;
    const char* name;
    ASVersion version;   // the version this host offers (and plug-ins ask for)
    ASUns32 size;        // number of entries, index 0 unused
};

constexpr TableInfo kTables[] = {
#define HFT_TABLE(ID, NAME, VERSION) {HFTId::ID, NAME, VERSION, k##ID##Size},
#include "sdk/tables/Tables.def"
#undef HFT_TABLE
};
static_assert(sizeof(kTables) / sizeof(kTables[0]) == static_cast<size_t>(HFTId::Count),
              "one entry per table");

constexpr const TableInfo& Info(HFTId id) { return kTables[static_cast<ASUns32>(id)]; }

}  // namespace hft_layout

#endif  // SDK_HFTLAYOUT_H
