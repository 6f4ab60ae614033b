#include "host/app/TaskWatch.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace acrohost {
namespace {

using namespace std::string_literals;

struct StateCase {
    const char* name;
    std::string text;
    const char* state;
    const char* lastError;
};

void PrintTo(const StateCase& c, std::ostream* os)
{
    *os << c.name;
}

class TaskWatchState : public testing::TestWithParam<StateCase> {};

TEST_P(TaskWatchState, ComesFromTheTaskTopic)
{
    const TaskWatch::TaskState s = TaskWatch::ReadState(GetParam().text);
    EXPECT_EQ(s.state, GetParam().state);
    EXPECT_EQ(s.lastError, GetParam().lastError);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TaskWatchState,
    testing::Values(
        StateCase{"Plain", "[Head]\nState=Other\n[Task]\nState=Finished\nLastError=3601\n", "Finished", "3601"},
        StateCase{"CrLfAndByteOrderMark", "\xEF\xBB\xBF[Task]\r\nState=Error\r\nLastError=3502\r\n", "Error", "3502"},
        StateCase{"BlanksAroundKeysAndValues", "[Task]\n State = Request \n", "Request", ""},
        // The store keeps blanks inside the brackets: that topic is no "Task".
        StateCase{"BlanksInTheTopicName", "[ Task ]\nState=Request\n", "", ""},
        StateCase{"TopicNameInOtherLetters", "[task]\nState=Request\n", "Request", ""},
        StateCase{"CrLineEnds", "[Task]\rState=Error\rLastError=3502\r", "Error", "3502"},
        StateCase{"Utf16", "\xFF\xFE[\0T\0a\0s\0k\0]\0\n\0S\0t\0a\0t\0e\0=\0E\0r\0r\0o\0r\0\n\0"s, "Error", ""},
        StateCase{"OtherTopicsAfter", "[Task]\nState=Accepted\n[Log]\nState=Finished\nLastError=1\n", "Accepted", ""},
        StateCase{"TheLastOfTwoKeys", "[Task]\nState=Finished\nState=Request\n", "Request", ""},
        StateCase{"TheTopicGivenTwice", "[Task]\nState=Finished\n[Log]\nx=1\n[TASK]\nState=Request\n", "Request", ""},
        StateCase{"NoTaskTopic", "[Parameter]\nState=Finished\n", "", ""},
        StateCase{"Empty", "", "", ""}),
    [](const testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

std::string Task(const char* state, const char* lastError = nullptr)
{
    std::string text = std::string("[Task]\nState=") + state + "\n";
    if (lastError)
        text += std::string("LastError=") + lastError + "\n";
    return text;
}

TEST(TaskWatch, TellsOfEachTaskWrittenIntoAnEndedStateOnce)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.File("Task1.vbc"), Task("Request"));
    testsupport::WriteFile(dir.File("Task2.vbc"), Task("Finished"));
    testsupport::WriteFile(dir.File("Other.vbc"), Task("Request"));
    TaskWatch watch(dir.Path());
    std::ostringstream out;
    // The first scan learns what is there.
    EXPECT_TRUE(watch.Scan(out));
    EXPECT_EQ(out.str(), "");

    testsupport::WriteFile(dir.File("Task1.vbc"), Task("Error", "3502"));
    EXPECT_FALSE(watch.Scan(out));
    EXPECT_EQ(out.str(), "task Task1.vbc: Error, LastError 3502\n");
    EXPECT_FALSE(watch.Scan(out));
    EXPECT_EQ(out.str(), "task Task1.vbc: Error, LastError 3502\n");

    // A new request, and a task that is asked for again and ends anew.
    out.str("");
    testsupport::WriteFile(dir.File("Task3.vbc"), Task("Accepted"));
    EXPECT_TRUE(watch.Scan(out));
    testsupport::WriteFile(dir.File("Task3.vbc"), Task("Finished"));
    testsupport::WriteFile(dir.File("Task2.vbc"), Task("Finished", "3601") + "\n");
    EXPECT_FALSE(watch.Scan(out));
    EXPECT_EQ(out.str(), "task Task2.vbc: Finished, LastError 3601\ntask Task3.vbc: Finished\n");

    // A symbolic link or a folder named like a task file is no task.
    out.str("");
    ASSERT_EQ(symlink(dir.File("Other.vbc").c_str(), dir.File("Task4.vbc").c_str()), 0);
    ASSERT_EQ(mkdir(dir.File("Task5.vbc").c_str(), 0700), 0);
    EXPECT_FALSE(watch.Scan(out));
    EXPECT_EQ(out.str(), "");
}

TEST(TaskWatch, TellsOfTheTasksInNameOrder)
{
    // Made in an order of their own: the folder lists them in its own.
    testsupport::TempDir dir;
    const std::vector<std::string> names = {"Task.vbc",  "Task07.vbc", "Task1.vbc", "Task10.vbc", "Task2.vbc",
                                            "TaskA.vbc", "TaskB.vbc",  "Task_x.vbc", "Taskb.vbc", "Taskz.vbc"};
    for (const std::size_t i : {4u, 9u, 0u, 7u, 2u, 5u, 8u, 1u, 6u, 3u})
        testsupport::WriteFile(dir.File(names[i]), Task("Request"));
    TaskWatch watch(dir.Path());
    std::ostringstream out;
    EXPECT_TRUE(watch.Scan(out));
    std::string expected;
    for (std::size_t i = names.size(); i-- > 0;)
        testsupport::WriteFile(dir.File(names[i]), Task("Finished"));
    for (const std::string& name : names)
        expected += "task " + name + ": Finished\n";
    EXPECT_FALSE(watch.Scan(out));
    EXPECT_EQ(out.str(), expected);
}

}  // namespace
}  // namespace acrohost
