// Loading plug-ins: a plug-in that answers false at a step is not loaded,
// and the host says why.
#include "ViewerTestSession.h"

#include "TestSupport.h"

#include "host/core/HostTables.h"
#include "sdk/PIHeaders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace viewertest {
namespace {

using testing::HasSubstr;

struct RefusalCase {
    const char* refuse;        // VIEWER_TEST_REFUSE, or null
    const char* withoutTable;  // --without-table, or null
    // What the host prints after the library's path, up to the end of the line.
    const char* reason;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << (c.refuse ? c.refuse : "") << (c.withoutTable ? std::string("without ") + c.withoutTable : "");
}

class PluginRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(PluginRefusal, IsNotLoadedAndTheHostSaysWhy)
{
    const RefusalCase& c = GetParam();
    // Has to be set before the Session, whose start loads the plug-in. The Session is destroyed
    // first, so the variable holds for its whole life.
    testsupport::ScopedEnv refuse("VIEWER_TEST_REFUSE", c.refuse);
    acrohost::HostOptions options;
    if (c.withoutTable)
        options.withoutTables.push_back(c.withoutTable);
    Session s(options);
    // The line break in the expected text pins the whole reason: a longer one that begins the same
    // way does not match.
    EXPECT_THAT(s.Startup(), HasSubstr(std::string("not loaded ") + VIEWER_TEST_PLUGIN_DIR +
                                       "/viewer_test_plugin.so: " + c.reason + "\n"));
    EXPECT_THAT(s.Startup(), testing::Not(HasSubstr("loaded TEST:ViewerTest")));
    // This holds for the init case too: there the plug-in refuses before it prints its greeting,
    // unlike the late failures of FailedInit.
    EXPECT_THAT(s.Startup(), testing::Not(HasSubstr("testplugin: init")));
    // Nothing of it is unloaded at the end.
    EXPECT_EQ(CountLines(s.Shutdown(), "unloaded"), 0u);
}

// The first two cases withhold a host table, which makes the setup step answer false; the other
// three tell the plug-in at which step to refuse.
INSTANTIATE_TEST_SUITE_P(Steps, PluginRefusal,
                         testing::Values(RefusalCase{nullptr, "ASExtra", "setup answered false"},
                                         RefusalCase{nullptr, "AcroSupport", "setup answered false"},
                                         RefusalCase{"handshake", nullptr, "the handshake answered false"},
                                         RefusalCase{"import", nullptr, "import-replace-and-register answered false"},
                                         RefusalCase{"init", nullptr, "init answered false"}),
                         ([](const auto& info) {
                             static const char* const kNames[] = {"ExtraTableSetup", "SupportTableSetup",
                                 "Handshake", "Import", "Init"};
                             return info.index < std::size(kNames) ? std::string(kNames[info.index])
                                                                    : "Case" + std::to_string(info.index);
                         }));

// An init that fails after setting everything up: the host takes out what
// the plug-in had set up, says what, and goes on as a host without it.
class FailedInit : public testing::TestWithParam<const char*> {};

TEST_P(FailedInit, TakesOutWhatThePlugInHadSetUp)
{
    testsupport::ScopedEnv refuse("VIEWER_TEST_REFUSE", GetParam());
    Session s;
    // The greeting shows that init was under way, so the plug-in had something to leave behind.
    EXPECT_THAT(s.Startup(), HasSubstr("testplugin: init on host"));
    EXPECT_THAT(s.Startup(), HasSubstr("not loaded " + std::string(VIEWER_TEST_PLUGIN_DIR) + "/viewer_test_plugin.so: "));
    // These counts are what the test plug-in sets up before it fails; a registration added there
    // changes this line.
    EXPECT_THAT(s.Startup(), HasSubstr("took out what TEST:ViewerTest had set up: 2 replacements, 3 notifications, "
                                       "2 idle procedures, 5 menu items, 1 tool button, 1 command handler\n"));
    acrohost::Viewer& viewer = s.Host().GetViewer();
    // From here on the host's own registers are asked, so an entry that is reported as taken out
    // but left in place fails the test.
    EXPECT_EQ(viewer.GetIdle().Count(), 0u);
    for (AVNotificationSelector nsel : {AVDocDidOpenNSEL, AVDocDidCloseNSEL, AVDocWillPerformActionNSEL})
        EXPECT_EQ(viewer.GetNotifications().Count(nsel), 0u) << nsel;
    for (ASUns32 sel : {AVDocOpenFromFileWithParams_SEL, AVDocDoSave_SEL})
        EXPECT_EQ(acrohost::TableRegistry::Instance().Standard(HFTId::AcroView)->ReplacementCount(sel), 0u) << sel;
    const std::string menus = s.Run("menus\ntoolbar");
    // Names with TEST: belong to the plug-in. The two checks after this one show that the host's
    // own entries were not taken out along with them.
    EXPECT_THAT(menus, testing::Not(HasSubstr("TEST:")));
    EXPECT_THAT(menus, HasSubstr("item Organizer"));
    EXPECT_THAT(menus, HasSubstr("button endDialogGroup"));
    // The host goes on: its own open, idle rounds and unload work without it.
    testsupport::TempDir dir;
    ASSERT_EQ(testsupport::RunCommand({"qpdf", "--empty", dir.File("a.pdf")}).exitCode, 0);
    // The batch line names a command handler that went with the plug-in, so the host has to answer
    // with an error text, while opening, idling and closing work as before.
    const std::string out = s.Run("open " + dir.File("a.pdf") + "\nidle 3\nbatch TEST_Cmd " + dir.Path() + " " +
                                  dir.File("a.pdf") + "\nclose");
    EXPECT_THAT(out, HasSubstr("opened " + dir.File("a.pdf")));
    EXPECT_THAT(out, testing::Not(HasSubstr("testplugin:")));
    EXPECT_THAT(s.Errors(), HasSubstr("No command handler has that name"));
    EXPECT_EQ(CountLines(s.Shutdown(), "unloaded"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ways, FailedInit, testing::Values("late-init", "raise-init"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // The first letter is enough to tell the two values apart: late-init
                             // answers false, raise-init raises.
                             return info.param[0] == 'l' ? std::string("AnswersFalse") : std::string("Raises");
                         });

TEST(PluginLoader, LoadsOnlyPlugInLibrariesOfTheFolder)
{
    testsupport::TempDir dir;
    // A file without the .so ending is passed over in silence, while a .so file that is no library
    // is reported.
    testsupport::WriteFile(dir.File("notes.txt"), "not a plug-in");
    testsupport::WriteFile(dir.File("broken.so"), "not a library either");
    acrohost::HostOptions options;
    options.pluginFolder = dir.Path();
    Session s(options);
    // The expected text stops after the colon, so the detail of the failure that follows is not
    // pinned.
    EXPECT_THAT(s.Startup(), HasSubstr("not loaded " + dir.File("broken.so") + ": the library cannot be opened: "));
    EXPECT_THAT(s.Startup(), testing::Not(HasSubstr("notes.txt")));
    acrohost::HostOptions missing;
    missing.pluginFolder = dir.File("nothing");
    Session none(missing);
    // A missing folder is no error: the host still starts, and this one line is its whole startup
    // text.
    EXPECT_EQ(none.Startup(), "no plug-in folder " + dir.File("nothing") + "\n");
}

TEST(PluginLoader, AnUnknownTableNameIsAUsageError)
{
    acrohost::HostOptions options;
    options.withoutTables.push_back("NoSuchTable");
    // The constructor itself has to throw, before any command could run.
    EXPECT_THROW(Session s(options), acrohost::UsageError);
}

}  // namespace
}  // namespace viewertest
