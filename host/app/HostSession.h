// One run of the stand-in host: its tables and services, the viewer, the
// loaded plug-ins, and the top level that catches host errors.
#ifndef HOST_APP_HOSTSESSION_H
#define HOST_APP_HOSTSESSION_H

#include "host/app/DialogAnswers.h"
#include "host/app/HostOptions.h"
#include "host/app/PluginLoader.h"
#include "host/av/Viewer.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>

namespace acrohost {

class HostSession {
public:
    // A host error that reached the top level; what() holds its text and code.
    class HostErrorReport : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Installs the host's services at the options' version and menus, leaves
    // out the tables the options name (UsageError for a name the host does
    // not know) and starts the viewer. Events go to `out`.
    HostSession(const HostOptions& options, std::ostream& out, bool askTerminal);
    // Shuts down when that was not done.
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // Loads the plug-ins of the options' folder, or of `defaultFolder` when
    // the options name none. Answers how many were loaded.
    size_t LoadPlugins(const std::string& defaultFolder);
    // Runs the command handlers' terminate procedures and unloads every
    // plug-in, once.
    void UnloadPlugins();
    // Closes every view, then unloads (the host ends).
    void Shutdown();

    Viewer& GetViewer() { return *mViewer; }
    // The answers for the plug-ins' modal dialogs, watched for the whole session.
    DialogAnswers& GetDialogs() { return mDialogs; }
    PluginLoader& GetLoader() { return mLoader; }

    // Runs f at the host's top level: inside a host frame, so that a host
    // error (or a plug-in's host exception that escaped it) is thrown as
    // HostErrorReport with its text and code.
    void Guard(const std::function<void()>& f);

    // The host's own folder (of the running program), ending in "/".
    static std::string ProgramFolder();

private:
    std::ostream& mOut;
    HostOptions mOptions;
    DialogAnswers mDialogs;  // before the plug-ins: it outlives their Qt application
    std::unique_ptr<Viewer> mViewer;
    PluginLoader mLoader;
    bool mShutDown = false;
};

}  // namespace acrohost

#endif  // HOST_APP_HOSTSESSION_H
