// A host path name released when it goes out of scope.
#ifndef PLUGIN_SCOPEDPATHNAME_H
#define PLUGIN_SCOPEDPATHNAME_H

#include "sdk/PIExcept.h"
#include "sdk/PIHeaders.h"

// Owns one host path name (null is allowed) and releases it with its file
// system (null: the default one) on every way out of the scope. The release
// runs in an exception frame of its own: a host error of it is dropped, so
// that none leaves the destructor.
class ScopedPathName {
public:
    ScopedPathName(ASFileSys fileSys, ASPathName path) : mFileSys(fileSys), mPath(path) {}
    // The path name of the C string `path` in the host's default file
    // system; a host error of the making passes to the caller's frame.
    explicit ScopedPathName(const char* path)
        : mFileSys(ASGetDefaultFileSys()),
          mPath(ASFileSysCreatePathName(mFileSys, ASAtomFromString("Cstring"), path, nullptr))
    {
    }
    ~ScopedPathName()
    {
        if (!mPath)
            return;
        try {
            PIExceptionFrame frame;
            ASFileSysReleasePath(mFileSys, mPath);
        } catch (const _miExceptionInfo&) {
        }
    }
    ScopedPathName(const ScopedPathName&) = delete;
    ScopedPathName& operator=(const ScopedPathName&) = delete;

    ASPathName Get() const { return mPath; }
    ASFileSys GetFileSys() const { return mFileSys; }

private:
    ASFileSys mFileSys;
    ASPathName mPath;
};

#endif  // PLUGIN_SCOPEDPATHNAME_H
