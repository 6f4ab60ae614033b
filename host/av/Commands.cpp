#include "host/av/Commands.h"

#include "host/av/ViewerErrors.h"
#include "host/av/Views.h"
#include "host/core/Atoms.h"
#include "host/core/Extensions.h"
#include "host/core/HostCalls.h"
#include "host/core/HostError.h"
#include "host/core/HostObjects.h"
#include "host/pd/HostDoc.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sys/stat.h>

namespace acrohost {

// The instance whose batch is running. The report and progress callbacks are static and find their
// output stream through it.
Commands* Commands::msRunning = nullptr;

namespace {

// A cabinet the host made for one request, destroyed when it goes.
struct CabDeleter {
    void operator()(ASCab cab) const { CabDestroy(cab); }
};
using OwnedCab = std::unique_ptr<_t_ASCab, CabDeleter>;

const char* StatusText(AVCommandStatus status)
{
    switch (status) {
    case kAVCommandReady: return "ready";
    case kAVCommandWorking: return "working";
    case kAVCommandDone: return "done";
    case kAVCommandCanceled: return "cancelled";
    case kAVCommandInError: return "in error";
    default: return "unknown";
    }
}

// Names the saved copy: "in/a.pdf" gives "a.pdf", and a path without a slash is answered whole.
std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Bounds the calls of a work procedure that keeps answering "working".
constexpr int kMaxWorkCalls = 10000;

// `path` with its folder's real path (links resolved); `path` itself when
// the folder cannot be resolved.
std::string RealFolderPath(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return path;
    char real[PATH_MAX];
    const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    if (!realpath(folder.c_str(), real))
        return path;
    return std::string(real) + (std::strcmp(real, "/") == 0 ? "" : "/") + path.substr(slash + 1);
}

}  // namespace

// The files of one batch sequence: its inputs, and the files it wrote, by
// device and inode, and the latter also by the real path they were written
// under.
struct Commands::SequenceFiles {
    using Id = std::pair<dev_t, ino_t>;
    std::vector<std::pair<Id, std::string>> inputs;
    std::vector<Id> files;
    std::vector<std::string> realPaths;

    explicit SequenceFiles(const std::vector<std::string>& names)
    {
        for (const std::string& name : names) {
            struct stat st;
            if (stat(name.c_str(), &st) == 0)
                inputs.emplace_back(Id(st.st_dev, st.st_ino), name);
        }
    }

    // Why `target` may not be written for `input`; empty when it may.
    std::string Refusal(const std::string& input, const std::string& target) const
    {
        struct stat to;
        if (stat(target.c_str(), &to) == 0) {
            const Id id(to.st_dev, to.st_ino);
            struct stat from;
            if (stat(input.c_str(), &from) == 0 && Id(from.st_dev, from.st_ino) == id)
                return "its output " + target + " is the input itself";
            if (std::find(files.begin(), files.end(), id) != files.end())
                return "its output " + target + " was already written by this sequence";
            for (const auto& other : inputs) {
                if (other.first == id)
                    return "its output " + target + " is the input " + other.second + " of this sequence";
            }
            // A file that is no PDF (a key, say) is not the sequence's to replace.
            if (!IsPdfFile(target))
                return "its output " + target + " exists and is not a PDF file";
            return std::string();
        }
        if (std::find(realPaths.begin(), realPaths.end(), RealFolderPath(target)) != realPaths.end())
            return "its output " + target + " was already written by this sequence";
        return std::string();
    }

    void Add(const std::string& target)
    {
        struct stat st;
        if (stat(target.c_str(), &st) == 0)
            files.emplace_back(st.st_dev, st.st_ino);
        realPaths.push_back(RealFolderPath(target));
    }
};

std::string Commands::BatchOutcome::Failure() const
{
    if (refused)
        return "the command refused the sequence; no document was saved";
    if (notSaved.empty())
        return std::string();
    std::string text = std::to_string(notSaved.size()) + " of " + std::to_string(files) + " document(s) not saved:";
    for (const std::string& file : notSaved)
        text += " " + file;
    return text;
}

// One monitor serves every command of this instance; ProgressMonitor hands it out.
Commands::Commands(std::ostream& out, Views& views) : mOut(out), mViews(views)
{
    mMonitor.size = sizeof mMonitor;
    mMonitor.beginOperation = &Commands::BeginOperation;
    mMonitor.endOperation = &Commands::EndOperation;
    mMonitor.setDuration = &Commands::SetDuration;
    mMonitor.setCurrValue = &Commands::SetCurrValue;
}

// Frees the cabinets without calling the handlers' destroy procedures. Commands that went through
// Destroy have no cabinets left, so nothing is freed twice.
Commands::~Commands()
{
    for (auto& c : mCommands) {
        for (auto& entry : c->cabs)
            CabDestroy(entry.second);
        if (c->ownParams)
            CabDestroy(c->ownParams);
    }
}

// Takes a copy of the caller's record, retires an active handler of the same name and then lets
// the new one initialize. The old handler stays retired even when the new one's initialize answers
// false.
void Commands::RegisterHandler(ASAtom name, AVCommandHandler handler)
{
    if (name == ASAtomNull || !handler)
        Raise(kErrBadParameter, "command handler");
    // The record must at least hold its size field and one callback.
    if (handler->size < sizeof(ASSize_t) + sizeof(ASCallback))
        Raise(kErrAVBadRecord, "command handler record");
    auto object = std::make_unique<CommandHandlerObject>();
    object->name = name;
    object->creator = ActingExtension();
    // The smaller size bounds the copy: a shorter record is not read past its end, and a longer
    // one does not overrun the host's. The size field is then set to that of the host's own
    // record.
    std::memcpy(&object->rec, handler, std::min<size_t>(handler->size, sizeof object->rec));
    object->rec.size = sizeof object->rec;
    // Commands already made from the old handler keep their pointer to it and go on calling its
    // procedures.
    if (CommandHandlerObject* old = FindHandler(name))
        old->active = false;
    // The reference is to the object on the heap, so it holds even if a callback below registers
    // another handler and the table grows.
    CommandHandlerObject& h = *object;
    mHandlers.push_back(std::move(object));
    // The handler is already in the table here, so lookups by name made during initialize find it.
    if (h.rec.initialize && !reinterpret_cast<AVCmdHandlerInitProc>(h.rec.initialize)(name)) {
        h.active = false;
        mOut << "command handler " << AtomText(name) << ": initialize answered false; not registered\n";
        return;
    }
    mOut << "command handler " << AtomText(name) << " registered\n";
    if (h.rec.registerCommands)
        reinterpret_cast<AVCmdHandlerRegisterCommandsProc>(h.rec.registerCommands)(name);
}

// Only retires the handlers and does not call their terminate procedures; TerminateHandlers later
// passes over them too.
size_t Commands::DropHandlersOf(ASExtension extension)
{
    size_t dropped = 0;
    for (auto& h : mHandlers) {
        if (h->active && h->creator == extension) {
            h->active = false;
            ++dropped;
        }
    }
    return dropped;
}

CommandHandlerObject* Commands::FindHandler(ASAtom name)
{
    for (auto& h : mHandlers) {
        if (h->active && h->name == name)
            return h.get();
    }
    return nullptr;
}

// Each handler gets its own try block, so a host error in one terminate is reported and the rest
// still get their call.
void Commands::TerminateHandlers()
{
    for (auto& h : mHandlers) {
        if (!h->active)
            continue;
        // Cleared before the call, so a handler that fails in terminate is not called again by a
        // second pass.
        h->active = false;
        if (h->rec.terminate) {
            try {
                HostFrame frame;
                reinterpret_cast<AVCmdHandlerTermProc>(h->rec.terminate)(h->name);
            } catch (const HostError& e) {
                mOut << "command handler " << AtomText(h->name) << ": host error in terminate: " << ErrorReport(e)
                     << "\n";
            }
        }
    }
}

// A handle is the address of its CommandObject. The search compares addresses and never reads
// through the handle, so an unknown or destroyed one raises a bad-handle error instead of touching
// memory.
CommandObject& Commands::Command(AVCommand cmd)
{
    for (auto& c : mCommands) {
        if (reinterpret_cast<AVCommand>(c.get()) == cmd && !c->destroyed)
            return *c;
    }
    Raise(kErrAVBadHandle, "command");
}

// Answers null when no global command has the name; it does not make one.
AVCommand Commands::FindGlobal(ASAtom name)
{
    for (CommandObject* c : mGlobals) {
        if (c->name == name && !c->destroyed)
            return reinterpret_cast<AVCommand>(c);
    }
    return nullptr;
}

// Registering twice changes nothing. The list holds plain pointers, while mCommands owns the
// objects.
void Commands::RegisterGlobal(AVCommand cmd)
{
    CommandObject& c = Command(cmd);
    if (!c.global) {
        c.global = true;
        mGlobals.push_back(&c);
    }
}

// Answers null when the name has no active handler. The new command is not global until
// RegisterGlobal is called on it.
AVCommand Commands::New(ASAtom name)
{
    CommandHandlerObject* handler = FindHandler(name);
    if (!handler)
        return nullptr;
    mCommands.push_back(std::make_unique<CommandObject>());
    CommandObject& c = *mCommands.back();
    c.name = name;
    c.handler = handler;
    AVCommand cmd = reinterpret_cast<AVCommand>(&c);
    // Called after the command is in the table, so the procedure can already use the handle.
    if (handler->rec.created)
        reinterpret_cast<AVCmdCreatedProc>(handler->rec.created)(cmd);
    return cmd;
}

// The handler's procedure comes first, while the command's cabinets still exist and the handle is
// still valid. After that the handle is refused by Command.
void Commands::Destroy(AVCommand cmd)
{
    CommandObject& c = Command(cmd);
    if (c.handler && c.handler->rec.destroy)
        reinterpret_cast<AVCmdDestroyProc>(c.handler->rec.destroy)(cmd);
    for (auto& entry : c.cabs)
        CabDestroy(entry.second);
    c.cabs.clear();
    if (c.ownParams)
        CabDestroy(c.ownParams);
    c.ownParams = nullptr;
    // The object itself stays in mCommands, so its address cannot be reused by a new command and
    // an old handle cannot come to mean another one.
    c.destroyed = true;
    mGlobals.erase(std::remove(mGlobals.begin(), mGlobals.end(), &c), mGlobals.end());
}

// A handler with its own setParams takes over entirely and its status is the answer. Otherwise the
// command keeps a copy, and the caller still owns the cabinet passed in; null stands for an empty
// set.
AVCommandStatus Commands::SetParams(AVCommand cmd, ASCab params)
{
    CommandObject& c = Command(cmd);
    if (c.handler && c.handler->rec.setParams)
        return reinterpret_cast<AVCmdSetParamsProc>(c.handler->rec.setParams)(cmd, params);
    // Copied before the old cabinet is destroyed, so the old parameters survive a copy that
    // raises, and the current cabinet may itself be the argument.
    ASCab copy = params ? call::ASCabDup(params) : CabNew();
    if (c.ownParams)
        CabDestroy(c.ownParams);
    c.ownParams = copy;
    return kAVCommandReady;
}

// Fills the caller's cabinet. It is left as it was when the handler has no getParams and no
// parameters were ever stored.
void Commands::GetParams(AVCommand cmd, ASCab params)
{
    CommandObject& c = Command(cmd);
    if (!params)
        Raise(kErrBadParameter, "no cabinet for the parameters");
    if (c.handler && c.handler->rec.getParams) {
        reinterpret_cast<AVCmdGetParamsProc>(c.handler->rec.getParams)(cmd, params);
        return;
    }
    if (c.ownParams)
        call::ASCabCopy(c.ownParams, params);
}

// The command keeps ownership of the cabinet answered; it is valid until PutCab replaces it or the
// command is destroyed. Without create, a missing name gives null.
ASCab Commands::GetCab(AVCommand cmd, const char* cabName, bool create)
{
    CommandObject& c = Command(cmd);
    if (!cabName)
        Raise(kErrBadParameter, "cabinet name");
    auto it = c.cabs.find(cabName);
    if (it != c.cabs.end())
        return it->second;
    if (!create)
        return nullptr;
    ASCab cab = CabNew();
    c.cabs[cabName] = cab;
    return cab;
}

// The command takes ownership of the cabinet and will destroy it. Passing null removes the entry
// of that name.
void Commands::PutCab(AVCommand cmd, const char* cabName, ASCab cab)
{
    CommandObject& c = Command(cmd);
    if (!cabName)
        Raise(kErrBadParameter, "cabinet name");
    auto it = c.cabs.find(cabName);
    if (it != c.cabs.end()) {
        // Putting back the same cabinet must stop here, since the next step would destroy it and
        // the table would then hold a dead pointer.
        if (it->second == cab)
            return;
        CabDestroy(it->second);
        c.cabs.erase(it);
    }
    if (cab)
        c.cabs[cabName] = cab;
}

// Null outside RunOne's work on a file, so progress is offered only while a document is being
// processed.
ASProgressMonitor Commands::ProgressMonitor(AVCommand cmd)
{
    return Command(cmd).inRun ? &mMonitor : nullptr;
}

AVCommandReportProc Commands::ReportProc(AVCommand cmd)
{
    return Command(cmd).inRun ? &Commands::Report : nullptr;
}

// Does nothing when no batch is running. Any type other than error or warning is printed as a
// note, and a null or empty text leaves out its part of the line.
void Commands::Report(AVCommandReportType type, ASErrorCode code, ASText message, ASText details, AVCommand cmd)
{
    if (!msRunning)
        return;
    std::ostream& out = msRunning->mOut;
    const char* kind = type == kAVReportError ? "error" : type == kAVReportWarning ? "warning" : "note";
    out << "report " << kind << " (type " << type << ", code " << CodeText(code) << ")";
    const std::string text = message ? TextUtf8(message) : std::string();
    const std::string more = details ? TextUtf8(details) : std::string();
    if (!text.empty())
        out << ": " << text;
    if (!more.empty())
        out << " - " << more;
    out << "\n";
}

void Commands::BeginOperation(void*)
{
    if (msRunning)
        msRunning->mOut << "progress: operation began\n";
}

void Commands::EndOperation(void*)
{
    if (msRunning)
        msRunning->mOut << "progress: operation ended\n";
}

void Commands::SetDuration(ASInt32 duration, void*)
{
    if (msRunning)
        msRunning->mOut << "progress: duration " << duration << "\n";
}

void Commands::SetCurrValue(ASInt32 value, void*)
{
    if (msRunning)
        msRunning->mOut << "progress: at " << value << "\n";
}

// Writes the entries as key=value in the order CabKeys gives, calling itself for nested cabinets.
// An integer a of 3 and an empty cabinet b give "a=3 b={(none)}".
std::string Commands::CabText(ASCab cab)
{
    std::string text;
    for (const std::string& key : CabKeys(cab)) {
        if (!text.empty())
            text += " ";
        text += key + "=";
        switch (call::ASCabGetType(cab, key.c_str())) {
        case kASValueInteger: text += std::to_string(call::ASCabGetInt(cab, key.c_str(), 0)); break;
        case kASValueBool: text += call::ASCabGetBool(cab, key.c_str(), ASFalse) ? "true" : "false"; break;
        case kASValueString: text += "\"" + std::string(call::ASCabGetString(cab, key.c_str())) + "\""; break;
        case kASValueText: text += "\"" + TextUtf8(call::ASCabGetText(cab, key.c_str())) + "\""; break;
        case kASValueCabinet: text += "{" + CabText(call::ASCabGetCab(cab, key.c_str())) + "}"; break;
        case kASValuePointer: text += "(pointer)"; break;
        default: text += "(null)"; break;
        }
    }
    return text.empty() ? "(none)" : text;
}

// Answers the one global command of the name, made on first use, so that parameters set by one
// script line are still there for the next.
AVCommand Commands::ScriptCommand(const std::string& name)
{
    const ASAtom atom = AtomFromString(name.c_str());
    // Checked first so that a missing handler is reported by name; New would answer null, which
    // RegisterGlobal refuses as a bad handle.
    if (!FindHandler(atom))
        Raise(kErrAVNoHandler, name);
    AVCommand cmd = FindGlobal(atom);
    if (!cmd) {
        cmd = New(atom);
        RegisterGlobal(cmd);
    }
    return cmd;
}

void Commands::PrintParams(const std::string& name, AVCommand cmd)
{
    // The owner destroys the cabinet even when the handler raises a host error while filling it.
    const OwnedCab params(CabNew());
    GetParams(cmd, params.get());
    mOut << "command " << name << ": parameters " << CabText(params.get()) << "\n";
}

void Commands::SetParamsOf(const std::string& name, const std::vector<std::pair<std::string, ASInt32>>& entries)
{
    AVCommand cmd = ScriptCommand(name);
    const OwnedCab params(CabNew());
    for (const auto& entry : entries)
        call::ASCabPutInt(params.get(), entry.first.c_str(), entry.second);
    const AVCommandStatus status = SetParams(cmd, params.get());
    mOut << "command " << name << ": set-params answered " << status << " (" << StatusText(status) << ")\n";
    // Reads the parameters back from the command, so the line shows what it holds now and not
    // merely what was passed.
    PrintParams(name, cmd);
}

void Commands::ShowDialogOf(const std::string& name)
{
    AVCommand cmd = ScriptCommand(name);
    CommandObject& command = Command(cmd);
    const AVCommandHandlerRec& rec = command.handler->rec;
    if (!rec.showDialog)
        Raise(kErrBadParameter, name + " has no settings dialog");
    // The command carries its own copy of the policy, so it is refreshed before the handler can
    // look at it.
    command.uiPolicy = mUIPolicy;
    const AVCommandStatus status = reinterpret_cast<AVCmdShowDialogProc>(rec.showDialog)(cmd);
    mOut << "command " << name << ": show-dialog answered " << status << " (" << StatusText(status) << ")\n";
    PrintParams(name, cmd);
}

// The handler learns which properties are wanted from the keys already in the cabinet: each asked
// key goes in with a null value, and the handler fills them in.
void Commands::PrintPropsOf(const std::string& name, const std::vector<std::string>& keys)
{
    AVCommand cmd = ScriptCommand(name);
    const AVCommandHandlerRec& rec = Command(cmd).handler->rec;
    if (!rec.getProps)
        Raise(kErrBadParameter, name + " has no properties");
    std::vector<ASCabEntryRec> asked;
    for (const std::string& key : keys)
        asked.push_back(ASCabEntryRec{key.c_str(), kASValueNull, 0, nullptr});
    // A null key ends the list for ASCabFromEntryList; it must be added even when no keys were
    // asked for.
    asked.push_back(ASCabEntryRec{nullptr, 0, 0, nullptr});
    const OwnedCab props(call::ASCabFromEntryList(asked.data()));
    reinterpret_cast<AVCmdGetPropsProc>(rec.getProps)(cmd, props.get());
    mOut << "command " << name << ": properties " << CabText(props.get()) << "\n";
}

bool Commands::WorkOn(CommandObject& command, AVCommand cmd, PDDoc doc, const std::string& file,
                      const std::string& targetPath, const SequenceFiles& outputs)
{
    const AVCommandHandlerRec& rec = command.handler->rec;
    const std::string name = AtomText(command.name);
    if (rec.preflightFile) {
        const ASErrorCode refused = reinterpret_cast<AVCmdPreflightFileProc>(rec.preflightFile)(cmd, doc);
        if (refused != ASNoError) {
            mOut << "batch " << name << ": " << file << " refused by preflight (code " << CodeText(refused) << ")\n";
            return false;
        }
    }
    if (rec.reset)
        reinterpret_cast<AVCmdResetProc>(rec.reset)(cmd);
    AVCommandStatus status = kAVCommandDone;
    if (rec.work) {
        int calls = 0;
        do {
            status = reinterpret_cast<AVCmdWorkProc>(rec.work)(cmd);
        } while (status == kAVCommandWorking && ++calls < kMaxWorkCalls);
    }
    if (status == kAVCommandInError && rec.cancel) {
        const AVCommandStatus answer = reinterpret_cast<AVCmdCancelProc>(rec.cancel)(cmd);
        mOut << "batch " << name << ": " << file << ": cancel answered " << answer << " (" << StatusText(answer)
             << ")\n";
    } else if (status != kAVCommandInError && rec.reset) {
        const AVCommandStatus answer = reinterpret_cast<AVCmdResetProc>(rec.reset)(cmd);
        mOut << "batch " << name << ": " << file << ": reset answered " << answer << " (" << StatusText(answer)
             << ")\n";
    }
    if (rec.postflightFile)
        reinterpret_cast<AVCmdPostflightFileProc>(rec.postflightFile)(cmd, doc);
    if (status != kAVCommandDone) {
        mOut << "batch " << name << ": " << file << ": work answered " << status << " (" << StatusText(status)
             << "); not saved\n";
        return false;
    }
    // Asked again: the work may have made the file (the plug-in makes its
    // key when it protects the first time).
    const std::string refusal = outputs.Refusal(file, targetPath);
    if (!refusal.empty()) {
        mOut << "batch " << name << ": " << file << " refused: " << refusal << "; not saved\n";
        return false;
    }
    ASPathName target = NewPathName(targetPath);
    PDDocSaveParamsRec params{};
    params.size = sizeof params;
    params.saveFlags = PDSaveFull;
    params.newPath = target;
    try {
        call::PDDocSaveWithParams(doc, &params);
    } catch (...) {
        ReleasePathName(target);
        throw;
    }
    mOut << "batch " << name << ": saved " << PathText(target) << "\n";
    ReleasePathName(target);
    return true;
}

bool Commands::RunOne(CommandObject& command, AVCommand cmd, const std::string& file, const std::string& outFolder,
                      SequenceFiles& outputs)
{
    const std::string name = AtomText(command.name);
    const std::string target = outFolder + "/" + BaseName(file);
    const std::string refusal = outputs.Refusal(file, target);
    if (!refusal.empty()) {
        mOut << "batch " << name << ": " << file << " refused: " << refusal << "; not saved\n";
        return false;
    }
    ASPathName path = NewPathName(file);
    AVDoc view = nullptr;
    try {
        HostFrame frame;
        view = call::AVDocOpenFromFileWithParams(path, DefaultFileSys(), nullptr, nullptr);
    } catch (const HostError& e) {
        ReleasePathName(path);
        mOut << "batch " << name << ": " << file << " was not opened: " << ErrorReport(e) << "\n";
        return false;
    } catch (...) {
        ReleasePathName(path);
        throw;
    }
    ReleasePathName(path);
    if (!view) {
        mOut << "batch " << name << ": " << file << " was not opened\n";
        return false;
    }
    PDDoc doc = mViews.GetPDDoc(view);
    command.doc = doc;
    command.view = &mViews.View(view);
    command.inRun = true;
    bool ok = false;
    try {
        HostFrame frame;
        ok = WorkOn(command, cmd, doc, file, target, outputs);
    } catch (const HostError& e) {
        mOut << "batch " << name << ": " << file << ": " << ErrorReport(e) << "\n";
    }
    if (ok)
        outputs.Add(target);
    command.inRun = false;
    command.doc = nullptr;
    command.view = nullptr;
    try {
        HostFrame frame;
        call::AVDocClose(view, ASTrue);
    } catch (const HostError& e) {
        mOut << "batch " << name << ": closing " << file << ": " << e.what() << "\n";
    }
    return ok;
}

Commands::BatchOutcome Commands::RunBatch(const std::string& name, const std::string& outFolder,
                                          const std::vector<std::string>& files)
{
    const ASAtom atom = AtomFromString(name.c_str());
    CommandHandlerObject* handler = FindHandler(atom);
    if (!handler)
        Raise(kErrAVNoHandler, name);
    struct stat st;
    if (stat(outFolder.c_str(), &st) != 0) {
        if (mkdir(outFolder.c_str(), 0777) != 0)
            Raise(kErrFileWrite, outFolder + ": " + std::strerror(errno));
    } else if (!S_ISDIR(st.st_mode)) {
        Raise(kErrBadParameter, outFolder + " is no folder");
    }
    ASPathName folderPath = NewPathName(outFolder);
    const std::string folder = PathText(folderPath);
    ReleasePathName(folderPath);

    AVCommand cmd = FindGlobal(atom);
    const bool ownCommand = cmd == nullptr;
    if (ownCommand)
        cmd = New(atom);
    CommandObject& command = Command(cmd);
    command.uiPolicy = mUIPolicy;
    const AVCommandHandlerRec& rec = handler->rec;

    Commands* previous = msRunning;
    msRunning = this;
    mOut << "batch " << name << ": " << files.size() << " file(s) into " << folder << "\n";
    PrintParams(name, cmd);
    BatchOutcome outcome;
    outcome.files = files.size();
    if (rec.preflightSequence) {
        const ASErrorCode refused = reinterpret_cast<AVCmdPreflightSequenceProc>(rec.preflightSequence)(atom);
        if (refused != ASNoError) {
            mOut << "batch " << name << ": refused by preflight (code " << CodeText(refused) << ")\n";
            outcome.refused = true;
        }
    }
    if (!outcome.refused) {
        SequenceFiles outputs(files);
        for (const std::string& file : files) {
            if (!RunOne(command, cmd, file, folder, outputs))
                outcome.notSaved.push_back(file);
        }
        if (rec.postflightSequence)
            reinterpret_cast<AVCmdPostflightSequenceProc>(rec.postflightSequence)(atom);
    }
    msRunning = previous;
    if (ownCommand)
        Destroy(cmd);
    return outcome;
}

}  // namespace acrohost
