// Loading plug-in libraries and running the plug-in protocol with them.
#ifndef HOST_APP_PLUGINLOADER_H
#define HOST_APP_PLUGINLOADER_H

#include "sdk/PIProtocol.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace acrohost {

// One plug-in library the host opened.
struct LoadedPlugin {
    std::string path;               // the library
    std::string folder;             // its folder, ending in "/"
    void* library = nullptr;        // dlopen handle
    ASExtension extension = nullptr;
    std::string name;               // the extension name from the handshake
    PIHandshakeData handshake{};
    bool loaded = false;            // every step answered true
    bool unloaded = false;
};

// Opens plug-in libraries with dlopen(RTLD_NOW | RTLD_LOCAL) and runs the
// protocol: first entry (AcroPluginMain with the plug-in's folder as its
// bundle), setup, handshake; then, over all plug-ins in turn, export tables,
// import-replace-and-register and init. A plug-in that answers false (or
// raises a host error) at any step is not loaded, and the host says why;
// after a failure of one of the last three steps, what the plug-in had set up
// so far is taken out again (see SetForget) and the host says what.
// Libraries stay open until the process ends: a plug-in's notifications, menu
// items and buttons stay with the host after its unload.
class PluginLoader {
public:
    // Loading and unloading events go to `out`; `appFolder` is the host's
    // bundle (the folder of the program).
    PluginLoader(std::ostream& out, std::string appFolder);

    // Every regular file "*.so" of the folder, in name order. Answers how
    // many plug-ins were loaded; a folder that cannot be read is told and
    // answers 0.
    size_t LoadFolder(const std::string& folder);
    // The libraries through all the steps; answers how many were loaded.
    size_t LoadLibraries(const std::vector<std::string>& paths);

    // What takes a refused plug-in's set-up out of the host: answers a text
    // of what went (empty: nothing). Without it nothing is taken out.
    void SetForget(std::function<std::string(ASExtension)> forget) { mForget = std::move(forget); }

    // Calls the unload procedure of every loaded plug-in, last loaded first.
    void UnloadAll();
    bool Unloaded() const { return mUnloaded; }
    const std::vector<LoadedPlugin>& Plugins() const { return mPlugins; }

private:
    bool Start(LoadedPlugin& plugin);
    bool Step(LoadedPlugin& plugin, ASCallback callback, const char* what);
    void Refuse(LoadedPlugin& plugin, const std::string& reason);

    std::ostream& mOut;
    std::string mAppFolder;
    std::vector<LoadedPlugin> mPlugins;
    std::function<std::string(ASExtension)> mForget;
    bool mUnloaded = false;
};

}  // namespace acrohost

#endif  // HOST_APP_PLUGINLOADER_H
