// The system log caught in memory, for tests of code that writes to it. The
// program that links SystemLogCapture.cpp gets its definition of syslog in
// place of the C library's.
#ifndef TESTS_PLUGIN_SYSTEMLOGCAPTURE_H
#define TESTS_PLUGIN_SYSTEMLOGCAPTURE_H

#include <string>
#include <utility>
#include <vector>

namespace plugintest {

// Every message written since the last clear: priority and text.
std::vector<std::pair<int, std::string>>& CapturedSystemLog();

}  // namespace plugintest

#endif  // TESTS_PLUGIN_SYSTEMLOGCAPTURE_H
