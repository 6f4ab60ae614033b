// The plug-in's module object for the base library.
#ifndef PLUGIN_THISMODULE_H
#define PLUGIN_THISMODULE_H

#include "base/StartUp.h"

// Module short code "VX", name "PlimoPdf". Its start-up and shut-down
// replace the base library's: the library's auto-init objects never run and
// its shared objects live until the process ends.
class ThisModule : public vbs::Module {
public:
    ThisModule();
    ~ThisModule() override;

    // Loads the base library's language module for the system language; a
    // module that cannot be loaded is ignored (the English texts stay).
    // Returns true.
    bool OnInit() override;
    // Returns true; does not shut the base library down.
    bool OnExit() override;
};

// The plug-in's module object, constructed while the plug-in is loaded.
extern ThisModule mod;

#endif  // PLUGIN_THISMODULE_H
