// The command line of acrohost: options that shape the host, and the command.
#ifndef HOST_APP_HOSTOPTIONS_H
#define HOST_APP_HOSTOPTIONS_H

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace acrohost {

// What the command line asks for.
struct HostOptions {
    enum class Command {
        Help,   // print the help text
        Run,    // run a script of host actions
        Serve,  // run the host's idle loop in a folder
    };

    Command command = Command::Help;
    std::string pluginFolder;           // empty: ../lib/plimopdf beside the executable
    int16_t versionMajor = 11;          // --host-version MAJOR.MINOR
    int16_t versionMinor = 0;
    bool fileMenu = true;               // false with --no-file-menu
    bool aboutMenu = true;              // false with --no-about-menu
    std::vector<std::string> withoutTables;  // --without-table NAME, repeatable
    long dialogTimeoutMs = 10000;       // --dialog-timeout SECONDS: the wait of an unanswered dialog without a display
    std::string script;                 // run: the script file; empty reads standard input
    std::string serveFolder;            // serve: the folder; empty is the current folder
    long serveSeconds = -1;             // serve: --seconds N; -1 runs until a signal
};

// A command line that cannot be understood; what() is the reason.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads `text` as a whole number from 0 up, in decimal as strtol reads it,
// into `value`; false (and `value` unchanged) when the text is empty, holds
// anything after the number, or is negative. For the command line and the
// script actions alike.
bool ReadCount(const std::string& text, long& value);

// Reads the arguments after the program name. Throws UsageError.
HostOptions ParseHostOptions(const std::vector<std::string>& args);

// The help text: usage, options and every script action.
std::string HostHelpText(const std::string& programName);

}  // namespace acrohost

#endif  // HOST_APP_HOSTOPTIONS_H
