#include "base/settings/VersionInfo.h"

#include "base/MessageCatalogue.h"

#include <cstdint>

namespace vbs {

const char* const VersionInfo::kCompanyName = "VEXAMONT";

namespace {

const int kMonthNames = 55312;     // "JanFeb...Dec"
const int kDatedVersion = 55314;   // "Version %1 of %2"
const int kLevel = 55315;          // "Level"
const int kFirstStage = 55316;     // "Concept", then Alpha, Beta, Gamma
const int kBuild = 55320;          // "Build"
const int kDateFormat = 55321;     // "%2/%3/%1"
const char kDefaultDateFormat[] = "%1-%2-%3";

// The catalogue text of `code`, empty when it has none.
StringBase<char> Text(int code)
{
    StringBase<char> text;
    GetMessageText(text, code);
    return text;
}

StringBase<char> Decimal(std::int64_t value)
{
    StringBase<char> text;
    text.AppendNumber(value);
    return text;
}

// At least two digits, with a leading zero.
StringBase<char> TwoDigits(std::int64_t value)
{
    StringBase<char> text;
    if (value >= 0 && value < 10)
        text.AppendChar('0');
    text.AppendNumber(value);
    return text;
}

}  // namespace

VersionInfo::VersionInfo(int major, int minor, int build, int stageCode, int year, short month,
                         short day, int firstCopyrightYear)
{
    // Has to come first, since the dated texts below are built from mVersion.
    SetVersion(major, minor, build, stageCode);
    if (month < 1) {
        mDatedVersion = mVersion;
        mDatedVersionWithBuild = mVersionWithBuild;
        return;
    }
    // 24 becomes 2024, while a full year such as 1999 stays as it is.
    if (year <= 99)
        year += 2000;
    // 69 becomes 2069, 70 becomes 1970 and 95 becomes 1995; from 100 on the year is taken as
    // given.
    if (firstCopyrightYear < 70)
        firstCopyrightYear += 2000;
    else if (firstCopyrightYear <= 99)
        firstCopyrightYear += 1900;

    // The month's name only when the catalogue text has it; any other month
    // is written in decimal, so no text is ever read past its end.
    const StringBase<char> names = Text(kMonthNames);
    // Names are three characters each: month 3 starts at offset 6 and needs a text of at least 9
    // characters. The month is at least 1 here, so the subtraction cannot go negative.
    const std::size_t offset = static_cast<std::size_t>(month - 1) * 3;
    const StringBase<char> monthText =
        (month <= 12 && names.size() >= offset + 3) ? StringBase<char>(names.substr(offset, 3))
                                                     : Decimal(month);
    // Year, month and day are always passed as parameters 1, 2 and 3, and the template sets their
    // order. March 5, 2024 gives "2024-Mar-05" with the default and "Mar/05/2024" with "%2/%3/%1".
    StringBase<char> format = Text(kDateFormat);
    if (format.empty())
        format = kDefaultDateFormat;
    const StringBase<char> yearText = Decimal(year);
    const StringBase<char> dayText = TwoDigits(day);
    StringBase<char> date;
    date.Format(format.c_str(), yearText.c_str(), monthText.c_str(), dayText.c_str());

    const StringBase<char> dated = Text(kDatedVersion);
    mDatedVersion.Format(dated.c_str(), mVersion.c_str(), date.c_str());

    mDatedVersionWithBuild = mDatedVersion;
    mDatedVersionWithBuild += " (";
    mDatedVersionWithBuild += Text(kBuild);
    mDatedVersionWithBuild += " ";
    mDatedVersionWithBuild.AppendNumber(static_cast<std::int64_t>(build));
    mDatedVersionWithBuild += ")";

    const StringBase<char> first = Decimal(firstCopyrightYear);
    // Both years have been widened by now, so 24 and 2024 count as the same year and give the
    // one-year form.
    if (firstCopyrightYear == year) {
        mCopyright.Format(Text(kCopyrightOneYear).c_str(), yearText.c_str());
    } else {
        mCopyright.Format(Text(kCopyrightYears).c_str(), first.c_str(), yearText.c_str());
    }
    // Without a catalogue template the line stays empty instead of showing the name alone.
    if (!mCopyright.empty()) {
        mCopyright += " ";
        mCopyright += kCompanyName;
    }
}

void VersionInfo::SetVersion(int major, int minor, int build, int stageCode)
{
    mVersion.clear();
    mVersion.AppendNumber(static_cast<std::int64_t>(major));
    mVersion += ".";
    mVersion += TwoDigits(minor);
    // The hundreds choose the word and the rest is the level: version 1.2 with code 205 takes the
    // third word, Beta, and gives "1.02Beta (Level 5)".
    if (stageCode >= 1 && stageCode <= 399) {
        mVersion += Text(kFirstStage + stageCode / 100);
        mVersion += " (";
        mVersion += Text(kLevel);
        mVersion += " ";
        mVersion.AppendNumber(static_cast<std::int64_t>(stageCode % 100));
        // Code 501 gives "a", so version 1.2 with 503 becomes "1.02c".
        mVersion += ")";
    } else if (stageCode >= 501 && stageCode <= 526) {
        mVersion.AppendChar(static_cast<char>('a' + (stageCode - 501)));
    }
    // Copied before the build is added, so mVersion itself stays without it.
    mVersionWithBuild = mVersion;
    if (build != 0) {
        mVersionWithBuild += " (";
        mVersionWithBuild += Text(kBuild);
        mVersionWithBuild.AppendNumber(static_cast<std::int64_t>(build));
        mVersionWithBuild += ")";
    }
}

}  // namespace vbs
