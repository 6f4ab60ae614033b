/*
 * Adds one item to the host's about menu on construction and shows a freshly created about box
 * each time the command is executed.
 */
#include "plugin/AboutCommand.h"

#include "plugin/PlugIn.h"
#include "sdk/PIHeaders.h"
#include "ui/AboutDialog.h"
#include "ui/DialogFactory.h"

#include <memory>

namespace {

constexpr AVMenuIndex kAboutPosition = 9999;

}  // namespace

AboutCommand::AboutCommand(AVMenubar& menubar, AVToolBar&)
{
    AVMenu menu = AVMenubarAcquireMenuByName(menubar, "AboutExtensions");
    if (!menu)
        return;
    AVMenuItem item =
        AVMenuItemNew("Carobel PDF", "VEXA:About", nullptr, ASFalse, 0, 0, nullptr, gExtensionID);
    InstallMenuItem(item);
    AVMenuAddMenuItem(menu, item, kAboutPosition);
    // Acquiring the menu took a reference, which is given back once the item is in place; the
    // early return above holds none.
    AVMenuRelease(menu);
}

void AboutCommand::Execute()
{
    const DialogFactory* factory = PlugIn::msPlugIn.GetDialogFactory();
    if (!factory)
        return;
    std::unique_ptr<AboutDialog> dialog(factory->CreateAboutDialog());
    dialog->ShowAboutDialog();
}
