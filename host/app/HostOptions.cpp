/*
 * Turns the command line into a HostOptions value and builds the help text that describes it.
 * ParseHostOptions walks the arguments once, left to right: options of the host come first, then
 * the command, then what belongs to that command. The small parsers convert single values, and bad
 * input leaves as a UsageError whose message names the option or argument at fault. ReadCount is
 * the exception: it reports failure by its result, and ParseNumber turns that into the error.
 */
#include "host/app/HostOptions.h"

#include "host/app/ScriptRunner.h"

#include <cstdlib>
#include <sstream>

namespace acrohost {

namespace {

// Takes whole numbers from 0 up. `what` is the option's name and serves only the message.
long ParseNumber(const std::string& text, const std::string& what)
{
    if (text.empty())
        throw UsageError(what + " needs a number");
    long value = 0;
    if (!ReadCount(text, value))
        throw UsageError(what + ": \"" + text + "\" is not a number");
    return value;
}

// Accepts "M" or "M.N": "11" gives 11 and 0, because a missing dot makes the first substr take the
// whole text. "11." fails on its empty minor part, and "11.0.1" fails because "0.1" is not a whole
// number.
void ParseVersion(const std::string& text, HostOptions& options)
{
    const size_t dot = text.find('.');
    const std::string major = text.substr(0, dot);
    const std::string minor = dot == std::string::npos ? "0" : text.substr(dot + 1);
    const long ma = ParseNumber(major, "--host-version");
    const long mi = ParseNumber(minor, "--host-version");
    // Must come before the casts, which would otherwise change a value that doesn't fit int16_t.
    // Digits too many for a long also end here, since strtol then yields the largest long.
    if (ma > 32767 || mi > 32767)
        throw UsageError("--host-version: \"" + text + "\" is out of range");
    options.versionMajor = static_cast<int16_t>(ma);
    options.versionMinor = static_cast<int16_t>(mi);
}

// Seconds, with a fraction if need be, as milliseconds.
long ParseSeconds(const std::string& text, const std::string& what)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The empty text needs its own test, as strtod would give 0 for it with nothing left over.
    // Writing !(value >= 0) instead of value < 0 also turns away "nan", which strtod accepts.
    if (text.empty() || *end != '\0' || !(value >= 0) || value > 86400)
        throw UsageError(what + ": \"" + text + "\" is not a number of seconds from 0 to 86400");
    // Adding 0.5 rounds to the nearest millisecond, as the cast cuts off the fraction: "2.5"
    // becomes 2500.5 and then 2500.
    return static_cast<long>(value * 1000 + 0.5);
}

}  // namespace

// Reads a decimal count of 0 or more and leaves `value` untouched when it returns false. Trailing
// characters fail it, so "5s" and "0x10" are refused, while "010" is 10.
bool ReadCount(const std::string& text, long& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || number < 0)
        return false;
    value = number;
    return true;
}

HostOptions ParseHostOptions(const std::vector<std::string>& args)
{
    HostOptions options;
    size_t i = 0;
    // Takes the next argument as the option's value and moves `i` on, so that the loop doesn't
    // read it again as an option. The value is taken whatever it looks like: "--plugins --help"
    // names a folder "--help".
    auto value = [&](const std::string& option) -> std::string {
        if (i + 1 >= args.size())
            throw UsageError(option + " needs a value");
        return args[++i];
    };
    bool haveCommand = false;
    for (; i < args.size(); ++i) {
        // Refers to the element, not to the position, so `a` still names the option after value()
        // has moved `i`.
        const std::string& a = args[i];
        // Tested before and after the command, and returns at once, so help needs no command. An
        // error in an earlier argument is still thrown first.
        if (a == "--help" || a == "-h") {
            options.command = HostOptions::Command::Help;
            return options;
        }
        // Once the command is known, the host options below are out of reach: "run x --plugins d"
        // fails as an unknown option.
        if (haveCommand) {
            if (options.command == HostOptions::Command::Serve && a == "--seconds") {
                options.serveSeconds = ParseNumber(value(a), "--seconds");
            } else if (!a.empty() && a[0] == '-' && a != "-") {
                // Stands before the positional cases so that a mistyped option isn't taken for a
                // script or folder. A lone "-" passes as a positional argument.
                throw UsageError("unknown option " + a);
            } else if (options.command == HostOptions::Command::Run && options.script.empty()) {
                options.script = a;
            } else if (options.command == HostOptions::Command::Serve && options.serveFolder.empty()) {
                options.serveFolder = a;
            } else {
                throw UsageError("too many arguments at \"" + a + "\"");
            }
            continue;
        }
        if (a == "--plugins") {
            options.pluginFolder = value(a);
        } else if (a == "--host-version") {
            ParseVersion(value(a), options);
        } else if (a == "--no-file-menu") {
            options.fileMenu = false;
        } else if (a == "--no-about-menu") {
            options.aboutMenu = false;
        } else if (a == "--without-table") {
            // Collects the names, whereas a repeated --plugins or --host-version replaces the
            // earlier value.
            options.withoutTables.push_back(value(a));
        } else if (a == "--dialog-timeout") {
            options.dialogTimeoutMs = ParseSeconds(value(a), a);
        } else if (a == "run") {
            options.command = HostOptions::Command::Run;
            haveCommand = true;
        } else if (a == "serve") {
            options.command = HostOptions::Command::Serve;
            haveCommand = true;
        } else if (!a.empty() && a[0] == '-') {
            throw UsageError("unknown option " + a);
        } else {
            throw UsageError("unknown command \"" + a + "\"");
        }
    }
    if (!haveCommand)
        throw UsageError("no command given (run or serve)");
    // Standard input is expressed by an empty script. "-" is kept until the loop ends because the
    // loop takes an empty script as not yet given: in "run - x", the "x" is thus one argument too
    // many.
    if (options.script == "-")
        options.script.clear();
    return options;
}

// The action list comes from ScriptRunner, but the options and the defaults quoted here are plain
// text, so a change to ParseHostOptions or to a default must be repeated by hand.
std::string HostHelpText(const std::string& programName)
{
    std::ostringstream out;
    out << "Usage: " << programName << " [OPTIONS] run [SCRIPT]\n"
        << "       " << programName << " [OPTIONS] serve [FOLDER] [--seconds N]\n"
        << "       " << programName << " --help\n"
        << "\n"
        << "A stand-in PDF host: loads every plug-in library of the plug-in folder and\n"
        << "runs host actions on it.\n"
        << "\n"
        << "Commands:\n"
        << "  run [SCRIPT]        run the host actions of SCRIPT, one a line (standard\n"
        << "                      input without SCRIPT or with \"-\"); \"#\" starts a comment\n"
        << "  serve [FOLDER]      run the host's idle loop at 60 ticks a second with FOLDER\n"
        << "                      as the current folder until SIGINT or SIGTERM, then unload\n"
        << "    --seconds N       stop after N seconds\n"
        << "\n"
        << "Options:\n"
        << "  --plugins DIR       the plug-in folder (default: ../lib/plimopdf beside the\n"
        << "                      executable)\n"
        << "  --host-version M.N  the host version the plug-ins see (default 11.0)\n"
        << "  --no-file-menu      a host without the \"File\" menu\n"
        << "  --no-about-menu     a host without the \"AboutExtensions\" menu\n"
        << "  --without-table NAME  a host that lacks the function table NAME (repeatable)\n"
        << "  --dialog-timeout SECONDS\n"
        << "                      without a display, how long a modal dialog with no answer\n"
        << "                      left waits before its line fails (default 10)\n"
        << "  --help              this text\n"
        << "\n"
        << "Script actions:\n"
        << ScriptRunner::ActionHelp()
        << "\n"
        << "Each action prints what happened, one line an event. A host error prints its\n"
        << "text and code on standard error and the script goes on with the next line.\n"
        << "\n"
        << "Dialogs: the dialog-* actions queue answers for the modal Qt dialogs that\n"
        << "later lines open. DIALOG is the dialog's object name, or * for any dialog.\n"
        << "While a dialog is open it takes the first queued answer for it, then the next,\n"
        << "in the order they were queued; the rest wait for the next dialog of that name.\n"
        << "Widgets are found by object name; BUTTON may also be a standard button's name\n"
        << "(ok, cancel, yes, no, apply, close, save, ...) or the button's text. An answer\n"
        << "that cannot be carried out fails the line that opened the dialog and closes it\n"
        << "as Escape does (reject). Without a display (Qt's offscreen platform), a dialog\n"
        << "that waits --dialog-timeout seconds with no answer left fails its line and is\n"
        << "closed the same way; with a display, a person answers it. Answers (of dialogs\n"
        << "and of save dialogs) still queued when the run ends are reported.\n"
        << "\n"
        << "The exit status is 0 when every line succeeded, 1 when some failed (a line, a\n"
        << "dialog closed for want of an answer, or answers left unused), 2 for a usage\n"
        << "error and 3 when the host cannot start.\n";
    return out.str();
}

}  // namespace acrohost
