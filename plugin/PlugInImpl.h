// The plug-in's document operations behind PlugIn.
#ifndef PLUGIN_PLUGINIMPL_H
#define PLUGIN_PLUGINIMPL_H

#include "plugin/Authorizer.h"
#include "sdk/ASTypes.h"

class PlimoSettings;
class TaskExecutor;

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

    // A document the host opened.
    void DidOpen(PDDoc document);
    // A document the host closed.
    void DidClose(PDDoc document);
    // The host is idle: the task-folder poll (TaskExecutor::Idle).
    void Idle();
    // The "Save encrypted document" operation on the active document.
    void SaveEncrypted();

    // Before a host save (host major version 8 or lower): writes the
    // document's user password from the password source into userPW of its
    // current security data and zeroes the first 32 bytes of ownerPW. Nothing
    // changes without security data or when the source fails.
    void RestoreUserPwd(PDDoc document);

    // The product settings, created (and their file read) on first use and
    // deleted by Stop. Throws what PlimoSettings' constructor throws; the
    // object is not kept then.
    static PlimoSettings* Settings();

    Authorizer& GetAuthorizer() { return mAuthorizer; }

private:
    Authorizer mAuthorizer;
    TaskExecutor* mpTaskExecutor;  // owned
};

#endif  // PLUGIN_PLUGINIMPL_H
