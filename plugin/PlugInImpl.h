// The plug-in's document operations behind PlugIn.
#ifndef PLUGIN_PLUGINIMPL_H
#define PLUGIN_PLUGINIMPL_H

#include "plugin/Authorizer.h"
#include "sdk/ASTypes.h"
#include "sdk/AVTypes.h"

class Packager;
class PlimoSettings;
class TaskExecutor;

// The file to open through the plug-in.
struct OpenFileData {
    ASPathName path;
    ASFileSys fileSys;  // may be null
};

// Owned by PlugIn; lives from load to process exit. Main thread only.
class PlugInImpl {
public:
    PlugInImpl();
    virtual ~PlugInImpl();
    PlugInImpl(const PlugInImpl&) = delete;
    PlugInImpl& operator=(const PlugInImpl&) = delete;

    // Called at the end of init; does nothing.
    void Start();
    // Called at unload: releases what the running plug-in holds.
    void Stop();

    // Opens the file through the plug-in's authorize procedure (inside a
    // host exception frame) and answers a view of it: a new view, or on host
    // major version 6 the view that shows the document already. Null when
    // the document was not opened or a host error came up.
    AVDoc OpenEncrypted(OpenFileData& data);

    // A document the host opened.
    void DidOpen(PDDoc document);
    // A document the host closed.
    void DidClose(PDDoc document);
    // The host is idle: the task-folder poll (TaskExecutor::Idle).
    void Idle();
    // "Save encrypted document" on the active document, holding the document
    // map's lock throughout: loads its stored settings, lets the author edit
    // them in the security dialog, protects the document (it stays protected
    // in memory from then on) and saves it to the file chosen in the host's
    // save dialog. Cancelling either dialog ends it. A document closed while
    // a dialog was open ends it without writing, and so does a target that
    // is the password source's key file (with a message). Host errors while
    // protecting or saving, and other failures there, show the Qt message
    // dialog with their text. Nothing without an active document or a
    // dialog factory. Host errors before the security dialog pass to the
    // caller.
    void SaveEncrypted();

    // True when the document's passwords are restored before and cleared
    // after each host save: host major version 8 or lower, and a document
    // that carries the settings dictionary and was opened with its user
    // password from the password source or protected by "Save encrypted
    // document" since it opened. Other documents (for instance one whose
    // password a person typed) keep their security data as it is.
    bool KeepsSourcePassword(PDDoc document);
    // Before a host save, for a document of KeepsSourcePassword: writes the
    // document's user password from the password source into userPW of its
    // current security data and zeroes the first 32 bytes of ownerPW. Nothing
    // changes for other documents, without security data or when the source
    // fails.
    void RestoreUserPwd(PDDoc document);

    // The product settings, created (and their file read) on first use and
    // deleted by Stop. Throws what PlimoSettings' constructor throws; the
    // object is not kept then.
    static PlimoSettings* Settings();

    Authorizer& GetAuthorizer() { return mAuthorizer; }

private:
    // The save of "Save encrypted document" to the chosen target: a target
    // that is the password source's key file is refused with the Qt message
    // dialog and nothing is written. The passwords are cleared from the
    // document's security data after the save, also when it raises.
    void SaveProtected(Packager& packager, PDDoc document, ASPathName target);

    Authorizer mAuthorizer;
    TaskExecutor* mpTaskExecutor;  // owned
};

#endif  // PLUGIN_PLUGINIMPL_H
