// The bracket around every modal run of a plug-in dialog.
#ifndef UI_MODALHANDLER_H
#define UI_MODALHANDLER_H

class QDialog;

// Held for the length of a dialog's modal loop. On this platform the host
// needs no notice of a modal run, so both brackets do nothing.
class ModalHandler {
public:
    ModalHandler() = default;
    virtual ~ModalHandler() = default;
    ModalHandler(const ModalHandler&) = delete;
    ModalHandler& operator=(const ModalHandler&) = delete;

    void BeginModal(void* window);
    void EndModal();
};

// Shows the dialog modally and runs its modal loop inside a ModalHandler;
// answers the dialog's result. An exception that leaves the run is caught,
// written to the system log, hides the dialog and gives QDialog::Rejected.
// Code that runs inside the loop (slots) must guard itself with CallGuarded:
// an exception that reaches Qt's event dispatch ends the process.
int RunModal(QDialog& dialog);

#endif  // UI_MODALHANDLER_H
