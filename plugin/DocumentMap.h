// The settings of every host document that the plug-in has seen open.
#ifndef PLUGIN_DOCUMENTMAP_H
#define PLUGIN_DOCUMENTMAP_H

#include "base/CriticalSection.h"
#include "plugin/Document.h"
#include "sdk/ASTypes.h"

#include <cstdint>
#include <map>

// One Document per host document handle, ordered by the handle's value. The
// map owns its entries; a reference to an entry stays valid until that entry
// is removed or the map is cleared or destroyed.
//
// Insert, Exists, Remove and Clear take the map's recursive lock for their
// own work. Element access through the base map (operator[], find,
// iteration) takes no lock and belongs to the host's main thread; a caller
// that spans several steps holds Lock() with a vbs::CriticalSectionLock.
// Lock failures throw vbs::Exception 1000.
class DocumentMap : public std::map<PDDoc, Document> {
public:
    DocumentMap();
    virtual ~DocumentMap();
    DocumentMap(const DocumentMap&) = delete;
    DocumentMap& operator=(const DocumentMap&) = delete;

    // The entry of `doc`, unchanged when there is one; otherwise a new entry
    // with PdDoc = doc and Version = the default version 4.
    Document& Insert(PDDoc doc);
    bool Exists(PDDoc doc) const;
    // Destroys the entry of `doc`; false when there was none.
    bool Remove(PDDoc doc);
    void Clear();

    // The lock, for operations that hold it across several steps.
    vbs::CriticalSection& Lock() const { return mLock; }

private:
    std::int32_t mDefaultVersion;          // the Version of entries made by Insert
    mutable vbs::CriticalSection mLock;    // recursive for its holder
};

#endif  // PLUGIN_DOCUMENTMAP_H
