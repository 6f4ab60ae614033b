/*
 * Connects host menu items and tool buttons to C++ command objects. Installing hands the host two
 * static procedures with the object as client data; when the host calls one back, it turns that
 * pointer into a Command again and calls the virtual method. Both procedures first test that the
 * plug-in is running.
 */
#include "plugin/Command.h"

#include "plugin/PlugIn.h"
#include "sdk/PIHeaders.h"

namespace {

// The plug-in runs from init to unload: exactly while it has its dialog
// factory.
bool PlugInIsRunning()
{
    return PlugIn::msPlugIn.GetDialogFactory() != nullptr;
}

}  // namespace

Command::~Command() = default;

ASBool Command::IsEnabled()
{
    return ASTrue;
}

AVIcon Command::GetButton()
{
    return nullptr;
}

void Command::ExecuteS(void* clientData)
{
    // The running test comes before the object is used, because the host can still call for an
    // item after unload.
    if (clientData && PlugInIsRunning())
        static_cast<Command*>(clientData)->Execute();
}

ASBool Command::IsEnabledS(void* clientData)
{
    if (!clientData || !PlugInIsRunning())
        return ASFalse;
    return static_cast<Command*>(clientData)->IsEnabled();
}

void Command::InstallMenuItem(AVMenuItem item)
{
    AVMenuItemSetExecuteProc(item, ASCallbackCreateProto(AVExecuteProc, &ExecuteS), this);
    AVMenuItemSetComputeEnabledProc(item, ASCallbackCreateProto(AVComputeEnabledProc, &IsEnabledS),
                                    this);
}

void Command::InstallToolButton(AVToolButton button)
{
    AVToolButtonSetExecuteProc(button, ASCallbackCreateProto(AVExecuteProc, &ExecuteS), this);
    AVToolButtonSetComputeEnabledProc(button,
                                      ASCallbackCreateProto(AVComputeEnabledProc, &IsEnabledS), this);
}

AVMenu Command::GetFileMenu(AVMenubar& menubar)
{
    return AVMenubarAcquireMenuByName(menubar, "File");
}
