// The static description of one control-file type: what the header of every
// file of the type must carry, and which versions this program reads.
#ifndef BASE_SETTINGS_CTRLFILETYPE_H
#define BASE_SETTINGS_CTRLFILETYPE_H

#include "base/settings/Guid.h"

#include <cstdint>

namespace vbs {

struct CtrlFileType {
    // ---- Flags ----------------------------------------------------------
    enum Flag : std::int32_t {
        kHeaderOptional = 0x1,    // neither the header topic nor the GUID is required
        kCheckDescription = 0x2,  // the header's description must equal the type's
        kInMemory = 0x10,         // keep the ini text in memory instead of a file
    };

    std::int32_t flags;
    const char* description;  // may be null
    const Guid* typeGuid;     // null: no GUID required or written
    // The newest file version read, and the version written.
    std::uint16_t versionMajor;
    std::uint16_t versionMinor;
    // The oldest file version read.
    std::uint8_t minimumMajor;
    std::uint8_t minimumMinor;

    // Versions compare as one number: major * 65536 + minor.
    std::uint32_t Version() const { return (std::uint32_t(versionMajor) << 16) | versionMinor; }
    std::uint32_t MinimumVersion() const
    {
        return (std::uint32_t(minimumMajor) << 16) | minimumMinor;
    }
};

// The GUIDs of the control-file types; row 0 is the task-file type,
// {00000000-0000-1100-8000-0000C06B5161}.
extern const Guid kCtrlFileTypeGuids[];
extern const unsigned kCtrlFileTypeGuidCount;

// The task files carried out by the plug-in: flags kCheckDescription,
// description "VEXA Plimo Pdf Task File", version 1.0, minimum version 0.0,
// GUID row 0.
extern const CtrlFileType kTaskFileType;

}  // namespace vbs

#endif  // BASE_SETTINGS_CTRLFILETYPE_H
