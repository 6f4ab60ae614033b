// Runs acrohost scripts: host actions, one a line.
#ifndef HOST_APP_SCRIPTRUNNER_H
#define HOST_APP_SCRIPTRUNNER_H

#include "host/app/DialogAnswers.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace acrohost {

class HostSession;

// Reads a script line by line and carries out each action on a running
// host. A line that fails (a parse error, a host error, an action that
// cannot be done) is reported on the error stream with the script's name and
// the line number, and the run goes on with the next line.
class ScriptRunner {
public:
    // The session must outlive the runner. Events go to `out`, failures to `err`.
    ScriptRunner(HostSession& session, std::ostream& out, std::ostream& err);

    // Runs every line of `in`; `sourceName` names the script in messages.
    // Answers the number of lines that failed.
    int Run(std::istream& in, const std::string& sourceName);

    // Runs one line (already without its end of line). Answers false when it failed.
    bool RunLine(const std::string& text, const std::string& sourceName, int lineNumber);

    // Ends the run: shuts the session down, then reports on the error stream
    // the dialogs closed for want of an answer meanwhile and every queued
    // answer (of a dialog or a save dialog) that was left unused. Answers
    // their number.
    int Finish();

    // One line per action: its name, its arguments and what it does.
    static std::string ActionHelp();

    // What one action of the table looks like.
    struct Action;

private:
    void Open(const std::vector<std::string>& args);
    void Close(const std::vector<std::string>& args);
    void Docs(const std::vector<std::string>& args);
    void Activate(const std::vector<std::string>& args);
    void Menus(const std::vector<std::string>& args);
    void Toolbar(const std::vector<std::string>& args);
    void Enabled(const std::vector<std::string>& args);
    void Exec(const std::vector<std::string>& args);
    void Press(const std::vector<std::string>& args);
    void AnswerSave(const std::vector<std::string>& args);
    // The dialog-* actions: queue an answer of the kind.
    template <DialogAnswers::Kind kind>
    void Dialog(const std::vector<std::string>& args)
    {
        QueueDialogAnswer(kind, args);
    }
    void Save(const std::vector<std::string>& args);
    void SaveAs(const std::vector<std::string>& args);
    void Link(const std::vector<std::string>& args);
    void AnswerPassword(const std::vector<std::string>& args);
    void ReaderInfo(const std::vector<std::string>& args);
    void SecurityData(const std::vector<std::string>& args);
    void PermissionAnswers(const std::vector<std::string>& args);
    void Idle(const std::vector<std::string>& args);
    void Batch(const std::vector<std::string>& args);
    void BatchParams(const std::vector<std::string>& args);
    void BatchDialog(const std::vector<std::string>& args);
    void BatchProps(const std::vector<std::string>& args);
    void BatchUi(const std::vector<std::string>& args);
    void Unload(const std::vector<std::string>& args);

    static const std::vector<Action>& Actions();
    // Queues a dialog answer from the action's arguments: DIALOG, then the
    // widget when the kind has one, then the value when it has one.
    void QueueDialogAnswer(DialogAnswers::Kind kind, const std::vector<std::string>& args);

    HostSession& mSession;
    std::ostream& mOut;
    std::ostream& mErr;
    std::string mOrigin;  // "script:line: action" of the action that runs
};

}  // namespace acrohost

#endif  // HOST_APP_SCRIPTRUNNER_H
