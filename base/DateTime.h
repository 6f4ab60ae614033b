// Date-and-time values and the compact 32-bit time (seconds since
// 2000-01-01 00:00:00 UTC; 0xFFFFFFFF means no time).
#ifndef BASE_DATETIME_H
#define BASE_DATETIME_H

#include "base/StringBase.h"

#include <cstdint>
#include <ctime>

namespace vbs {

// Broken-down time: month 1-12, day of week 0 = Sunday.
struct DateTimeFields {
    std::uint16_t mYear = 0;
    std::uint16_t mMonth = 0;
    std::uint16_t mDayOfWeek = 0;
    std::uint16_t mDay = 0;
    std::uint16_t mHour = 0;
    std::uint16_t mMinute = 0;
    std::uint16_t mSecond = 0;
    std::uint16_t mMillisecond = 0;
};

// A time held as ticks (UTC, 100 ns since 1601-01-01) and/or as local fields
// with a bias in minutes (local = UTC + bias, positive east of Greenwich).
// Conversions fill the missing form; invalid dates and times and values with
// neither form throw vbs::Exception 1313 ("Invalid date/time: %1").
class DateTime {
public:
    // Ticks from 1601-01-01 to 1970-01-01.
    static constexpr std::int64_t kEpochTicks = 116444736000000000LL;
    // Bias argument meaning "the system's bias for these fields".
    static constexpr int kSystemBias = -999;

    // The current time: fields in UTC with bias 0 when the local offset is
    // 0, else ticks with the local offset as bias.
    DateTime();
    // Validates the date and time and takes the fields (day of week as
    // given) with `bias`; kSystemBias takes GetSystemBias for the fields.
    DateTime(const DateTimeFields& fields, int bias);
    // A value holding ticks only (fields not valid).
    static DateTime FromTicks(std::int64_t ticks, int bias);

    // Throws 1313 with "year-month-day" (no leading zeros) for a date that
    // does not exist, such as 2011-2-29.
    static void ValidateDate(int year, int month, int day);
    // Throws 1313 with "h:mm:ss.mmm" unless hour <= 23, minute and second
    // 0-59, millisecond 0-999.
    static void ValidateTime(unsigned hour, int minute, int second, int millisecond);

    // Fields from ticks (millisecond 0); nothing when the fields are valid.
    void ComputeFields();
    // Ticks from the fields (millisecond not counted); nothing when valid.
    void ComputeTicks();
    // The local time in ticks (ticks + bias); makes the ticks valid.
    bool GetLocalTicks(std::int64_t& localTicks);

    // The local offset in minutes east of UTC at this value's moment: the
    // fields taken as local time when valid, else the ticks' moment, else
    // the standard bias (the offset at 2000-01-01 00:00 local time).
    int GetSystemBias() const;
    // The standard bias, computed on first use and kept in its singleton.
    static int GetStandardBias();

    // "YYMonDD" or, with the time, "YYMonDD/hh:mm:ss" (e.g. 11Mar05/09:07:03).
    void Format(StringBase<char>& out, bool withTime);

    bool AreTicksValid() const { return mTicksValid; }
    bool AreFieldsValid() const { return mFieldsValid; }
    int GetBias() const { return mBias; }
    // Ticks made valid first.
    std::int64_t GetTicks();
    // Fields made valid first.
    const DateTimeFields& GetFields();

private:
    DateTime(bool, bool, int bias);

    bool mTicksValid = false;
    bool mFieldsValid = false;
    int mBias = 0;
    std::int64_t mTicks = 0;
    DateTimeFields mFields;
};

// The system bias record of the TSingleton<DateTimeO>.
struct DateTimeO {
    std::int32_t mBias = 0;
};

// Tag of the auto-init object of date and time: constructing it records the
// system bias and the module's start time; destroying it deletes both.
struct DateTimeInit {
    DateTimeInit();
    ~DateTimeInit();
};

// ---- 32-bit time ------------------------------------------------------------

// 2000-01-01 00:00:00 UTC as platform time.
constexpr std::time_t kTime32Base = 946684800;

// The current time minus the base, truncated to 32 bits; returns `out`.
std::uint32_t& GetTime32(std::uint32_t& out);
// 0xFFFFFFFF gives the base itself; any other value base + value.
void Time32ToTime(const std::uint32_t& value, std::time_t& out);
// t - base when that is (as unsigned 64-bit) below 0xFFFFFFFF, else
// 0xFFFFFFFE: times before 2000 and from 2136-02-07 06:28:15 UTC saturate.
void TimeToTime32(std::uint32_t& out, const std::time_t& t);

}  // namespace vbs

#endif  // BASE_DATETIME_H
