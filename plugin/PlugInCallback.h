// The static procedures that the host calls: the handshake callbacks, the
// replaced "AcroView" methods, the notifications and the idle procedure.
#ifndef PLUGIN_PLUGINCALLBACK_H
#define PLUGIN_PLUGINCALLBACK_H

#include "sdk/ASTypes.h"
#include "sdk/AVTypes.h"

class PlugInCallback {
public:
    // ---- Handshake callbacks: all answer true, none pushes a frame -------
    // Does nothing.
    static ASBool PluginExportHFTs();
    // PlugIn::ReplaceMethods.
    static ASBool PluginImportReplaceAndRegister();
    // Interns the atoms, sets up the menu (dialog factory and commands),
    // registers the batch command's handler, the notifications and the idle
    // procedure, records the host version.
    static ASBool PluginInit();
    // Undoes the method replacements and the idle procedure, terminates the
    // batch command's handler, deletes the dialog factory.
    static ASBool PluginUnload();
    // PlugIn::ExtensionName.
    static ASAtom GetExtensionName();

    // ---- Replaced methods, notifications and idle: each runs inside a host
    // exception frame; a host error gives null, false or nothing ------------
    static AVDoc DocOpenWithParam(ASPathName path, ASFileSys fileSys, ASText tempTitle,
                                  AVDocOpenParams params);
    static ASBool DocDoSave(AVDoc avDoc);
    static ASBool DocDoSaveAs(AVDoc avDoc);
    static ASBool DocDoSaveAsWithParams(AVDoc avDoc, AVDocSaveParams params);
    static void DocDidClose(AVDoc avDoc, void* clientData);
    static void DocDidOpen(AVDoc avDoc, ASInt32 error, void* clientData);
    static void IdleProc(void* clientData);
    // Without a frame: a host error passes to the host.
    static void DocWillPerformAction(AVDoc avDoc, PDAction action, void* clientData);
};

#endif  // PLUGIN_PLUGINCALLBACK_H
