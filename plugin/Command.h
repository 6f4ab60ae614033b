// The plug-in's commands in the host's menus and toolbar.
#ifndef PLUGIN_COMMAND_H
#define PLUGIN_COMMAND_H

#include "sdk/ASTypes.h"
#include "sdk/AVTypes.h"

// A command behind host menu items and tool buttons. Each object installs
// its own items and button in its constructor and is the client data of their
// procedures. Commands are created at init and never deleted: the host keeps
// their items and buttons after unload. Host main thread only; no host
// exception frame is pushed here, so a host error while installing or
// executing passes to the host.
class Command {
public:
    Command() = default;
    virtual ~Command();
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    virtual void Execute() = 0;
    // True unless a command says otherwise.
    virtual ASBool IsEnabled();
    // The icon of the command's items and button; none here.
    virtual AVIcon GetButton();

    // The execute procedure of every item and button: the client data's
    // Execute. Nothing happens for null client data, and nothing while the
    // plug-in is not running (before init, after unload: there is no dialog
    // factory then, so no command could show anything).
    static void ExecuteS(void* clientData);
    // The compute-enabled procedure: the client data's IsEnabled; false for
    // null client data and while the plug-in is not running.
    static ASBool IsEnabledS(void* clientData);

    // Sets the item's (button's) execute and compute-enabled procedures, with
    // this command as client data.
    void InstallMenuItem(AVMenuItem item);
    void InstallToolButton(AVToolButton button);

    // The menubar's menu "File", acquired (the caller releases it); null when
    // the host has none.
    static AVMenu GetFileMenu(AVMenubar& menubar);
};

#endif  // PLUGIN_COMMAND_H
