#include "plugin/PlugInCallback.h"

#include "plugin/AcrobatHelper.h"
#include "plugin/Atoms.h"
#include "plugin/HostFrame.h"
#include "plugin/PlugIn.h"
#include "plugin/ScopedPathName.h"
#include "sdk/PIHeaders.h"
#include "tasks/BatchCommand.h"

#include <string>

#include <sys/stat.h>

ASBool PlugInCallback::PluginExportHFTs()
{
    // No function table is offered to other plug-ins; the true result only lets loading go on.
    return ASTrue;
}

ASBool PlugInCallback::PluginImportReplaceAndRegister()
{
    PlugIn::msPlugIn.ReplaceMethods();
    return ASTrue;
}

ASBool PlugInCallback::PluginInit()
{
    // Must come before RegisterNotifications: the will-perform-action callback reads
    // Atoms::VEXASecurity through CarriesSettings.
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
    // Comes before Stop so that neither the replaced methods nor the idle procedure reach the
    // implementation once it is stopped.
    PlugIn::msPlugIn.UnregisterNotifications();
    BatchCommand::PITerminateCommandHandler();
    PlugIn::msPlugIn.Stop();
    return ASTrue;
}

ASAtom PlugInCallback::GetExtensionName()
{
    return PlugIn::ExtensionName();
}

// When the plug-in does not take the file, PlugIn::DocOpenWithParam calls the host's own method,
// so that call runs inside this frame too.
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

namespace {

// A Cos document closed when it goes out of scope.
class ScopedCosDoc {
public:
    explicit ScopedCosDoc(CosDoc doc) : mDoc(doc) {}
    // The close runs in a frame of its own: a host error of it is dropped,
    // so that none leaves the destructor (while unwinding, that would end
    // the process).
    ~ScopedCosDoc()
    {
        if (mDoc)
            CallInHostFrame([this] { CosDocClose(mDoc); });
    }
    ScopedCosDoc(const ScopedCosDoc&) = delete;
    ScopedCosDoc& operator=(const ScopedCosDoc&) = delete;
    CosDoc Get() const { return mDoc; }

private:
    CosDoc mDoc;
};

// True when the path names a regular file (following symbolic links). A
// FIFO, a device or a folder is not read as a document: reading one can
// block the host or never end.
bool IsRegularFile(ASPathName path)
{
    const std::string posix = AcrobatHelper::GetPosixPath(path, nullptr);
    struct stat status;
    // An empty path or a failed stat, as for a missing file, counts as not regular; a link to a
    // FIFO is refused because stat reports the link's target.
    return !posix.empty() && ::stat(posix.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// True when the file's catalog holds the settings dictionary.
bool CarriesSettings(ASPathName path)
{
    CosDocOpenParamsRec params{};
    params.size = sizeof(params);
    params.openFlags = 0;
    params.fileSys = ASGetDefaultFileSys();
    params.pathName = path;
    params.headerString = nullptr;
    // Closed again on return, so this handle is gone before DocWillPerformAction opens the same
    // file as a document.
    ScopedCosDoc cosDoc(CosDocOpenWithParams(&params));
    const CosObj catalog = CosDocGetRoot(cosDoc.Get());
    // The catalog's type is tested first because CosDictGet needs a dictionary.
    return AcrobatHelper::CosObjIsValid(catalog, CosDict) &&
           AcrobatHelper::CosObjIsValid(CosDictGet(catalog, Atoms::VEXASecurity), CosDict);
}

}  // namespace

void PlugInCallback::DocWillPerformAction(AVDoc avDoc, PDAction action, void* clientData)
{
    if (PlugIn::msPlugIn.GetHostMajorVersion() < 9)
        return;
    PDFileSpec fileSpec = PDActionGetFileSpec(action);
    PDDoc pdDoc = AVDocGetPDDoc(avDoc);
    ASFile file = PDDocGetFile(pdDoc);
    const ScopedPathName docPath(ASFileGetFileSys(file), ASFileAcquirePathName(file));
    const ScopedPathName target(nullptr, PDFileSpecAcquireASPath(fileSpec, docPath.Get()));
    if (!target.Get() || !IsRegularFile(target.Get()))
        return;
    // The host performs the action itself afterwards and finds the target open.
    if (CarriesSettings(target.Get()))
        PlugIn::msPlugIn.OpenLinkTarget(target.Get());
}
