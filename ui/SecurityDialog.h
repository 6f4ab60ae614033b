// The security settings dialog of a document.
#ifndef UI_SECURITYDIALOG_H
#define UI_SECURITYDIALOG_H

class Document;

// Created by the dialog factory for one Show; the caller deletes it through
// this interface.
class SecurityDialog {
public:
    SecurityDialog() = default;
    virtual ~SecurityDialog() = default;
    SecurityDialog(const SecurityDialog&) = delete;
    SecurityDialog& operator=(const SecurityDialog&) = delete;

    // Shows the settings of `document` modally; `editable` allows changing
    // them, `showPasswords` offers to make the passwords visible. The dialog
    // works on a copy and changes `*document` only when the author accepts.
    // True when the author accepted.
    virtual bool Show(Document* document, bool editable, bool showPasswords) = 0;
};

#endif  // UI_SECURITYDIALOG_H
