// The task-folder poll against the in-process host: when it scans, what it
// finds and that nothing thrown by a task leaves the idle call.
#include "tasks/TaskExecutor.h"

#include "TestSupport.h"
#include "../base/ScopedCurrentFolder.h"
#include "InProcessHost.h"
#include "SystemLogCapture.h"

#include <gtest/gtest.h>

#include <string>

#include <fcntl.h>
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

    // A request that the store would change when writing its state, in
    // UTF-16, which is not answered in its text either.
    const std::string wide = mFolder + "/Task4.vbc";
    std::string request = "\xFF\xFE";
    for (const char c : std::string(kNewerRequest) + "\n[Parameter]\no=a.pdf\no=b.pdf\n") {
        request.push_back(c);
        request.push_back('\0');
    }
    WriteFile(wide, request);
    plugintest::CapturedSystemLog().clear();
    EXPECT_NO_THROW(mExecutor.OnNextFile(wide));
    EXPECT_EQ(ReadFile(wide), request);
    ASSERT_EQ(plugintest::CapturedSystemLog().size(), 1u);
    // The plug-in's name and the full stop once.
    EXPECT_EQ(plugintest::CapturedSystemLog()[0].second,
              "PlimoPdf: task file " + wide + ": error - the task file is left as it is: The request was not "
              "carried out: writing the task file back would lose or change lines of it (the key \"o\" is given "
              "twice in topic [Parameter]). It cannot be answered as text: it is no request in 8-bit or UTF-8 "
              "text.");

    // A file that vanished after the scan found it.
    EXPECT_NO_THROW(mExecutor.OnNextFile(mFolder + "/Task2.vbc"));
    EXPECT_FALSE(testsupport::FileExists(mFolder + "/Task2.vbc"));
}

TEST_F(TaskExecutorTest, FileLeftAloneIsLoggedOnceUntilItChanges)
{
    const std::string path = mFolder + "/Task1.vbc";
    const std::string text = "notes of another program\n[Other]\nkey=value\n";
    WriteFile(path, text);
    plugintest::CapturedSystemLog().clear();
    for (int scan = 0; scan < 5; ++scan)
        mExecutor.OnNextFile(path);
    EXPECT_EQ(plugintest::CapturedSystemLog().size(), 1u);

    // Another size, then the same size written again later: logged anew.
    WriteFile(path, text + "more=1\n");
    mExecutor.OnNextFile(path);
    mExecutor.OnNextFile(path);
    EXPECT_EQ(plugintest::CapturedSystemLog().size(), 2u);
    struct timespec times[2] = {{0, UTIME_OMIT}, {1000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    mExecutor.OnNextFile(path);
    EXPECT_EQ(plugintest::CapturedSystemLog().size(), 3u);
    EXPECT_EQ(ReadFile(path), text + "more=1\n");
}

TEST_F(TaskExecutorTest, FileGoneFromTheFolderIsLoggedAgainWhenItComesBack)
{
    ScopedCurrentFolder here(mFolder);
    const std::string text = "notes of another program\n[Other]\nkey=value\n";
    WriteFile("Task1.vbc", text);
    plugintest::CapturedSystemLog().clear();
    TaskExecutor::msiIdleCalls = 6;
    mExecutor.Idle();
    ASSERT_EQ(plugintest::CapturedSystemLog().size(), 1u);
    // Found as "Task1.vbc", named by its absolute path; the plug-in's name
    // and the full stop once.
    const std::string& line = plugintest::CapturedSystemLog()[0].second;
    EXPECT_EQ(line.rfind("PlimoPdf: task file " + mFolder + "/Task1.vbc: error - the task file is left as it is: "
                         "Task1.vbc: fatal error VX1144 - ", 0), 0u) << line;
    EXPECT_EQ(line.find("PlimoPdf", 1), std::string::npos) << line;
    EXPECT_EQ(line.find(".."), std::string::npos) << line;
    const std::string end = "found. It cannot be answered as text: it is no request in 8-bit or UTF-8 text.";
    ASSERT_GT(line.size(), end.size());
    EXPECT_EQ(line.substr(line.size() - end.size()), end);
    ::rename("Task1.vbc", "kept.txt");
    TaskExecutor::msiIdleCalls = 6;
    mExecutor.Idle();
    ::rename("kept.txt", "Task1.vbc");
    TaskExecutor::msiIdleCalls = 6;
    mExecutor.Idle();
    EXPECT_EQ(plugintest::CapturedSystemLog().size(), 2u);
}

TEST_F(TaskExecutorTest, HeaderThatDoesNotFitIsAnsweredOnce)
{
    // Another type's GUID: the error state is written once; later scans
    // find it already said and leave the file (its inode) alone.
    const std::string path = mFolder + "/Task1.vbc";
    std::string text = kNewerRequest;
    text.replace(text.find("C06B5161"), 8, "C06B5199");
    WriteFile(path, text);
    plugintest::CapturedSystemLog().clear();
    mExecutor.OnNextFile(path);
    const std::string answered = ReadFile(path);
    EXPECT_NE(answered.find("State=Error"), std::string::npos) << answered;
    EXPECT_NE(answered.find("LastError=3500"), std::string::npos) << answered;
    struct stat before;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    for (int scan = 0; scan < 3; ++scan)
        mExecutor.OnNextFile(path);
    struct stat after;
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ReadFile(path), answered);
    EXPECT_TRUE(plugintest::CapturedSystemLog().empty());
}

TEST_F(TaskExecutorTest, AnsweredFileIsNotReadAgainUntilItChanges)
{
    const std::string path = mFolder + "/Task1.vbc";
    WriteFile(path, kNewerRequest);
    mExecutor.OnNextFile(path);
    const std::string answered = ReadFile(path);
    ASSERT_NE(answered.find("LastError=3509"), std::string::npos) << answered;
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);

    // A request again, written in place with the size and time of the
    // answer: to this host the file is as it left it, so it is not read.
    std::string again = answered;
    again.replace(again.find("State=Error"), 11, "State=Request");
    const std::size_t error = again.find("Error=");
    again.erase(error + 6, 2);
    ASSERT_EQ(again.size(), answered.size());
    WriteFile(path, again);
    const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    for (int scan = 0; scan < 3; ++scan)
        mExecutor.OnNextFile(path);
    EXPECT_EQ(ReadFile(path), again);

    // Another modification time: read and answered.
    const struct timespec later[2] = {{0, UTIME_OMIT}, {st.st_mtim.tv_sec + 10, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
    mExecutor.OnNextFile(path);
    EXPECT_EQ(ReadFile(path), answered);

    // Another file of the same size and time under the name: read too.
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    const std::string other = mFolder + "/other";
    WriteFile(other, again);
    const struct timespec same[2] = {{0, UTIME_OMIT}, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, other.c_str(), same, 0), 0);
    ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
    mExecutor.OnNextFile(path);
    EXPECT_EQ(ReadFile(path), answered);
}

}  // namespace
