// Nothing thrown inside Qt's event loop leaves a slot or a modal run.
#include "ui/GuardedCall.h"
#include "ui/ModalHandler.h"

#include "base/Exception.h"
#include "sdk/ASExcept.h"

#include "DialogFixture.h"
#include "SystemLogCapture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

struct ThrowCase {
    const char* name;
    std::function<void()> body;
    std::string text;
};

TEST(GuardedCallTest, EveryKindOfExceptionIsCaughtWithItsText)
{
    // A host error has only a number to show: 0x00010001 is 65537 in decimal. For vbs::Exception
    // the expected text comes from what() of an equal exception, so its layout is not fixed here.
    const ThrowCase cases[] = {
        {"host error", [] { throw _miExceptionInfo(0x00010001); }, "host error 65537"},
        {"standard", [] { throw std::runtime_error("disk gone"); }, "disk gone"},
        {"vbs", [] { throw vbs::Exception(1000, "free %1", "text"); },
         vbs::Exception(1000, "free %1", "text").what()},
        {"other", [] { throw 7; }, "unknown exception"},
    };
    for (const ThrowCase& c : cases) {
        std::string seen;
        // The handler receives the text before CallGuarded returns; false tells the caller that
        // the body did not finish.
        const bool completed =
            CallGuarded(c.body, [&](const vbs::StringBase<char>& text) { seen = text; });
        EXPECT_FALSE(completed) << c.name;
        EXPECT_EQ(seen, c.text) << c.name;
    }
    bool called = false;
    EXPECT_TRUE(CallGuarded([] {}, [&](const vbs::StringBase<char>&) { called = true; }));
    EXPECT_FALSE(called);
}

TEST(GuardedCallTest, AFailureOfTheHandlerIsSwallowedToo)
{
    // The handler throws while the first exception is being dealt with, and the caller still sees
    // a plain false.
    EXPECT_FALSE(CallGuarded([] { throw std::runtime_error("first"); },
                             [](const vbs::StringBase<char>&) { throw 1; }));
}

// An exception that reaches Qt's event dispatch ends the process, so a slot
// guards its body: the modal run goes on and ends as the author ends it.
TEST(GuardedCallTest, AGuardedSlotKeepsTheModalLoopRunning)
{
    uitest::DialogFixture fixture("en_US");
    plugintest::CapturedSystemLog().clear();
    QDialog dialog;
    // Both timers have no delay and wait for the event loop that RunModal starts. The throwing one
    // is started first, so accept() is reached only if the loop survives it.
    QTimer::singleShot(0, &dialog, [] {
        CallGuarded("slot", [] { throw std::runtime_error("thrown in the loop"); });
    });
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.accept(); });
    EXPECT_EQ(RunModal(dialog), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    // This form of CallGuarded takes a name in place of a handler and puts it before the text in
    // the system log, once for the one failure.
    ASSERT_EQ(plugintest::CapturedSystemLog().size(), 1u);
    EXPECT_EQ(plugintest::CapturedSystemLog()[0].first, 3);
    EXPECT_EQ(plugintest::CapturedSystemLog()[0].second, "PlimoPdf: slot: thrown in the loop");
}

}  // namespace
