#include "host/app/HostOptions.h"

#include "host/app/ScriptRunner.h"
#include "sdk/PIProtocol.h"

#include <cstdlib>
#include <iomanip>
#include <sstream>

namespace acrohost {

namespace {

long ParseNumber(const std::string& text, const std::string& what, long largest)
{
    if (text.empty())
        throw UsageError(what + " needs a number");
    long value = 0;
    std::string why;
    if (!ReadCount(text, largest, value, why))
        throw UsageError(what + ": " + why);
    return value;
}

void ParseVersion(const std::string& text, HostOptions& options)
{
    const size_t dot = text.find('.');
    const std::string major = text.substr(0, dot);
    const std::string minor = dot == std::string::npos ? "0" : text.substr(dot + 1);
    const long ma = ParseNumber(major, "--host-version", 32767);
    const long mi = ParseNumber(minor, "--host-version", 32767);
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

bool ReadCount(const std::string& text, long largest, long& value, std::string& why)
{
    const bool negative = !text.empty() && text[0] == '-';
    const size_t first = negative ? 1 : 0;
    bool digits = text.size() > first;
    bool inRange = !negative;
    long number = 0;
    for (size_t i = first; i < text.size() && digits; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            digits = false;
        } else if (inRange) {
            const int digit = text[i] - '0';
            if (number > largest / 10 || number * 10 > largest - digit)
                inRange = false;
            else
                number = number * 10 + digit;
        }
    }
    // "-0" is a number, and 0 is in range.
    if (digits && negative && text.find_first_not_of('0', 1) == std::string::npos)
        inRange = true;
    if (!digits)
        why = "\"" + text + "\" is not a number";
    else if (!inRange)
        why = "\"" + text + "\" is out of range (0 to " + std::to_string(largest) + ")";
    else
        value = number;
    return digits && inRange;
}

HostOptions ParseHostOptions(const std::vector<std::string>& args)
{
    HostOptions options;
    size_t i = 0;
    auto value = [&](const std::string& option) -> std::string {
        if (i + 1 >= args.size())
            throw UsageError(option + " needs a value");
        return args[++i];
    };
    bool haveCommand = false;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            options.command = HostOptions::Command::Help;
            return options;
        }
        if (a == "--version" && !haveCommand) {
            options.command = HostOptions::Command::Version;
            haveCommand = true;
            continue;
        }
        if (haveCommand && options.command == HostOptions::Command::Version)
            throw UsageError("--version takes no command or argument, not \"" + a + "\"");
        if (haveCommand) {
            if (options.command == HostOptions::Command::Serve && a == "--seconds") {
                options.serveSeconds = ParseNumber(value(a), "--seconds", kLargestServeSeconds);
            } else if (options.command == HostOptions::Command::Serve && a == "--until-idle") {
                options.untilIdle = true;
            } else if (!a.empty() && a[0] == '-' && a != "-") {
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
            if (options.pluginFolder.empty())
                throw UsageError("--plugins needs a folder, not an empty name");
        } else if (a == "--host-version") {
            ParseVersion(value(a), options);
        } else if (a == "--no-file-menu") {
            options.fileMenu = false;
        } else if (a == "--no-about-menu") {
            options.aboutMenu = false;
        } else if (a == "--without-table") {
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
    if (options.script == "-")
        options.script.clear();
    return options;
}

std::string HostHelpText(const std::string& programName)
{
    std::ostringstream out;
    out << "Usage: " << programName << " [OPTIONS] run [SCRIPT]\n"
        << "       " << programName << " [OPTIONS] serve [FOLDER] [--seconds N] [--until-idle]\n"
        << "       " << programName << " [OPTIONS] --version\n"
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
        << "    --seconds N       stop after N seconds (0 to " << kLargestServeSeconds << ")\n"
        << "    --until-idle      stop as soon as no task file of FOLDER says State=Request\n"
        << "                      or State=Accepted (a request that is never answered keeps\n"
        << "                      it serving: add --seconds for a bound)\n"
        << "                      Each task that ends while the host serves prints a line\n"
        << "                      \"task FILE: STATE\" (Finished or Error), with\n"
        << "                      \", LastError CODE\" when the file gives one.\n"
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
        << "  --version           the versions of this program, of the host the plug-ins\n"
        << "                      see (after --host-version) and of the plug-in interface\n"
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
        << "(ok, cancel, yes, no, apply, close, save, ...) or the button's text. Texts are\n"
        << "the shown ones, in the language of the run; dialog-choose also takes #N or\n"
        << "=VALUE, which do not depend on it. An answer that cannot be carried out fails\n"
        << "the line that opened the dialog and closes it as Escape does (reject). Without\n"
        << "a display (Qt's offscreen platform), a dialog that waits --dialog-timeout\n"
        << "seconds with no answer left fails its line and is closed the same way; with a\n"
        << "display, a person answers it. After such a failure every dialog answer still\n"
        << "queued is dropped and reported, and the dialogs still open (those that opened\n"
        << "the failed one, and any they open meanwhile) are closed as by Escape too, so\n"
        << "that nothing goes on with choices the script did not make. Answers (of dialogs\n"
        << "and of save dialogs) still queued when the run ends are reported.\n"
        << "\n"
        << "The plug-ins' system log messages are also written to standard error, each\n"
        << "as \"plimopdf: TEXT\".\n"
        << "\n"
        << "The exit status is 0 when every line succeeded, 1 when some failed (a line, a\n"
        << "dialog closed for want of an answer, or answers left unused), 2 for a usage\n"
        << "error and 3 when the host cannot start (a plug-in folder, script or serve\n"
        << "folder that cannot be read).\n";
    return out.str();
}

std::string HostVersionText(const std::string& programName, const HostOptions& options)
{
    std::ostringstream out;
    out << programName << " " << ACROHOST_VERSION << "\n"
        << "host version " << options.versionMajor << "." << options.versionMinor << " (as the plug-ins see it)\n"
        << "plug-in interface: handshake version 0x" << std::hex << std::setw(8) << std::setfill('0')
        << kPIHandshakeVersion << "\n";
    return out.str();
}

}  // namespace acrohost
