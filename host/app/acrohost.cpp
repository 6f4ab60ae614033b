// acrohost: the stand-in PDF host. Loads the plug-ins and runs a script of
// host actions or the host's idle loop (host/app/HostOptions.cpp has the help).
#include "host/app/HostOptions.h"
#include "host/app/HostSession.h"
#include "host/app/ScriptRunner.h"
#include "host/app/ServeLoop.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <malloc.h>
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

int Run(const std::string& program, acrohost::HostOptions options)
{
    ChooseHeadlessQtPlatform(program);
    options.pluginFolder = Absolute(options.pluginFolder);
    const bool terminal = isatty(STDIN_FILENO) != 0;
    acrohost::HostSession session(options, std::cout, terminal);
    const std::string defaultFolder = acrohost::HostSession::ProgramFolder() + "../lib/plimopdf";
    if (options.command == acrohost::HostOptions::Command::Serve) {
        if (!options.serveFolder.empty() && chdir(options.serveFolder.c_str()) != 0) {
            std::cerr << program << ": cannot serve in " << options.serveFolder << ": " << std::strerror(errno)
                      << "\n";
            return kExitError;
        }
        session.LoadPlugins(defaultFolder);
        char cwd[4096];
        std::cout << "serving in " << (getcwd(cwd, sizeof cwd) ? cwd : ".") << std::endl;
        const unsigned long long ticks = acrohost::RunServeLoop(session, options.serveSeconds, std::cout, std::cerr);
        std::cout << "stopped after " << ticks << " ticks" << std::endl;
        session.Shutdown();
        for (const std::string& failure : session.GetDialogs().TakeFailures())
            std::cerr << program << ": while ending: " << failure << "\n";
        return kExitOk;
    }
    std::ifstream file;
    if (!options.script.empty()) {
        file.open(options.script);
        if (!file) {
            std::cerr << program << ": cannot read " << options.script << ": " << std::strerror(errno) << "\n";
            return kExitError;
        }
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
        return Run(program, options);
    } catch (const acrohost::UsageError& e) {
        std::cerr << program << ": " << e.what() << "\nTry '" << program << " --help' for more information.\n";
        return kExitUsage;
    } catch (const std::exception& e) {
        std::cerr << program << ": " << e.what() << "\n";
        return kExitError;
    }
}
