// The task-folder poll against the in-process host: when it scans, what it
// finds and that nothing thrown by a task leaves the idle call.
#include "tasks/TaskExecutor.h"

#include "TestSupport.h"
#include "../base/ScopedCurrentFolder.h"
#include "InProcessHost.h"
#include "SystemLogCapture.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

namespace {

using testsupport::ReadFile;
using testsupport::RealPath;
using testsupport::ScopedCurrentFolder;
using testsupport::TempDir;
using testsupport::WriteFile;

// A request from a newer tool: the task writes its error state without
// touching any document.
const char kNewerRequest[] =
    "[VEXAMONT Control File]\n"
    "Guid={00000000-0000-1100-8000-0000C06B5161}\n"
    "Description=VEXA Plimo Pdf Task File\n"
    "Version=1.00\n"
    "\n"
    "[Task]\n"
    "State=Request\n"
    "MajorVersion=12\n"
    "MinorVersion=0\n";

class TaskExecutorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plugintest::SetUpInProcessHost());
        TaskExecutor::msiIdleCalls = 0;
        mFolder = RealPath(mDir.Path());
    }

    bool Executed(const std::string& name) const
    {
        return ReadFile(mFolder + "/" + name).find("State=Error") != std::string::npos;
    }

    TempDir mDir;
    std::string mFolder;
    TaskExecutor mExecutor;
};

TEST_F(TaskExecutorTest, ScansOnTheSeventhCallAndThenOnEverySixth)
{
    ScopedCurrentFolder here(mFolder);
    WriteFile("Task1.vbc", kNewerRequest);
    for (int call = 1; call <= 6; ++call)
        mExecutor.Idle();
    EXPECT_FALSE(Executed("Task1.vbc"));
    mExecutor.Idle();  // 7
    EXPECT_TRUE(Executed("Task1.vbc"));

    WriteFile("Task2.vbc", kNewerRequest);
    for (int call = 8; call <= 12; ++call)
        mExecutor.Idle();
    EXPECT_FALSE(Executed("Task2.vbc"));
    mExecutor.Idle();  // 13
    EXPECT_TRUE(Executed("Task2.vbc"));
}

TEST_F(TaskExecutorTest, FindsTaskFilesOfTheCurrentFolderOnly)
{
    ScopedCurrentFolder here(mFolder);
    ::mkdir("sub", 0700);
    WriteFile("sub/Task1.vbc", kNewerRequest);
    WriteFile("Task.vbc", kNewerRequest);
    WriteFile("task3.vbc", kNewerRequest);
    WriteFile("Task4.vbc.bak", kNewerRequest);
    TaskExecutor::msiIdleCalls = 6;
    mExecutor.Idle();
    EXPECT_TRUE(Executed("Task.vbc"));
    EXPECT_FALSE(Executed("sub/Task1.vbc"));
    EXPECT_FALSE(Executed("task3.vbc"));
    EXPECT_FALSE(Executed("Task4.vbc.bak"));
}

TEST_F(TaskExecutorTest, TaskThatCannotWriteItsErrorStateStaysInsideTheCall)
{
    // Too large for the settings store to load: the error state cannot be
    // written, and the file is left as it is.
    const std::string path = mFolder + "/Task1.vbc";
    WriteFile(path, kNewerRequest);
    ASSERT_EQ(::truncate(path.c_str(), (off_t(1) << 30) + 1), 0);
    plugintest::CapturedSystemLog().clear();
    EXPECT_NO_THROW(mExecutor.OnNextFile(path));
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, (off_t(1) << 30) + 1);
    // The failure goes to the system log, naming the file.
    const auto& log = plugintest::CapturedSystemLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].first, LOG_ERR);
    EXPECT_EQ(log[0].second.rfind("PlimoPdf: task file " + path + ": ", 0), 0u) << log[0].second;

    // A file of another kind, which writing the error state would change.
    const std::string other = mFolder + "/Task3.vbc";
    const std::string text = "notes of another program\n[Other]\nkey=value\n";
    WriteFile(other, text);
    plugintest::CapturedSystemLog().clear();
    EXPECT_NO_THROW(mExecutor.OnNextFile(other));
    EXPECT_EQ(ReadFile(other), text);
    ASSERT_EQ(plugintest::CapturedSystemLog().size(), 1u);
    EXPECT_EQ(plugintest::CapturedSystemLog()[0].second.rfind("PlimoPdf: task file " + other + ": ", 0), 0u)
        << plugintest::CapturedSystemLog()[0].second;

    // A request that the store would change when writing its state: a key
    // given twice.
    const std::string twice = mFolder + "/Task4.vbc";
    const std::string request = std::string(kNewerRequest) + "\n[Parameter]\no=a.pdf\no=b.pdf\n";
    WriteFile(twice, request);
    plugintest::CapturedSystemLog().clear();
    EXPECT_NO_THROW(mExecutor.OnNextFile(twice));
    EXPECT_EQ(ReadFile(twice), request);
    ASSERT_EQ(plugintest::CapturedSystemLog().size(), 1u);
    const std::string& line = plugintest::CapturedSystemLog()[0].second;
    EXPECT_EQ(line.rfind("PlimoPdf: task file " + twice + ": ", 0), 0u) << line;
    EXPECT_NE(line.find("left as it is"), std::string::npos) << line;

    // A file that vanished after the scan found it.
    EXPECT_NO_THROW(mExecutor.OnNextFile(mFolder + "/Task2.vbc"));
    EXPECT_FALSE(testsupport::FileExists(mFolder + "/Task2.vbc"));
}

}  // namespace
