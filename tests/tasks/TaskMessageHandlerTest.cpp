/*
 * Checks which lines TaskMessageHandler writes to its log stream and which error code it keeps.
 * The tests report failures directly, let the in-process host raise an error, or hand over
 * passwords, then compare the stream's text and GetLastError. A line and a code are checked
 * separately, because a report can set the code without writing anything.
 */
#include "tasks/TaskMessageHandler.h"

#include "base/ByteBuffer.h"
#include "plugin/Resource.h"
#include "sdk/PIExcept.h"
#include "sdk/PIHeaders.h"
#include "InProcessHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

namespace {

// Expected wording comes from the plug-in's own resources, so the tests fix the number, the
// punctuation and the line ends around it, not the wording.
std::string Message(unsigned long long id)
{
    return std::string(Resource::GetString(id));
}

class TaskMessageHandlerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(plugintest::SetUpInProcessHost()); }

    // ShowLastError while the host raises `code`.
    void RaiseAndReport(ASErrorCode code)
    {
        // The frame must exist before ASRaise, so that the host's error arrives here as a C++
        // exception. ShowLastError runs inside the catch block, while that error is still the
        // current one.
        try {
            PIExceptionFrame frame;
            ASRaise(code);
        } catch (const _miExceptionInfo&) {
            mHandler.ShowLastError();
        }
    }

    // Declared before mHandler, which is constructed with it: members are built in the order of
    // their declaration.
    std::ostringstream mLog;
    TaskMessageHandler mHandler{mLog};
};

TEST_F(TaskMessageHandlerTest, FailureReportsBecomeErrorLines)
{
    struct Case {
        bool modify;
        const char* reason;
        std::int64_t code;
        std::string line;
    };
    // An empty reason adds neither the escaped line breaks nor the brackets.
    const Case cases[] = {
        {false, "", 3505, "ERROR (3505): " + Message(1) + "\r\n"},
        // The reason follows on the same line, after line breaks written as
        // "\r\n": one entry, one line.
        {false, "no key file", 3505, "ERROR (3505): " + Message(1) + "\\r\\n\\r\\n(no key file)\r\n"},
        {true, "", 3506, "ERROR (3506): " + Message(24) + "\r\n"},
        {true, "E", 3506, "ERROR (3506): " + Message(24) + "\\r\\n\\r\\n(E)\r\n"},
        // A reason cannot add lines of its own.
        {true, "a\r\n[Task]", 3506, "ERROR (3506): " + Message(24) + "\\r\\n\\r\\n(a\\r\\n[Task])\r\n"},
    };
    for (const Case& c : cases) {
        // A new stream and handler for each case, so that the text holds that case's line alone.
        std::ostringstream log;
        TaskMessageHandler handler(log);
        if (c.modify)
            handler.ShowMsgModifySettings(c.reason);
        else
            handler.ShowMsgEncrypting(c.reason);
        EXPECT_EQ(log.str(), c.line);
        EXPECT_EQ(handler.GetLastError(), c.code);
    }
}

TEST_F(TaskMessageHandlerTest, HostErrorWritesTheHostTextAndCode3601)
{
    RaiseAndReport(0x00010001);  // the host's general error, which has a text
    const std::string log = mLog.str();
    EXPECT_EQ(log.rfind("ACROBAT ERROR (3601): ", 0), 0u) << log;
    // Longer than the prefix and line end together, so some host text stands between them.
    EXPECT_GT(log.size(), std::strlen("ACROBAT ERROR (3601): \r\n"));
    EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
    EXPECT_EQ(mHandler.GetLastError(), 3601);
}

TEST_F(TaskMessageHandlerTest, HostErrorWithoutTextWritesNoLineButSetsTheCode)
{
    // A code the host has no text for: the log stays empty, yet the failure can still be told from
    // the code.
    RaiseAndReport(0x7FFF1234);
    EXPECT_EQ(mLog.str(), "");
    EXPECT_EQ(mHandler.GetLastError(), 3601);
}

TEST_F(TaskMessageHandlerTest, TwoReportsKeepBothLinesAndTheLaterCode)
{
    // Lines are added to the log one after the other, but there is only one code, which the later
    // report replaces.
    mHandler.ShowMsgEncrypting("");
    mHandler.ShowMsgModifySettings("");
    EXPECT_EQ(mLog.str(), "ERROR (3505): " + Message(1) + "\r\nERROR (3506): " + Message(24) + "\r\n");
    EXPECT_EQ(mHandler.GetLastError(), 3506);
}

// The passwords arrive when the document is protected in memory; the task
// itself logs "SUCCESS" once the file is saved.
TEST_F(TaskMessageHandlerTest, ProtectedDocumentWritesNoLineAndNoPassword)
{
    SecureByteBuffer user;
    SecureByteBuffer owner;
    // 12 and 13 bytes are the texts of 11 and 12 characters with their closing zero; both fit in
    // the 33 bytes.
    std::memcpy(user.Resize(33), "user-secret", 12);
    std::memcpy(owner.Resize(33), "owner-secret", 13);
    // A failure is reported first, so the checks also show that ShowPasswords neither clears the
    // log nor resets the code.
    mHandler.ShowMsgEncrypting("");
    mHandler.ShowPasswords(user, owner);
    EXPECT_EQ(mLog.str(), "ERROR (3505): " + Message(1) + "\r\n");
    EXPECT_EQ(mHandler.GetLastError(), 3505);
}

}  // namespace
