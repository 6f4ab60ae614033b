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
        Help,     // print the help text
        Version,  // print the versions
        Run,      // run a script of host actions
        Serve,    // run the host's idle loop in a folder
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
    bool untilIdle = false;             // serve: --until-idle, stop when no request is left
};

// A command line that cannot be understood; what() is the reason.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The largest number that --seconds and idle take.
constexpr long kLargestServeSeconds = 86400;
constexpr long kLargestIdleRounds = 1000000;

// Reads `text` as a whole decimal number from 0 to `largest` into `value`.
// Answers false (and `value` unchanged) with the reason in `why`: the text
// ("\"x\" is not a number") when it is empty or holds anything but digits
// after an optional "-", or the range ("\"-1\" is out of range (0 to 10)")
// when it is a number outside it. For the command line and the script
// actions alike.
bool ReadCount(const std::string& text, long largest, long& value, std::string& why);

// Reads the arguments after the program name. Throws UsageError.
HostOptions ParseHostOptions(const std::vector<std::string>& args);

// The help text: usage, options and every script action.
std::string HostHelpText(const std::string& programName);

// The --version text: the program's version, the host version that the
// plug-ins see with these options, and the plug-in interface's version.
std::string HostVersionText(const std::string& programName, const HostOptions& options);

}  // namespace acrohost

#endif  // HOST_APP_HOSTOPTIONS_H
