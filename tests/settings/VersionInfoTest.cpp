#include "base/settings/VersionInfo.h"

#include "base/MessageCatalogue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vbs::VersionInfo;

TEST(VersionInfo, PlugInsOwnValues)
{
    // Two-digit years are completed, 15 to 2015 and 6 to 2006. Stage code 500 adds nothing to the
    // version. The build has no space before its number in the undated text but one in the dated
    // text.
    const VersionInfo info(11, 15, 1699, 500, 15, 6, 25, 6);
    EXPECT_EQ(info.GetVersion(), "11.15");
    EXPECT_EQ(info.GetVersionWithBuild(), "11.15 (Build1699)");
    EXPECT_EQ(info.GetDatedVersion(), "Version 11.15 of Jun/25/2015");
    EXPECT_EQ(info.GetDatedVersionWithBuild(), "Version 11.15 of Jun/25/2015 (Build 1699)");
    EXPECT_EQ(info.GetCopyright(), "Copyright (c) 2006-2015 VEXAMONT");
}

struct StageCase {
    // The code selects the suffix; a build of 0 means that no build is shown.
    int major, minor, build, code;
    const char* version;
    const char* withBuild;
};

class VersionInfoStages : public ::testing::TestWithParam<StageCase> {};

TEST_P(VersionInfoStages, SetVersion)
{
    const StageCase& c = GetParam();
    // Starting from zeros shows that SetVersion alone supplies what the two texts need.
    VersionInfo info(0, 0, 0, 0, 0, 0, 0, 0);
    info.SetVersion(c.major, c.minor, c.build, c.code);
    EXPECT_EQ(info.GetVersion(), c.version);
    EXPECT_EQ(info.GetVersionWithBuild(), c.withBuild);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, VersionInfoStages,
    ::testing::Values(StageCase{1, 5, 0, 0, "1.05", "1.05"},
                      StageCase{11, 15, 7, 1, "11.15Concept (Level 1)", "11.15Concept (Level 1) (Build7)"},
                      StageCase{1, 5, 0, 99, "1.05Concept (Level 99)", "1.05Concept (Level 99)"},
                      StageCase{1, 5, 0, 100, "1.05Alpha (Level 0)", "1.05Alpha (Level 0)"},
                      StageCase{11, 15, 0, 203, "11.15Beta (Level 3)", "11.15Beta (Level 3)"},
                      StageCase{2, 10, 0, 399, "2.10Gamma (Level 99)", "2.10Gamma (Level 99)"},
                      StageCase{2, 10, 0, 400, "2.10", "2.10"},
                      StageCase{2, 10, 0, 500, "2.10", "2.10"},
                      StageCase{11, 15, 0, 501, "11.15a", "11.15a"},
                      StageCase{11, 15, 3, 526, "11.15z", "11.15z (Build3)"},
                      StageCase{11, 15, 0, 527, "11.15", "11.15"},
                      StageCase{3, 123, 0, -1, "3.123", "3.123"}),
    [](const auto& info) {
        return info.param.code < 0 ? std::string("NoStage") : "Stage" + std::to_string(info.param.code);
    });

TEST(VersionInfo, NoDate)
{
    const VersionInfo info(11, 15, 1699, 203, 2015, 0, 25, 2006);
    EXPECT_EQ(info.GetDatedVersion(), info.GetVersion());
    EXPECT_EQ(info.GetDatedVersionWithBuild(), info.GetVersionWithBuild());
    EXPECT_EQ(info.GetCopyright(), "");
}

struct YearCase {
    int year;
    int firstYear;
    const char* copyright;
};

class VersionInfoYears : public ::testing::TestWithParam<YearCase> {};

TEST_P(VersionInfoYears, Copyright)
{
    const VersionInfo info(1, 0, 0, 0, GetParam().year, 1, 1, GetParam().firstYear);
    EXPECT_EQ(info.GetCopyright(), GetParam().copyright);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VersionInfoYears,
    ::testing::Values(YearCase{2070, 69, "Copyright (c) 2069-2070 VEXAMONT"},
                      YearCase{2015, 70, "Copyright (c) 1970-2015 VEXAMONT"},
                      YearCase{2015, 2006, "Copyright (c) 2006-2015 VEXAMONT"},
                      YearCase{15, 2015, "Copyright (c) 2015 VEXAMONT"},
                      YearCase{99, 99, "Copyright (c) 1999-2099 VEXAMONT"}),
    ([](const auto& info) {
        static const char* const kNames[] = {"ShortFirstYear2069", "ShortFirstYear1970", "LongFirstYear",
            "SameYear", "ShortYears"};
        return info.index < std::size(kNames) ? std::string(kNames[info.index])
                                               : "Case" + std::to_string(info.index);
    }));

TEST(VersionInfo, MonthsAndDays)
{
    EXPECT_EQ(VersionInfo(1, 0, 0, 0, 2015, 1, 5, 2015).GetDatedVersion(),
              "Version 1.00 of Jan/05/2015");
    EXPECT_EQ(VersionInfo(1, 0, 0, 0, 2015, 12, 31, 2015).GetDatedVersion(),
              "Version 1.00 of Dec/31/2015");
    // Outside 1 to 12 the month is written in decimal.
    EXPECT_EQ(VersionInfo(1, 0, 0, 0, 2015, 13, 1, 2015).GetDatedVersion(),
              "Version 1.00 of 13/01/2015");
    EXPECT_EQ(VersionInfo(1, 0, 0, 0, 2015, 32767, 1, 2015).GetDatedVersion(),
              "Version 1.00 of 32767/01/2015");
}

// A language module with shorter texts: a month-name text that lacks the
// month gives the month in decimal, an empty date format the default one.
TEST(VersionInfo, TranslatedTextsShorterThanExpected)
{
    // The current texts are saved first so that they can be registered again below. Otherwise
    // later tests in the same process would see the short ones.
    vbs::StringBase<char> months, format;
    ASSERT_TRUE(vbs::GetMessageText(months, 55312));
    ASSERT_TRUE(vbs::GetMessageText(format, 55321));

    // JanFeb has three letters for each of two months, so month 2 finds Feb and month 3 lies past
    // the end and is written as 3, without a leading zero.
    const vbs::MessageTable shorter = {{"55312", "JanFeb"}, {"55321", ""}};
    vbs::RegisterMessageTable(&shorter);
    // Both texts are built while the short table is in force and compared only after the old texts
    // are back.
    const std::string feb = VersionInfo(1, 0, 0, 0, 2015, 2, 3, 2015).GetDatedVersion();
    const std::string mar = VersionInfo(1, 0, 0, 0, 2015, 3, 3, 2015).GetDatedVersion();

    const vbs::MessageTable original = {{"55312", months}, {"55321", format}};
    vbs::RegisterMessageTable(&original);
    EXPECT_EQ(feb, "Version 1.00 of 2015-Feb-03");
    EXPECT_EQ(mar, "Version 1.00 of 2015-3-03");
}

}  // namespace
