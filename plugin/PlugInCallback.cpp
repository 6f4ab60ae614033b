#include "plugin/PlugInCallback.h"

#include "plugin/Atoms.h"
#include "plugin/HostFrame.h"
#include "plugin/PlugIn.h"
#include "sdk/PIHeaders.h"
#include "tasks/BatchCommand.h"

ASBool PlugInCallback::PluginExportHFTs()
{
    return ASTrue;
}

ASBool PlugInCallback::PluginImportReplaceAndRegister()
{
    PlugIn::msPlugIn.ReplaceMethods();
    return ASTrue;
}

ASBool PlugInCallback::PluginInit()
{
    Atoms::Init();
    AVMenubar menubar = AVAppGetMenubar();
    AVToolBar toolbar = AVAppGetToolBar();
    PlugIn::msPlugIn.SetupMenu(menubar, toolbar);
    BatchCommand::PIInitializeCommandHandler();
    PlugIn::msPlugIn.RegisterNotifications();
    PlugIn::msPlugIn.Start();
    return ASTrue;
}

ASBool PlugInCallback::PluginUnload()
{
    PlugIn::msPlugIn.UnregisterNotifications();
    BatchCommand::PITerminateCommandHandler();
    PlugIn::msPlugIn.Stop();
    return ASTrue;
}

ASAtom PlugInCallback::GetExtensionName()
{
    return PlugIn::ExtensionName();
}

AVDoc PlugInCallback::DocOpenWithParam(ASPathName path, ASFileSys fileSys, ASText tempTitle,
                                       AVDocOpenParams params)
{
    return CallInHostFrame<AVDoc>(nullptr, [&] {
        return PlugIn::msPlugIn.DocOpenWithParam(path, fileSys, tempTitle, params);
    });
}

ASBool PlugInCallback::DocDoSave(AVDoc avDoc)
{
    return CallInHostFrame<ASBool>(ASFalse, [&] { return PlugIn::msPlugIn.DocDoSave(avDoc); });
}

ASBool PlugInCallback::DocDoSaveAs(AVDoc avDoc)
{
    return CallInHostFrame<ASBool>(ASFalse, [&] { return PlugIn::msPlugIn.DocDoSaveAs(avDoc); });
}

ASBool PlugInCallback::DocDoSaveAsWithParams(AVDoc avDoc, AVDocSaveParams params)
{
    return CallInHostFrame<ASBool>(
        ASFalse, [&] { return PlugIn::msPlugIn.DocDoSaveAsWithParams(avDoc, params); });
}

void PlugInCallback::DocDidClose(AVDoc avDoc, void* clientData)
{
    CallInHostFrame([&] { PlugIn::msPlugIn.DocDidClose(avDoc); });
}

void PlugInCallback::DocDidOpen(AVDoc avDoc, ASInt32 error, void* clientData)
{
    CallInHostFrame([&] { PlugIn::msPlugIn.DocDidOpen(avDoc, error); });
}

void PlugInCallback::IdleProc(void* clientData)
{
    CallInHostFrame([&] { PlugIn::msPlugIn.Idle(); });
}

void PlugInCallback::DocWillPerformAction(AVDoc avDoc, PDAction action, void* clientData)
{
    // Links into protected documents are opened through the plug-in here
    // (hosts of major version 9 and later); until then the host performs
    // every action itself.
}
