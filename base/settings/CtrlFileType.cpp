/*
 * Defines the constant tables that describe control-file types; the task type points at row 0 of
 * the GUID table above it.
 */
#include "base/settings/CtrlFileType.h"

namespace vbs {

const Guid kCtrlFileTypeGuids[] = {
    {0x00000000, 0x0000, 0x1100, {0x80, 0x00, 0x00, 0x00, 0xC0, 0x6B, 0x51, 0x61}},
};

const unsigned kCtrlFileTypeGuidCount = sizeof kCtrlFileTypeGuids / sizeof kCtrlFileTypeGuids[0];

const CtrlFileType kTaskFileType = {
    CtrlFileType::kCheckDescription, "VEXA Plimo Pdf Task File", &kCtrlFileTypeGuids[0], 1, 0, 0, 0,
};

}  // namespace vbs
