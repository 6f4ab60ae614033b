// The security settings dialog: the way to the permissions and compatibility
// dialog, and the document's user and owner passwords, shown on request.
// The guard differs from the file's name: uic's ui_SecurityDialogQt.h takes UI_SECURITYDIALOGQT_H.
#ifndef PLIMO_UI_SECURITYDIALOGQT_H
#define PLIMO_UI_SECURITYDIALOGQT_H

#include "plugin/Document.h"
#include "ui/SecurityDialog.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;
class Ui_FrmSecurity;

// Created by the dialog factory for one Show and deleted by the caller
// through the SecurityDialog interface. Works on a copy of the caller's
// Document. Host main thread only.
//
// Each password row is hidden (the field disabled, masked, holding
// "NoNoNo"; the button's property "Vexa:PwdVisible" false) or shown (the
// field enabled, read-only, in clear; the button reads "Hide", the property
// is true). Whichever way the dialog closes, both rows are hidden again, so
// that no password stays in a widget while the caller goes on.
class SecurityDialogQt : public QDialog, public SecurityDialog {
    Q_OBJECT

public:
    // Builds the form with both rows hidden and the first page current; sized
    // 615 x 598, no context-help button, no parent window.
    SecurityDialogQt();
    ~SecurityDialogQt() override;

    // Runs the dialog modally on a copy of `*document`. With `editable` or
    // `showPasswords` false the view buttons are disabled. True when the
    // author closed it with OK: `*document` then holds the working copy;
    // otherwise `*document` is untouched.
    bool Show(Document* document, bool editable, bool showPasswords) override;

    // OK: when editable, recomputes the working copy's settings version;
    // closes with Accepted.
    void accept() override;

private slots:
    // "&Set": the permissions dialog on the working copy; its copy comes
    // back whatever the author chose (after Cancel it is unchanged).
    void viewPermissions_clicked();
    void viewOwner_clicked();
    void viewUser_clicked();

private:
    // Hidden row: asks the password source for the row's password and shows
    // it, or on failure stays hidden and shows message 23 with the reason.
    // Shown row: hides it without asking.
    void ViewPwd(QPushButton* button, QLineEdit* field, bool owner);
    // Puts the row into its hidden state.
    void HidePwd(QPushButton* button, QLineEdit* field);
    // Disables both view buttons unless the dialog is editable and offers
    // the passwords.
    void ViewData();
    // Recomputes the working copy's settings version.
    void StoreData();

    Document mWorkingCopy;
    bool mEditable = false;
    std::unique_ptr<Ui_FrmSecurity> mpUi;
    bool mShowPasswords = false;
};

#endif  // PLIMO_UI_SECURITYDIALOGQT_H
