// Error codes of the viewer layer (system 7 of the host's error codes).
#ifndef HOST_AV_VIEWERERRORS_H
#define HOST_AV_VIEWERERRORS_H

#include "sdk/ASTypes.h"

#include <string>

namespace acrohost {

class HostError;

enum ViewerErrorCode : ASErrorCode {
    kErrAVBadHandle = 0x00070001,    // a viewer handle the host does not know (or no longer)
    kErrAVNoDocument = 0x00070002,   // the call needs an open document
    kErrAVBadIcon = 0x00070003,      // icon data the host cannot read
    kErrAVNoHandler = 0x00070004,    // no command handler of that name
    kErrAVBadRecord = 0x00070005,    // a record whose size field is too small
    kErrAVNoViewer = 0x00070006      // a viewer call while the viewer is not running
};

// Registers the texts of the codes above with the host's error table.
void RegisterViewerErrorTexts();

// A code as the host shows it: "0x" and eight upper-case hex digits.
std::string CodeText(ASErrorCode code);
// A host error as the host reports it: its text, then " (code 0x...)".
std::string ErrorReport(const HostError& error);

}  // namespace acrohost

#endif  // HOST_AV_VIEWERERRORS_H
