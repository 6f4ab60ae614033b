// Loading plug-ins: a plug-in that answers false at a step is not loaded,
// and the host says why.
#include "ViewerTestSession.h"

#include "TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace viewertest {
namespace {

using testing::HasSubstr;

struct RefusalCase {
    const char* refuse;        // VIEWER_TEST_REFUSE, or null
    const char* withoutTable;  // --without-table, or null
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
    testsupport::ScopedEnv refuse("VIEWER_TEST_REFUSE", c.refuse);
    acrohost::HostOptions options;
    if (c.withoutTable)
        options.withoutTables.push_back(c.withoutTable);
    Session s(options);
    EXPECT_THAT(s.Startup(), HasSubstr(std::string("not loaded ") + VIEWER_TEST_PLUGIN_DIR +
                                       "/viewer_test_plugin.so: " + c.reason + "\n"));
    EXPECT_THAT(s.Startup(), testing::Not(HasSubstr("loaded TEST:ViewerTest")));
    EXPECT_THAT(s.Startup(), testing::Not(HasSubstr("testplugin: init")));
    // Nothing of it is unloaded at the end.
    EXPECT_EQ(CountLines(s.Shutdown(), "unloaded"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Steps, PluginRefusal,
                         testing::Values(RefusalCase{nullptr, "ASExtra", "setup answered false"},
                                         RefusalCase{nullptr, "AcroSupport", "setup answered false"},
                                         RefusalCase{"handshake", nullptr, "the handshake answered false"},
                                         RefusalCase{"import", nullptr, "import-replace-and-register answered false"},
                                         RefusalCase{"init", nullptr, "init answered false"}));

TEST(PluginLoader, LoadsOnlyPlugInLibrariesOfTheFolder)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.File("notes.txt"), "not a plug-in");
    testsupport::WriteFile(dir.File("broken.so"), "not a library either");
    acrohost::HostOptions options;
    options.pluginFolder = dir.Path();
    Session s(options);
    EXPECT_THAT(s.Startup(), HasSubstr("not loaded " + dir.File("broken.so") + ": the library cannot be opened: "));
    EXPECT_THAT(s.Startup(), testing::Not(HasSubstr("notes.txt")));
    acrohost::HostOptions missing;
    missing.pluginFolder = dir.File("nothing");
    Session none(missing);
    EXPECT_EQ(none.Startup(), "no plug-in folder " + dir.File("nothing") + "\n");
}

TEST(PluginLoader, AnUnknownTableNameIsAUsageError)
{
    acrohost::HostOptions options;
    options.withoutTables.push_back("NoSuchTable");
    EXPECT_THROW(Session s(options), acrohost::UsageError);
}

}  // namespace
}  // namespace viewertest
