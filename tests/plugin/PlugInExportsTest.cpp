// The plug-in library exports the plug-in protocol's entry points and the
// globals that the host may read, and nothing else.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

namespace {

// Runs nm on the library and collects the symbol names, dropping address and type. A failed run is
// recorded but does not stop the function: what was printed is still parsed, and an empty result
// then fails the checks for required names.
std::set<std::string> ExportedSymbols(const std::string& library)
{
    const testsupport::CommandResult result =
        testsupport::RunCommand({"nm", "-D", "--defined-only", library});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::set<std::string> names;
    std::istringstream lines(result.out);
    std::string address, type, name;
    // Each round needs three fields. Defined symbols have an address, so --defined-only keeps the
    // triples in step.
    while (lines >> address >> type >> name)
        names.insert(name);
    return names;
}

TEST(PlugInExportsTest, OnlyProtocolEntriesAndHostReadGlobals)
{
    if (!testsupport::HaveProgram("nm"))
        GTEST_SKIP() << "nm is not installed";
    std::set<std::string> required = {
        "AcroPluginMain", "PISetupSDK", "PIHandshake", "GetRequestedHFT",
        "GetAcroPluginResourceMap", "gExtensionID", "gPluginBundle", "gAppBundle",
        "mod", "pqApp", "pTranslator"};
    // Each table gives two names, so "Core" adds gCoreHFT and gCoreVersion; 13 tables add 26 names
    // to the 11 above.
    for (const char* table : {"Core", "AcroSupport", "Cos", "PDModel", "PDFEditWrite",
                              "PDFEditRead", "PDSysFont", "PagePDEContent", "AcroView",
                              "PDSWrite", "PDSRead", "Macintosh", "ASExtra"}) {
        required.insert(std::string("g") + table + "HFT");
        required.insert(std::string("g") + table + "Version");
    }
    // The batch command's parameter names, once the batch command is built in.
    const std::set<std::string> optional = {"kPIPermissions", "kPIAcrobatVersion"};

    const std::set<std::string> exported = ExportedSymbols(PLIMO_PLUGIN_LIBRARY);
    // The two loops check opposite directions: this one finds missing names, the next finds
    // surplus ones. Optional names may be absent.
    for (const std::string& name : required)
        EXPECT_EQ(exported.count(name), 1u) << "not exported: " << name;
    for (const std::string& name : exported)
        EXPECT_TRUE(required.count(name) || optional.count(name)) << "exported: " << name;
}

}  // namespace
