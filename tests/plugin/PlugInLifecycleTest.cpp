// The plug-in protocol and the plug-in's lifecycle against the stand-in host
// in this process: setup, handshake, method replacement, init and unload, and
// the host exception frames of the host callbacks.
#include "plugin/PlugIn.h"

#include "plugin/Atoms.h"
#include "plugin/Command.h"
#include "plugin/PlugInCallback.h"
#include "plugin/PlugInImpl.h"
#include "ui/DialogFactory.h"

#include "host/av/Viewer.h"
#include "host/core/Extensions.h"
#include "host/core/HostError.h"
#include "host/core/HostServices.h"
#include "host/core/HostTables.h"
#include "sdk/PIHeaders.h"
#include "sdk/PIMain.h"

#include "SystemLogCapture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using acrohost::HostTable;
using acrohost::TableRegistry;

// Looks the table up on each call instead of keeping a pointer, because tests change the registry
// and may build a second viewer. The result is dereferenced unchecked, so the table must already
// be installed.
HostTable& AcroViewTable()
{
    return *TableRegistry::Instance().Standard(HFTId::AcroView);
}

// The four replaced "AcroView" methods.
const ASUns32 kReplacedSelectors[] = {396, 208, 241, 260};

// A host with the viewer layer, and the plug-in's side of the protocol.
class PlugInLifecycleTest : public ::testing::Test {
protected:
    // Builds the host from the bottom up: services first, then the viewer layer. The captured log
    // is shared by the whole process and is emptied so that a test sees only its own lines. Major
    // version 9 is what the init test later expects the plug-in to have read.
    void SetUp() override
    {
        plugintest::CapturedSystemLog().clear();
        acrohost::InstallHostServices();
        acrohost::ViewerConfig config;
        config.versionMajor = 9;
        config.versionMinor = 2;
        mViewer.reset(new acrohost::Viewer(config, mEvents));
        mViewer->Install();
    }
    void TearDown() override
    {
        // Unload has to run while the viewer still exists, because it takes back replacements and
        // the idle procedure from the host. Tests that unloaded themselves, or never got through
        // init, skip it.
        if (mInitialised)
            Unload();
        mViewer.reset();
    }

    // First entry and setup; true when setup accepted the host.
    bool RunSetup()
    {
        // Follows the protocol as a host would: the first entry hands back the setup procedure,
        // setup hands back the handshake procedure, and that is kept in mHandshake for the caller.
        ASUns32 version = 0;
        PISetupSDKProcType setup = nullptr;
        PIBundleData bundle{sizeof(PIBundleData), "/plug-ins/", "/host/"};
        if (!AcroPluginMain(kPIHandshakeVersion, &version, &setup, &bundle) || !setup)
            return false;
        // The handshake callback starts as null, so a value there afterwards can only have come
        // from setup.
        PISetupData data{sizeof(PISetupData), kPIHandshakeVersion,
                         acrohost::NewExtension("/plug-ins/PlimoPdf.so", "/plug-ins/"),
                         acrohost::CoreHFT(), nullptr};
        if (!setup(kPIHandshakeVersion, &data))
            return false;
        // The protocol passes callbacks under a general type; they must be cast back to their real
        // signature before a call. Load and Unload do the same.
        mHandshake = reinterpret_cast<PIHandshakeProcType>(data.handshakeCallback);
        return mHandshake != nullptr;
    }

    // Setup, handshake, export, import-replace-and-register and init.
    void Load()
    {
        // The order is fixed: setup supplies mHandshake, the handshake fills mData, and the later
        // calls use the callbacks found there. A failed ASSERT leaves this helper at once.
        ASSERT_TRUE(RunSetup());
        ASSERT_TRUE(mHandshake(kPIHandshakeVersion, &mData));
        ASSERT_TRUE(reinterpret_cast<PIExportHFTsProcType>(mData.exportHFTsCallback)());
        ASSERT_TRUE(reinterpret_cast<PIImportReplaceAndRegisterProcType>(
            mData.importReplaceAndRegisterCallback)());
        ASSERT_TRUE(reinterpret_cast<PIInitProcType>(mData.initCallback)());
        // Set only after init succeeded, so TearDown does not unload a plug-in that was only
        // partly loaded.
        mInitialised = true;
    }
    void Unload()
    {
        // Cleared before the call, so that a failed unload is not tried a second time by TearDown.
        mInitialised = false;
        ASSERT_TRUE(reinterpret_cast<PIUnloadProcType>(mData.unloadCallback)());
    }

    // Declared before mViewer, which is given this stream; reverse destruction then ends the
    // viewer before the stream.
    std::ostringstream mEvents;
    std::unique_ptr<acrohost::Viewer> mViewer;
    PIHandshakeProcType mHandshake = nullptr;
    // The name and the four callbacks start as null, so the handshake test can tell that the
    // handshake filled them.
    PIHandshakeData mData{sizeof(PIHandshakeData), ASAtomNull, nullptr, nullptr, nullptr, nullptr};
    bool mInitialised = false;
};

// ---- First entry and setup ---------------------------------------------------

TEST_F(PlugInLifecycleTest, FirstEntryAnswersTheSmallerHandshakeVersion)
{
    // The answer is the smaller of the offer and 0x20000: 0x30000 is answered with 0x20000, while
    // 0x10002 comes back unchanged.
    for (const auto& [offered, answered] : {std::pair<ASUns32, ASUns32>{0x30000, 0x20000},
                                            {0x20000, 0x20000},
                                            {0x10002, 0x10002}}) {
        ASUns32 version = 0;
        PISetupSDKProcType setup = nullptr;
        // The bundle data is null here, so the first entry has to do without it.
        EXPECT_TRUE(AcroPluginMain(offered, &version, &setup, nullptr));
        EXPECT_EQ(version, answered) << std::hex << offered;
        EXPECT_NE(setup, nullptr);
    }
}

// A host that setup must refuse, made from the standard host.
struct RefusedHost {
    const char* name;
    // Changes the table registry before the plug-in is entered; NoChange serves the cases that
    // fail on a version number alone.
    void (*change)();
    // Passed as the argument of PISetupSDK, while dataVersion goes into the setup record. Setup
    // checks both, so the cases can set them apart.
    ASUns32 handshakeVersion;
    ASUns32 dataVersion;
    bool asksAcroSupport;  // setup got as far as "AcroSupport"
};

void NoChange() {}
// Puts a table of version 0x50001 in place of the standard one, which is below the 0x60000 that
// setup asks for.
void AcroSupportTooOld()
{
    TableRegistry::Instance().Remove("AcroSupport");
    TableRegistry::Instance().Add("AcroSupport", 0x50001, 64);
}
// Version 0x70000 gets past the 0x60000 limit but not the 0x80000 one. The support services are
// installed in the new table, so the version remains the reason for the refusal.
void AcroSupportWithout80000()
{
    TableRegistry::Instance().Remove("AcroSupport");
    HostTable& table = TableRegistry::Instance().Add("AcroSupport", 0x70000, 64);
    acrohost::InstallSupportServices(table);
}

class RefusedHostTest : public PlugInLifecycleTest,
                        public ::testing::WithParamInterface<RefusedHost> {};

TEST_P(RefusedHostTest, SetupAnswersFalse)
{
    const RefusedHost& c = GetParam();
    // Must come before setup, which looks the tables up in the registry.
    c.change();
    // All three pointers are null: the first entry must accept that and still answer true. Setup
    // is then called by its exported name below, since no procedure pointer was asked for.
    ASSERT_TRUE(AcroPluginMain(kPIHandshakeVersion, nullptr, nullptr, nullptr));
    PISetupData data{sizeof(PISetupData), c.dataVersion,
                     acrohost::NewExtension("/plug-ins/PlimoPdf.so", "/plug-ins/"),
                     acrohost::CoreHFT(), nullptr};
    EXPECT_FALSE(PISetupSDK(c.handshakeVersion, &data));
    // Setup must leave this null on refusal, so the host has no handshake procedure to go on with.
    EXPECT_EQ(data.handshakeCallback, nullptr);
    // The cases refused for a version number stop before the table is requested. The globals may
    // then still hold values from an earlier test in the same process, so they are checked only
    // where setup reached the request.
    if (c.asksAcroSupport) {
        EXPECT_EQ(gAcroSupportHFT, nullptr);
        EXPECT_EQ(gAcroSupportVersion, 0u);
    }
    EXPECT_TRUE(plugintest::CapturedSystemLog().empty());
    EXPECT_EQ(mEvents.str(), "");
}

// Each case breaks one condition and keeps the rest valid. In the first, the argument is 0x20001
// and the record 0x20000; in the second, the argument is right and the record says 0x10000. The
// lambda turns the name field into the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Hosts, RefusedHostTest,
    ::testing::Values(
        RefusedHost{"OtherHandshakeVersion", NoChange, 0x20001, 0x20000, false},
        RefusedHost{"OtherSetupDataVersion", NoChange, 0x20000, 0x10000, false},
        RefusedHost{"AcroSupportBelow60000", AcroSupportTooOld, 0x20000, 0x20000, true},
        RefusedHost{"AcroSupportWithout80000", AcroSupportWithout80000, 0x20000, 0x20000, true}),
    [](const ::testing::TestParamInfo<RefusedHost>& info) { return info.param.name; });

TEST_F(PlugInLifecycleTest, SetupRecordsTheTablesAtTheirVersions)
{
    ASSERT_TRUE(RunSetup());
    EXPECT_EQ(gCoreHFT, acrohost::CoreHFT());
    // The recorded versions differ from table to table, so a version stored in the wrong global
    // shows up here.
    EXPECT_EQ(gCoreVersion, 0x50000u);
    EXPECT_EQ(gAcroSupportVersion, 0x80000u);
    EXPECT_EQ(gAcroViewVersion, 0x60000u);
    EXPECT_EQ(gPDSysFontVersion, 0x40000u);
    EXPECT_EQ(gMacintoshVersion, 0x20002u);
    EXPECT_NE(gASExtraHFT, nullptr);
}

// ---- Handshake ---------------------------------------------------------------

TEST_F(PlugInLifecycleTest, HandshakeAnswersTheNameAndFourCallbacksBeforeInit)
{
    ASSERT_TRUE(RunSetup());
    // A wrong version is refused first, and the same record must still be usable for the valid
    // handshake that follows.
    EXPECT_FALSE(mHandshake(0x20001, &mData));
    ASSERT_TRUE(mHandshake(kPIHandshakeVersion, &mData));
    // Equal strings intern to the same atom, so comparing atoms compares the names.
    EXPECT_EQ(mData.extensionName, ASAtomFromString("VEXA:PlimoPDF"));
    EXPECT_EQ(Atoms::VEXAPlimoPDF, ASAtomNull) << "atoms are interned only at init";
    EXPECT_NE(mData.exportHFTsCallback, nullptr);
    EXPECT_NE(mData.importReplaceAndRegisterCallback, nullptr);
    EXPECT_NE(mData.initCallback, nullptr);
    EXPECT_NE(mData.unloadCallback, nullptr);
    EXPECT_EQ(PlugInCallback::GetExtensionName(), mData.extensionName);
}

// ---- Init and unload ---------------------------------------------------------

TEST_F(PlugInLifecycleTest, InitInternsAtomsLogsAndRegisters)
{
    Load();
    // Pairs each member with the exact text it must stand for, since some differ from the member's
    // name: V_Version is "V" and SNP_ShowNoPassword is "SNP".
    const std::pair<ASAtom, const char*> atoms[] = {
        {Atoms::VEXASecurity, "VEXASecurity"},
        {Atoms::Plimo, "Plimo"},
        {Atoms::V_Version, "V"},
        {Atoms::Perms, "Perms"},
        {Atoms::SNP_ShowNoPassword, "SNP"},
        {Atoms::Standard, "Standard"},
        {Atoms::endDialogGroup, "endDialogGroup"},
        {Atoms::VEXAPlimoPDF_save, "VEXA:PlimoPDF_save"},
        {Atoms::VEXAPlimoPDF, "VEXA:PlimoPDF"},
    };
    for (const auto& [atom, text] : atoms) {
        // Checked apart from the comparison below, because two null atoms would compare equal.
        EXPECT_NE(atom, ASAtomNull) << text;
        EXPECT_EQ(atom, ASAtomFromString(text)) << text;
    }

    // The order counts as well: the menu is set up before Qt is started.
    const std::vector<std::pair<int, std::string>> expectedLog = {
        {3, "Setup menu"}, {3, "Initializing Qt for Plimo PDF plugin"}};
    EXPECT_EQ(plugintest::CapturedSystemLog(), expectedLog);
    EXPECT_NE(PlugIn::msPlugIn.GetDialogFactory(), nullptr);
    EXPECT_NE(pqApp, nullptr);
    EXPECT_EQ(PlugIn::msPlugIn.GetHostMajorVersion(), 9);

    // Exactly one replacement per selector; a second one would put the plug-in in front of itself.
    for (ASUns32 selector : kReplacedSelectors)
        EXPECT_EQ(AcroViewTable().ReplacementCount(selector), 1u) << selector;
    acrohost::Notifications& notifications = mViewer->GetNotifications();
    EXPECT_EQ(notifications.Count(AVDocDidOpenNSEL), 1u);
    EXPECT_EQ(notifications.Count(AVDocDidCloseNSEL), 1u);
    EXPECT_EQ(notifications.Count(AVDocWillPerformActionNSEL), 1u);
    // The idle procedure is the only one; its period is 2 ticks.
    acrohost::IdleScheduler& idle = mViewer->GetIdle();
    ASSERT_EQ(idle.Count(), 1u);
    // Measures the clock around a single round, so the result does not depend on where the clock
    // started.
    const uint64_t before = idle.Now();
    EXPECT_EQ(mViewer->IdleRound(), 1u);
    EXPECT_EQ(idle.Now() - before, 2u);
}

TEST_F(PlugInLifecycleTest, UnloadUndoesReplacementsIdleAndDialogFactory)
{
    Load();
    Unload();
    // Zero means that the host's own methods are back in all four places.
    for (ASUns32 selector : kReplacedSelectors)
        EXPECT_EQ(AcroViewTable().ReplacementCount(selector), 0u) << selector;
    EXPECT_EQ(mViewer->GetIdle().Count(), 0u);
    EXPECT_EQ(PlugIn::msPlugIn.GetDialogFactory(), nullptr);
    EXPECT_EQ(pqApp, nullptr);
    // The notifications stay registered.
    EXPECT_EQ(mViewer->GetNotifications().Count(AVDocDidOpenNSEL), 1u);
    EXPECT_EQ(mViewer->GetNotifications().Count(AVDocDidCloseNSEL), 1u);
    EXPECT_EQ(mViewer->GetNotifications().Count(AVDocWillPerformActionNSEL), 1u);
}

// The replaced open reaches the host's own method; the document
// notifications reach the plug-in before and after unload.
TEST_F(PlugInLifecycleTest, ReplacedOpenPassesThroughAndDidOpenOutlivesUnload)
{
    testsupport::TempDir dir;
    const std::string pdf = dir.File("sample.pdf");
    ASSERT_EQ(testsupport::RunCommand({"qpdf", "--empty", pdf}).exitCode, 0);
    Load();
    // This reference is taken before unload and used after it, so the map has to survive unload at
    // the same address.
    DocumentMap& map = PlugIn::msPlugIn.GetImpl().GetAuthorizer().GetDocumentMap();
    // One path name serves both rounds and is released once, after the loop.
    ASPathName path = ASFileSysCreatePathName(nullptr, ASAtomFromString("Cstring"), pdf.c_str(),
                                              nullptr);
    for (int round = 0; round < 2; ++round) {
        // Round 0 opens through the replacement. Round 1 opens after unload, when only the
        // document notifications still reach the plug-in, and the map must follow the document in
        // the same way.
        if (round == 1)
            Unload();
        AVDoc view = AVDocOpenFromFileWithParams(path, nullptr, nullptr, nullptr);
        ASSERT_NE(view, nullptr) << round;
        PDDoc doc = AVDocGetPDDoc(view);
        EXPECT_TRUE(map.Exists(doc)) << round;
        // After the close, doc is no longer a usable document; it serves only as the key to look
        // up in the map.
        AVDocClose(view, ASTrue);
        EXPECT_FALSE(map.Exists(doc)) << round;
    }
    ASFileSysReleasePath(nullptr, path);
}

TEST_F(PlugInLifecycleTest, ProcessExitWithoutUnloadDeletesTheDialogFactory)
{
    // The block runs in a child process, so the exit does not end the test program. Code 7 means
    // that Qt was up at the exit and that the static destructors ran through; 1 means that loading
    // had not created it. The fixture in the parent stays unloaded.
    EXPECT_EXIT(
        {
            Load();
            std::exit(pqApp != nullptr ? 7 : 1);
        },
        ::testing::ExitedWithCode(7), "");
}

// ---- Menu and toolbar commands -------------------------------------------------

// "Save encrypted document" goes right after "Organizer", or to the end of
// the File menu when there is no "Organizer"; the about item to the end of
// the about menu.
TEST_F(PlugInLifecycleTest, InitInstallsTheCommandsInTheirPlaces)
{
    for (const bool organizer : {true, false}) {
        SCOPED_TRACE(organizer ? "with Organizer" : "without Organizer");
        // The second round needs a fresh host. The new viewer is installed only after reset has
        // destroyed the old one, and "Organizer" is removed before Load, since init decides on the
        // place.
        if (!organizer) {
            mViewer.reset(new acrohost::Viewer(acrohost::ViewerConfig(), mEvents));
            mViewer->Install();
            acrohost::Menus& menus = mViewer->GetMenus();
            menus.RemoveItem(reinterpret_cast<AVMenuItem>(menus.FindItem("Organizer")));
        }
        // Counts from the present size instead of zero, because msPlugIn lives for the whole
        // process and earlier loads may have left commands in the list. The two new ones are then
        // at before and before + 1, save first and about second.
        const size_t before = PlugIn::msPlugIn.GetCommands().size();
        Load();
        EXPECT_EQ(PlugIn::msPlugIn.GetCommands().size(), before + 2);
        acrohost::MenuItemObject* item = mViewer->GetMenus().FindItem("VEXA:SaveEncPDF");
        ASSERT_NE(item, nullptr);
        const std::vector<acrohost::MenuItemObject*>& file = item->parent->items;
        // The item's index in its parent menu. With "Organizer" present the entry one index lower
        // must be it; without it the index must be the last, size - 1.
        const auto at = std::find(file.begin(), file.end(), item) - file.begin();
        if (organizer)
            EXPECT_EQ(file[static_cast<size_t>(at) - 1]->name, "Organizer");
        else
            EXPECT_EQ(static_cast<size_t>(at), file.size() - 1);
        EXPECT_EQ(item->owner, gExtensionID);
        // The host hands this pointer back to the command procedures, so it must be the command
        // itself.
        EXPECT_EQ(item->executeData, PlugIn::msPlugIn.GetCommands()[before]);
        acrohost::MenuItemObject* about = mViewer->GetMenus().FindItem("VEXA:About");
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->parent->items.back(), about);
        EXPECT_EQ(about->executeData, PlugIn::msPlugIn.GetCommands()[before + 1]);
        // Ends the round unloaded, so that the next one can replace the viewer and load again.
        Unload();
    }
}

// The host keeps the items and the button with their procedures after
// unload; then the procedures do nothing and answer disabled.
TEST_F(PlugInLifecycleTest, AfterUnloadTheCommandProceduresDoNothing)
{
    testsupport::TempDir dir;
    const std::string pdf = dir.File("sample.pdf");
    ASSERT_EQ(testsupport::RunCommand({"qpdf", "--empty", pdf}).exitCode, 0);
    Load();
    ASPathName path = ASFileSysCreatePathName(nullptr, ASAtomFromString("Cstring"), pdf.c_str(), nullptr);
    // Keeps a document open across the unload, so a save command that still worked would have
    // something to act on.
    ASSERT_NE(AVDocOpenFromFileWithParams(path, nullptr, nullptr, nullptr), nullptr);
    ASFileSysReleasePath(nullptr, path);
    acrohost::Menus& menus = mViewer->GetMenus();
    // The entries are looked up while the plug-in is loaded and used again after unload, which
    // holds because the host keeps them.
    const acrohost::MenuItemObject* save = menus.FindItem("VEXA:SaveEncPDF");
    const acrohost::MenuItemObject* about = menus.FindItem("VEXA:About");
    const acrohost::ToolButtonObject* button = menus.FindButton("VEXA:PlimoPDF_save");
    ASSERT_TRUE(save && about && button);
    EXPECT_TRUE(acrohost::Menus::IsEnabled(*save));
    EXPECT_TRUE(acrohost::Menus::IsEnabled(*about));
    EXPECT_TRUE(acrohost::Menus::IsEnabled(*button));
    // Null command data must be answered even while the plug-in is loaded: disabled, and nothing
    // executed.
    EXPECT_FALSE(Command::IsEnabledS(nullptr));
    EXPECT_NO_THROW(Command::ExecuteS(nullptr));
    Unload();
    // Drops what the viewer has reported so far; whatever appears later comes from the calls
    // below.
    mEvents.str("");
    for (const auto* entry : {save, about}) {
        // Calls the stored procedures with their stored data, as the host would, so the plug-in
        // itself has to notice that it is unloaded.
        EXPECT_FALSE(entry->computeEnabled(entry->computeEnabledData)) << entry->name;
        EXPECT_NO_THROW(entry->execute(entry->executeData)) << entry->name;
    }
    EXPECT_FALSE(button->computeEnabled(button->computeEnabledData));
    EXPECT_NO_THROW(button->execute(button->executeData));
    EXPECT_EQ(mEvents.str(), "") << "no save dialog, no alert";
    EXPECT_EQ(pqApp, nullptr) << "no dialog brought Qt back";
}

// ---- Host exception frames of the callbacks ------------------------------------

// Each callback that has a frame turns a host error into its failed result
// and leaves the frame stack as it found it. A view handle the host does not
// know makes the host raise.
TEST_F(PlugInLifecycleTest, CallbacksWithFramesAnswerFailureOnHostErrors)
{
    Load();
    // Neither this value nor the path below is a real object; both serve only as handles that the
    // host fails to recognise.
    AVDoc unknown = reinterpret_cast<AVDoc>(0x1234);
    // Taken before the calls and compared after all seven, so a frame left behind by one of them
    // changes the final depth.
    const size_t depth = acrohost::FrameDepth();
    ASPathName unknownPath = reinterpret_cast<ASPathName>(0x5678);
    // The failed result depends on the return type: null for the open, false for the three saves.
    // The notifications and the idle procedure return nothing, so the check there is that no error
    // escapes.
    EXPECT_EQ(PlugInCallback::DocOpenWithParam(unknownPath, nullptr, nullptr, nullptr), nullptr);
    EXPECT_FALSE(PlugInCallback::DocDoSave(unknown));
    EXPECT_FALSE(PlugInCallback::DocDoSaveAs(unknown));
    EXPECT_FALSE(PlugInCallback::DocDoSaveAsWithParams(unknown, nullptr));
    EXPECT_NO_THROW(PlugInCallback::DocDidOpen(unknown, 0, nullptr));
    EXPECT_NO_THROW(PlugInCallback::DocDidClose(unknown, nullptr));
    EXPECT_NO_THROW(PlugInCallback::IdleProc(nullptr));
    EXPECT_EQ(acrohost::FrameDepth(), depth);
}

}  // namespace
