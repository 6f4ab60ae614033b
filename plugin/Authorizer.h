// Opening protected documents: the plug-in's authorize procedure and the
// document map that it and the host's document notifications keep.
#ifndef PLUGIN_AUTHORIZER_H
#define PLUGIN_AUTHORIZER_H

#include "plugin/DocumentMap.h"
#include "sdk/ASTypes.h"

// One instance, a member of PlugInImpl. Host main thread only.
class Authorizer {
public:
    // Empty document map, no-fallback flag false.
    Authorizer();
    virtual ~Authorizer();
    Authorizer(const Authorizer&) = delete;
    Authorizer& operator=(const Authorizer&) = delete;

    // For the host's did-open notification: enters the document into the
    // map (DocumentMap::Insert; an existing entry stays as it is).
    void DocumentOpened(PDDoc doc);
    // For the host's did-close notification: removes the document's entry
    // when there is one.
    void DocumentClosed(PDDoc doc);

    DocumentMap& GetDocumentMap() { return mDocumentMap; }
    // True after an open that the host refused with a host exception, for a
    // document whose settings ask that the host's password dialog is not
    // offered.
    bool GetNoFallback() const { return mNoFallback; }

private:
    DocumentMap mDocumentMap;
    bool mNoFallback;
};

#endif  // PLUGIN_AUTHORIZER_H
