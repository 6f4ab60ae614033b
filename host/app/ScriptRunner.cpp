/*
 * Runs a script of host actions line by line against one HostSession and tells which lines failed.
 * Run reads a line; RunLine splits it, finds its row in the Actions table, checks the argument
 * count and calls the row's method. The methods report failure by exceptions, which RunLine turns
 * into messages on mErr, and calls into the host or its plug-ins mostly go through
 * HostSession::Guard. Answers for dialogs are queued by one line and used by a later one, so the
 * order of lines matters. Finish belongs after the last Run, since it shuts the session down and
 * counts the answers left over.
 */
#include "host/app/ScriptRunner.h"

#include "host/app/HostOptions.h"
#include "host/app/HostSession.h"
#include "host/app/ScriptLine.h"
#include "host/av/Viewer.h"
#include "host/av/ViewerErrors.h"
#include "host/core/Atoms.h"
#include "host/core/HostCalls.h"
#include "host/core/HostError.h"
#include "host/core/HostObjects.h"
#include "host/core/WipeText.h"
#include "host/pd/HostDoc.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace acrohost {

// One row of the action table, read by both RunLine and ActionHelp: a new action needs a row in
// Actions() and a method with the signature of run. RunLine checks minArgs and maxArgs before it
// calls run, which is why the methods index args without testing its size. Lowering minArgs in a
// row means adding that test to the method.
struct ScriptRunner::Action {
    const char* name;
    const char* arguments;  // as shown in the help
    int minArgs;
    int maxArgs;            // -1: no limit
    const char* help;
    void (ScriptRunner::*run)(const std::vector<std::string>& args);
};

namespace {

// An action that cannot be carried out; the message says why.
class ActionFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a number from 0 to `largest`, or throws with `what` in front of ReadCount's reason: "idle
// -1" fails with: round count "-1" is out of range (0 to 1000000).
long ParseCount(const std::string& text, const char* what, long largest)
{
    long value = 0;
    std::string why;
    if (!ReadCount(text, largest, value, why))
        throw ActionFailure(std::string(what) + " " + why);
    return value;
}

}  // namespace

// The table is built on the first call and then kept. RunLine compares the word with the whole
// table without stopping at a match, so names must differ: of two equal ones the later row would
// win. The dialog-* rows share the template Dialog and differ in its Kind argument.
const std::vector<ScriptRunner::Action>& ScriptRunner::Actions()
{
    static const std::vector<Action> actions = {
        {"open", "PATH", 1, 1, "open a file through the host's (replaceable) open method", &ScriptRunner::Open},
        {"close", "", 0, 0, "close the active document", &ScriptRunner::Close},
        {"docs", "", 0, 0, "list the open documents with their numbers; the active one is marked",
         &ScriptRunner::Docs},
        {"activate", "N", 1, 1, "make document N of the list the active one", &ScriptRunner::Activate},
        {"menus", "", 0, 0, "list the menus and their items with their enabled states", &ScriptRunner::Menus},
        {"toolbar", "", 0, 0, "list the tool buttons with their enabled states", &ScriptRunner::Toolbar},
        {"enabled", "NAME", 1, 1, "tell whether the menu item or tool button NAME is enabled", &ScriptRunner::Enabled},
        {"exec", "MENU-ITEM-NAME", 1, 1, "choose a menu item (when it is enabled)", &ScriptRunner::Exec},
        {"press", "BUTTON-NAME", 1, 1, "press a tool button (when it is enabled)", &ScriptRunner::Press},
        {"answer-save", "PATH|cancel [replace]", 1, 2,
         "the answer of the next save dialog (without one the terminal is asked; without a "
         "terminal it is a cancel); an existing PATH is replaced only with replace, else the "
         "dialog cancels",
         &ScriptRunner::AnswerSave},
        {"dialog-click", "DIALOG BUTTON", 2, 2,
         "when the modal dialog DIALOG is open, click its button BUTTON (an object name, a "
         "standard button's name such as ok or cancel, or the button's text)",
         &ScriptRunner::Dialog<DialogAnswers::Kind::Click>},
        {"dialog-tick", "DIALOG BOX", 2, 2,
         "when DIALOG is open, tick its check box, radio button or checkable group box BOX",
         &ScriptRunner::Dialog<DialogAnswers::Kind::Tick>},
        {"dialog-untick", "DIALOG BOX", 2, 2, "when DIALOG is open, untick BOX",
         &ScriptRunner::Dialog<DialogAnswers::Kind::Untick>},
        {"dialog-choose", "DIALOG LIST ENTRY", 3, 3,
         "when DIALOG is open, choose an entry of its combo box or list LIST: ENTRY is the shown "
         "(translated) text, #N the Nth entry (from #1), or =VALUE the entry whose value is VALUE "
         "(dialog-print shows the values)",
         &ScriptRunner::Dialog<DialogAnswers::Kind::Choose>},
        {"dialog-type", "DIALOG FIELD TEXT", 3, 3,
         "when DIALOG is open, replace the text of its line edit FIELD by TEXT (never printed)",
         &ScriptRunner::Dialog<DialogAnswers::Kind::Type>},
        {"dialog-print", "DIALOG", 1, 1,
         "when DIALOG is open, print its object name, title and visible widgets with their "
         "texts: labels, buttons, box states, list entries and the chosen ones (a line edit only "
         "as empty or filled)",
         &ScriptRunner::Dialog<DialogAnswers::Kind::Print>},
        {"dialog-picture", "DIALOG PNG-FILE", 2, 2, "when DIALOG is open, save a picture of it to PNG-FILE",
         &ScriptRunner::Dialog<DialogAnswers::Kind::Picture>},
        {"save", "", 0, 0, "save the active document (the host's replaceable save method)", &ScriptRunner::Save},
        {"saveas", "[PATH]", 0, 1,
         "save the active document as PATH (save as with parameters), or without PATH through "
         "the save-as method and its save dialog",
         &ScriptRunner::SaveAs},
        {"link", "PATH", 1, 1, "the active document performs a link action to the file PATH (a relative PATH is taken from the document's folder)", &ScriptRunner::Link},
        {"answer-password", "FILE|cancel", 1, 1,
         "the answer of the next host password dialog: the password on the first line of FILE "
         "(never printed), or a cancel (without an answer the dialog is cancelled)",
         &ScriptRunner::AnswerPassword},
        {"reader-info", "", 0, 0,
         "what a reader sees of the active document: its file, pages, encryption and the "
         "permissions the host grants",
         &ScriptRunner::ReaderInfo},
        {"security-data", "", 0, 0,
         "whether the password fields of the active document's security data hold a password "
         "(never what they hold)",
         &ScriptRunner::SecurityData},
        {"permission-answers", "pending|security", 1, 1,
         "from now on every permission request answers \"pending\", or as the document's "
         "security says (the default)",
         &ScriptRunner::PermissionAnswers},
        {"idle", "N", 1, 1,
         "N idle rounds (0 to 1000000); each moves the host clock on to the next time an idle procedure is "
         "due (at least one tick of 1/60 s) and runs every procedure due then",
         &ScriptRunner::Idle},
        {"batch", "COMMAND-NAME OUTDIR FILE...", 3, -1,
         "run a batch sequence of the command over the files, then save each document into OUTDIR under its "
         "name (never over an input or an earlier output of the sequence); fails when a document was not saved",
         &ScriptRunner::Batch},
        {"batch-params", "COMMAND-NAME KEY=INTEGER...", 2, -1,
         "set the parameters of the command (its global one) to a cabinet of these integers "
         "(decimal, or hexadecimal with 0x), then print them",
         &ScriptRunner::BatchParams},
        {"batch-dialog", "COMMAND-NAME", 1, 1,
         "run the settings dialog of the command (queue its answers first), then print its "
         "answer and the parameters",
         &ScriptRunner::BatchDialog},
        {"batch-props", "COMMAND-NAME [KEY...]", 1, -1,
         "print the properties of the command: the KEYs asked for, or all of them",
         &ScriptRunner::BatchProps},
        {"batch-ui", "interactive|silent", 1, 1,
         "the UI policy of the command in later batch runs and settings dialogs (interactive at the start)",
         &ScriptRunner::BatchUi},
        {"unload", "", 0, 0, "unload every plug-in", &ScriptRunner::Unload},
    };
    return actions;
}

// Lays the table out in two columns: the action with its arguments at the left, its help from
// column 22 on, wrapped at 79 characters.
std::string ScriptRunner::ActionHelp()
{
    constexpr size_t kIndent = 22;
    constexpr size_t kWidth = 79;
    std::ostringstream out;
    for (const Action& a : Actions()) {
        std::string head = std::string("  ") + a.name;
        if (*a.arguments)
            head += std::string(" ") + a.arguments;
        out << head;
        size_t column = head.size();
        // A head of 22 or more characters gets a line of its own, and column goes back to 0 so
        // that kIndent - column cannot wrap below zero. A shorter head is padded: "  open PATH"
        // has 11 characters, so 11 blanks follow.
        if (column >= kIndent) {
            out << "\n";
            column = 0;
        }
        // The help text, word-wrapped into its column.
        std::istringstream words(a.help);
        std::string word;
        bool lineStart = true;
        out << std::string(kIndent - column, ' ');
        column = kIndent;
        while (words >> word) {
            // The 1 is the blank before the word: at column 70 a word of 8 characters just fits
            // (79), while one of 9 moves to the next line. The first word of a line is written
            // whatever its length, so an overlong word does not leave an empty line before it.
            if (!lineStart && column + 1 + word.size() > kWidth) {
                out << "\n" << std::string(kIndent, ' ');
                column = kIndent;
                lineStart = true;
            }
            if (!lineStart) {
                out << ' ';
                ++column;
            }
            out << word;
            column += word.size();
            lineStart = false;
        }
        out << "\n";
    }
    return out.str();
}

// The session and the streams cannot be copied; the runner works on the caller's own objects,
// which must outlive it.
ScriptRunner::ScriptRunner(HostSession& session, std::ostream& out, std::ostream& err)
    : mSession(session), mOut(out), mErr(err)
{
}

namespace {

// Reads one line as std::getline does, into a text that leaves no copy of
// itself behind when it grows (AppendSecret): the line may hold what
// dialog-type types.
bool ReadScriptLine(std::istream& in, std::string& line)
{
    // The caller passes the same string for each line, so the previous line has to go first.
    WipeText(line);
    // The true keeps the sentry from skipping leading white space. Skipping would swallow empty
    // lines as well and throw off the line numbers that Run counts.
    std::istream::sentry ready(in, true);
    if (!ready)
        return false;
    std::streambuf* buffer = in.rdbuf();
    bool any = false;
    for (;;) {
        const std::streambuf::int_type c = buffer->sbumpc();
        if (std::streambuf::traits_type::eq_int_type(c, std::streambuf::traits_type::eof())) {
            // A last line without a newline still counts: "a\nb" gives a, then b with eofbit
            // alone, and the next call ends at the sentry. When nothing was read failbit is set
            // too, so "a\n" gives one line and not an empty second one.
            in.setstate(any ? std::ios::eofbit : std::ios::eofbit | std::ios::failbit);
            return any;
        }
        any = true;
        if (std::streambuf::traits_type::to_char_type(c) == '\n')
            return true;
        AppendSecret(line, std::streambuf::traits_type::to_char_type(c));
    }
}

// Wipes the words of a line when they go.
struct WipedWords {
    // A reference, as the caller's own strings have to be wiped. The guard must be declared after
    // the vector, so that it is destroyed while the strings still exist.
    std::vector<std::string>& words;
    ~WipedWords()
    {
        for (std::string& w : words)
            WipeText(w);
    }
};

}  // namespace

// Goes on after a failing line; the result is the number of lines that failed, 0 when the whole
// script went through. The session stays open afterwards, so the caller still has to call Finish,
// which has a count of its own.
int ScriptRunner::Run(std::istream& in, const std::string& sourceName)
{
    int failures = 0;
    int lineNumber = 0;
    SecretText text;
    while (ReadScriptLine(in, text.text)) {
        // Blank and comment lines count as well, so the number in a message is the line's place in
        // the source.
        ++lineNumber;
        if (!RunLine(text.text, sourceName, lineNumber))
            ++failures;
    }
    return failures;
}

// Answers true when the line did its work or had none to do, and false after at least one message
// on mErr. Exceptions of the action end here, so that a bad line does not stop the lines after it.
bool ScriptRunner::RunLine(const std::string& text, const std::string& sourceName, int lineNumber)
{
    const std::string where = sourceName + ":" + std::to_string(lineNumber) + ": ";
    std::vector<std::string> words;
    // Stands directly after words so that each return below, and an exception too, wipes them.
    const WipedWords wipeWords{words};
    std::string error;
    if (!SplitScriptLine(text, words, error)) {
        mErr << where << error << "\n";
        return false;
    }
    // A blank line, or one with nothing but a comment, has no words and is a success. Past this
    // point words[0] exists.
    if (words.empty())
        return true;
    const Action* action = nullptr;
    for (const Action& a : Actions()) {
        if (words[0] == a.name)
            action = &a;
    }
    if (!action) {
        mErr << where << "unknown action \"" << words[0] << "\" (acrohost --help lists them)\n";
        return false;
    }
    std::vector<std::string> args(words.begin() + 1, words.end());
    // args holds copies of the words, so it needs a wipe of its own.
    const WipedWords wipeArgs{args};
    const int count = static_cast<int>(args.size());
    // With maxArgs -1 only the lower bound holds: "batch NAME OUT" has 2 arguments, fewer than the
    // 3 that batch needs, and is refused here, while 50 files pass.
    if (count < action->minArgs || (action->maxArgs >= 0 && count > action->maxArgs)) {
        mErr << where << "wrong number of arguments; usage: " << action->name
             << (*action->arguments ? " " : "") << action->arguments << " - " << action->help << "\n";
        return false;
    }
    // Text still in the buffer comes out before anything that the action or a plug-in writes to
    // another stream.
    mOut.flush();
    mOrigin = where + words[0];
    bool ok = true;
    // HostErrorReport derives from std::exception, so its handler must come first or the words
    // "host error" would be lost. The last handler takes types outside std::exception, which would
    // otherwise leave Run and end the script.
    try {
        (this->*action->run)(args);
    } catch (const HostSession::HostErrorReport& e) {
        mErr << where << words[0] << ": host error: " << e.what() << "\n";
        ok = false;
    } catch (const std::exception& e) {  // ActionFailure among them
        mErr << where << words[0] << ": " << e.what() << "\n";
        ok = false;
    } catch (...) {
        mErr << where << words[0] << ": an exception of unknown type left the action\n";
        ok = false;
    }
    // Failures that DialogAnswers has collected are told under the line that was running, not the
    // one that queued the answer. They fail that line even when its action returned normally.
    for (const std::string& failure : mSession.GetDialogs().TakeFailures()) {
        mErr << where << words[0] << ": " << failure << "\n";
        ok = false;
    }
    mOut.flush();
    return ok;
}

// Ends the session, then counts what went wrong or was left over: a shutdown that throws is one
// failure, and each dialog failure and each unused answer is one more. An answer left over fails
// the run because the dialog that the script prepared for did not take it.
int ScriptRunner::Finish()
{
    int failures = 0;
    try {
        // Comes before the leftover answers are collected, because closing the views and unloading
        // the plug-ins may still open dialogs that use them. An error here is told and counted,
        // and the checks below run all the same.
        mSession.Shutdown();
    } catch (const std::exception& e) {
        mErr << "at the end of the run: " << e.what() << "\n";
        ++failures;
    }
    mOut.flush();
    for (const std::string& failure : mSession.GetDialogs().TakeFailures()) {
        mErr << "at the end of the run: " << failure << "\n";
        ++failures;
    }
    for (const std::string& unused : mSession.GetDialogs().TakeUnused()) {
        mErr << unused << "\n";
        ++failures;
    }
    // An answer queued without an origin is reported under the name of its action.
    for (const std::string& origin : mSession.GetViewer().GetSaveDialog().TakeUnused()) {
        mErr << (origin.empty() ? std::string("answer-save") : origin) << ": left unused: no save dialog took it\n";
        ++failures;
    }
    return failures;
}

namespace {

// The active document's view; ActionFailure when none is open.
AVDoc ActiveDoc(Viewer& viewer)
{
    AVDoc doc = viewer.GetViews().Active();
    // Throwing here spares the callers a null test: they pass the result straight on to host
    // calls.
    if (!doc)
        throw ActionFailure("no document is open");
    return doc;
}

// Holds a path name for the length of an action.
class ScopedPath {
public:
    // The name is released when the scope ends, also by an exception. Copying is ruled out because
    // two holders would release the same name twice.
    explicit ScopedPath(const std::string& path) : mPath(NewPathName(path)) {}
    ~ScopedPath() { ReleasePathName(mPath); }
    ScopedPath(const ScopedPath&) = delete;
    ScopedPath& operator=(const ScopedPath&) = delete;
    ASPathName Get() const { return mPath; }

private:
    ASPathName mPath;
};

}  // namespace

// The line fails when the host answers no view. The failure is thrown after Guard has returned,
// when the path name is already released, so its text is kept in notOpened.
void ScriptRunner::Open(const std::vector<std::string>& args)
{
    std::string notOpened;
    mSession.Guard([&] {
        ScopedPath path(args[0]);
        AVDocOpenParamsRec params{};
        params.size = sizeof params;
        Views& views = mSession.GetViewer().GetViews();
        // Must be read before the open, to tell a new view from one that was there. With 2 views
        // open, a count of 2 afterwards means that the answer is an existing view, which is then
        // activated; a count of 3 means a new one.
        const size_t viewsBefore = views.Count();
        AVDoc view = call::AVDocOpenFromFileWithParams(path.Get(), DefaultFileSys(), nullptr, &params);
        if (!view) {
            notOpened = PathText(path.Get());
            mOut << "not opened " << notOpened << "\n";
        } else if (views.Count() == viewsBefore) {
            // The open answered a view that was open already: the host shows it.
            views.Activate(view);
        }
    });
    if (!notOpened.empty())
        throw ActionFailure(notOpened + " was not opened");
}

void ScriptRunner::Close(const std::vector<std::string>&)
{
    mSession.Guard([&] { call::AVDocClose(ActiveDoc(mSession.GetViewer()), ASFalse); });
}

void ScriptRunner::Docs(const std::vector<std::string>&)
{
    mSession.GetViewer().GetViews().Print(mOut);
}

void ScriptRunner::Activate(const std::vector<std::string>& args)
{
    constexpr long kLargestDocumentNumber = 1000000;
    // The range of 0 to 1000000 means that the cast below cannot turn a negative number into a
    // huge one. Whether the number belongs to an open document is for Activate to say.
    const long n = ParseCount(args[0], "document number", kLargestDocumentNumber);
    if (!mSession.GetViewer().GetViews().Activate(static_cast<size_t>(n)))
        throw ActionFailure("there is no document " + args[0]);
}

void ScriptRunner::Menus(const std::vector<std::string>&)
{
    mSession.Guard([&] { mSession.GetViewer().GetMenus().PrintMenus(mOut); });
}

void ScriptRunner::Toolbar(const std::vector<std::string>&)
{
    mSession.Guard([&] { mSession.GetViewer().GetMenus().PrintToolBar(mOut); });
}

void ScriptRunner::Enabled(const std::vector<std::string>& args)
{
    mSession.Guard([&] {
        acrohost::Menus& menus = mSession.GetViewer().GetMenus();
        bool enabled = false;
        // Menu items are searched first, so an item hides a tool button of the same name. A
        // separator among the buttons is told as disabled whatever IsEnabled would answer, and an
        // unknown name fails the line instead of reading as disabled.
        if (const MenuItemObject* item = menus.FindItem(args[0]))
            enabled = acrohost::Menus::IsEnabled(*item);
        else if (const ToolButtonObject* button = menus.FindButton(args[0]))
            enabled = !button->separator && acrohost::Menus::IsEnabled(*button);
        else
            throw ActionFailure("no menu item or tool button is named \"" + args[0] + "\"");
        mOut << args[0] << (enabled ? ": enabled" : ": disabled") << "\n";
    });
}

namespace {

// Runs a menu item's or tool button's execute procedure as the author's
// choice would: only when it has one and it is enabled.
template <typename Entry>
void Choose(const Entry* entry, const std::string& name, const char* kind, const char* verb, std::ostream& out)
{
    // Exec and Press pass on what FindItem and FindButton found without a test, so null is an
    // ordinary case here and means that the name is unknown.
    if (!entry)
        throw ActionFailure(std::string("no ") + kind + " is named \"" + name + "\"");
    // Tested before IsEnabled, so an entry that has no procedure is reported as such even when it
    // is disabled too.
    if (!entry->execute)
        throw ActionFailure(name + " has no procedure");
    if (!acrohost::Menus::IsEnabled(*entry))
        throw ActionFailure(name + " is not enabled");
    // The flush puts this line ahead of whatever the procedure writes, and keeps it in the output
    // should the procedure end the process.
    out << verb << " " << name << "\n" << std::flush;
    entry->execute(entry->executeData);
}

}  // namespace

void ScriptRunner::Exec(const std::vector<std::string>& args)
{
    // The lookup and the call both run inside Guard, since the item's enabled test and its execute
    // procedure may raise a host error.
    mSession.Guard([&] {
        Choose(mSession.GetViewer().GetMenus().FindItem(args[0]), args[0], "menu item", "exec", mOut);
    });
}

void ScriptRunner::Press(const std::vector<std::string>& args)
{
    mSession.Guard([&] {
        Choose(mSession.GetViewer().GetMenus().FindButton(args[0]), args[0], "tool button", "press", mOut);
    });
}

void ScriptRunner::AnswerSave(const std::vector<std::string>& args)
{
    const bool cancel = args[0] == "cancel";
    // The second word is checked before anything is queued: "answer-save out.pdf replace" passes,
    // while "answer-save cancel replace" and "answer-save out.pdf yes" fail and leave the queue as
    // it was.
    if (args.size() > 1 && (cancel || args[1] != "replace"))
        throw ActionFailure("the second argument can only be \"replace\", after a path");
    // After the check above a second argument can only be "replace", so its presence is enough.
    const bool replace = args.size() > 1;
    // An empty path stands for a cancel in the queue. mOrigin goes along so that Finish can name
    // this line if the answer is not used.
    mSession.GetViewer().GetSaveDialog().QueueAnswer(cancel ? std::string() : args[0], replace, mOrigin);
    mOut << "next save dialog: " << (cancel ? "cancel" : args[0]) << (replace ? " (replace)" : "") << "\n";
}

// Shared by the dialog-* kinds: sorts the arguments into dialog, widget and value, and queues the
// answer for a dialog that a later line opens. Nothing is looked up here, so a wrong dialog or
// widget name does not fail this line.
void ScriptRunner::QueueDialogAnswer(DialogAnswers::Kind kind, const std::vector<std::string>& args)
{
    using Kind = DialogAnswers::Kind;
    DialogAnswers::Answer answer;
    answer.kind = kind;
    answer.dialog = args[0];
    // The index of the next argument not yet used. For "dialog-choose D L #2" the widget is L and
    // the value #2; for "dialog-picture D a.png" there is no widget and the value is a.png.
    // "dialog-click D ok" uses up its arguments with the widget, so the value stays empty.
    size_t next = 1;
    if (answer.kind != Kind::Print && answer.kind != Kind::Picture)
        answer.widget = args[next++];
    if (next < args.size())
        answer.value = args[next];
    answer.origin = mOrigin;
    // Has to come before the move below, after which the fields of answer can no longer be relied
    // on.
    mOut << "next dialog " << answer.dialog << ": " << DialogAnswers::Describe(answer) << "\n";
    mSession.GetDialogs().Queue(std::move(answer));
    // A short text stays in the moved-from string's own array.
    WipeText(answer.value);
}

namespace {

// Watches one save of a view's document: a save method that answers false
// after the host raised an error in the save (a plug-in's replacement
// handles the error and answers false) fails the line with that error;
// false without one is a save the user cancelled.
class SaveWatch {
public:
    // mBefore is computed from mDoc, so mDoc must stay declared first: members are initialized in
    // the order of their declaration.
    explicit SaveWatch(AVDoc view) : mDoc(call::AVDocGetPDDoc(view)), mBefore(LastSaveError(mDoc).count) {}

    // Takes the result of the save that ran since construction. With a count of 2 before, a false
    // answer and a count of 3 throw the recorded error; a false answer with the count still at 2
    // prints "not saved" and lets the line succeed.
    void Check(ASBool saved, std::ostream& out) const
    {
        if (saved)
            return;
        // The document may have been closed during the save, and the error record is read only
        // while it is open.
        if (IsDocOpen(mDoc)) {
            const SaveErrorRecord last = LastSaveError(mDoc);
            // The counts are compared and not the error codes, because two saves in a row can fail
            // with the same code.
            if (last.count != mBefore)
                throw HostSession::HostErrorReport(ErrorReport(HostError(last.code, last.detail)));
        }
        out << "not saved\n";
    }

private:
    PDDoc mDoc;
    unsigned long mBefore;
};

}  // namespace

void ScriptRunner::Save(const std::vector<std::string>&)
{
    mSession.Guard([&] {
        AVDoc doc = ActiveDoc(mSession.GetViewer());
        // Must be created before the save call, as its constructor notes the error count that
        // Check compares with.
        const SaveWatch watch(doc);
        watch.Check(call::AVDocDoSave(doc), mOut);
    });
}

void ScriptRunner::SaveAs(const std::vector<std::string>& args)
{
    mSession.Guard([&] {
        AVDoc doc = ActiveDoc(mSession.GetViewer());
        const SaveWatch watch(doc);
        ASBool saved = ASFalse;
        if (args.empty()) {
            saved = call::AVDocDoSaveAs(doc);
        } else {
            // Has to live until the save has returned, because params holds only the ASPathName
            // and not a hold on it.
            ScopedPath path(args[0]);
            AVDocSaveParamsRec params{};
            params.size = sizeof params;
            params.newPath = path.Get();
            params.fileSys = DefaultFileSys();
            saved = call::AVDocDoSaveAsWithParams(doc, &params);
        }
        watch.Check(saved, mOut);
    });
}

// Builds a GoToR action, the PDF link to another file, with the path as its F entry, and lets the
// active document perform it as if a link had been clicked.
void ScriptRunner::Link(const std::vector<std::string>& args)
{
    mSession.Guard([&] {
        AVDoc avDoc = ActiveDoc(mSession.GetViewer());
        PDDoc pdDoc = call::AVDocGetPDDoc(avDoc);
        // The action is a loose object of the document: building it changes
        // nothing that a save would keep, so the document's flags stay.
        const ASInt32 flags = call::PDDocGetFlags(pdDoc);
        CosDoc cos = call::PDDocGetCosDoc(pdDoc);
        // ASFalse makes a direct object, without an object number in the document; the 2 is for
        // the two entries put in below, S and F.
        CosObj action = call::CosNewDict(cos, ASFalse, 2);
        call::CosDictPut(action, AtomFromString("S"), call::CosNewName(cos, ASFalse, AtomFromString("GoToR")));
        call::CosDictPut(action, AtomFromString("F"),
                         call::CosNewString(cos, ASFalse, args[0].data(), static_cast<ASTArraySize>(args[0].size())));
        // Clears only the bits that building the action has set. If flags was 1 and the document
        // now has 5, then 5 & ~1 is 4 and just that bit goes; a bit that was set before stays. It
        // is done before the action is performed, so that changes made by the action itself keep
        // their flags.
        call::PDDocClearFlags(pdDoc, call::PDDocGetFlags(pdDoc) & ~flags);
        mOut << "link to " << args[0] << "\n" << std::flush;
        call::AVDocPerformAction(avDoc, action);
    });
}

void ScriptRunner::AnswerPassword(const std::vector<std::string>& args)
{
    const bool cancel = args[0] == "cancel";
    // The queue gets the name of the file, not the password, and an empty name stands for a
    // cancel. The message below therefore shows no more than the file name.
    mSession.GetViewer().GetViews().QueuePasswordAnswer(cancel ? std::string() : args[0]);
    mOut << "next password dialog: " << (cancel ? "cancel" : "the password in " + args[0]) << "\n";
}

namespace {

// What the reader-info action asks the host, in the order it prints them.
struct PermissionLine {
    const char* name;
    PDPermReqObj object;
    PDPermReqOpr operation;
};

// The order of the rows is the order of the names in the output. A name is not always the
// operation asked for: "comment" asks to modify annotations, and "assemble" asks to insert pages.
const PermissionLine kReaderPermissions[] = {
    {"print", PDPermReqObjDoc, PDPermReqOprPrintLow},
    {"print-high", PDPermReqObjDoc, PDPermReqOprPrintHigh},
    {"modify", PDPermReqObjDoc, PDPermReqOprModify},
    {"copy", PDPermReqObjDoc, PDPermReqOprCopy},
    {"accessibility", PDPermReqObjDoc, PDPermReqOprAccessible},
    {"comment", PDPermReqObjAnnot, PDPermReqOprModify},
    {"fill-in", PDPermReqObjForm, PDPermReqOprFillIn},
    {"assemble", PDPermReqObjPage, PDPermReqOprInsert},
    {"change-security", PDPermReqObjDoc, PDPermReqOprSecure},
};

std::string MethodText(const StdSecurityDataRec& data)
{
    // keyLength counts bytes, so 16 gives "RC4 128-bit" and 5 gives "RC4 40-bit". The AES methods
    // fix their key size, so it is not read for them. A method outside the list is shown by its
    // number.
    switch (data.encryptMethod) {
    case StdEncryptMethodRC4: return "RC4 " + std::to_string(data.keyLength * 8) + "-bit";
    case StdEncryptMethodAESV2: return "AES-128";
    case StdEncryptMethodAESV3: return "AES-256";
    case StdEncryptMethodNone: return "no method";
    default: return "method " + std::to_string(data.encryptMethod);
    }
}

}  // namespace

void ScriptRunner::ReaderInfo(const std::vector<std::string>&)
{
    mSession.Guard([&] {
        PDDoc doc = call::AVDocGetPDDoc(ActiveDoc(mSession.GetViewer()));
        mOut << "reader: " << Views::DocFile(doc) << "\n";
        mOut << "reader: pages " << call::PDDocGetNumPages(doc) << "\n";
        const auto* data = static_cast<const StdSecurityDataRec*>(call::PDDocGetSecurityData(doc));
        const std::string handler = AtomText(call::PDDocGetCryptHandler(doc));
        // The handler decides whether the document counts as encrypted. The data is a separate
        // question: without it the handler is named but no revision or method, as reading them
        // would go through a null pointer.
        if (handler.empty())
            mOut << "reader: not encrypted\n";
        else if (!data)
            mOut << "reader: encrypted (" << handler << ")\n";
        else
            mOut << "reader: encrypted (" << handler << "), revision " << data->revision << ", "
                 << MethodText(*data) << "\n";
        std::string granted;
        for (const PermissionLine& p : kReaderPermissions) {
            // Only a plain grant lists the name. Any other answer leaves it out, a pending one
            // included, so the line can read "none" after "permission-answers pending".
            if (call::PDDocPermRequest(doc, p.object, p.operation, nullptr) == PDPermReqGranted)
                granted += std::string(granted.empty() ? "" : " ") + p.name;
        }
        mOut << "reader: permissions " << (granted.empty() ? "none" : granted) << "\n";
    });
}

void ScriptRunner::SecurityData(const std::vector<std::string>&)
{
    mSession.Guard([&] {
        PDDoc doc = call::AVDocGetPDDoc(ActiveDoc(mSession.GetViewer()));
        const auto* data = static_cast<const StdSecurityDataRec*>(call::PDDocGetSecurityData(doc));
        // No security data is an ordinary result: it is printed and the line succeeds. The return
        // leaves only the lambda.
        if (!data) {
            mOut << "security data: none\n";
            return;
        }
        // Looks at the first character alone, so an empty string reads as "clear", and the output
        // gives away neither the password nor its length.
        const auto held = [](const char* field) { return field[0] != '\0' ? "held" : "clear"; };
        mOut << "security data: user password " << held(data->userPW) << ", owner password "
             << held(data->ownerPW) << "\n";
    });
}

void ScriptRunner::PermissionAnswers(const std::vector<std::string>& args)
{
    // The word is checked first, so a mistyped one fails the line and leaves the current setting
    // alone. A valid one holds for the lines that follow, until another permission-answers line.
    if (args[0] != "pending" && args[0] != "security")
        throw ActionFailure("\"" + args[0] + "\" is neither pending nor security");
    SetPermissionRequestsPending(args[0] == "pending");
    mOut << "permission requests answer " << (args[0] == "pending" ? "pending" : "from the security") << "\n";
}

void ScriptRunner::Idle(const std::vector<std::string>& args)
{
    const long n = ParseCount(args[0], "round count", kLargestIdleRounds);
    // One Guard spans all the rounds: a host error in one of them skips the rest and the summary
    // line. With 0 rounds nothing is called and the summary just shows the clock.
    mSession.Guard([&] {
        Viewer& viewer = mSession.GetViewer();
        size_t calls = 0;
        for (long i = 0; i < n; ++i)
            calls += viewer.IdleRound();
        mOut << "idle: " << n << " round(s), " << calls << " call(s), clock at " << viewer.GetIdle().Now()
             << " ticks\n";
    });
}

void ScriptRunner::Batch(const std::vector<std::string>& args)
{
    // The table asks for at least 3 arguments, so there is at least one file after the command and
    // the folder.
    const std::vector<std::string> files(args.begin() + 2, args.end());
    std::string failure;
    mSession.Guard([&] { failure = mSession.GetViewer().GetCommands().RunBatch(args[0], args[1], files).Failure(); });
    // RunBatch hands back its outcome as a result with a failure text; an empty text means
    // success, and any other fails the line.
    if (!failure.empty())
        throw ActionFailure(failure);
}

void ScriptRunner::BatchParams(const std::vector<std::string>& args)
{
    // All the entries are read before the host is called, so a bad one fails the line while the
    // parameters of the command are still unchanged.
    std::vector<std::pair<std::string, ASInt32>> entries;
    for (size_t i = 1; i < args.size(); ++i) {
        const size_t equals = args[i].find('=');
        // Refuses a word without "=" and one with an empty key. The first "=" splits, so "a=b=1"
        // has the value "b=1", which is then refused as a number.
        if (equals == std::string::npos || equals == 0)
            throw ActionFailure("\"" + args[i] + "\" is no KEY=INTEGER");
        const std::string value = args[i].substr(equals + 1);
        char* end = nullptr;
        // strtoll sets errno on overflow but does not clear it on success, so an old value would
        // make a good number look bad.
        errno = 0;
        // Base 0 lets the prefix choose, so 0x10 is 16. The test below also refuses an empty value
        // and anything left after the digits, such as "12x".
        const long long number = std::strtoll(value.c_str(), &end, 0);
        if (value.empty() || *end != '\0' || errno != 0 || number < INT32_MIN || number > UINT32_MAX)
            throw ActionFailure("\"" + value + "\" is no 32-bit integer");
        // The range runs from INT32_MIN to UINT32_MAX, so a bit pattern can be written unsigned:
        // 0xFFFFFFFF is 4294967295 and is stored as -1. Negative numbers keep their value through
        // the two casts.
        entries.emplace_back(args[i].substr(0, equals), static_cast<ASInt32>(static_cast<uint32_t>(number)));
    }
    mSession.Guard([&] { mSession.GetViewer().GetCommands().SetParamsOf(args[0], entries); });
}

void ScriptRunner::BatchDialog(const std::vector<std::string>& args)
{
    // The dialog is modal and runs within this line, so its answers have to be queued by lines
    // before it.
    mSession.Guard([&] { mSession.GetViewer().GetCommands().ShowDialogOf(args[0]); });
}

void ScriptRunner::BatchProps(const std::vector<std::string>& args)
{
    // Empty when the line names only the command, which asks for all the properties.
    const std::vector<std::string> keys(args.begin() + 1, args.end());
    mSession.Guard([&] { mSession.GetViewer().GetCommands().PrintPropsOf(args[0], keys); });
}

void ScriptRunner::BatchUi(const std::vector<std::string>& args)
{
    // An unknown word throws before SetUIPolicy is reached, so the policy in force stays.
    AVCommandUIPolicy policy = kAVCommandUIInteractive;
    if (args[0] == "silent")
        policy = kAVCommandUISilent;
    else if (args[0] != "interactive")
        throw ActionFailure("the UI policy is interactive or silent, not \"" + args[0] + "\"");
    mSession.GetViewer().GetCommands().SetUIPolicy(policy);
    mOut << "batch UI policy: " << args[0] << "\n";
}

void ScriptRunner::Unload(const std::vector<std::string>&)
{
    // The viewer and the session go on after this, so later lines still run. Finish calls Shutdown
    // in any case.
    mSession.Guard([&] { mSession.UnloadPlugins(); });
}

}  // namespace acrohost
