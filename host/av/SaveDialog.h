// The host's save dialog: answered from the script, else asked on the
// terminal, else cancelled. With the warn-on-replace flag, an existing file
// is chosen only when the answer says to replace it or a person on the
// terminal confirms; otherwise the dialog is cancelled.
#ifndef HOST_AV_SAVEDIALOG_H
#define HOST_AV_SAVEDIALOG_H

#include "sdk/AVTypes.h"

#include <deque>
#include <iosfwd>
#include <string>
#include <vector>

namespace acrohost {

class SaveDialog {
public:
    // `out` shows the dialog's lines; with `askTerminal` a dialog without a
    // queued answer asks on standard input when that is a terminal.
    SaveDialog(std::ostream& out, bool askTerminal);

    // The answer of the next dialog: a path, or an empty text for a cancel;
    // `replace` confirms replacing the file when it exists. `origin` says
    // where it was given, for the report of unused answers.
    void QueueAnswer(const std::string& pathOrEmpty, bool replace = false,
                     const std::string& origin = std::string());
    size_t QueuedAnswers() const { return mAnswers.size(); }
    // Removes the answers that no dialog took and answers their origins.
    std::vector<std::string> TakeUnused();

    // Shows the dialog (one line with its filters) and answers the chosen
    // path, made absolute, or an empty text when it was cancelled. Raises
    // kErrAVBadRecord for parameters whose size is too small.
    std::string Ask(const AVOpenSaveDialogParamsRec* params);

private:
    bool CanAskTerminal() const;
    std::string AskTerminal();
    bool ConfirmReplaceOnTerminal(const std::string& path);

    std::ostream& mOut;
    bool mAskTerminal;
    struct Queued {
        std::string answer;  // empty: cancel
        bool replace = false;
        std::string origin;
    };
    std::deque<Queued> mAnswers;
};

}  // namespace acrohost

#endif  // HOST_AV_SAVEDIALOG_H
