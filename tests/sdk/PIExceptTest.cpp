// Host exception frames seen from a plug-in: a raise inside a frame arrives
// as _miExceptionInfo with its code, nested frames unwind in order.
#include "sdk/PIExcept.h"

#include "host/core/Extensions.h"
#include "host/core/HostError.h"
#include "host/core/HostServices.h"
#include "sdk/PIMain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The five callbacks a plug-in supplies to the protocol. No test here performs the handshake, so
// they have nothing to do but answer.
ASAtom PIExtensionName(void)
{
    return ASAtomFromString("Test:Except");
}
ASBool PIExportHFTs(void)
{
    return ASTrue;
}
ASBool PIImportReplaceAndRegister(void)
{
    return ASTrue;
}
ASBool PIInit(void)
{
    return ASTrue;
}
ASBool PIUnload(void)
{
    return ASTrue;
}

namespace {

class PIExceptTest : public ::testing::Test {
protected:
    // The host's services must be installed before an extension is made and the core table handed
    // over. The setup then imports the tables through which ASRaise and the other host calls go.
    void SetUp() override
    {
        acrohost::InstallHostServices();
        PISetupData data{sizeof(PISetupData), kPIHandshakeVersion,
                         acrohost::NewExtension("/p/x.so", "/p/"), acrohost::CoreHFT(), nullptr};
        ASSERT_TRUE(PISetupSDK(kPIHandshakeVersion, &data));
    }
    // A frame left behind would receive the errors of the next test, so each test must end with
    // none.
    void TearDown() override { EXPECT_EQ(0u, acrohost::FrameDepth()); }
};

TEST_F(PIExceptTest, RaiseInsideAFrameReachesItsHandlerWithTheCode)
{
    ASErrorCode caught = 0;
    try {
        // The frame is declared inside the try block, so its destructor has already run when the
        // handler begins.
        PIExceptionFrame frame;
        ASRaise(0x12345);
        ADD_FAILURE() << "ASRaise returned";
    } catch (const _miExceptionInfo& e) {
        caught = e.ErrorCode();
    }
    EXPECT_EQ(0x12345, caught);
    // The host still knows the code after the frame is gone.
    EXPECT_EQ(0x12345, ASGetExceptionErrorCode());
}

TEST_F(PIExceptTest, ErrorsOfHostCallsArriveTheSameWay)
{
    ASErrorCode caught = 0;
    try {
        PIExceptionFrame frame;
        // The address of a local variable stands in for a cabinet handle. The host has to
        // recognise that and raise the error itself, and the plug-in's frame receives it as if
        // ASRaise had been called.
        ASCabGetInt(reinterpret_cast<ASCab>(&caught), "key", 0);  // not a cabinet
    } catch (const _miExceptionInfo& e) {
        caught = e.ErrorCode();
    }
    EXPECT_EQ(acrohost::kErrBadCab, caught);
    char text[256] = {0};
    ASGetErrorString(caught, text, sizeof(text));
    EXPECT_NE(std::string(), text);
}

TEST_F(PIExceptTest, NestedFramesUnwindInnermostFirst)
{
    std::vector<std::string> order;
    try {
        PIExceptionFrame outer;
        try {
            PIExceptionFrame inner;
            ASRaise(1);
        } catch (const _miExceptionInfo& e) {
            order.push_back("inner " + std::to_string(e.ErrorCode()));
        }
        // The inner frame is gone and the outer one remains, so the raise of 2 has exactly one
        // place to go. The result is "inner 1" followed by "outer 2".
        EXPECT_EQ(1u, acrohost::FrameDepth());
        ASRaise(2);
    } catch (const _miExceptionInfo& e) {
        order.push_back("outer " + std::to_string(e.ErrorCode()));
    }
    EXPECT_EQ((std::vector<std::string>{"inner 1", "outer 2"}), order);
}

TEST_F(PIExceptTest, WithoutAFrameTheHostsTopLevelGetsTheError)
{
    try {
        ASRaise(acrohost::kErrFileNotFound);
        FAIL() << "ASRaise returned";
    } catch (const acrohost::HostError& e) {
        EXPECT_EQ(acrohost::kErrFileNotFound, e.Code());
        EXPECT_NE(std::string(), e.what());
    }
}

TEST_F(PIExceptTest, AHostFrameInsideAPluginFrameTakesTheError)
{
    bool hostCaught = false;
    try {
        PIExceptionFrame frame;
        try {
            // Both kinds of frame share one stack and the innermost takes the error, whoever made
            // it. Code 7 arrives as a HostError, the depth falls from 2 to 1, and the plug-in's
            // handler must not run.
            acrohost::HostFrame hostFrame;
            ASRaise(7);
        } catch (const acrohost::HostError& e) {
            hostCaught = e.Code() == 7;
        }
        EXPECT_EQ(1u, acrohost::FrameDepth());
    } catch (const _miExceptionInfo&) {
        FAIL() << "the plug-in frame got the host's error";
    }
    EXPECT_TRUE(hostCaught);
}

}  // namespace
