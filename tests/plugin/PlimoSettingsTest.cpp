// The product settings file: where it is looked for and what is read from it.
#include "plugin/PlimoSettings.h"

#include "base/Exception.h"
#include "plugin/AcrobatHelper.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using testsupport::FileExists;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

const char kPreferencesName[] = "example.vexamont.PlimoPdf.ini";

// Members are built in the order declared: the folder first, then the variable and the path that
// depend on it. They are destroyed in reverse, so the variable is reset before the folder object
// goes.
class PlimoSettingsTest : public ::testing::Test {
protected:
    TempDir mConfig;
    ScopedEnv mXdg{"XDG_CONFIG_HOME", mConfig.Path().c_str()};
    std::string mPreferences = mConfig.File(kPreferencesName);
    // The name is appended without a separator, so the bundle path has to end in a slash.
    std::string mFallback = std::string(AcrobatHelper::GetPluginBundlePath()) + "PlimoPdf.ini";
};

}  // namespace

TEST_F(PlimoSettingsTest, OnlyTheValueOneUnderDefaultParameterSetsTheFlag)
{
    struct Case {
        const char* name;
        std::string text;
        bool expected;
    };
    // The value 2 shows that the flag needs exactly 1, not just any number other than zero.
    const std::vector<Case> cases = {
        {"one", "[DefaultParameter]\nDontShowDefaultPwdDlg=1\n", true},
        {"two", "[DefaultParameter]\nDontShowDefaultPwdDlg=2\n", false},
        {"zero", "[DefaultParameter]\nDontShowDefaultPwdDlg=0\n", false},
        {"other topic", "[Other]\nDontShowDefaultPwdDlg=1\n", false},
        {"empty file", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(mPreferences, c.text);
        PlimoSettings settings;
        EXPECT_EQ(c.expected, settings.DontShowDefaultPwdDlg());
    }
}

TEST_F(PlimoSettingsTest, ThePreferencesFileIsReadOnceAtConstruction)
{
    WriteFile(mPreferences, "[DefaultParameter]\nDontShowDefaultPwdDlg=1\n");
    auto settings = std::make_unique<PlimoSettings>();
    // Changes the file while the object is alive; the flag must still be the one read at
    // construction.
    WriteFile(mPreferences, "[DefaultParameter]\nDontShowDefaultPwdDlg=0\n");
    EXPECT_TRUE(settings->DontShowDefaultPwdDlg());
    // A new object, as after an unload, reads the file afresh.
    settings = std::make_unique<PlimoSettings>();
    EXPECT_FALSE(settings->DontShowDefaultPwdDlg());
    EXPECT_EQ(mConfig.File(kPreferencesName), std::string(PlimoSettings::GetPreferencesPath()));
}

TEST_F(PlimoSettingsTest, AMissingFileIsNotCreatedAnywhere)
{
    // A file already lying there could supply the flag and would make the last check fail for the
    // wrong reason.
    ASSERT_FALSE(FileExists(mFallback)) << "a settings file lies in the plug-in folder";
    {
        // The block ends the object's life before the checks, so a file written by the destructor
        // would be noticed too.
        PlimoSettings settings;
        EXPECT_FALSE(settings.DontShowDefaultPwdDlg());
    }
    EXPECT_FALSE(FileExists(mPreferences));
    EXPECT_FALSE(FileExists(mFallback));
}

TEST_F(PlimoSettingsTest, ConfigFolderFollowsXdgThenHome)
{
    EXPECT_EQ(mConfig.Path() + "/", std::string(PlimoSettings::GetConfigFolder()));
    {
        // A relative XDG_CONFIG_HOME is passed over, as the XDG base directory rules ask, and the
        // folder falls back to .config below HOME.
        ScopedEnv relative("XDG_CONFIG_HOME", "relative/folder");
        ScopedEnv home("HOME", "/home/someone");
        EXPECT_EQ("/home/someone/.config/", std::string(PlimoSettings::GetConfigFolder()));
    }
    {
        ScopedEnv noXdg("XDG_CONFIG_HOME", nullptr);
        ScopedEnv noHome("HOME", nullptr);
        try {
            // With neither variable there is no folder to look in, so construction itself must
            // throw. If it does not, FAIL ends the test.
            PlimoSettings settings;
            FAIL() << "no exception without HOME";
        } catch (const vbs::Exception& e) {
            EXPECT_EQ(1002, e.GetCode());
        }
    }
}
