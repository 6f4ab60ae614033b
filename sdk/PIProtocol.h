// The plug-in protocol: the records the host and a plug-in exchange while a
// plug-in is loaded, and its entry points.
//
// 1. The host resolves AcroPluginMain (C linkage) and calls it with its
//    handshake version and a PIBundleData; the plug-in answers its version
//    (the smaller of the two and kPIHandshakeVersion) and its setup procedure.
// 2. The host calls the setup procedure (PISetupSDK) with a PISetupData: the
//    plug-in records its extension and the "Core" table, imports its tables
//    through ASExtensionMgrGetHFT and hands back its handshake callback.
// 3. The host calls the handshake callback (PIHandshake) with a
//    PIHandshakeData, which the plug-in fills with its name and four
//    callbacks.
// 4. The host calls the callbacks in the order export tables,
//    import-replace-and-register, init; unload at the end. Any step answering
//    false stops the loading.
#ifndef SDK_PIPROTOCOL_H
#define SDK_PIPROTOCOL_H

#include "sdk/ASTypes.h"

// The one handshake version both sides speak.
constexpr ASUns32 kPIHandshakeVersion = 0x20000;

// What the host hands to AcroPluginMain: on this platform a bundle is a
// folder path with a closing "/".
struct PIBundleData {
    ASSize_t size;             // sizeof(PIBundleData)
    const char* pluginBundle;  // the folder of the plug-in library
    const char* appBundle;     // the folder of the host program
};

// Setup data of PISetupSDK.
struct PISetupData {
    ASSize_t size;              // sizeof(PISetupData)
    ASUns32 version;            // kPIHandshakeVersion
    ASExtension extensionID;    // in: the plug-in's identity
    HFT coreHFT;                // in: the "Core" table
    ASCallback handshakeCallback;  // out: the plug-in's PIHandshakeProcType
};

// Handshake data of PIHandshake; the plug-in fills every field but size.
struct PIHandshakeData {
    ASSize_t size;                // sizeof(PIHandshakeData)
    ASAtom extensionName;         // the plug-in's unique name
    ASCallback exportHFTsCallback;               // PIExportHFTsProcType
    ASCallback importReplaceAndRegisterCallback; // PIImportReplaceAndRegisterProcType
    ASCallback initCallback;                     // PIInitProcType
    ASCallback unloadCallback;                   // PIUnloadProcType
};

typedef ASBool (*PISetupSDKProcType)(ASUns32 handshakeVersion, void* setupData);
typedef ASBool (*PIHandshakeProcType)(ASUns32 handshakeVersion, void* handshakeData);
typedef ASBool (*PIExportHFTsProcType)(void);
typedef ASBool (*PIImportReplaceAndRegisterProcType)(void);
typedef ASBool (*PIInitProcType)(void);
typedef ASBool (*PIUnloadProcType)(void);

// Name of the first entry that the host resolves in a plug-in library.
#define PI_MAIN_SYMBOL "AcroPluginMain"
typedef ASBool (*PIMainProcType)(ASUns32 appHandshakeVersion, ASUns32* handshakeVersion,
                                 PISetupSDKProcType* setupProc, void* bundleData);

#endif  // SDK_PIPROTOCOL_H
