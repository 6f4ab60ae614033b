// acrohost: the stand-in PDF host. Loads the plug-ins and runs a script of
// host actions or the host's idle loop (host/app/HostOptions.cpp has the help).
#include "host/app/HostOptions.h"
#include "host/app/HostSession.h"
#include "host/app/QtPlatform.h"
#include "host/app/ScriptRunner.h"
#include "host/app/ServeLoop.h"
#include "host/core/WipeText.h"

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum ExitCode { kExitOk = 0, kExitFailures = 1, kExitUsage = 2, kExitError = 3 };

// A relative path made absolute against the current folder, so that it
// still names the same folder after a change of folder.
std::string Absolute(const std::string& path)
{
    if (path.empty() || path[0] == '/')
        return path;
    char cwd[4096];
    return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : path;
}

// A plug-in's Qt application aborts the process when it finds no display.
// Without a display and without an explicit choice, the host runs its
// plug-ins on Qt's offscreen platform, as a server would, and says so, so
// that a person knows why no window appears.
void ChooseHeadlessQtPlatform(const std::string& program)
{
    const auto unset = [](const char* name) {
        const char* value = std::getenv(name);
        return !value || !*value;
    };
    if (unset("QT_QPA_PLATFORM") && unset("DISPLAY") && unset("WAYLAND_DISPLAY")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        std::cerr << program << ": no display (DISPLAY and WAYLAND_DISPLAY are unset): dialogs run on Qt's "
                  << "offscreen platform, where no window appears\n";
    }
}

// The reason why `path` is no folder to read, or empty when it is one.
std::string NotAFolder(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return std::strerror(errno);
    if (!S_ISDIR(st.st_mode))
        return "it is not a folder";
    if (access(path.c_str(), R_OK | X_OK) != 0)
        return std::strerror(errno);
    return std::string();
}

// The stream buffer of a script, wiped when the run ends: a script may hold
// what dialog-type types.
struct ScriptBuffer {
    char bytes[8192];
    ~ScriptBuffer() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

int Run(const std::string& program, acrohost::HostOptions options)
{
    const std::string defaultFolder = acrohost::HostSession::ProgramFolder() + "../lib/plimopdf";
    const std::string why = NotAFolder(options.pluginFolder.empty() ? defaultFolder : options.pluginFolder);
    if (!why.empty()) {
        if (options.pluginFolder.empty())
            std::cerr << program << ": no plug-in folder " << defaultFolder
                      << " (the default, beside the program; --plugins names another): " << why << "\n";
        else
            std::cerr << program << ": --plugins " << options.pluginFolder << ": no plug-in folder: " << why << "\n";
        return kExitError;
    }
    ChooseHeadlessQtPlatform(program);
    const acrohost::RuntimeFolder runtime;
    acrohost::FilterHarmlessQtMessages();
    options.pluginFolder = Absolute(options.pluginFolder);
    const bool terminal = isatty(STDIN_FILENO) != 0;
    acrohost::HostSession session(options, std::cout, terminal);
    if (options.command == acrohost::HostOptions::Command::Serve) {
        if (!options.serveFolder.empty() && chdir(options.serveFolder.c_str()) != 0) {
            std::cerr << program << ": cannot serve in " << options.serveFolder << ": " << std::strerror(errno)
                      << "\n";
            return kExitError;
        }
        session.LoadPlugins(defaultFolder);
        char cwd[4096];
        std::cout << "serving in " << (getcwd(cwd, sizeof cwd) ? cwd : ".") << std::endl;
        acrohost::ServeLimits limits;
        limits.seconds = options.serveSeconds;
        limits.untilIdle = options.untilIdle;
        const unsigned long long ticks = acrohost::RunServeLoop(session, limits, std::cout, std::cerr);
        std::cout << "stopped after " << ticks << " ticks" << std::endl;
        session.Shutdown();
        for (const std::string& failure : session.GetDialogs().TakeFailures())
            std::cerr << program << ": while ending: " << failure << "\n";
        return kExitOk;
    }
    static ScriptBuffer buffer;
    std::ifstream file;
    if (!options.script.empty()) {
        struct stat st;
        if (stat(options.script.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            std::cerr << program << ": cannot read " << options.script << ": it is a folder, not a script\n";
            return kExitError;
        }
        file.rdbuf()->pubsetbuf(buffer.bytes, sizeof buffer.bytes);
        file.open(options.script);
        if (!file) {
            std::cerr << program << ": cannot read " << options.script << ": " << std::strerror(errno) << "\n";
            return kExitError;
        }
    } else {
        std::setvbuf(stdin, buffer.bytes, _IOFBF, sizeof buffer.bytes);
    }
    session.LoadPlugins(defaultFolder);
    std::cout.flush();
    acrohost::ScriptRunner runner(session, std::cout, std::cerr);
    int failures = options.script.empty() ? runner.Run(std::cin, "<stdin>") : runner.Run(file, options.script);
    failures += runner.Finish();
    std::cout.flush();
    return failures == 0 ? kExitOk : kExitFailures;
}

}  // namespace

int main(int argc, char** argv)
{
    // Saving a document builds buffers of up to its size and frees them
    // again. In this process the allocator would give that memory back to
    // the system after each document and fault it in afresh for the next,
    // which costs more than the write itself; a reserve at the top of the
    // heap keeps it. Untouched reserve pages take no memory.
    mallopt(M_TOP_PAD, 64 * 1024 * 1024);
    std::string program = argc > 0 && argv[0] ? argv[0] : "acrohost";
    program = program.substr(program.find_last_of('/') + 1);
    try {
        const acrohost::HostOptions options =
            acrohost::ParseHostOptions(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
        if (options.command == acrohost::HostOptions::Command::Help) {
            std::cout << acrohost::HostHelpText(program);
            return kExitOk;
        }
        if (options.command == acrohost::HostOptions::Command::Version) {
            std::cout << acrohost::HostVersionText(program, options);
            return kExitOk;
        }
        return Run(program, options);
    } catch (const acrohost::UsageError& e) {
        std::cerr << program << ": " << e.what() << "\nTry '" << program << " --help' for more information.\n";
        return kExitUsage;
    } catch (const std::exception& e) {
        std::cerr << program << ": " << e.what() << "\n";
        return kExitError;
    }
}
