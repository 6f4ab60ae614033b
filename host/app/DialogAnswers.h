// Answers for the modal Qt dialogs that plug-ins show inside the host, given
// by a script before the action that opens them, and applied as a person
// would: by the object names of the dialog and of its widgets.
#ifndef HOST_APP_DIALOGANSWERS_H
#define HOST_APP_DIALOGANSWERS_H

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace acrohost {

// Watches the active modal widget of the process's QApplication, whoever
// created it and whenever (a plug-in creates it at load). A timer of the
// host's own runs inside the dialog's modal event loop and applies the
// queued answers one after the other, each from the event loop, so that an
// answer that opens a nested dialog leaves the watcher free for that one.
//
// Under a platform without a display ("offscreen", "minimal") a dialog that
// stays open with no answer left for the timeout is closed as by Escape
// (reject) and recorded as a failure; with a display, a person answers it.
// An answer that cannot be carried out is a failure too and closes the
// dialog. One instance at a time is active: the last one constructed.
class DialogAnswers {
public:
    // What an answer does to its dialog.
    enum class Kind {
        Click,    // click the button `widget`
        Tick,     // tick the check box, radio button or checkable group box `widget`
        Untick,   // untick it
        Choose,   // choose the entry `value` of the combo box or list `widget`
        Type,     // replace the text of the line edit `widget` by `value`
        Print,    // print the dialog's title, name and visible texts
        Picture,  // save a picture of the dialog to the PNG file `value`
    };

    struct Answer {
        Kind kind = Kind::Print;
        std::string dialog;  // the dialog's object name; "*" takes any dialog
        std::string widget;  // the widget's object name (or, for a button, more; see Click)
        std::string value;   // the entry, the text to type (never shown) or the file
        std::string origin;  // where it was queued, for messages ("script.txt:3: dialog-click")
    };

    // Events (a dialog shown, an answer applied, printouts) go to `out`.
    // `timeoutMs` is the wait of a dialog without an answer under a platform
    // without a display.
    DialogAnswers(std::ostream& out, long timeoutMs);
    // Stops watching.
    ~DialogAnswers();
    DialogAnswers(const DialogAnswers&) = delete;
    DialogAnswers& operator=(const DialogAnswers&) = delete;

    // Adds an answer at the end of the queue. A dialog takes the first
    // queued answer with its name (or "*"), then the next, while it is open.
    void Queue(Answer answer);
    size_t Queued() const;

    // The failures recorded since the last call, each a complete message
    // that names the dialog (and the answer's origin). Clears them.
    std::vector<std::string> TakeFailures();
    // Removes the answers that no dialog took and answers a message for each.
    std::vector<std::string> TakeUnused();

    // How an answer reads in messages: "click okButton", "type into
    // nameLineEdit" (never with the text typed).
    static std::string Describe(const Answer& answer);

    struct Members;

private:
    std::unique_ptr<Members> m;
};

}  // namespace acrohost

#endif  // HOST_APP_DIALOGANSWERS_H
