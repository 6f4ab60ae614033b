// A host path name released when it goes out of scope.
#ifndef PLUGIN_SCOPEDPATHNAME_H
#define PLUGIN_SCOPEDPATHNAME_H

#include "sdk/PIHeaders.h"

// Owns one host path name (null is allowed) and releases it with its file
// system (null: the default one) on every way out of the scope.
class ScopedPathName {
public:
    ScopedPathName(ASFileSys fileSys, ASPathName path) : mFileSys(fileSys), mPath(path) {}
    ~ScopedPathName()
    {
        if (mPath)
            ASFileSysReleasePath(mFileSys, mPath);
    }
    ScopedPathName(const ScopedPathName&) = delete;
    ScopedPathName& operator=(const ScopedPathName&) = delete;

    ASPathName Get() const { return mPath; }

private:
    ASFileSys mFileSys;
    ASPathName mPath;
};

#endif  // PLUGIN_SCOPEDPATHNAME_H
