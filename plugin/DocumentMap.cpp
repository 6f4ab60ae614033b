/*
 * Adds a lock and a default version to a map from host documents to their settings; the lock
 * covers each operation alone, so the reference from Insert is used after its release.
 */
#include "plugin/DocumentMap.h"

#include <utility>

DocumentMap::DocumentMap() : mDefaultVersion(4) {}

DocumentMap::~DocumentMap() = default;

Document& DocumentMap::Insert(PDDoc doc)
{
    vbs::CriticalSectionLock lock(mLock);
    auto found = find(doc);
    // An existing entry is returned before a field is set, so settings read earlier survive a
    // second Insert.
    if (found != end())
        return found->second;
    auto inserted = emplace(doc, Document(nullptr)).first;
    inserted->second.PdDoc = doc;
    inserted->second.Version = static_cast<std::uint32_t>(mDefaultVersion);
    return inserted->second;
}

bool DocumentMap::Exists(PDDoc doc) const
{
    vbs::CriticalSectionLock lock(mLock);
    return find(doc) != end();
}

bool DocumentMap::Remove(PDDoc doc)
{
    vbs::CriticalSectionLock lock(mLock);
    return erase(doc) != 0;
}

void DocumentMap::Clear()
{
    vbs::CriticalSectionLock lock(mLock);
    clear();
}
