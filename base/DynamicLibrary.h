// The owner of one dynamically loaded library.
#ifndef BASE_DYNAMICLIBRARY_H
#define BASE_DYNAMICLIBRARY_H

#include "base/StringBase.h"

namespace vbs {

class DynamicLibrary {
public:
    // Empty path, no library.
    DynamicLibrary() = default;
    // Closes the library when one is loaded.
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Loads `path` (lazy binding, global symbols). With `addExtension` the
    // path's extension is replaced by "so" first. A path that names an
    // existing file is replaced by its real path; any other goes to the
    // dynamic loader unchanged (which may search its folders for a bare
    // name). Returns whether the library was loaded. Call on an object that
    // holds no library. Throws vbs::FileException 1003 when an existing
    // file's real path cannot be found.
    bool Load(const StringBase<char>& path, bool addExtension);
    // Closes the library; the handle is forgotten only when closing succeeds.
    void Unload();
    // The address of an exported symbol; null without a library or symbol.
    void* GetSymbol(const StringBase<char>& name) const;
    bool IsLoaded() const { return mpHandle != nullptr; }
    // The path given to the last Load (after the extension change).
    const StringBase<char>& GetPath() const { return mPath; }
    // When the library exports "GetStrings", registers the text table it
    // returns with RegisterMessageTable.
    void LoadStrings();

private:
    void* mpHandle = nullptr;
    StringBase<char> mPath;
};

}  // namespace vbs

#endif  // BASE_DYNAMICLIBRARY_H
