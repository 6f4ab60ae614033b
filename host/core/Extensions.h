// Extensions (loaded plug-ins) and the callbacks they create.
#ifndef HOST_CORE_EXTENSIONS_H
#define HOST_CORE_EXTENSIONS_H

#include "sdk/ASTypes.h"

#include <string>

namespace acrohost {

// What the host knows of one extension.
struct ExtensionInfo {
    std::string libraryPath;   // the plug-in library
    std::string folder;        // its folder, ending in "/"
    ASAtom name = ASAtomNull;  // from the handshake
};

// A new extension identity; lives until the host ends.
ASExtension NewExtension(const std::string& libraryPath, const std::string& folder);
// The record of an extension; raises kErrBadParameter for an unknown one.
ExtensionInfo& ExtensionOf(ASExtension extension);

// Callbacks (ASCallbackCreate): the handle is the procedure's address, so it
// can be called and put into a table directly. The host counts what each
// extension created.
ASCallback CreateCallback(ASExtension extension, void* proc);
void DestroyCallback(ASCallback callback);
// Number of live callbacks created for proc.
size_t CallbackCount(void* proc);
// True when the extension created a live callback for proc.
bool IsCallbackOf(void* proc, ASExtension extension);

// The extension whose protocol step (setup to init, unload) the host is
// running, or null; what the host makes meanwhile is recorded as that
// extension's, so that a failed plug-in can be taken out again.
ASExtension ActingExtension();
// Makes `extension` the acting one for the life of the object.
class ScopedActingExtension {
public:
    explicit ScopedActingExtension(ASExtension extension);
    ~ScopedActingExtension();
    ScopedActingExtension(const ScopedActingExtension&) = delete;
    ScopedActingExtension& operator=(const ScopedActingExtension&) = delete;

private:
    ASExtension mPrevious;
};

}  // namespace acrohost

#endif  // HOST_CORE_EXTENSIONS_H
