// The plug-in object: what the host's callbacks reach once the plug-in is
// loaded, from the method replacements to init and unload.
#ifndef PLUGIN_PLUGIN_H
#define PLUGIN_PLUGIN_H

#include "base/StringBase.h"
#include "sdk/ASTypes.h"
#include "sdk/AVTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Command;
class DialogFactory;
class PlugInImpl;
class Resource;

// The text last fetched for a host menu or tool title.
extern vbs::StringBase<char> gTitleText;

// One static instance, PlugIn::msPlugIn, constructed when the library is
// loaded and destroyed at process exit. Every operation runs on the host's
// main thread.
class PlugIn {
public:
    static PlugIn msPlugIn;

    // Creates the implementation and the message texts.
    PlugIn();
    // Frees the command list (not the commands), the message texts, the
    // dialog factory when unload did not, and the implementation.
    virtual ~PlugIn();
    PlugIn(const PlugIn&) = delete;
    PlugIn& operator=(const PlugIn&) = delete;

    // ---- Lifecycle (called by the handshake callbacks) -----------------
    // Replaces the host's open and three save methods of "AcroView" by the
    // plug-in's callbacks; keeps the handles for unload.
    void ReplaceMethods();
    // Writes "Setup menu" to the system log, creates the dialog factory (an
    // earlier one is deleted first) and the menu and toolbar commands.
    void SetupMenu(AVMenubar& menubar, AVToolBar& toolbar);
    // Registers the did-close and did-open notifications, the idle procedure
    // (period 2) and the will-perform-action notification.
    void RegisterNotifications();
    // Undoes the four method replacements and unregisters the idle
    // procedure. The notifications stay registered.
    void UnregisterNotifications();
    // Records the host's major version, then starts the implementation.
    void Start();
    // Deletes the dialog factory (quitting Qt), then stops the
    // implementation.
    void Stop();

    // The atom of "VEXA:PlimoPDF"; valid before the atoms are interned.
    static ASAtom ExtensionName();

    // ---- Entries behind the host callbacks -----------------------------
    // The replaced open method: a file that passes the PDF test is opened
    // through the plug-in (PlugInImpl::OpenEncrypted); when that gives no
    // view, the host's own method runs, unless the document asked that the
    // host's password dialog is not offered (then null). Other files go to
    // the host's own method. The open of a link target that OpenLinkTarget
    // could not open just before is not tried again by the plug-in: it goes
    // on as after that refused open.
    AVDoc DocOpenWithParam(ASPathName path, ASFileSys fileSys, ASText tempTitle,
                           AVDocOpenParams params);
    // The target of a link into a protected file, before the host performs
    // the link (will-perform-action, hosts 9 and later): a file that passes
    // the PDF test is opened through the plug-in only (the host then finds
    // it open). When the plug-in cannot open it, the reader has been told
    // why and the target is remembered until the next open or idle round,
    // so that the host's own open for the link shows no second message and
    // offers its password dialog once.
    void OpenLinkTarget(ASPathName target);
    // The replaced save methods: the host method's result.
    ASBool DocDoSave(AVDoc avDoc);
    ASBool DocDoSaveAs(AVDoc avDoc);
    ASBool DocDoSaveAsWithParams(AVDoc avDoc, AVDocSaveParams params);
    // The document notifications: hand the document's PDDoc to the
    // implementation.
    void DocDidOpen(AVDoc avDoc, ASInt32 error);
    void DocDidClose(AVDoc avDoc);
    void Idle();
    // The command "Save encrypted document": PlugInImpl::SaveEncrypted.
    void SaveEncrypted();

    // ---- State -----------------------------------------------------------
    // The host's major version; 0 before init.
    std::int64_t GetHostMajorVersion() const { return mHostMajorVersion; }
    // Null outside init to unload.
    DialogFactory* GetDialogFactory() const { return mpDialogFactory; }
    PlugInImpl& GetImpl() const { return *mpImpl; }
    // The menu and toolbar commands in creation order (not owned).
    const std::vector<Command*>& GetCommands() const { return mCommands; }

private:
    // At process exit: deletes the dialog factory when unload did not.
    static void DeleteDialogFactoryAtExit();
    // True when `path` is the link target that OpenLinkTarget could not
    // open; forgets it either way. `noFallback` gets the no-fallback flag of
    // that open.
    bool TakeRefusedLink(ASPathName path, ASFileSys fileSys, bool& noFallback);

    PlugInImpl* mpImpl;
    DialogFactory* mpDialogFactory;
    Resource* mpResource;
    std::int64_t mHostMajorVersion;
    std::vector<Command*> mCommands;
    ASCallback mOpenCallback;
    ASCallback mIdleCallback;
    ASCallback mSaveCallback;
    ASCallback mSaveAsCallback;
    ASCallback mSaveAsWithParamsCallback;
    // The link target that the plug-in could not open, until the next open
    // or idle round; empty when none.
    std::string mRefusedLink;
    bool mRefusedLinkNoFallback;
};

#endif  // PLUGIN_PLUGIN_H
