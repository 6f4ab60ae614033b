/*
 * Checks the filter for Qt's log messages and the folder that the host makes for XDG_RUNTIME_DIR.
 * Both act on state of the whole process, the message handler and the environment, so the tests
 * work with a saved handler and scoped variables. The folder test builds and destroys the object
 * in inner scopes to see what it makes, which leftovers it clears and what it removes at its end.
 */
#include "host/app/QtPlatform.h"

#include "TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtGlobal>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace acrohost {
namespace {

using testsupport::ScopedEnv;

TEST(QtPlatform, TheFilterKnowsOnlyThePlatformsRemarks)
{
    EXPECT_TRUE(IsHarmlessQtMessage("This plugin does not support propagateSizeHints()"));
    EXPECT_TRUE(IsHarmlessQtMessage("This plugin does not support setParent!"));
    // The match is on the whole text, so a known remark with one word more is kept.
    for (const char* kept : {"QString::arg: Argument missing: x, 1", "QObject::connect: No such signal",
                             "This plugin does not support propagateSizeHints() now", ""})
        EXPECT_FALSE(IsHarmlessQtMessage(kept)) << kept;
}

std::vector<std::string> gPassed;

void Record(QtMsgType, const QMessageLogContext&, const QString& message)
{
    gPassed.push_back(message.toStdString());
}

TEST(QtPlatform, TheFilterHandsOtherMessagesToTheHandlerBefore)
{
    // The recorder goes in first, because the filter hands messages on to the handler that it
    // finds when it is installed.
    const QtMessageHandler before = qInstallMessageHandler(&Record);
    FilterHarmlessQtMessages();
    FilterHarmlessQtMessages();  // a second install keeps one filter
    qWarning("This plugin does not support propagateSizeHints()");
    qWarning("a warning of note");
    qInstallMessageHandler(before);
    EXPECT_EQ(gPassed, (std::vector<std::string>{"a warning of note"}));
}

TEST(QtPlatform, ARuntimeFolderIsMadeOnlyWhenNoneIsSetAndGoesAtTheEnd)
{
    testsupport::TempDir tmp;
    ScopedEnv folder("TMPDIR", tmp.Path().c_str());
    {
        ScopedEnv set("XDG_RUNTIME_DIR", "/run/user/elsewhere");
        const RuntimeFolder runtime;
        EXPECT_EQ(runtime.Made(), "");
        EXPECT_STREQ(std::getenv("XDG_RUNTIME_DIR"), "/run/user/elsewhere");
    }
    // One left by a host that is gone, and one of a host that runs (this one).
    pid_t child = fork();
    if (child == 0)
        _exit(0);
    ASSERT_GT(child, 0);
    // Waiting reaps the child, so its process number no longer belongs to a process, not even a
    // zombie, when the folder named after it is judged.
    waitpid(child, nullptr, 0);
    const std::string gone = tmp.File("acrohost-runtime-" + std::to_string(child) + "-abcdef");
    const std::string running = tmp.File("acrohost-runtime-" + std::to_string(getpid()) + "-ghijkl");
    ASSERT_EQ(mkdir(gone.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(running.c_str(), 0700), 0);
    ScopedEnv unset("XDG_RUNTIME_DIR", nullptr);
    std::string made;
    {
        const RuntimeFolder runtime;
        made = runtime.Made();
        ASSERT_FALSE(made.empty());
        // The name carries the process number, by which a later host can tell a leftover from a
        // folder in use.
        EXPECT_EQ(made.rfind(tmp.File("acrohost-runtime-" + std::to_string(getpid()) + "-"), 0), 0u) << made;
        ASSERT_NE(std::getenv("XDG_RUNTIME_DIR"), nullptr);
        EXPECT_EQ(made, std::getenv("XDG_RUNTIME_DIR"));
        struct stat st;
        ASSERT_EQ(stat(made.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        EXPECT_FALSE(std::filesystem::exists(gone));
        EXPECT_TRUE(std::filesystem::exists(running));
        // Leaves a file inside, so the removal has to cope with a folder that is not empty.
        testsupport::WriteFile(made + "/socket-of-qt", "x");
    }
    EXPECT_FALSE(std::filesystem::exists(made));
    EXPECT_EQ(std::getenv("XDG_RUNTIME_DIR"), nullptr);
}

}  // namespace
}  // namespace acrohost
