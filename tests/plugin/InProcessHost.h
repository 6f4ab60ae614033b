// The stand-in host inside the test process: its tables are installed and
// the plug-in core's setup has imported them, so host calls of the plug-in
// code reach the host directly.
#ifndef TESTS_PLUGIN_INPROCESSHOST_H
#define TESTS_PLUGIN_INPROCESSHOST_H

#include "sdk/PIHeaders.h"

namespace plugintest {

// Installs the host's services afresh and runs the plug-in's setup against
// them; false when setup refused the host.
bool SetUpInProcessHost();

}  // namespace plugintest

#endif  // TESTS_PLUGIN_INPROCESSHOST_H
