// "Save encrypted document": an item of the host's File menu and a tool
// button.
#ifndef PLUGIN_SAVEENCRYPTEDCOMMAND_H
#define PLUGIN_SAVEENCRYPTEDCOMMAND_H

#include "plugin/Command.h"

class PlugIn;

class SaveEncryptedCommand : public Command {
public:
    // Installs the menu item "VEXA:SaveEncPDF" (titled with message 3) in the
    // File menu right after "Organizer", or at 10000 without "Organizer";
    // nothing when the host has no File menu. Then, in any case, the tool
    // button Atoms::VEXAPlimoPDF_save before "endDialogGroup", with message 4
    // as its help text.
    SaveEncryptedCommand(PlugIn& plugIn, AVMenubar& menubar, AVToolBar& toolbar);

    // PlugIn::SaveEncrypted of its plug-in.
    void Execute() override;
    // True while the host has an active document.
    ASBool IsEnabled() override;
    // A new icon from the picture "PliMoSave.png" in the plug-in's folder.
    // Null when the picture cannot be opened, read or made into an icon: the
    // items then have no icon, and installing goes on.
    AVIcon GetButton() override;

private:
    PlugIn& mPlugIn;
};

#endif  // PLUGIN_SAVEENCRYPTEDCOMMAND_H
