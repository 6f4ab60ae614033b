// Command handlers, commands and batch sequences.
#ifndef HOST_AV_COMMANDS_H
#define HOST_AV_COMMANDS_H

#include "host/av/ViewerObjects.h"
#include "sdk/AVTypes.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace acrohost {

class Views;

class Commands {
public:
    // Events of batch runs and reports of commands go to `out`.
    Commands(std::ostream& out, Views& views);
    ~Commands();
    Commands(const Commands&) = delete;
    Commands& operator=(const Commands&) = delete;

    // Keeps a copy of the record under the name; runs its initialize
    // procedure (false: the handler is dropped and the host says so), then
    // its register-commands procedure. A handler of the same name is replaced.
    void RegisterHandler(ASAtom name, AVCommandHandler handler);
    // The active handler of that name; null when there is none.
    CommandHandlerObject* FindHandler(ASAtom name);
    // Runs the terminate procedure of every handler and drops them (unload).
    void TerminateHandlers();
    // Drops the active handlers that the extension registered, without
    // calling them (a refused plug-in); answers how many.
    size_t DropHandlersOf(ASExtension extension);

    // The command behind a handle; raises kErrAVBadHandle for an unknown or
    // destroyed one.
    CommandObject& Command(AVCommand cmd);
    AVCommand FindGlobal(ASAtom name);
    void RegisterGlobal(AVCommand cmd);
    // A new command of the named handler (its created procedure runs); null
    // when no handler has that name.
    AVCommand New(ASAtom name);
    void Destroy(AVCommand cmd);

    AVCommandStatus SetParams(AVCommand cmd, ASCab params);
    void GetParams(AVCommand cmd, ASCab params);
    ASCab GetCab(AVCommand cmd, const char* cabName, bool create);
    void PutCab(AVCommand cmd, const char* cabName, ASCab cab);
    ASProgressMonitor ProgressMonitor(AVCommand cmd);
    AVCommandReportProc ReportProc(AVCommand cmd);

    // What a batch sequence did.
    struct BatchOutcome {
        size_t files = 0;
        bool refused = false;               // the sequence preflight refused the run
        std::vector<std::string> notSaved;  // the files whose document was not saved
        // Empty when every document was saved; else what went wrong.
        std::string Failure() const;
    };
    // A batch sequence of the named command over the files: each file is
    // opened through the (replaceable) open method, the handler's procedures
    // run in the order of AVCommandHandlerRec, and a document whose work
    // answered done is saved into outFolder under its own file name. A file
    // whose output would be the file itself, another input of the sequence,
    // or a file that this sequence already wrote (for another input of the
    // same name) is refused with a line that names it, before it is opened,
    // and the sequence goes on. The global command of that
    // name is used when there is one, else a new command for the run. Raises
    // when the sequence cannot start (no such handler, no output folder).
    BatchOutcome RunBatch(const std::string& name, const std::string& outFolder,
                          const std::vector<std::string>& files);

    // ---- What scripts ask of a command: the global command of the handler
    // `name` (a new one is made and registered when there is none); a name
    // without a handler raises kErrAVNoHandler.
    // Sets the command's parameters to a cabinet of these integer entries,
    // then prints what set-params answered and the parameters.
    void SetParamsOf(const std::string& name, const std::vector<std::pair<std::string, ASInt32>>& entries);
    // Runs the handler's show-dialog procedure; prints its answer and the
    // parameters.
    void ShowDialogOf(const std::string& name);
    // Asks the handler's get-properties procedure for the keys (none: all)
    // and prints every property it gave.
    void PrintPropsOf(const std::string& name, const std::vector<std::string>& keys);
    // The UI policy of the commands of later batch runs (interactive at the
    // start).
    void SetUIPolicy(AVCommandUIPolicy policy) { mUIPolicy = policy; }
    // The entries of a cabinet, "key=value" in key order joined by blanks;
    // "(none)" for an empty one. Texts are quoted, pointers shown by type.
    static std::string CabText(ASCab cab);

private:
    AVCommand ScriptCommand(const std::string& name);
    void PrintParams(const std::string& name, AVCommand cmd);
    struct SequenceFiles;
    bool RunOne(CommandObject& command, AVCommand cmd, const std::string& file, const std::string& outFolder,
                SequenceFiles& outputs);
    bool WorkOn(CommandObject& command, AVCommand cmd, PDDoc doc, const std::string& file,
                const std::string& target, const SequenceFiles& outputs);
    static void Report(AVCommandReportType type, ASErrorCode code, ASText message, ASText details, AVCommand cmd);
    static void BeginOperation(void* clientData);
    static void EndOperation(void* clientData);
    static void SetDuration(ASInt32 duration, void* clientData);
    static void SetCurrValue(ASInt32 value, void* clientData);

    std::ostream& mOut;
    Views& mViews;
    std::vector<std::unique_ptr<CommandHandlerObject>> mHandlers;
    std::vector<std::unique_ptr<CommandObject>> mCommands;
    std::vector<CommandObject*> mGlobals;
    ASProgressMonitorRec mMonitor{};
    AVCommandUIPolicy mUIPolicy = kAVCommandUIInteractive;

    static Commands* msRunning;  // the registry of the batch run in progress
};

}  // namespace acrohost

#endif  // HOST_AV_COMMANDS_H
