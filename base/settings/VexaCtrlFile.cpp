/*
 * Opens an ini-style control file through a settings store and checks its header topic against a
 * file type. Init must run before Open, as it supplies the type and sets the store's backend kind
 * and mode. Open hands the file to the store, writes a header when the file is missing and may be
 * created, and then runs CheckHeader, which selects the header topic and passes each item to
 * ReadHeaderItem. AddErrorContext uses the file name and the store's current topic to say where an
 * error arose. Changes still pending are flushed by the destructor.
 */
#include "base/settings/VexaCtrlFile.h"

#include "base/Exception.h"
#include "base/FileException.h"
#include "base/MessageCatalogue.h"
#include "base/Process.h"
#include "base/settings/Parsing.h"

#include <cstdio>

#include <sys/stat.h>

namespace vbs {

const char* const VexaCtrlFile::kHeaderTopic = "VEXAMONT Control File";

namespace {

const int kBackendIniText = 4;
const int kBackendIniFile = 5;
const int kModeMachine = 2;

const int kItemGuid = 1;
const int kItemDescription = 2;
const int kItemVersion = 3;

// Catalogue codes.
const int kVersionTooOld = 1113;
const int kVersionTooNew = 1114;
const int kRegistryNoAccess = 1140;
const int kRegistryNotFoundDetail = 1141;
const int kRegistryBadData = 1142;
const int kRegistryOutOfRange = 1143;
const int kRegistryNotFound = 1144;
const int kItemNoAccess = 1145;
const int kItemBadData = 1146;
const int kItemNotFound = 1147;
const int kValueOutOfRange = 2005;
const int kContextTopic = 55360;
const int kContextTopicKey = 55361;

// An empty path, a folder or a path that stat cannot reach all count as no file, which sends Open
// down its missing-file branch.
bool IsRegularFile(const StringBase<char>& path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Major immediately followed by the minor in two digits: 1.5 -> "105".
StringBase<char> VersionNumberText(std::uint32_t major, std::uint32_t minor)
{
    StringBase<char> text;
    text.AppendNumber(major);
    if (minor < 10)
        text.AppendChar('0');
    text.AppendNumber(minor);
    return text;
}

}  // namespace

VexaCtrlFile::VexaCtrlFile() : mpType(nullptr), mGuidSeen(false), mFileGuid{} {}

VexaCtrlFile::~VexaCtrlFile()
{
    // Destructors are noexcept by default, so an exception leaving this one would end the program.
    try {
        mSettings.Flush();
    } catch (...) {
        // Nothing can be reported from here; the file keeps what it held.
    }
}

void VexaCtrlFile::Init(const CtrlFileType& type)
{
    mpType = &type;
    mSettings.SetWriteBack(false);
    mSettings.SetBackendKind((type.flags & CtrlFileType::kInMemory) ? kBackendIniText
                                                                     : kBackendIniFile);
    mSettings.SetMode(kModeMachine);
}

void VexaCtrlFile::Open(const StringBase<char>& path, int flags)
{
    if (!path.empty())
        mFileName = path;
    if (IsRegularFile(mFileName)) {
        mSettings.SetFile(mFileName);
    } else if (flags & kMustExist) {
        FileException e(kFileNotFound);
        e.SetFileName(mFileName);
        e.SetSystemError(0);
        throw e;
    } else {
        // The store must have its file before the header is written into it. The new header then
        // goes through the same check as a loaded one.
        mSettings.SetFile(mFileName);
        WriteHeader();
    }
    try {
        CheckHeader();
    } catch (Exception& e) {
        e.SetLocation(mFileName);
        throw e;
    }
}

void VexaCtrlFile::CheckHeader()
{
    // Reset so that a second check does not report the GUID of an earlier one. mFileGuid keeps its
    // old value until a new GUID is read, so ask HasFileGuid first.
    mGuidSeen = false;
    // An optional header excuses a missing topic and a missing GUID, but items that are present
    // are still checked.
    const bool optional = mpType && (mpType->flags & CtrlFileType::kHeaderOptional);
    mSettings.SelectTopic(kHeaderTopic);
    if (!mSettings.TopicExists() && !optional)
        throw Exception(kRegistryNotFound, kHeaderTopic);
    ReadHeaderItem(kItemGuid, "Guid");
    ReadHeaderItem(kItemDescription, "Specification");
    ReadHeaderItem(kItemVersion, "Version");
    // A missing GUID has to be caught here, because ReadHeaderItem lets empty values pass.
    if (!mGuidSeen && mpType && mpType->typeGuid && !optional)
        throw Exception(kFileCorrupt, " (no file type GUID specified)");
}

void VexaCtrlFile::ReadHeaderItem(int item, const StringBase<char>& key)
{
    StringBase<char> value;
    if (mSettings.KeyExists(key))
        mSettings.ReadString(key, value);
    if (value.empty())
        return;

    switch (item) {
    case kItemGuid: {
        Guid guid{};
        try {
            Parsing scanner(value.c_str());
            scanner.ReadGuid(guid, Parsing::kGuidBraces);
            scanner.ExpectEnd(Parsing::kSkipBlanks);
        } catch (const Exception&) {
            // Whatever the scanner objected to, including text after the GUID, leaves as the one
            // file-corrupt error.
            throw Exception(kFileCorrupt, " (invalid file type GUID)");
        }
        // Recorded before the comparison, so after a type mismatch the caller can still ask which
        // GUID the file carries.
        mGuidSeen = true;
        mFileGuid = guid;
        if (mpType && mpType->typeGuid && guid != *mpType->typeGuid)
            throw Exception(kFileCorrupt, " (bad file type GUID)");
        break;
    }
    case kItemDescription:
        if (mpType && (mpType->flags & CtrlFileType::kCheckDescription)) {
            const StringBase<char> expected(mpType->description);
            if (value != expected)
                throw Exception(kWrongFileType, StringBase<char>(" \"") + expected + "\"");
        }
        break;
    case kItemVersion: {
        std::uint32_t major = 0;
        std::uint32_t minor = 0;
        try {
            Parsing scanner(value.c_str());
            // Both parts are limited to 16 bits because they are packed into one 32-bit number
            // below.
            major = scanner.ReadDecimal(0, 0xFFFF);
            // The minor part may be left out: "2" reads as 2.0.
            if (scanner.ExpectChar('.', 0))
                minor = scanner.ReadDecimal(0, 0xFFFF);
            scanner.ExpectEnd(Parsing::kSkipBlanks);
        } catch (Exception& e) {
            // Clears the location set during scanning; the bare rethrow then passes on the same
            // exception object with its code unchanged.
            e.SetLocation(StringBase<char>());
            throw;
        }
        // Without a type there is nothing to compare with, so only the syntax of the version has
        // been checked.
        if (!mpType)
            break;
        // With the major in the upper half, one comparison orders by major first and minor second:
        // 1.5 is 0x00010005 and lies below 2.0, 0x00020000. Version() and MinimumVersion() must
        // pack their parts the same way.
        const std::uint32_t version = (major << 16) | minor;
        if (version > mpType->Version())
            throw Exception(kVersionTooNew, VersionNumberText(major, minor));
        // The error names both versions: a 1.5 file under a minimum of 2.0 reports "105" and
        // "200".
        if (version < mpType->MinimumVersion())
            throw Exception(kVersionTooOld, VersionNumberText(major, minor),
                            VersionNumberText(mpType->minimumMajor, mpType->minimumMinor));
        break;
    }
    default:
        break;
    }
}

void VexaCtrlFile::WriteHeader()
{
    try {
        mSettings.SelectTopic(kHeaderTopic);
        TextList lines;
        if (mpType && mpType->typeGuid)
            lines.push_back(StringBase<char>("Guid=") + GuidText(*mpType->typeGuid));
        if (mpType && mpType->description)
            lines.push_back(StringBase<char>("Description=") + mpType->description);
        // A major version of 0 means the type has no version, and the line is left out.
        if (mpType && mpType->versionMajor != 0) {
            StringBase<char> line("Version=");
            line.AppendNumber(static_cast<std::uint32_t>(mpType->versionMajor));
            line.AppendChar('.');
            // The minor is a whole number, not a fraction: 1.5 is written as "1.05", while "1.50"
            // would mean minor 50.
            if (mpType->versionMinor < 10)
                line.AppendChar('0');
            line.AppendNumber(static_cast<std::uint32_t>(mpType->versionMinor));
            lines.push_back(line);
        }
        lines.push_back(StringBase<char>("Encoding=UTF-8"));
        mSettings.SetTopicLines(lines);
    } catch (Exception& e) {
        AddErrorContext(e, nullptr);
        throw;
    }
}

void VexaCtrlFile::AddErrorContext(Exception& e, const char* key)
{
    const std::int64_t code = e.GetCode();
    if (code == kFileNotFound || code == kFolderNotFound || code == kFileAccessDenied)
        return;
    // When the topic itself is missing a key says nothing useful, so the location names the topic
    // only. This must happen before the template is chosen below.
    if (code == kRegistryNotFound)
        key = nullptr;

    const StringBase<char> fileName = FileString::GetFileName(mFileName, true);
    // The topic is whatever the store has selected now, so call this before selecting another one.
    const StringBase<char> topic = mSettings.GetTopicName();
    StringBase<char> format;
    GetMessageText(format, key ? kContextTopicKey : kContextTopic);
    StringBase<char> location;
    location.Format(format.c_str(), fileName.c_str(), topic.c_str(), key);
    e.SetLocation(location);

    // Switches on the code saved at the start, so one call translates once. The resulting codes
    // are not cases here: a second call rewrites the location but leaves the code and its
    // parameters alone.
    switch (code) {
    case kRegistryNoAccess: {
        StringBase<char> error;
        error.AppendNumber(GetLastSystemError());
        e.SetCode(kItemNoAccess);
        e.SetParameter(1, error);
        break;
    }
    case kRegistryNotFoundDetail:
    case kRegistryNotFound:
        e.SetCode(kItemNotFound);
        break;
    case kRegistryBadData: {
        // Taken out before the code changes, then stored as parameter 1 of the new error.
        const StringBase<char> detail = e.GetParameter(3);
        e.SetCode(kItemBadData);
        e.SetParameter(1, detail);
        break;
    }
    case kRegistryOutOfRange: {
        const StringBase<char> detail = e.GetParameter(3);
        e.SetCode(kValueOutOfRange);
        e.SetParameter(1, detail);
        break;
    }
    default:
        break;
    }
}

StringBase<char> VexaCtrlFile::GuidText(const Guid& guid)
{
    char buffer[64];
    // Zero padding fixes the width, so 0x1F in Data1 is written as 0000001F. The text takes 38
    // characters and a NUL, which fits the buffer.
    std::snprintf(buffer, sizeof buffer, "%s%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X%s", "{",
                  static_cast<unsigned>(guid.Data1), static_cast<unsigned>(guid.Data2),
                  static_cast<unsigned>(guid.Data3), guid.Data4[0], guid.Data4[1], guid.Data4[2],
                  guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7], "}");
    return StringBase<char>(buffer);
}

}  // namespace vbs
