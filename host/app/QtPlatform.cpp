/*
 * Prepares the process for the Qt that plug-ins start, in two separate parts. RuntimeFolder points
 * XDG_RUNTIME_DIR at a folder it makes and undoes both in its destructor; before making one it
 * clears those of dead processes with RemoveLeftRuntimeFolders. FilterHarmlessQtMessages puts
 * FilteringHandler in front of the current Qt message handler, which gPrevious keeps for the
 * messages that pass.
 */
#include "host/app/QtPlatform.h"

#include <QtGlobal>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace acrohost {

namespace {

// Messages of Qt's window platforms about features they lack; under the
// offscreen platform they come with every dialog and say nothing of use.
const char* const kHarmless[] = {
    "This plugin does not support propagateSizeHints()",
    "This plugin does not support setParent!",
};

QtMessageHandler gPrevious = nullptr;

void FilteringHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // A fatal message passes even when its text matches, because Qt ends the process after it and
    // the reason must be seen.
    if (type != QtFatalMsg && IsHarmlessQtMessage(message.toStdString()))
        return;
    if (gPrevious)
        gPrevious(type, context, message);
    else
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

}  // namespace

namespace {

constexpr char kRuntimePrefix[] = "acrohost-runtime-";

// Removes the runtime folders of this user's hosts that ended without
// removing theirs (killed): "acrohost-runtime-PID-XXXXXX" whose PID is gone.
void RemoveLeftRuntimeFolders(const std::string& parent)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(parent, error)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, sizeof kRuntimePrefix - 1, kRuntimePrefix) != 0)
            continue;
        const char* digits = name.c_str() + sizeof kRuntimePrefix - 1;
        char* end = nullptr;
        // For "acrohost-runtime-4211-Ab12Cd" this yields 4211 and leaves end on the "-". The lstat
        // below does not follow a symbolic link, so a link fails the S_ISDIR test.
        const long pid = std::strtol(digits, &end, 10);
        struct stat st;
        if (end == digits || *end != '-' || pid <= 0 || lstat(entry.path().c_str(), &st) != 0 ||
            !S_ISDIR(st.st_mode) || st.st_uid != getuid())
            continue;
        // Signal 0 only tests for the process: ESRCH means it is gone, while EPERM means it exists
        // and the folder stays.
        if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
}

}  // namespace

RuntimeFolder::RuntimeFolder()
{
    const char* set = std::getenv("XDG_RUNTIME_DIR");
    if (set && *set)
        return;
    const char* tmp = std::getenv("TMPDIR");
    const std::string parent = tmp && *tmp == '/' ? tmp : "/tmp";
    RemoveLeftRuntimeFolders(parent);
    std::string pattern = parent + "/" + kRuntimePrefix + std::to_string(getpid()) + "-XXXXXX";
    // mkdtemp makes the folder with mode 0700, as Qt requires of it.
    if (!mkdtemp(&pattern[0]))
        return;
    mMade = pattern;
    setenv("XDG_RUNTIME_DIR", mMade.c_str(), 1);
}

RuntimeFolder::~RuntimeFolder()
{
    if (mMade.empty())
        return;
    // A value that something else has set in the meantime stays.
    const char* set = std::getenv("XDG_RUNTIME_DIR");
    if (set && mMade == set)
        unsetenv("XDG_RUNTIME_DIR");
    std::error_code ignored;
    std::filesystem::remove_all(mMade, ignored);
}

bool IsHarmlessQtMessage(const std::string& text)
{
    for (const char* harmless : kHarmless) {
        if (text == harmless)
            return true;
    }
    return false;
}

void FilterHarmlessQtMessages()
{
    QtMessageHandler previous = qInstallMessageHandler(&FilteringHandler);
    // On a second call the filter itself comes back as previous; storing it would make
    // FilteringHandler call itself without end.
    if (previous != &FilteringHandler)
        gPrevious = previous;
}

}  // namespace acrohost
