// The about item "Carobel PDF" in the host's menu of plug-in about entries.
#ifndef PLUGIN_ABOUTCOMMAND_H
#define PLUGIN_ABOUTCOMMAND_H

#include "plugin/Command.h"

class AboutCommand : public Command {
public:
    // Installs the item "VEXA:About" at position 9999 of the menu
    // "AboutExtensions"; nothing when the host has no such menu. The toolbar
    // is not used.
    AboutCommand(AVMenubar& menubar, AVToolBar& toolbar);

    // Shows the about box of the plug-in's dialog factory.
    void Execute() override;
};

#endif  // PLUGIN_ABOUTCOMMAND_H
