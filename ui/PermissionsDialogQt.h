// The permissions and compatibility dialog: the compatibility level and what
// readers of the protected document may do (print, change, copy, read aloud).
// The guard differs from the file's name: uic's ui_PermissionsDialogQt.h takes UI_PERMISSIONSDIALOGQT_H.
#ifndef PLIMO_UI_PERMISSIONSDIALOGQT_H
#define PLIMO_UI_PERMISSIONSDIALOGQT_H

#include "plugin/Document.h"
#include "ui/PermissionsDialog.h"

#include <QDialog>

#include <memory>

class Ui_FrmPermissions;

// Edits Permissions and AcrobatVersion of a working copy of a Document. The
// security dialog constructs it as a local object; the dialog factory can
// create it as well. Host main thread only.
//
// The permission bits the dialog owns (every other bit of Permissions is kept
// as it is found):
//   printing       0x804: none, 0x4 low resolution, 0x804 high resolution
//   changes        0x568: none, 0x440 pages, 0x140 forms and signing,
//                         0x160 also comments, 0x168 anything but extracting
//   copying        0x10
//   accessibility  0x200 (always set while copying is allowed)
class PermissionsDialogQt : public QDialog, public PermissionsDialog {
    Q_OBJECT

public:
    // Builds the form and fills the three lists; no context-help button, no
    // parent window. The printing and changes lists are sized by a few
    // characters, not by their longest entries, so that the dialog keeps near
    // its form's width in every language; their open lists are as wide as
    // their longest entry, and the closed ones show the chosen entry
    // shortened with an ellipsis where it must be, and in full as tool tip.
    PermissionsDialogQt();
    ~PermissionsDialogQt() override;

    // Copies `*document` into the working copy, shows it and runs the modal
    // loop. True when the author closed the dialog with OK; only then has the
    // working copy changed. `*document` itself is never written: the caller
    // takes the result from WorkingCopy(). `editable` is recorded; every
    // control stays available either way.
    bool Show(Document* document, bool editable) override;

    // The settings as the dialog leaves them.
    const Document& WorkingCopy() const { return mWorkingCopy; }

    // Stores the controls into the working copy and closes with Accepted. A
    // compatibility level that no entry holds stays unless the author chose
    // an entry.
    void accept() override;

private slots:
    // While copying is allowed, text access is allowed too and cannot be
    // turned off; otherwise it can, and keeps its tick.
    void copying_clicked();

private:
    Document mWorkingCopy;
    bool mEditable = false;
    std::unique_ptr<Ui_FrmPermissions> mpUi;
};

#endif  // PLIMO_UI_PERMISSIONSDIALOGQT_H
