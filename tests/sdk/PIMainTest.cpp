// The plug-in protocol: first entry, setup with the import of the tables,
// handshake, against the stand-in host's tables.
#include "sdk/PIMain.h"

#include "host/core/Extensions.h"
#include "host/core/HostServices.h"
#include "host/core/HostTables.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Never reset, so a test has to compare the count before and after a call instead of expecting a
// fixed value.
int gInitCalls = 0;

}  // namespace

ASAtom PIExtensionName(void)
{
    return ASAtomFromString("Test:Protocol");
}
ASBool PIExportHFTs(void)
{
    return ASTrue;
}
ASBool PIImportReplaceAndRegister(void)
{
    return ASTrue;
}
// Counts its calls so that the handshake test can prove that the callback it was given really
// leads here.
ASBool PIInit(void)
{
    ++gInitCalls;
    return ASTrue;
}
ASBool PIUnload(void)
{
    return ASTrue;
}

namespace {

class PIMainTest : public ::testing::Test {
protected:
    // Runs before each test because some of them remove or replace host tables, and the next test
    // needs the full set again.
    void SetUp() override
    {
        acrohost::InstallHostServices();
        mExtension = acrohost::NewExtension("/plugins/test.so", "/plugins/");
    }

    // The version is passed twice, as an argument and inside the data. Separate parameters let a
    // test make either one wrong while the other stays right.
    ASBool Setup(ASUns32 handshakeVersion = kPIHandshakeVersion, ASUns32 dataVersion = kPIHandshakeVersion)
    {
        mData = PISetupData{sizeof(PISetupData), dataVersion, mExtension, acrohost::CoreHFT(), nullptr};
        return PISetupSDK(handshakeVersion, &mData);
    }

    ASExtension mExtension = nullptr;
    // A member and not a local, because the setup writes the handshake callback into it and the
    // tests read that after Setup has returned.
    PISetupData mData{};
};

TEST_F(PIMainTest, FirstEntryAnswersTheSmallerVersionAndRetainsTheBundles)
{
    struct Case {
        ASUns32 offered;
        ASUns32 answered;
    };
    // The answer is the smaller of the offered version and 0x20000: 0x30000 is brought down to
    // 0x20000, while 0x10005 is answered unchanged.
    for (const Case& c : {Case{0x30000, 0x20000}, Case{0x20000, 0x20000}, Case{0x10005, 0x10005}}) {
        std::string plugin = "/opt/plugins/";
        PIBundleData bundles{sizeof(PIBundleData), plugin.c_str(), "/opt/bin/"};
        ASUns32 answered = 0;
        PISetupSDKProcType setup = nullptr;
        EXPECT_TRUE(AcroPluginMain(c.offered, &answered, &setup, &bundles));
        EXPECT_EQ(c.answered, answered);
        EXPECT_EQ(&PISetupSDK, setup);
        // Changes the caller's string after the call. The global must still show the old path,
        // which holds only if the text was copied and not just the pointer.
        plugin = "overwritten";
        EXPECT_STREQ("/opt/plugins/", gPluginBundle);
        EXPECT_STREQ("/opt/bin/", gAppBundle);
    }
}

TEST_F(PIMainTest, SetupImportsEveryTableAtTheHostsVersion)
{
    ASSERT_TRUE(Setup());
    EXPECT_EQ(mExtension, gExtensionID);
    EXPECT_EQ(0x50000u, gCoreVersion);
    EXPECT_EQ(0x80000u, gAcroSupportVersion);
    EXPECT_EQ(0x60000u, gCosVersion);
    EXPECT_EQ(0x40000u, gPDSysFontVersion);
    EXPECT_EQ(0x20002u, gMacintoshVersion);
    EXPECT_NE(nullptr, gAcroViewHFT);
    EXPECT_NE(nullptr, gASExtraHFT);
    // The global points at the host's own entries and not at a copy, which is why an entry
    // replaced later takes effect for the plug-in.
    EXPECT_EQ(acrohost::TableRegistry::Instance().Standard(HFTId::PDModel)->Entries(), gPDModelHFT);
    ASSERT_NE(nullptr, mData.handshakeCallback);
    EXPECT_EQ(reinterpret_cast<void*>(&PIHandshake), mData.handshakeCallback);
}

TEST_F(PIMainTest, SetupRefusesWrongVersionsAndMissingTables)
{
    // Each call gets one version wrong, first the argument and then the one in the data; either is
    // enough for a refusal.
    EXPECT_FALSE(Setup(0x20001, kPIHandshakeVersion));
    EXPECT_FALSE(Setup(kPIHandshakeVersion, 0x10000));

    // One missing table makes the whole setup fail, although both versions are right and the other
    // tables are present.
    acrohost::TableRegistry::Instance().Remove("PDSRead");
    EXPECT_FALSE(Setup());
    EXPECT_EQ(nullptr, gCosHFT);  // a failed import clears the globals
}

TEST_F(PIMainTest, SetupRefusesAnAcroSupportOlderThanItNeeds)
{
    // A reference to the host's one registry, so the changes below are what the next Setup finds.
    acrohost::TableRegistry& registry = acrohost::TableRegistry::Instance();
    // Only 0x70000: present at 0x60000 but not at 0x80000.
    registry.Remove("AcroSupport");
    acrohost::InstallSupportServices(registry.Add("AcroSupport", 0x70000, hft_layout::kAcroSupportSize));
    EXPECT_FALSE(Setup());

    // A newer table serves an older request.
    acrohost::InstallSupportServices(registry.Add("AcroSupport", 0x90000, hft_layout::kAcroSupportSize));
    EXPECT_TRUE(Setup());
    // The global holds the version of the table that was found, not the lower one that was asked
    // for.
    EXPECT_EQ(0x90000u, gAcroSupportVersion);
}

TEST_F(PIMainTest, HandshakeFillsTheNameAndTheFourCallbacks)
{
    ASSERT_TRUE(Setup());
    PIHandshakeProcType handshake = reinterpret_cast<PIHandshakeProcType>(mData.handshakeCallback);
    PIHandshakeData data{sizeof(PIHandshakeData), ASAtomNull, nullptr, nullptr, nullptr, nullptr};
    // The refused version is tried first, on data that is still empty; the same data then serves
    // the accepted call.
    EXPECT_FALSE(handshake(0x20001, &data));
    ASSERT_TRUE(handshake(kPIHandshakeVersion, &data));
    EXPECT_STREQ("Test:Protocol", ASAtomGetString(data.extensionName));
    EXPECT_NE(nullptr, data.exportHFTsCallback);
    EXPECT_NE(nullptr, data.importReplaceAndRegisterCallback);
    EXPECT_NE(nullptr, data.unloadCallback);
    const int before = gInitCalls;
    ASSERT_NE(nullptr, data.initCallback);
    // The callbacks are kept as untyped pointers, so this one must be cast back to its own type
    // before the call.
    EXPECT_TRUE(reinterpret_cast<PIInitProcType>(data.initCallback)());
    EXPECT_EQ(before + 1, gInitCalls);
}

TEST_F(PIMainTest, ReplacedEntriesTakeEffectThroughTheWrappers)
{
    ASSERT_TRUE(Setup());
    // Static because the replacement is a plain function and cannot capture a local variable of
    // the test.
    static ASAtom (*sOriginal)(const char*) = nullptr;
    struct Replacement {
        static ASAtom Upper(const char* text)
        {
            std::string upper(text);
            // Going through unsigned char keeps the argument in the range toupper accepts; a
            // negative char would be undefined behaviour.
            for (char& c : upper)
                c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
            return sOriginal(upper.c_str());
        }
    };
    ASCallback callback = ASCallbackCreate(gExtensionID, reinterpret_cast<void*>(&Replacement::Upper));
    HFTReplaceEntryEx(gCoreHFT, ASAtomFromString_SEL, callback, gExtensionID, 1);
    // Looked up by the callback, so the replacement has to be in place first. It must also come
    // before the next ASAtomFromString, which enters Upper and calls through this pointer.
    sOriginal = CALL_REPLACED_PROC(gCoreHFT, ASAtomFromString, callback);
    // Both calls pass through Upper: "abc" becomes "ABC" before the original sees it, so the atoms
    // are equal. Once the entry is restored below, the two spellings give different atoms again.
    EXPECT_EQ(ASAtomFromString("ABC"), ASAtomFromString("abc"));
    HFTUnreplaceEntry(gCoreHFT, ASAtomFromString_SEL, callback, gExtensionID);
    EXPECT_NE(ASAtomFromString("ABC"), ASAtomFromString("abc"));
}

}  // namespace
