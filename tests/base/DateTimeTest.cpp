/*
 * Checks how vbs::DateTime converts between calendar fields, 100 ns ticks and a bias in minutes,
 * and how the Time32 functions squeeze platform times into 32 bits. Values are built from Fields()
 * or from ticks, and then their ticks, fields or text are compared. Tests that ask for the system
 * bias hold a ScopedTimeZone meanwhile, because TZ belongs to the whole process. Time32 values
 * count seconds from 946684800, the start of 2000 in UTC.
 */
#include "base/DateTime.h"

#include "base/Exception.h"
#include "base/Process.h"

#include <gtest/gtest.h>

#include <ostream>
#include "TestSupport.h"

#include <cstdlib>
#include <ctime>

using vbs::DateTime;
using vbs::DateTimeFields;

namespace {

// Takes plain ints so that the tests can write literals; the casts narrow them to the 16-bit
// fields without a range check, which leaves values such as month 13 for DateTime to refuse. The
// day of the week is not set here.
DateTimeFields Fields(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    DateTimeFields f;
    f.mYear = static_cast<std::uint16_t>(y);
    f.mMonth = static_cast<std::uint16_t>(mo);
    f.mDay = static_cast<std::uint16_t>(d);
    f.mHour = static_cast<std::uint16_t>(h);
    f.mMinute = static_cast<std::uint16_t>(mi);
    f.mSecond = static_cast<std::uint16_t>(s);
    f.mMillisecond = static_cast<std::uint16_t>(ms);
    return f;
}

// Turns the outcome of construction into a text that can be compared: parameter 1 of the
// exception, which holds the refused date or time, or "valid". The code is checked with EXPECT, so
// a wrong code is reported and the text still returned.
std::string InvalidText(const DateTimeFields& f)
{
    try {
        DateTime value(f, 0);
    } catch (const vbs::Exception& e) {
        EXPECT_EQ(e.GetCode(), 1313);
        return e.GetParameter(1);
    }
    return "valid";
}

// Runs the body with TZ set and the C library told about it.
class ScopedTimeZone {
public:
    // The member is initialised before the constructor body runs, so tzset() already reads the new
    // TZ.
    explicit ScopedTimeZone(const char* zone) : mEnv("TZ", zone) { tzset(); }
    ~ScopedTimeZone() { tzset(); }

private:
    testsupport::ScopedEnv mEnv;
};

// The date is reported without padding, while minutes and seconds get two digits and milliseconds
// at least three: 1000 ms gives "1:00:00.1000". 2012 is a leap year, so its February 29 passes.
TEST(DateTimeValidation, DatesAndTimes)
{
    EXPECT_EQ(InvalidText(Fields(2011, 2, 29)), "2011-2-29");
    EXPECT_EQ(InvalidText(Fields(2011, 2, 30)), "2011-2-30");
    EXPECT_EQ(InvalidText(Fields(2012, 2, 29)), "valid");
    EXPECT_EQ(InvalidText(Fields(2011, 13, 1)), "2011-13-1");
    EXPECT_EQ(InvalidText(Fields(2011, 1, 1, 23, 59, 59, 999)), "valid");
    EXPECT_EQ(InvalidText(Fields(2011, 1, 1, 24, 5, 0, 0)), "24:05:00.000");
    EXPECT_EQ(InvalidText(Fields(2011, 1, 1, 1, 60, 0, 0)), "1:60:00.000");
    EXPECT_EQ(InvalidText(Fields(2011, 1, 1, 1, 0, 0, 1000)), "1:00:00.1000");
    // As an unsigned number, -1 becomes the largest value, so an upper limit is enough to refuse
    // it.
    EXPECT_THROW(DateTime::ValidateTime(static_cast<unsigned>(-1), 0, 0, 0), vbs::Exception);
    EXPECT_THROW(DateTime::ValidateTime(0, -1, 0, 0), vbs::Exception);
}

// Ticks built from fields carry whole seconds only: 500 ms after the epoch gives the same ticks as
// the epoch, and the way back shows 0 ms.
TEST(DateTimeConversion, TicksOfTheEpoch)
{
    DateTime epoch(Fields(1970, 1, 1), 0);
    EXPECT_EQ(epoch.GetTicks(), DateTime::kEpochTicks);
    DateTime withMs(Fields(1970, 1, 1, 0, 0, 0, 500), 0);
    EXPECT_EQ(withMs.GetTicks(), DateTime::kEpochTicks);
    DateTime back = DateTime::FromTicks(withMs.GetTicks(), 0);
    const DateTimeFields& f = back.GetFields();
    EXPECT_EQ(f.mYear, 1970);
    EXPECT_EQ(f.mMonth, 1);
    EXPECT_EQ(f.mDay, 1);
    EXPECT_EQ(f.mDayOfWeek, 4);  // a Thursday
    EXPECT_EQ(f.mMillisecond, 0);
}

// The bias is local time minus UTC in minutes, so 12:00 with bias 60 is the same moment as 11:00
// with bias 0. GetTicks() gives UTC and GetLocalTicks() adds the bias again: 60 minutes of
// 600000000 ticks each.
TEST(DateTimeConversion, BiasShiftsTheTicks)
{
    DateTime local(Fields(2011, 3, 5, 12, 0, 0), 60);
    DateTime utc(Fields(2011, 3, 5, 11, 0, 0), 0);
    EXPECT_EQ(local.GetTicks(), utc.GetTicks());
    std::int64_t localTicks = 0;
    EXPECT_TRUE(local.GetLocalTicks(localTicks));
    EXPECT_EQ(localTicks, utc.GetTicks() + 60 * 600000000LL);
    // Fields from ticks show the local time.
    DateTime again = DateTime::FromTicks(utc.GetTicks(), 60);
    EXPECT_EQ(again.GetFields().mHour, 12);
}

// With no message prefix set, the number 1313 stands alone after the severity. FAIL() leaves the
// test if nothing is thrown.
TEST(DateTimeValidation, MessageText)
{
    try {
        vbs::DateTime::ValidateDate(2011, 2, 29);
        FAIL();
    } catch (const vbs::Exception& e) {
        EXPECT_STREQ(e.what(), "DateTimeTest: fatal error 1313 - Invalid date/time: 2011-2-29.");
    }
}

TEST(DateTimeFormat, ShortText)
{
    DateTime value(Fields(2011, 3, 5, 9, 7, 3), 0);
    vbs::StringBase<char> text;
    value.Format(text, true);
    EXPECT_EQ(text, "11Mar05/09:07:03");
    value.Format(text, false);
    EXPECT_EQ(text, "11Mar05");
    // Going through ticks makes the month name and the two-digit year come from computed fields
    // instead of the ones passed in.
    DateTime december = DateTime::FromTicks(DateTime(Fields(2009, 12, 31, 23, 0, 0), 0).GetTicks(), 0);
    december.Format(text, true);
    EXPECT_EQ(text, "09Dec31/23:00:00");
}

// POSIX zone texts count westwards, so "CET-1" lies one hour ahead of UTC. Summer time runs from
// the last Sunday in March to the last one in October, which makes the bias 60 in January and 120
// in July, whatever the season is when the test runs.
TEST(DateTimeBias, TakenFromTheMomentInQuestion)
{
    ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");  // POSIX rule: no tzdata needed
    EXPECT_EQ(DateTime(Fields(2011, 1, 15, 12), 0).GetSystemBias(), 60);
    EXPECT_EQ(DateTime(Fields(2011, 7, 15, 12), 0).GetSystemBias(), 120);
    // kSystemBias is no bias itself but asks the constructor to take the system's bias for the
    // given date.
    DateTime summer(Fields(2011, 7, 15, 12), DateTime::kSystemBias);
    EXPECT_EQ(summer.GetBias(), 120);
    // Ticks before 2000 are judged at their own moment too.
    DateTime oldSummer = DateTime::FromTicks(DateTime(Fields(1995, 7, 1, 10), 0).GetTicks(), 0);
    EXPECT_EQ(oldSummer.GetSystemBias(), 120);
}

// Here summer time spans the turn of the year, from the first Sunday in October to the first in
// April: 11 hours or 660 minutes in January, 10 hours or 600 in July.
TEST(DateTimeBias, SouthernHemisphereSummerIsInJanuary)
{
    ScopedTimeZone zone("AEST-10AEDT,M10.1.0,M4.1.0/3");
    EXPECT_EQ(DateTime(Fields(2011, 1, 15, 12), 0).GetSystemBias(), 660);
    EXPECT_EQ(DateTime(Fields(2011, 7, 15, 12), 0).GetSystemBias(), 600);
}

TEST(DateTimeNow, UtcFieldsOrLocalTicks)
{
    {
        ScopedTimeZone zone("UTC0");
        DateTime now;
        EXPECT_TRUE(now.AreFieldsValid());
        EXPECT_EQ(now.GetBias(), 0);
        // Converts ticks to Unix seconds. The clock is read twice, once by DateTime and once by
        // std::time, so a difference of up to two seconds is accepted.
        const std::int64_t seconds = (now.GetTicks() - DateTime::kEpochTicks) / 10000000LL;
        EXPECT_LE(std::llabs(seconds - static_cast<std::int64_t>(std::time(nullptr))), 2);
    }
    {
        ScopedTimeZone zone("JST-9");
        DateTime now;
        EXPECT_EQ(now.GetBias(), 540);
        EXPECT_TRUE(now.AreTicksValid());
        const std::int64_t seconds = (now.GetTicks() - DateTime::kEpochTicks) / 10000000LL;
        EXPECT_LE(std::llabs(seconds - static_cast<std::int64_t>(std::time(nullptr))), 2);
    }
}

// A Unix time and the Time32 value expected for it.
struct Time32Case {
    std::time_t time;
    std::uint32_t value;
};

// GoogleTest finds this overload through the type's namespace and uses it to print the parameter
// when a case fails.
void PrintTo(const Time32Case& c, std::ostream* os) { *os << "time " << c.time; }

class Time32FromTime : public ::testing::TestWithParam<Time32Case> {};

TEST_P(Time32FromTime, Saturates)
{
    // No case expects 1, so a function that left its output untouched would fail.
    std::uint32_t value = 1;
    vbs::TimeToTime32(value, GetParam().time);
    EXPECT_EQ(value, GetParam().value);
}

// Times before 2000 and times past the range both give 0xFFFFFFFE, the highest value returned. An
// offset of 0xFFFFFFFD still maps to itself, while 0xFFFFFFFF is cut to 0xFFFFFFFE.
INSTANTIATE_TEST_SUITE_P(Cases, Time32FromTime,
                         ::testing::Values(Time32Case{946684799, 0xFFFFFFFEu},  // 1999-12-31 23:59:59
                                           Time32Case{946684800, 0u},
                                           Time32Case{946684860, 60u},
                                           Time32Case{946684800 + 0xFFFFFFFELL, 0xFFFFFFFEu},
                                           Time32Case{946684800 + 0xFFFFFFFDLL, 0xFFFFFFFDu},
                                           Time32Case{946684800 + 0xFFFFFFFFLL, 0xFFFFFFFEu},
                                           Time32Case{0, 0xFFFFFFFEu}),
                         ([](const auto& info) {
                             // Names go by position and must keep the order of the cases above; a
                             // case added without a name gets its index. The parentheses around
                             // the lambda keep the commas in this list from splitting the macro's
                             // arguments.
                             static const char* const kNames[] = {"LastSecondBefore2000", "Start2000",
                                 "OneMinuteIn", "LastValue", "BelowLastValue", "PastRange", "Epoch"};
                             return info.index < std::size(kNames) ? std::string(kNames[info.index])
                                                                    : "Case" + std::to_string(info.index);
                         }));

// 0xFFFFFFFF is treated like 0 and gives the start of 2000, not a time 136 years later.
TEST(Time32, BackToPlatformTime)
{
    std::time_t t = 0;
    vbs::Time32ToTime(0xFFFFFFFFu, t);
    EXPECT_EQ(t, 946684800);
    vbs::Time32ToTime(60, t);
    EXPECT_EQ(t, 946684860);
}

// Both clock values are taken between two readings of std::time, which bound them without a
// tolerance. GetTime32() returns a reference to its own argument, and GetMilliseconds() also
// counts from 2000 but moves in whole seconds.
TEST(Time32, CurrentTimeAndMilliseconds)
{
    const std::int64_t before = static_cast<std::int64_t>(std::time(nullptr)) - 946684800;
    std::uint32_t now = 0;
    EXPECT_EQ(&vbs::GetTime32(now), &now);
    const std::uint64_t ms = vbs::GetMilliseconds();
    const std::int64_t after = static_cast<std::int64_t>(std::time(nullptr)) - 946684800;
    EXPECT_GE(static_cast<std::int64_t>(now), before);
    EXPECT_LE(static_cast<std::int64_t>(now), after);
    EXPECT_EQ(ms % 1000, 0u);
    EXPECT_GE(ms, static_cast<std::uint64_t>(before) * 1000);
    EXPECT_LE(ms, static_cast<std::uint64_t>(after) * 1000);
}

}  // namespace
