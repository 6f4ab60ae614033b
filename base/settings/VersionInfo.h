// The display texts of a module's version for an about box: the version, the
// version with its release date, both with the build number, and a copyright
// line. Words and templates come from the message catalogue, so a language
// module can translate them; a text the catalogue lacks gives an empty part.
#ifndef BASE_SETTINGS_VERSIONINFO_H
#define BASE_SETTINGS_VERSIONINFO_H

#include "base/StringBase.h"

namespace vbs {

class VersionInfo {
public:
    // Catalogue codes of the copyright templates: one year ("%1") and a range
    // of years ("%1" first, "%2" last).
    static const int kCopyrightOneYear = 55328;
    static const int kCopyrightYears = 55329;
    // The maker's name that ends the copyright line.
    static const char* const kCompanyName;

    // Fills all five texts. A year of 99 or less means 2000 + year; a first
    // copyright year below 70 means 2000 + it, 70 to 99 means 1900 + it. A
    // month below 1 means no date: the dated texts equal the undated ones and
    // the copyright line stays empty. The month is written by its catalogue
    // name for 1 to 12 and in decimal otherwise.
    VersionInfo(int major, int minor, int build, int stageCode, int year, short month, short day,
                int firstCopyrightYear);

    // Fills the version and the version with build: major, ".", minor in at
    // least two digits, then for stage codes 1-399 the stage word
    // (Concept/Alpha/Beta/Gamma by hundreds) and " (Level n)", for 501-526
    // one letter "a" to "z", for other codes nothing; the build as
    // " (Build<n>)" when it is not 0.
    void SetVersion(int major, int minor, int build, int stageCode);

    const StringBase<char>& GetVersion() const { return mVersion; }
    const StringBase<char>& GetDatedVersion() const { return mDatedVersion; }
    const StringBase<char>& GetVersionWithBuild() const { return mVersionWithBuild; }
    const StringBase<char>& GetDatedVersionWithBuild() const { return mDatedVersionWithBuild; }
    const StringBase<char>& GetCopyright() const { return mCopyright; }

private:
    StringBase<char> mVersion;
    StringBase<char> mDatedVersion;
    StringBase<char> mVersionWithBuild;
    StringBase<char> mDatedVersionWithBuild;
    StringBase<char> mCopyright;
};

}  // namespace vbs

#endif  // BASE_SETTINGS_VERSIONINFO_H
