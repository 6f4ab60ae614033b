/*
 * Brings a plug-in up in steps driven by the host. AcroPluginMain keeps the bundle paths and hands
 * out PISetupSDK, which fills the table globals that the call wrappers read. The core table comes
 * first, because looking up the others already takes host calls. Setup ends by giving the host a
 * callback to PIHandshake, the next step.
 */
#include "sdk/PIMain.h"

#include <string>

#define HFT_TABLE(ID, NAME, VERSION) \
    HFT g##ID##HFT = nullptr;        \
    ASVersion g##ID##Version = 0;
#include "sdk/tables/Tables.def"
#undef HFT_TABLE

ASExtension gExtensionID = nullptr;
const char* gPluginBundle = "";
const char* gAppBundle = "";

namespace {

// A function-local static is built at first use, so it is ready whatever the order of static
// initialisation.
std::string& PluginBundleText()
{
    static std::string text;
    return text;
}

std::string& AppBundleText()
{
    static std::string text;
    return text;
}

// Clears the core table too, so the wrappers cannot be used after a failed import.
void ClearTables()
{
#define HFT_TABLE(ID, NAME, VERSION) \
    g##ID##HFT = nullptr;            \
    g##ID##Version = 0;
#include "sdk/tables/Tables.def"
#undef HFT_TABLE
}

// The tables setup imports after "AcroSupport", with their globals.
struct Import {
    const char* name;
    // Version asked for, and the floor for the retries in GetRequestedHFT.
    ASVersion version;
    HFT* table;
    ASVersion* tableVersion;
};

}  // namespace

ASBool AcroPluginMain(ASUns32 appHandshakeVersion, ASUns32* handshakeVersion,
                      PISetupSDKProcType* setupProc, void* bundleData)
{
    const PIBundleData* bundles = static_cast<const PIBundleData*>(bundleData);
    // A record smaller than PIBundleData is not read, and the bundle globals keep their values.
    if (bundles != nullptr && bundles->size >= sizeof(PIBundleData)) {
        PluginBundleText() = bundles->pluginBundle != nullptr ? bundles->pluginBundle : "";
        AppBundleText() = bundles->appBundle != nullptr ? bundles->appBundle : "";
        // Taken after the assignments, which may move the text to another buffer.
        gPluginBundle = PluginBundleText().c_str();
        gAppBundle = AppBundleText().c_str();
    }
    // Answers the lower of the two versions. PISetupSDK accepts only kPIHandshakeVersion, so a
    // lower one fails there.
    if (handshakeVersion != nullptr)
        *handshakeVersion = appHandshakeVersion < kPIHandshakeVersion ? appHandshakeVersion : kPIHandshakeVersion;
    if (setupProc != nullptr)
        *setupProc = &PISetupSDK;
    return ASTrue;
}

// Asks for the given version, then tries kOlder from the newest down, skipping entries below that
// version. For 0x40000 the retries are 0x50001, 0x50000, 0x40005 and 0x40000; for 0x60000 there
// are none. Without a table, found is left untouched.
HFT GetRequestedHFT(const char* name, ASVersion version, ASVersion* found)
{
    static const ASVersion kOlder[] = {0x50001, 0x50000, 0x40005, 0x40000, 0x20003, 0x20002, 0x20001};
    const ASAtom atom = ASAtomFromString(name);
    HFT table = ASExtensionMgrGetHFT(atom, version);
    for (size_t i = 0; table == nullptr && i < sizeof(kOlder) / sizeof(kOlder[0]); ++i) {
        if (kOlder[i] >= version)
            table = ASExtensionMgrGetHFT(atom, kOlder[i]);
    }
    if (table != nullptr && found != nullptr)
        *found = HFTGetVersion(table);
    return table;
}

ASBool PISetupSDK(ASUns32 handshakeVersion, void* setupData)
{
    PISetupData* data = static_cast<PISetupData*>(setupData);
    if (handshakeVersion != kPIHandshakeVersion || data == nullptr || data->version != kPIHandshakeVersion)
        return ASFalse;
    gExtensionID = data->extensionID;
    // Set before the lookups below, which go through this table.
    gCoreHFT = data->coreHFT;
    gCoreVersion = 0x20000;
    if (gCoreHFT == nullptr)
        return ASFalse;

    // "AcroSupport" at 0x60000 to learn its version, then at 0x80000.
    gAcroSupportHFT = ASExtensionMgrGetHFT(ASAtomFromString("AcroSupport"), 0x60000);
    if (gAcroSupportHFT != nullptr)
        gAcroSupportVersion = HFTGetVersion(gAcroSupportHFT);
    // A table without a version is refused here, but after the second request it counts as
    // 0x50001.
    if (gAcroSupportHFT == nullptr || gAcroSupportVersion == HFT_NO_VERSION || gAcroSupportVersion < 0x60000) {
        gAcroSupportHFT = nullptr;
        gAcroSupportVersion = 0;
        return ASFalse;
    }
    gAcroSupportHFT = ASExtensionMgrGetHFT(ASAtomFromString("AcroSupport"), 0x80000);
    if (gAcroSupportHFT == nullptr) {
        gAcroSupportVersion = 0;
        return ASFalse;
    }
    gAcroSupportVersion = HFTGetVersion(gAcroSupportHFT);
    if (gAcroSupportVersion == HFT_NO_VERSION)
        gAcroSupportVersion = 0x50001;
    if (gAcroSupportVersion == 0)
        return ASFalse;

    const Import imports[] = {
        {"Core", 0x50000, &gCoreHFT, &gCoreVersion},
        {"Cos", 0x60000, &gCosHFT, &gCosVersion},
        {"PDModel", 0x60000, &gPDModelHFT, &gPDModelVersion},
        {"PDFEditWrite", 0x60000, &gPDFEditWriteHFT, &gPDFEditWriteVersion},
        {"PDFEditRead", 0x60000, &gPDFEditReadHFT, &gPDFEditReadVersion},
        {"PDSysFont", 0x40000, &gPDSysFontHFT, &gPDSysFontVersion},
        {"PagePDEContent", 0x60000, &gPagePDEContentHFT, &gPagePDEContentVersion},
        {"AcroView", 0x60000, &gAcroViewHFT, &gAcroViewVersion},
        {"PDSWrite", 0x60000, &gPDSWriteHFT, &gPDSWriteVersion},
        {"PDSRead", 0x60000, &gPDSReadHFT, &gPDSReadVersion},
        {"Macintosh", 0x20002, &gMacintoshHFT, &gMacintoshVersion},
        {"ASExtra", 0x60000, &gASExtraHFT, &gASExtraVersion},
    };
    // Core is replaced first, so the later lookups already use the newly imported table.
    for (const Import& import : imports) {
        ASVersion found = 0;
        HFT table = GetRequestedHFT(import.name, import.version, &found);
        if (table == nullptr || found == 0) {
            ClearTables();
            return ASFalse;
        }
        *import.table = table;
        *import.tableVersion = found;
    }
    // Made last, so a failed setup gives the host no handshake callback.
    data->handshakeCallback = ASCallbackCreate(gExtensionID, reinterpret_cast<void*>(&PIHandshake));
    return ASTrue;
}
