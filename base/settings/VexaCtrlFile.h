// A typed control file: an ini file read and written through a settings
// store and identified by its header topic:
//
//   [VEXAMONT Control File]
//   Guid={00000000-0000-1100-8000-0000C06B5161}
//   Description=VEXA Plimo Pdf Task File
//   Version=1.00
//   Encoding=UTF-8
//
// Use: construct, Init with the type, Open; then select topics and read and
// write keys through GetSettings(); the destructor writes back what changed.
// One thread uses a control file at a time.
#ifndef BASE_SETTINGS_VEXACTRLFILE_H
#define BASE_SETTINGS_VEXACTRLFILE_H

#include "base/Exception.h"
#include "base/FileString.h"
#include "base/StringBase.h"
#include "base/settings/CtrlFileType.h"
#include "base/settings/Guid.h"
#include "base/settings/Profiling.h"

namespace vbs {

class VexaCtrlFile {
public:
    // The name of the header topic.
    static const char* const kHeaderTopic;
    // Open flag: the file must exist.
    static const int kMustExist = 0x2000;

    // Empty file name, a store in its initial state, zero GUID, no type.
    VexaCtrlFile();
    // Writes back what changed; a failure to write is swallowed (the
    // destructor never throws).
    virtual ~VexaCtrlFile();
    VexaCtrlFile(const VexaCtrlFile&) = delete;
    VexaCtrlFile& operator=(const VexaCtrlFile&) = delete;

    // Remembers the type (which must outlive this object) and sets the store
    // up: no write-back of defaults, an in-memory text (kInMemory) or an ini
    // file, the machine scope alone.
    void Init(const CtrlFileType& type);

    // Opens `path` (an empty path keeps the name set before). A missing file
    // throws vbs::FileException 1001 naming the file with kMustExist; without it the file is
    // created with a new header, which reaches the disk on the next flush.
    // Then the header is checked; its errors leave with the file's path as
    // their location. Other flags are ignored.
    void Open(const StringBase<char>& path, int flags);

    // Checks the header of the loaded text (run by Open). Throws
    // vbs::Exception: 1144 without header topic (unless the header is
    // optional), 1031 for a GUID that is unreadable, of another type or
    // missing, 1036 for a wrong description, 2005/2020/2022 for an unreadable
    // version, 1114 for a newer and 1113 for an older version.
    virtual void CheckHeader();
    // Checks one header value in the current topic: item 1 the GUID, 2 the
    // description, 3 the version. An empty or missing value passes.
    virtual void ReadHeaderItem(int item, const StringBase<char>& key);
    // Writes the header topic of the type into the store.
    virtual void WriteHeader();

    // Adds the file, the current topic and, when given, the key to an error
    // raised while reading or writing this file, as its location, and turns
    // settings-store codes into file codes (1140 -> 1145, 1141 and 1144 ->
    // 1147, 1142 -> 1146, 1143 -> 2005). Codes 1001, 1002 and 1013 are left
    // alone.
    void AddErrorContext(Exception& e, const char* key);
    // Runs `action` (reads or writes of this file's store) and gives its
    // result; an Exception from it is thrown on with AddErrorContext(e, key)
    // applied. `key` may be null.
    template <typename Action>
    auto WithErrorContext(const char* key, Action action) -> decltype(action())
    {
        try {
            return action();
        } catch (Exception& e) {
            AddErrorContext(e, key);
            throw;
        }
    }

    // The store through which all topics of the file are read and written.
    Profiling& GetSettings() { return mSettings; }
    const FileString& GetFileName() const { return mFileName; }
    const CtrlFileType* GetType() const { return mpType; }
    // Whether the last header check read a valid GUID, and that GUID.
    bool HasFileGuid() const { return mGuidSeen; }
    const Guid& GetFileGuid() const { return mFileGuid; }

    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with upper-case digits.
    static StringBase<char> GuidText(const Guid& guid);

private:
    const CtrlFileType* mpType;
    FileString mFileName;
    Profiling mSettings;
    bool mGuidSeen;
    Guid mFileGuid;
};

}  // namespace vbs

#endif  // BASE_SETTINGS_VEXACTRLFILE_H
