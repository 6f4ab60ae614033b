// The plug-in's document operations behind PlugIn.
#ifndef PLUGIN_PLUGINIMPL_H
#define PLUGIN_PLUGINIMPL_H

#include "sdk/ASTypes.h"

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
    // The host is idle.
    void Idle();
    // The "Save encrypted document" operation on the active document.
    void SaveEncrypted();
};

#endif  // PLUGIN_PLUGINIMPL_H
