/*
 * Checks how log texts become lines of a task file: escaping of quoted texts, storing the log in
 * the "Log" topic, and trimming a message to its reason. EscapeLogText and ReasonText are tested
 * on strings alone. For storing, StoredLogLines writes a real file through VexaCtrlFile and then
 * reads its plain text without the store, so a line that was merged, split or changed on the way
 * is seen as it stands.
 */
#include "tasks/TaskLogText.h"

#include "TestSupport.h"
#include "base/settings/CtrlFileType.h"
#include "base/settings/VexaCtrlFile.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;

TEST(TaskLogTextTest, EscapeKeepsQuotedTextsOnOneLine)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Line breaks become \n and \r, other control characters and DEL become \x with two capital
    // hexadecimal digits. The backslash is doubled, so a text that held a backslash and an "n"
    // stays distinct from an escaped line break. Bytes from 0x80 up pass unchanged, even 0xFF,
    // which is not valid UTF-8.
    const std::vector<Case> cases = {
        {"/plain/path.pdf", "/plain/path.pdf"},
        {"/a\nb.pdf", "/a\\nb.pdf"},
        {"x\r\n[Task]\r\nState=Finished", "x\\r\\n[Task]\\r\\nState=Finished"},
        {"back\\slash", "back\\\\slash"},
        {"", ""},
        {"tab\there", "tab\\x09here"},
        {"\x1b[31mred\x1b[0m", "\\x1B[31mred\\x1B[0m"},
        {"bell\a del\x7f", "bell\\x07 del\\x7F"},
        {"\x01\x1f", "\\x01\\x1F"},
        {"caf\xc3\xa9 \xff", "caf\xc3\xa9 \xff"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(EscapeLogText(c.in)), c.out) << c.in;
    // A zero byte inside a text.
    EXPECT_EQ(std::string(EscapeLogText(vbs::StringBase<char>(std::string("a\0b", 3)))), "a\\x00b");
}

// The lines of the "Log" topic as the task file holds them after the log
// went through the settings store.
std::vector<std::string> StoredLogLines(const std::string& log)
{
    // Must live until the file has been read, as its destructor removes the folder.
    TempDir dir;
    const std::string path = dir.File("Task1.vbc");
    {
        vbs::VexaCtrlFile file;
        file.Init(vbs::kTaskFileType);
        file.Open(path, 0);
        // The selected topic is where the next calls write: the log lines go to "Log", the state
        // to "Task".
        file.GetSettings().SelectTopic("Log");
        file.GetSettings().SetTopicLines({LogTopicText(log)});
        file.GetSettings().SelectTopic("Task");
        file.GetSettings().WriteString("State", "Finished");
        file.GetSettings().Flush();
    }
    std::istringstream text(ReadFile(path));
    std::vector<std::string> lines;
    bool inLog = false;
    // getline splits at "\n" only. A "\r" left from the log's "\r\n" would stay on the line and
    // fail the comparisons.
    for (std::string line; std::getline(text, line);) {
        // Any line that starts with "[" ends the topic, so a log text that broke out into a
        // "[Task]" line would cut the result short.
        if (!line.empty() && line[0] == '[') {
            inLog = line == "[Log]";
            continue;
        }
        if (inLog && !line.empty())
            lines.push_back(line);
    }
    return lines;
}

TEST(TaskLogTextTest, LogLinesWithEqualSignsAreKeptWhole)
{
    const std::string log =
        "* Processing file: /in/a=b=c.pdf\r\n"
        "SUCCESS\r\n"
        "* Processing file: /in/x.pdf\r\n"
        "SUCCESS\r\n";
    // The "=" stays as written, because no other line shares the text before the first one, "*
    // Processing file: /in/a". The repeated SUCCESS must come back twice.
    EXPECT_EQ(StoredLogLines(log),
              (std::vector<std::string>{"* Processing file: /in/a=b=c.pdf", "SUCCESS",
                                        "* Processing file: /in/x.pdf", "SUCCESS"}));
}

TEST(TaskLogTextTest, LinesThatWouldShareAKeyAreAllKept)
{
    // Stored as key lines, the second line would take the first one's key
    // and the first line would come back with the second one's value.
    const std::string log =
        "ERROR (3507) : Unkown permission: a=1\r\n"
        "ERROR (3507) : Unkown permission: a=2\r\n"
        "ERROR (3507) : Unkown permission: a\r\n";
    // The first two lines share the text before "=" but differ after it, so their "=" is written
    // as \x3D. The third has no "=" and stays as it is.
    EXPECT_EQ(StoredLogLines(log),
              (std::vector<std::string>{"ERROR (3507) : Unkown permission: a\\x3D1",
                                        "ERROR (3507) : Unkown permission: a\\x3D2",
                                        "ERROR (3507) : Unkown permission: a"}));
}

TEST(TaskLogTextTest, EscapedLineBreaksAddNoTopic)
{
    // Only the quoted name is escaped; the "\r\n" added after it still ends the log line.
    const std::string log = "ERROR (3502): File not found: " +
                            std::string(EscapeLogText("x\n[Task]\nState=Finished")) + "\r\n";
    const std::vector<std::string> lines = StoredLogLines(log);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "ERROR (3502): File not found: x\\n[Task]\\nState=Finished");
}

TEST(TaskLogTextTest, ReasonDropsThePlugInsNameInFrontAndOneFullStopAtTheEnd)
{
    struct Case {
        const char* message;
        const char* reason;
    };
    // The name goes only when ": " or ", " and more text follow it, so "PlimoPdf:" alone and the
    // longer name PlimoPdfCmd stay. Of two full stops, one remains.
    const Case cases[] = {
        {"PlimoPdf: error - the task file is left as it is.", "error - the task file is left as it is"},
        {"PlimoPdf, Task1.vbc: fatal error VX1031 - file is corrupt.", "Task1.vbc: fatal error VX1031 - file is corrupt"},
        {"unknown exception", "unknown exception"},
        {"ends with two stops..", "ends with two stops."},
        {"PlimoPdfCmd: another program.", "PlimoPdfCmd: another program"},
        {"PlimoPdf:", "PlimoPdf:"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(ReasonText(c.message)), c.reason) << c.message;
}

}  // namespace
