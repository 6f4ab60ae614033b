// The permissions and compatibility dialog of a document.
#ifndef UI_PERMISSIONSDIALOG_H
#define UI_PERMISSIONSDIALOG_H

class Document;

// Shown for one Show call and then deleted through this interface.
class PermissionsDialog {
public:
    PermissionsDialog() = default;
    virtual ~PermissionsDialog() = default;
    PermissionsDialog(const PermissionsDialog&) = delete;
    PermissionsDialog& operator=(const PermissionsDialog&) = delete;

    // Shows the permissions and the compatibility level of `document`
    // modally; `editable` allows changing them. The dialog works on a copy
    // and never writes `*document`: the caller takes the author's changes
    // from that copy (PermissionsDialogQt::WorkingCopy). True when the author
    // accepted.
    virtual bool Show(Document* document, bool editable) = 0;
};

#endif  // UI_PERMISSIONSDIALOG_H
