#include "plugin/PlugIn.h"

#include "plugin/AboutCommand.h"
#include "plugin/AcrobatHelper.h"
#include "plugin/PlugInCallback.h"
#include "plugin/PlugInImpl.h"
#include "plugin/PwdRecreator.h"
#include "plugin/Resource.h"
#include "plugin/SameFile.h"
#include "plugin/SaveEncryptedCommand.h"
#include "plugin/ThisModule.h"
#include "sdk/PIHeaders.h"
#include "ui/DialogFactory.h"
#include "ui/DialogResources.h"

#include <cstdlib>

#include <syslog.h>

namespace {

// The "AcroView" selectors of the four replaced methods.
constexpr ASUns32 kOpenFromFileWithParamsSel = AVDocOpenFromFileWithParams_SEL;
constexpr ASUns32 kDoSaveSel = AVDocDoSave_SEL;
constexpr ASUns32 kDoSaveAsSel = AVDocDoSaveAs_SEL;
constexpr ASUns32 kDoSaveAsWithParamsSel = AVDocDoSaveAsWithParams_SEL;
static_assert(kOpenFromFileWithParamsSel == 396 && kDoSaveSel == 208 && kDoSaveAsSel == 241 &&
                  kDoSaveAsWithParamsSel == 260,
              "selectors of the replaced methods");

// Idle period in host ticks (1/60 s).
constexpr ASUns32 kIdlePeriod = 2;

// Flags of the replacements.
constexpr ASUns32 kReplaceFlags = 1;

template <typename Proc>
ASCallback MakeCallback(Proc proc)
{
    return ASCallbackCreate(gExtensionID, reinterpret_cast<void*>(proc));
}

}  // namespace

// Static objects of the plug-in, in the order in which they come into being
// when the host loads the library; they are destroyed in reverse order at
// process exit.
vbs::StringBase<char> gTitleText;
PlugIn PlugIn::msPlugIn;
// The compiled-in Qt resources of the dialogs are registered here (and
// unregistered at exit). The batch command's table of default parameters is
// constant data, in place as soon as the library is loaded.
namespace {
struct DialogResources {
    DialogResources() { RegisterDialogResources(); }
    ~DialogResources() { UnregisterDialogResources(); }
} sDialogResources;
}  // namespace
AS_EXPORT ThisModule mod;
namespace {
vbs::StartUpGuard sModuleGuard(mod);
}  // namespace

PlugIn::PlugIn()
    : mpImpl(new PlugInImpl()),
      mpDialogFactory(nullptr),
      mpResource(new Resource()),
      mHostMajorVersion(0),
      mOpenCallback(nullptr),
      mIdleCallback(nullptr),
      mSaveCallback(nullptr),
      mSaveAsCallback(nullptr),
      mSaveAsWithParamsCallback(nullptr),
      mRefusedLinkNoFallback(false)
{
}

PlugIn::~PlugIn()
{
    mCommands.clear();
    delete mpResource;
    mpResource = nullptr;
    delete mpDialogFactory;
    mpDialogFactory = nullptr;
    delete mpImpl;
    mpImpl = nullptr;
}

void PlugIn::ReplaceMethods()
{
    mOpenCallback = MakeCallback(&PlugInCallback::DocOpenWithParam);
    HFTReplaceEntryEx(gAcroViewHFT, kOpenFromFileWithParamsSel, mOpenCallback, gExtensionID,
                      kReplaceFlags);
    mSaveCallback = MakeCallback(&PlugInCallback::DocDoSave);
    HFTReplaceEntryEx(gAcroViewHFT, kDoSaveSel, mSaveCallback, gExtensionID, kReplaceFlags);
    mSaveAsCallback = MakeCallback(&PlugInCallback::DocDoSaveAs);
    HFTReplaceEntryEx(gAcroViewHFT, kDoSaveAsSel, mSaveAsCallback, gExtensionID, kReplaceFlags);
    mSaveAsWithParamsCallback = MakeCallback(&PlugInCallback::DocDoSaveAsWithParams);
    HFTReplaceEntryEx(gAcroViewHFT, kDoSaveAsWithParamsSel, mSaveAsWithParamsCallback,
                      gExtensionID, kReplaceFlags);
}

void PlugIn::SetupMenu(AVMenubar& menubar, AVToolBar& toolbar)
{
    syslog(LOG_ERR, "%s", "Setup menu");
    delete mpDialogFactory;
    mpDialogFactory = nullptr;
    mpDialogFactory = new DialogFactory();
    // Process exit without unload: the factory (and with it the Qt
    // application) must go while Qt's own static objects still exist. They
    // are created with the application, so an exit function registered now
    // runs before their destructors; the plug-in object's destructor would
    // run after them and crash in the application's destructor.
    static const bool sExitRegistered = std::atexit(&PlugIn::DeleteDialogFactoryAtExit) == 0;
    (void)sExitRegistered;
    // The commands live until the process ends (the host keeps their items
    // and button after unload).
    mCommands.push_back(new SaveEncryptedCommand(*this, menubar, toolbar));
    mCommands.push_back(new AboutCommand(menubar, toolbar));
}

void PlugIn::DeleteDialogFactoryAtExit()
{
    delete msPlugIn.mpDialogFactory;
    msPlugIn.mpDialogFactory = nullptr;
}

void PlugIn::RegisterNotifications()
{
    AVAppRegisterNotification(AVDocDidCloseNSEL, gExtensionID,
                              MakeCallback(&PlugInCallback::DocDidClose), nullptr);
    AVAppRegisterNotification(AVDocDidOpenNSEL, gExtensionID,
                              MakeCallback(&PlugInCallback::DocDidOpen), nullptr);
    mIdleCallback = MakeCallback(&PlugInCallback::IdleProc);
    AVAppRegisterIdleProc(reinterpret_cast<AVIdleProc>(mIdleCallback), nullptr, kIdlePeriod);
    AVAppRegisterNotification(AVDocWillPerformActionNSEL, gExtensionID,
                              MakeCallback(&PlugInCallback::DocWillPerformAction), nullptr);
}

void PlugIn::UnregisterNotifications()
{
    HFTUnreplaceEntry(gAcroViewHFT, kOpenFromFileWithParamsSel, mOpenCallback, gExtensionID);
    HFTUnreplaceEntry(gAcroViewHFT, kDoSaveSel, mSaveCallback, gExtensionID);
    HFTUnreplaceEntry(gAcroViewHFT, kDoSaveAsSel, mSaveAsCallback, gExtensionID);
    HFTUnreplaceEntry(gAcroViewHFT, kDoSaveAsWithParamsSel, mSaveAsWithParamsCallback,
                      gExtensionID);
    AVAppUnregisterIdleProc(reinterpret_cast<AVIdleProc>(mIdleCallback), nullptr);
}

void PlugIn::Start()
{
    ASInt16 major = 0;
    ASInt16 minor = 0;
    AVAppGetVersion(&major, &minor);
    mHostMajorVersion = major;
    mpImpl->Start();
}

void PlugIn::Stop()
{
    delete mpDialogFactory;
    mpDialogFactory = nullptr;
    mpImpl->Stop();
}

ASAtom PlugIn::ExtensionName()
{
    return ASAtomFromString("VEXA:PlimoPDF");
}

AVDoc PlugIn::DocOpenWithParam(ASPathName path, ASFileSys fileSys, ASText tempTitle,
                               AVDocOpenParams params)
{
    bool noFallback = false;
    if (TakeRefusedLink(path, fileSys, noFallback)) {
        if (noFallback)
            return nullptr;
    } else if (AcrobatHelper::IsPdfDocument(path, fileSys)) {
        OpenFileData data{path, fileSys};
        if (AVDoc view = mpImpl->OpenEncrypted(data))
            return view;
        // The document asked that the host's password dialog is not offered.
        if (mpImpl->GetAuthorizer().GetNoFallback())
            return nullptr;
    }
    return CALL_REPLACED_PROC(gAcroViewHFT, AVDocOpenFromFileWithParams, mOpenCallback)(
        path, fileSys, tempTitle, params);
}

void PlugIn::OpenLinkTarget(ASPathName target)
{
    mRefusedLink.clear();
    if (!AcrobatHelper::IsPdfDocument(target, nullptr))
        return;
    OpenFileData data{target, nullptr};
    if (mpImpl->OpenEncrypted(data))
        return;
    mRefusedLink = AcrobatHelper::GetPosixPath(target, nullptr);
    mRefusedLinkNoFallback = mpImpl->GetAuthorizer().GetNoFallback();
}

bool PlugIn::TakeRefusedLink(ASPathName path, ASFileSys fileSys, bool& noFallback)
{
    if (mRefusedLink.empty())
        return false;
    const std::string refused = mRefusedLink;
    mRefusedLink.clear();
    noFallback = mRefusedLinkNoFallback;
    return SameFile(refused, AcrobatHelper::GetPosixPath(path, fileSys));
}

// The user password is in the document's security data for the length of
// each host save on hosts of major version 8 and older (PwdRecreator); the
// passwords are cleared also when the host's save raises.
ASBool PlugIn::DocDoSave(AVDoc avDoc)
{
    PwdRecreator passwords(*mpImpl, avDoc);
    return CALL_REPLACED_PROC(gAcroViewHFT, AVDocDoSave, mSaveCallback)(avDoc);
}

ASBool PlugIn::DocDoSaveAs(AVDoc avDoc)
{
    PwdRecreator passwords(*mpImpl, avDoc);
    return CALL_REPLACED_PROC(gAcroViewHFT, AVDocDoSaveAs, mSaveAsCallback)(avDoc);
}

ASBool PlugIn::DocDoSaveAsWithParams(AVDoc avDoc, AVDocSaveParams params)
{
    PwdRecreator passwords(*mpImpl, avDoc);
    return CALL_REPLACED_PROC(gAcroViewHFT, AVDocDoSaveAsWithParams,
                              mSaveAsWithParamsCallback)(avDoc, params);
}

void PlugIn::DocDidOpen(AVDoc avDoc, ASInt32 error)
{
    mpImpl->DidOpen(AVDocGetPDDoc(avDoc));
}

void PlugIn::DocDidClose(AVDoc avDoc)
{
    mpImpl->DidClose(AVDocGetPDDoc(avDoc));
}

void PlugIn::Idle()
{
    mRefusedLink.clear();
    mpImpl->Idle();
}

void PlugIn::SaveEncrypted()
{
    mpImpl->SaveEncrypted();
}
