// The plug-in's one message box: a header picture, a word-wrapped text and
// an OK button.
// The guard differs from the file's name: uic's ui_MessageDialogQt.h takes UI_MESSAGEDIALOGQT_H.
#ifndef PLIMO_UI_MESSAGEDIALOGQT_H
#define PLIMO_UI_MESSAGEDIALOGQT_H

#include "ui/MessageDialog.h"
#include "ui/ReaderMessageDialog.h"

#include <QDialog>

#include <memory>

class QString;
class Ui_FrmMessage;

// Shows one message modally and is then deleted by its caller through either
// interface. The text is always shown as plain text, never as markup. Host
// main thread only.
class MessageDialogQt : public QDialog, public MessageDialog, public ReaderMessageDialog {
    Q_OBJECT

public:
    // Builds the form, sizes the dialog to 490 x 295 and removes the
    // context-help button. No parent window.
    MessageDialogQt();
    ~MessageDialogQt() override;

    // ---- MessageDialog ---------------------------------------------------
    void DisplayMessage(const vbs::StringBase<char>& text, bool useQt) override;
    void DisplayMessage(long long id) override;
    void ShowMsgEncrypting(const vbs::StringBase<char>& reason) override;
    void ShowMsgViewPassword(const vbs::StringBase<char>& reason) override;
    void ShowMsgModifySettings(const vbs::StringBase<char>& reason) override;

    // ---- ReaderMessageDialog -----------------------------------------------
    // Always answers 0: the caller does not try again.
    int ShowMsgOpenDoc(Document& document, const vbs::StringBase<char>& reason) override;
    void CreatedWithNewerVersion(Document& document) override;

    // Shows `text` modally; returns when the author closes the dialog. The
    // text wraps within the dialog's width, breaking a word wider than a line
    // (such as a long path) after its slashes or, where it must, anywhere
    // (the label's text holds zero-width spaces there); the dialog grows in
    // height to show all of it.
    void DisplayMessage(const QString& text);

private:
    // The translated text of message `id`, the reason suffix, shown.
    void DisplayWithReason(unsigned long long id, const vbs::StringBase<char>& reason);

    std::unique_ptr<Ui_FrmMessage> mpUi;
};

#endif  // PLIMO_UI_MESSAGEDIALOGQT_H
