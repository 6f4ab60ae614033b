/*
 * Carries one host run from start to end. The constructor checks the table names of the options,
 * installs the services and the viewer, gives the loader its way to undo a refused plug-in, and
 * last removes the named tables. Shutdown closes the views before the plug-ins unload, and the
 * destructor calls it too. Guard is the border at which host errors become ordinary C++
 * exceptions.
 */
#include "host/app/HostSession.h"

#include "host/av/ViewerErrors.h"
#include "host/core/HostError.h"
#include "host/core/HostServices.h"
#include "host/core/HostTables.h"
#include "sdk/ASExcept.h"

#include <climits>
#include <cstdio>
#include <ostream>
#include <unistd.h>

namespace acrohost {

namespace {


ViewerConfig ConfigOf(const HostOptions& options, bool askTerminal)
{
    ViewerConfig config;
    config.versionMajor = options.versionMajor;
    config.versionMinor = options.versionMinor;
    config.fileMenu = options.fileMenu;
    config.aboutMenu = options.aboutMenu;
    config.askTerminal = askTerminal;
    return config;
}

}  // namespace

std::string HostSession::ProgramFolder()
{
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return "./";
    // readlink writes no terminating null, so the string takes its length from n;
    // "/opt/bin/acrohost" then gives "/opt/bin/".
    std::string path(buf, static_cast<size_t>(n));
    return path.substr(0, path.find_last_of('/') + 1);
}

HostSession::HostSession(const HostOptions& options, std::ostream& out, bool askTerminal)
    : mOut(out), mOptions(options), mDialogs(out, options.dialogTimeoutMs), mLoader(out, ProgramFolder())
{
    // The names are checked before anything is installed, so a UsageError leaves the host services
    // untouched.
    for (const std::string& name : options.withoutTables) {
        bool known = false;
        for (const auto& info : hft_layout::kTables)
            known = known || name == info.name;
        if (!known)
            throw UsageError("--without-table: the host has no table \"" + name + "\"");
    }
    InstallHostServices();
    mViewer = std::make_unique<Viewer>(ConfigOf(options, askTerminal), out);
    mViewer->Install();
    mLoader.SetForget([this](ASExtension extension) { return mViewer->ForgetExtension(extension); });
    for (const std::string& name : options.withoutTables)
        TableRegistry::Instance().Remove(name);
}

HostSession::~HostSession()
{
    try {
        Shutdown();
    } catch (...) {
        // A host that ends keeps no error of its own.
    }
}

size_t HostSession::LoadPlugins(const std::string& defaultFolder)
{
    return mLoader.LoadFolder(mOptions.pluginFolder.empty() ? defaultFolder : mOptions.pluginFolder);
}

void HostSession::UnloadPlugins()
{
    if (mLoader.Unloaded())
        return;
    // The handlers' terminate procedures come first, while the plug-ins have not yet run their
    // unload procedures.
    mViewer->GetCommands().TerminateHandlers();
    mLoader.UnloadAll();
}

void HostSession::Shutdown()
{
    if (mShutDown)
        return;
    // Set before the closing starts, so that a Shutdown called again from within it returns at
    // once.
    mShutDown = true;
    try {
        Guard([this] { mViewer->GetViews().CloseAll(); });
    } catch (const HostErrorReport& e) {
        mOut << "host error while closing: " << e.what() << "\n";
    }
    UnloadPlugins();
}

void HostSession::Guard(const std::function<void()>& f)
{
    // Taken before the HostFrame exists, so that both handlers cut back to the caller's depth.
    // Other exception types pass through unchanged.
    const size_t depth = FrameDepth();
    try {
        HostFrame frame;
        f();
    } catch (const HostError& e) {
        TruncateFrames(depth);
        throw HostErrorReport(ErrorReport(e));
    } catch (const _miExceptionInfo& e) {
        TruncateFrames(depth);
        throw HostErrorReport(ErrorText(e.ErrorCode()) + " (code " + CodeText(e.ErrorCode()) + ")");
    }
}

}  // namespace acrohost
