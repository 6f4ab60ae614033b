/*
 * Converts moments between UTC ticks and local calendar fields, filling in the second form only
 * when it is asked for. mTicksValid and mFieldsValid say which form can be read; ComputeTicks and
 * ComputeFields derive one from the other through mBias, so the bias must be right before either
 * runs. Offsets come from the C library's time zone rules, with the cached standard bias as
 * fallback. The functions at the end handle the compact 32-bit seconds and share no state with
 * DateTime.
 */
#include "base/DateTime.h"

#include "base/Exception.h"
#include "base/Process.h"
#include "base/Singleton.h"

#include <cstdio>
#include <sys/time.h>

namespace vbs {

namespace {

constexpr std::int64_t kTicksPerSecond = 10000000LL;
// Being 64-bit, this constant widens the product with an int bias: 60 minutes are 36000000000
// ticks, too many for 32 bits.
constexpr std::int64_t kTicksPerMinute = 600000000LL;

DateTimeO* gpSystemBias = nullptr;
DateTime* gpInitBias = nullptr;
DateTime* gpStartTime = nullptr;  // the module's start time; nothing reads it

[[noreturn]] void ThrowInvalid(const StringBase<char>& what)
{
    throw Exception(1313, what);
}

// Day of week and milliseconds are not carried over, and tm_isdst stays 0, so callers that mean
// local time must set it to -1 before mktime.
std::tm FieldsToTm(const DateTimeFields& f)
{
    std::tm t{};
    t.tm_year = f.mYear - 1900;
    t.tm_mon = f.mMonth - 1;
    t.tm_mday = f.mDay;
    t.tm_hour = f.mHour;
    t.tm_min = f.mMinute;
    t.tm_sec = f.mSecond;
    return t;
}

DateTimeFields TmToFields(const std::tm& t)
{
    DateTimeFields f;
    f.mYear = static_cast<std::uint16_t>(t.tm_year + 1900);
    f.mMonth = static_cast<std::uint16_t>(t.tm_mon + 1);
    f.mDayOfWeek = static_cast<std::uint16_t>(t.tm_wday);
    f.mDay = static_cast<std::uint16_t>(t.tm_mday);
    f.mHour = static_cast<std::uint16_t>(t.tm_hour);
    f.mMinute = static_cast<std::uint16_t>(t.tm_min);
    f.mSecond = static_cast<std::uint16_t>(t.tm_sec);
    return f;
}

// The C library's offset from UTC, in minutes east, in force at `moment`.
int OffsetAt(std::time_t moment)
{
    std::tm local{};
    if (!localtime_r(&moment, &local))
        return 0;
    return static_cast<int>(local.tm_gmtoff / 60);
}

// The offset in force when the local clock shows `fields`; the C library
// decides whether summer time applies.
int OffsetAtLocal(const DateTimeFields& fields)
{
    std::tm t = FieldsToTm(fields);
    t.tm_isdst = -1;
    // When mktime gives no usable moment, the standard bias stands in for the offset.
    if (mktime(&t) == static_cast<std::time_t>(-1))
        return DateTime::GetStandardBias();
    return static_cast<int>(t.tm_gmtoff / 60);
}

StringBase<char> TwoDigits(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02u", value % 100);
    return text;
}

}  // namespace

DateTime::DateTime(bool ticksValid, bool fieldsValid, int bias)
    : mTicksValid(ticksValid), mFieldsValid(fieldsValid), mBias(bias)
{
}

DateTime::DateTime()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    std::tm utc{};
    gmtime_r(&now.tv_sec, &utc);
    mFields = TmToFields(utc);
    mFields.mMillisecond = static_cast<std::uint16_t>(now.tv_usec / 1000);
    ValidateDate(mFields.mYear, mFields.mMonth, mFields.mDay);
    ValidateTime(mFields.mHour, mFields.mMinute, mFields.mSecond, mFields.mMillisecond);
    mFieldsValid = true;
    mTicksValid = false;
    mBias = 0;

    // The offset of this very moment (the fields here are UTC, not local).
    const int bias = OffsetAt(now.tv_sec);
    if (bias == 0)
        return;
    const std::uint16_t millisecond = mFields.mMillisecond;
    // The ticks must be computed while mBias is still 0, because the fields hold UTC. With an
    // offset of 60, 12:00:00.250 UTC gives ticks for 12:00:00 and then local fields 13:00:00.
    ComputeTicks();
    mBias = bias;
    mFieldsValid = false;
    if (millisecond != 0) {
        ComputeFields();
        // ComputeFields sets the millisecond to 0 and ticks do not carry it, so the saved value is
        // put back.
        mFields.mMillisecond = millisecond;
    }
}

DateTime::DateTime(const DateTimeFields& fields, int bias)
{
    ValidateDate(fields.mYear, fields.mMonth, fields.mDay);
    ValidateTime(fields.mHour, fields.mMinute, fields.mSecond, fields.mMillisecond);
    mFields = fields;
    mFieldsValid = true;
    mTicksValid = false;
    // GetSystemBias reads mFields and mFieldsValid, so both must be set before this line.
    mBias = bias == kSystemBias ? GetSystemBias() : bias;
}

DateTime DateTime::FromTicks(std::int64_t ticks, int bias)
{
    DateTime value(true, false, bias);
    value.mTicks = ticks;
    return value;
}

void DateTime::ValidateDate(int year, int month, int day)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    // timegm normalises a date that does not exist instead of failing: 2011-2-29 becomes 2011-3-1,
    // and the changed month and day give it away.
    timegm(&t);
    if (t.tm_year != year - 1900 || t.tm_mon != month - 1 || t.tm_mday != day) {
        StringBase<char> text;
        text.AppendNumber(std::int32_t(year)).AppendChar('-');
        text.AppendNumber(std::int32_t(month)).AppendChar('-');
        text.AppendNumber(std::int32_t(day));
        ThrowInvalid(text);
    }
}

void DateTime::ValidateTime(unsigned hour, int minute, int second, int millisecond)
{
    // The hour is unsigned, so a negative argument arrives as a huge value and fails the upper
    // bound.
    if (hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59 && millisecond >= 0 &&
        millisecond <= 999)
        return;
    char text[64];
    std::snprintf(text, sizeof text, "%u:%02d:%02d.%03d", hour, minute, second, millisecond);
    ThrowInvalid(text);
}

void DateTime::ComputeFields()
{
    if (mFieldsValid)
        return;
    if (!mTicksValid)
        ThrowInvalid("not set");
    // Adding the bias first makes gmtime_r yield local fields. The division drops the part below
    // one second.
    const std::time_t seconds =
        static_cast<std::time_t>((mTicks + mBias * kTicksPerMinute - kEpochTicks) / kTicksPerSecond);
    std::tm t{};
    gmtime_r(&seconds, &t);
    mFields = TmToFields(t);
    mFields.mMillisecond = 0;
    mFieldsValid = true;
}

void DateTime::ComputeTicks()
{
    if (mTicksValid)
        return;
    if (!mFieldsValid)
        ThrowInvalid("not set");
    std::tm t = FieldsToTm(mFields);
    // timegm reads the local fields as if they were UTC, and the bias is then taken off: 13:00
    // with bias 60 becomes 12:00 UTC.
    const std::int64_t seconds = static_cast<std::int64_t>(timegm(&t));
    mTicks = seconds * kTicksPerSecond + kEpochTicks;
    if (mBias != 0)
        mTicks -= mBias * kTicksPerMinute;
    mTicksValid = true;
}

bool DateTime::GetLocalTicks(std::int64_t& localTicks)
{
    ComputeTicks();
    localTicks = mTicks + mBias * kTicksPerMinute;
    return true;
}

int DateTime::GetStandardBias()
{
    return GetSharedObject(gpSystemBias, [] {
               DateTimeFields january;
               january.mYear = 2000;
               january.mMonth = 1;
               january.mDay = 1;
               std::tm t = FieldsToTm(january);
               t.tm_isdst = -1;
               const std::time_t moment = mktime(&t);
               DateTimeO* record = new DateTimeO;
               record->mBias = OffsetAt(moment);
               return record;
           }).mBias;
}

int DateTime::GetSystemBias() const
{
    // Fields win over ticks when both are valid, and they are read as local clock time whatever
    // mBias holds.
    if (mFieldsValid)
        return OffsetAtLocal(mFields);
    if (mTicksValid) {
        const std::int64_t seconds = (mTicks - kEpochTicks) / kTicksPerSecond;
        return OffsetAt(static_cast<std::time_t>(seconds));
    }
    return GetStandardBias();
}

void DateTime::Format(StringBase<char>& out, bool withTime)
{
    static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    ComputeFields();
    out = TwoDigits(mFields.mYear);
    // A month outside 1 to 12 is shown as January, which keeps the table index in range. March
    // gives offset (3 - 1) * 3 = 6, where "Mar" starts.
    const unsigned month = mFields.mMonth >= 1 && mFields.mMonth <= 12 ? mFields.mMonth : 1;
    out.append(kMonths + (month - 1) * 3, 3);
    out.append(TwoDigits(mFields.mDay));
    if (withTime) {
        out.AppendChar('/').append(TwoDigits(mFields.mHour));
        out.AppendChar(':').append(TwoDigits(mFields.mMinute));
        out.AppendChar(':').append(TwoDigits(mFields.mSecond));
    }
}

std::int64_t DateTime::GetTicks()
{
    ComputeTicks();
    return mTicks;
}

const DateTimeFields& DateTime::GetFields()
{
    ComputeFields();
    return mFields;
}

DateTimeInit::DateTimeInit()
{
    // The null checks keep a second construction from leaking the first objects; the destructor
    // resets both pointers, so a later construction starts afresh.
    if (!gpInitBias) {
        gpInitBias = new DateTime(DateTime::FromTicks(0, DateTime::GetStandardBias()));
    }
    if (!gpStartTime)
        gpStartTime = new DateTime();
}

DateTimeInit::~DateTimeInit()
{
    delete gpInitBias;
    gpInitBias = nullptr;
    delete gpStartTime;
    gpStartTime = nullptr;
}

// ---- 32-bit time ------------------------------------------------------------

std::uint32_t& GetTime32(std::uint32_t& out)
{
    out = static_cast<std::uint32_t>(static_cast<std::int64_t>(std::time(nullptr)) - kTime32Base);
    return out;
}

void Time32ToTime(const std::uint32_t& value, std::time_t& out)
{
    // The no-time value and 0 both give the base, so the difference is lost in this direction.
    out = value == 0xFFFFFFFFu ? kTime32Base : kTime32Base + static_cast<std::time_t>(value);
}

void TimeToTime32(std::uint32_t& out, const std::time_t& t)
{
    const std::int64_t d = static_cast<std::int64_t>(t) - static_cast<std::int64_t>(kTime32Base);
    // One second before 2000 gives d = -1, which as unsigned is far above the limit and saturates.
    // The result is never 0xFFFFFFFF, so a real time cannot be mistaken for no time.
    out = static_cast<std::uint64_t>(d) < 0xFFFFFFFFull ? static_cast<std::uint32_t>(d) : 0xFFFFFFFEu;
}

std::uint64_t GetMilliseconds()
{
    std::uint32_t now = 0;
    // The clock has whole seconds, so results are multiples of 1000. Widening before the
    // multiplication matters: in 32 bits the product would wrap after about 49 days.
    return static_cast<std::uint64_t>(GetTime32(now)) * 1000u;
}

}  // namespace vbs
