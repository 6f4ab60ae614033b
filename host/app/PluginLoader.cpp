/*
 * Finds plug-in libraries, takes each through the plug-in protocol and later unloads them in
 * reverse order. LoadLibraries runs Start on each path, which covers opening, entry, setup and
 * handshake, and then runs Step over the whole batch once per callback. The loaded flag carries
 * the result from step to step: once Refuse clears it, the later steps and UnloadAll pass that
 * plug-in by. Its record stays in mPlugins all the same.
 */
#include "host/app/PluginLoader.h"

#include "host/av/ViewerErrors.h"
#include "host/core/Atoms.h"
#include "host/core/Extensions.h"
#include "host/core/HostError.h"
#include "host/core/HostServices.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <dlfcn.h>
#include <ostream>
#include <sys/stat.h>

namespace acrohost {

namespace {

// The size test comes first because the subtraction would wrap for a text shorter than the ending.
// "a.so" passes, "a.so.1" does not.
bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

PluginLoader::PluginLoader(std::ostream& out, std::string appFolder) : mOut(out), mAppFolder(std::move(appFolder))
{
    if (!mAppFolder.empty() && mAppFolder.back() != '/')
        mAppFolder += '/';
}

size_t PluginLoader::LoadFolder(const std::string& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        mOut << "no plug-in folder " << folder << "\n";
        return 0;
    }
    std::string base = folder;
    if (base.empty() || base.back() != '/')
        base += '/';
    std::vector<std::string> paths;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat st;
        // stat follows symbolic links, so a link to a regular file counts as one, while a folder
        // named "x.so" is left out.
        if (!EndsWith(name, ".so") || stat((base + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        paths.push_back(base + name);
    }
    closedir(dir);
    // readdir promises no order. Sorting makes the order of the protocol steps, and so of the
    // unloading, the same on each run.
    std::sort(paths.begin(), paths.end());
    if (paths.empty())
        mOut << "no plug-ins in " << folder << "\n";
    return LoadLibraries(paths);
}

void PluginLoader::Refuse(LoadedPlugin& plugin, const std::string& reason)
{
    plugin.loaded = false;
    mOut << "not loaded " << plugin.path << ": " << reason << "\n";
}

bool PluginLoader::Start(LoadedPlugin& plugin)
{
    // RTLD_NOW makes an unresolved symbol fail here instead of in a later call. RTLD_LOCAL keeps
    // one library's symbols from serving another's lookups, which matters as they all define the
    // same entry name.
    plugin.library = dlopen(plugin.path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!plugin.library) {
        const char* why = dlerror();
        Refuse(plugin, std::string("the library cannot be opened: ") + (why ? why : "unknown reason"));
        return false;
    }
    void* symbol = dlsym(plugin.library, PI_MAIN_SYMBOL);
    if (!symbol) {
        Refuse(plugin, "it has no entry " PI_MAIN_SYMBOL);
        return false;
    }
    const PIMainProcType mainProc = reinterpret_cast<PIMainProcType>(symbol);
    try {
        // The frame encloses all calls into the plug-in, so a host error raised in any of them
        // ends in the handler below and refuses this plug-in only.
        HostFrame frame;
        PIBundleData bundle{sizeof(PIBundleData), plugin.folder.c_str(), mAppFolder.c_str()};
        ASUns32 version = 0;
        PISetupSDKProcType setup = nullptr;
        if (!mainProc(kPIHandshakeVersion, &version, &setup, &bundle)) {
            Refuse(plugin, PI_MAIN_SYMBOL " answered false");
            return false;
        }
        if (version != kPIHandshakeVersion || !setup) {
            Refuse(plugin, "it speaks handshake version " + CodeText(static_cast<ASErrorCode>(version)) +
                               ", not " + CodeText(kPIHandshakeVersion));
            return false;
        }
        // The extension is made only once the handshake version has matched; a plug-in refused
        // earlier keeps a null one.
        plugin.extension = NewExtension(plugin.path, plugin.folder);
        PISetupData setupData{sizeof(PISetupData), kPIHandshakeVersion, plugin.extension, CoreHFT(), nullptr};
        if (!setup(kPIHandshakeVersion, &setupData)) {
            Refuse(plugin, "setup answered false");
            return false;
        }
        if (!setupData.handshakeCallback) {
            Refuse(plugin, "setup gave no handshake procedure");
            return false;
        }
        // Starts from a zeroed record, so a callback the plug-in does not fill in stays null, and
        // Step takes a null callback as nothing to do.
        plugin.handshake = PIHandshakeData{};
        plugin.handshake.size = sizeof(PIHandshakeData);
        const PIHandshakeProcType handshake = reinterpret_cast<PIHandshakeProcType>(setupData.handshakeCallback);
        if (!handshake(kPIHandshakeVersion, &plugin.handshake)) {
            Refuse(plugin, "the handshake answered false");
            return false;
        }
        // The path stands in for an empty name in the messages only; the extension record below
        // keeps the atom that the plug-in gave.
        plugin.name = AtomText(plugin.handshake.extensionName);
        if (plugin.name.empty())
            plugin.name = plugin.path;
        ExtensionOf(plugin.extension).name = plugin.handshake.extensionName;
    } catch (const HostError& e) {
        Refuse(plugin, std::string("host error: ") + ErrorReport(e));
        return false;
    }
    return true;
}

// Runs one callback as the acting extension and answers whether the plug-in is still loaded. A
// missing callback changes nothing, so a plug-in without an init procedure still counts as loaded,
// while a refused one answers false.
bool PluginLoader::Step(LoadedPlugin& plugin, ASCallback callback, const char* what)
{
    if (!plugin.loaded || !callback)
        return plugin.loaded;
    std::string failure;
    try {
        ScopedActingExtension acting(plugin.extension);
        HostFrame frame;
        if (!reinterpret_cast<PIInitProcType>(callback)())
            failure = std::string(what) + " answered false";
    } catch (const HostError& e) {
        failure = std::string("host error in ") + what + ": " + ErrorReport(e);
    }
    if (failure.empty())
        return true;
    // The refusal and the undoing wait until the host frame and the acting extension of the call
    // have ended.
    Refuse(plugin, failure);
    if (mForget) {
        const std::string undone = mForget(plugin.extension);
        if (!undone.empty())
            mOut << "took out what " << plugin.name << " had set up: " << undone << "\n";
    }
    return false;
}

size_t PluginLoader::LoadLibraries(const std::vector<std::string>& paths)
{
    // Marks where this batch begins, so that plug-ins of an earlier call do not go through the
    // steps again.
    const size_t first = mPlugins.size();
    for (const std::string& path : paths) {
        LoadedPlugin plugin;
        plugin.path = path;
        const size_t slash = path.find_last_of('/');
        plugin.folder = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
        plugin.loaded = true;
        if (!Start(plugin))
            plugin.loaded = false;
        mPlugins.push_back(plugin);
    }
    // Each step over every plug-in before the next step, so that the tables
    // one exports exist before another imports them.
    for (size_t i = first; i < mPlugins.size(); ++i)
        Step(mPlugins[i], mPlugins[i].handshake.exportHFTsCallback, "export-tables");
    for (size_t i = first; i < mPlugins.size(); ++i)
        Step(mPlugins[i], mPlugins[i].handshake.importReplaceAndRegisterCallback, "import-replace-and-register");
    size_t loaded = 0;
    for (size_t i = first; i < mPlugins.size(); ++i) {
        // Init is the last step, so a true answer here means that the plug-in passed them all.
        if (Step(mPlugins[i], mPlugins[i].handshake.initCallback, "init")) {
            mOut << "loaded " << mPlugins[i].name << " from " << mPlugins[i].path << "\n";
            ++loaded;
        }
    }
    return loaded;
}

void PluginLoader::UnloadAll()
{
    mUnloaded = true;
    for (auto it = mPlugins.rbegin(); it != mPlugins.rend(); ++it) {
        LoadedPlugin& plugin = *it;
        if (!plugin.loaded || plugin.unloaded)
            continue;
        // Set before the call, so that a plug-in whose unload procedure fails is not asked a
        // second time.
        plugin.unloaded = true;
        try {
            ScopedActingExtension acting(plugin.extension);
            HostFrame frame;
            const ASCallback unload = plugin.handshake.unloadCallback;
            if (unload && !reinterpret_cast<PIUnloadProcType>(unload)())
                mOut << "unload of " << plugin.name << " answered false\n";
        } catch (const HostError& e) {
            mOut << "host error in the unload of " << plugin.name << ": " << ErrorReport(e) << "\n";
        }
        mOut << "unloaded " << plugin.name << "\n";
    }
}

}  // namespace acrohost
