#include "tasks/BatchCommand.h"

#include "plugin/AcrobatHelper.h"
#include "plugin/Document.h"
#include "plugin/HostFrame.h"
#include "plugin/Packager.h"
#include "plugin/PlugIn.h"
#include "plugin/Resource.h"
#include "sdk/PIHeaders.h"
#include "tasks/BatchMessageHandler.h"
#include "ui/DialogFactory.h"
#include "ui/SecurityDialog.h"

#include <cstring>
#include <exception>
#include <memory>

extern "C" AS_EXPORT const char kPIPermissions[] = "Permissions";
extern "C" AS_EXPORT const char kPIAcrobatVersion[] = "AcrobatVersion";

AVCommandHandler BatchCommand::mpCommandHandler = nullptr;
ASAtom BatchCommand::msCommandName = ASAtomNull;
ASCab BatchCommand::msDefaultParams = nullptr;
// Constant data, in place as soon as the library is loaded.
const ASCabEntryRec BatchCommand::msDefaultParamTable[] = {
    {kPIPermissions, kASValueInteger, 0, nullptr},
    {kPIAcrobatVersion, kASValueInteger, 7, nullptr},
    {nullptr, 0, 0, nullptr},
};
vbs::StringBase<char> BatchCommand::msMessageText;

namespace {

const char kCommandName[] = "VEXA_PlimoEncryptCmd";

// The cabinets kept with a command, and the entry of the kept cursor.
const char kParamsCab[] = "Params";
const char kParamsDescCab[] = "ParamsDesc";
const char kCommandStateCab[] = "CommandState";
const char kCursorKey[] = "AVCursor";
const char kCursorType[] = "AVCursor";

// The error code of a host error in the protect step.
constexpr ASErrorCode kProtectStepFailed = static_cast<ASErrorCode>(0x40000003);

// Messages of the group and generic titles.
constexpr unsigned long long kMsgGroupTitle = 5;
constexpr unsigned long long kMsgGenericTitle = 6;

// The host's busy cursor, shown while a document is worked on.
constexpr ASInt32 kBusyCursor = 1112;
static_assert(kBusyCursor == kAVWaitCursor, "the host's busy cursor");

// The cast erases the procedure's type, so the compiler cannot check a signature against the
// record slot it is stored in. A changed signature here has to be matched by hand with what the
// host calls.
template <typename Proc>
ASCallback MakeCallback(Proc proc)
{
    return ASCallbackCreate(gExtensionID, reinterpret_cast<void*>(proc));
}

// Atoms are interned strings, so comparing the two values compares the names.
bool IsThisCommand(AVCommand command)
{
    return AVCommandGetName(command) == BatchCommand::msCommandName;
}

// Reports an exception other than a host error that ended a procedure, when
// the command has a report procedure. Lets nothing out.
void ReportFailure(AVCommand command, const char* what)
{
    // Procedures that get a handler name instead of a command pass null to Guarded; their failures
    // show only in the answer, if they have one.
    if (!command)
        return;
    // Reporting can itself fail. It runs in a host frame of its own, and anything else it throws
    // is dropped, since the callers are about to return to the host.
    try {
        CallInHostFrame([&] {
            BatchMessageHandler::ReportError(command, ASNoError, vbs::StringBase<char>(what));
        });
    } catch (...) {
    }
}

// Runs a procedure's body; an exception other than a host error (which the
// body's own frames handle) is reported and gives `onFailure`.
template <typename Result, typename Body>
Result Guarded(AVCommand command, Result onFailure, Body body)
{
    // Host errors are caught first and end silently in `onFailure`. The other two branches report
    // and then fall through to the return at the end.
    try {
        return body();
    } catch (const _miExceptionInfo&) {
        // A host error outside the body's frames.
        return onFailure;
    } catch (const std::exception& e) {
        ReportFailure(command, e.what());
    } catch (...) {
        ReportFailure(command, "An unexpected error ended the command.");
    }
    return onFailure;
}

// The same for procedures without an answer.
template <typename Body>
void Guarded(AVCommand command, Body body)
{
    // The int is a dummy answer that lets a void body go through the same catch blocks.
    Guarded<int>(command, 0, [&] {
        body();
        return 0;
    });
}

// A cabinet of the plug-in's own, destroyed at the end of the scope.
class ScopedCab {
public:
    explicit ScopedCab(ASCab cab) : mCab(cab) {}
    ~ScopedCab()
    {
        // A destructor is noexcept by default, so an exception leaving it would end the process;
        // the host call therefore gets a frame of its own. A null cabinet is skipped.
        if (mCab)
            CallInHostFrame([&] { ASCabDestroy(mCab); });
    }
    // A copy would make two owners destroy the same cabinet.
    ScopedCab(const ScopedCab&) = delete;
    ScopedCab& operator=(const ScopedCab&) = delete;
    // Returns a reference because FillParams takes its cabinet as a non-const reference.
    ASCab& Get() { return mCab; }

private:
    ASCab mCab;
};

// Does nothing when the command has no monitor or the monitor leaves out this procedure.
void EndOperation(ASProgressMonitor monitor, AVCommand command)
{
    if (monitor && monitor->endOperation)
        monitor->endOperation(command);
}

}  // namespace

// ---- Registration -------------------------------------------------------------

void BatchCommand::PIInitializeCommandHandler()
{
    auto* record = static_cast<AVCommandHandler>(ASmalloc(sizeof(AVCommandHandlerRec)));
    // Slots that are not assigned below stay null, which is how the record leaves out DestroyProc
    // and the preflight and postflight procedures.
    std::memset(record, 0, sizeof(AVCommandHandlerRec));
    record->size = sizeof(AVCommandHandlerRec);
    record->initialize = MakeCallback(&BatchCommand::InitProc);
    record->terminate = MakeCallback(&BatchCommand::TermProc);
    record->registerCommands = MakeCallback(&BatchCommand::RegisterCommandsProc);
    record->created = MakeCallback(&BatchCommand::CreatedProc);
    record->setParams = MakeCallback(&BatchCommand::SetParamsProc);
    record->getParams = MakeCallback(&BatchCommand::GetParamsProc);
    record->getProps = MakeCallback(&BatchCommand::GetPropsProc);
    record->showDialog = MakeCallback(&BatchCommand::ShowDialogProc);
    record->work = MakeCallback(&BatchCommand::WorkProc);
    record->cancel = MakeCallback(&BatchCommand::ASCancelProc);
    record->reset = MakeCallback(&BatchCommand::ResetProc);
    // Kept before the remaining host calls, so that PITerminateCommandHandler still finds the
    // callbacks and the record when one of those calls raises.
    mpCommandHandler = record;
    // Has to be set before the handler is registered: InitProc and the other procedures compare
    // against it.
    msCommandName = ASAtomFromString(kCommandName);
    AVAppRegisterCommandHandler(msCommandName, mpCommandHandler);
}

void BatchCommand::PITerminateCommandHandler()
{
    // Null means that nothing was registered or that this has already run, so a second call does
    // nothing. The callbacks go before the record because their handles are stored in it.
    AVCommandHandler record = mpCommandHandler;
    if (!record)
        return;
    ASCallbackDestroy(record->reset);
    ASCallbackDestroy(record->cancel);
    ASCallbackDestroy(record->work);
    ASCallbackDestroy(record->showDialog);
    ASCallbackDestroy(record->getProps);
    ASCallbackDestroy(record->getParams);
    ASCallbackDestroy(record->setParams);
    ASCallbackDestroy(record->created);
    ASCallbackDestroy(record->registerCommands);
    ASCallbackDestroy(record->terminate);
    ASCallbackDestroy(record->initialize);
    mpCommandHandler = nullptr;
    ASfree(record);
}

// ---- Handler procedures -----------------------------------------------------------

ASBool BatchCommand::InitProc(ASAtom handlerName)
{
    // Another handler's name is no failure, so it answers true without building anything.
    if (handlerName != msCommandName)
        return ASTrue;
    return Guarded<ASBool>(nullptr, ASFalse, [&] {
        return CallInHostFrame<ASBool>(ASFalse, [&] {
            msDefaultParams = ASCabFromEntryList(msDefaultParamTable);
            return ASTrue;
        });
    });
}

void BatchCommand::TermProc(ASAtom handlerName)
{
    if (handlerName != msCommandName || !msDefaultParams)
        return;
    Guarded(nullptr, [&] {
        CallInHostFrame([&] {
            // The global is cleared before the host call, so that a raise in ASCabDestroy leaves
            // no stale pointer for a later call to destroy again.
            ASCab cab = msDefaultParams;
            msDefaultParams = nullptr;
            ASCabDestroy(cab);
        });
    });
}

void BatchCommand::RegisterCommandsProc(ASAtom handlerName)
{
    Guarded(nullptr, [&] {
        CallInHostFrame([&] {
            // Keeps a repeated call from registering a second command under the same name.
            if (AVAppFindGlobalCommandByName(msCommandName))
                return;
            if (AVCommand command = AVCommandNew(msCommandName))
                AVAppRegisterGlobalCommand(command);
        });
    });
}

void BatchCommand::CreatedProc(AVCommand command)
{
    Guarded(command, [&] {
        CallInHostFrame([&] {
            // An empty cabinet is enough, since FillDocument falls back to permissions 0 and level
            // 7 for missing keys.
            ScopedCab params(ASCabNew());
            AVCommandSetParams(command, params.Get());
        });
    });
}

AVCommandStatus BatchCommand::SetParamsProc(AVCommand command, ASCab params)
{
    return Guarded<AVCommandStatus>(command, kAVCommandInError, [&] {
        return CallInHostFrame<AVCommandStatus>(kAVCommandInError, [&] {
            if (IsThisCommand(command)) {
                // A duplicate is stored because `params` stays with the caller, which may destroy
                // it afterwards, as CreatedProc and EditParams do.
                AVCommandPutCab(command, kParamsCab, ASCabDup(params));
                AVCommandPutCab(command, kParamsDescCab, nullptr);
            }
            // Commands of another name are also answered ready, but left untouched.
            return kAVCommandReady;
        });
    });
}

void BatchCommand::GetParamsProc(AVCommand command, ASCab params)
{
    Guarded(command, [&] {
        // Uses a frame of its own instead of CallInHostFrame because a host error needs cleaning
        // up: the caller then gets an empty cabinet, not a half-copied one.
        try {
            PIExceptionFrame frame;
            if (IsThisCommand(command)) {
                // Emptied first so that entries the caller had in it do not mix with the kept
                // parameters.
                ASCabMakeEmpty(params);
                // ASTrue creates the cabinet when the command has none yet, so the copy below has
                // a source.
                ASCab kept = AVCommandGetCab(command, kParamsCab, ASTrue);
                ASCabMunge(params, kept, kASCabMungeCopy);
            }
        } catch (const _miExceptionInfo&) {
            CallInHostFrame([&] { ASCabMakeEmpty(params); });
        }
    });
}

void BatchCommand::GetPropsProc(AVCommand command, ASCab props)
{
    Guarded(command, [&] {
        CallInHostFrame([&] {
            // Taken before the first property is put. Tested later, the cabinet would already hold
            // "GroupTitle", and a request for everything would end after that one entry.
            const bool all = ASCabNumEntries(props) == 0;
            auto asked = [&](const char* key) { return all || ASCabKnown(props, key); };
            vbs::StringBase<char> title;
            if (asked("GroupTitle")) {
                Resource::GetStringForAdobe(title, kMsgGroupTitle);
                // The new text is not freed here; the cabinet takes it over.
                ASCabPutText(props, "GroupTitle", NewUtf8Text(title));
            }
            if (asked("CanBatch"))
                ASCabPutBool(props, "CanBatch", ASTrue);
            if (asked("CanDescribeParams"))
                ASCabPutBool(props, "CanDescribeParams", ASFalse);
            if (asked("CanShowDialog"))
                ASCabPutBool(props, "CanShowDialog", ASTrue);
            if (asked("GenericTitle")) {
                Resource::GetStringForAdobe(title, kMsgGenericTitle);
                ASCabPutText(props, "GenericTitle", NewUtf8Text(title));
            }
            if (asked("Title"))
                ASCabPutText(props, "Title", AcrobatHelper::PIASTextFromString("Title"));
        });
    });
}

AVCommandStatus BatchCommand::ShowDialogProc(AVCommand command)
{
    // No host exception frame: a host error in EditParams reaches the host.
    const DialogFactory* factory = PlugIn::msPlugIn.GetDialogFactory();
    if (!factory)
        return kAVCommandInError;
    std::unique_ptr<SecurityDialog> dialog;
    // Guards only the making of the dialog. A factory that throws is reported, while one that
    // returns null gives false without a report.
    const bool created = Guarded<bool>(command, false, [&] {
        dialog.reset(factory->CreateSecurityDialog());
        return dialog != nullptr;
    });
    if (!created)
        return kAVCommandInError;
    return EditParams(command, *dialog);
}

AVCommandStatus BatchCommand::WorkProc(AVCommand command)
{
    return Guarded<AVCommandStatus>(command, kAVCommandInError, [&]() -> AVCommandStatus {
        ASCab params = nullptr;
        PDDoc doc = nullptr;
        ASProgressMonitor monitor = nullptr;
        ASCab state = nullptr;
        const bool taken = CallInHostFrame<bool>(false, [&] {
            params = AVCommandGetCab(command, kParamsCab, ASFalse);
            doc = AVCommandGetPDDoc(command);
            monitor = AVCommandGetProgressMonitor(command);
            state = AVCommandGetCab(command, kCommandStateCab, ASTrue);
            if (!doc)
                return false;
            if (AVCommandGetUIPolicy(command) == kAVCommandUIInteractive && AVCommandGetAVDoc(command)) {
                ASCabPutPointer(state, kCursorKey, kCursorType, AVSysGetCursor(), nullptr);
                AVSysSetCursor(AVSysGetStandardCursor(kBusyCursor));
            }
            return true;
        });
        if (!taken)
            return kAVCommandInError;

        bool protectedDoc = false;
        try {
            PIExceptionFrame frame;
            protectedDoc = PIDoCommandSpecificWork(command, doc, params);
        } catch (const _miExceptionInfo& e) {
            // The code says the protect step failed; the text says what the
            // host raised.
            const ASErrorCode raised = e.ErrorCode();
            CallInHostFrame([&] {
                BatchMessageHandler::ReportError(command, kProtectStepFailed,
                                                 AcrobatHelper::GetAcroErrorCodeAndText(static_cast<ASUns32>(raised)));
            });
            // The cursor stays until reset or cancel.
            return kAVCommandInError;
        }

        EndOperation(monitor, command);

        const AVCommandStatus status = protectedDoc ? kAVCommandDone : kAVCommandInError;
        return CallInHostFrame<AVCommandStatus>(kAVCommandInError, [&] {
            if (AVCursor cursor = static_cast<AVCursor>(ASCabGetPointer(state, kCursorKey, kCursorType))) {
                AVSysSetCursor(cursor);
                ASCabRemove(state, kCursorKey);
            }
            return status;
        });
    });
}

AVCommandStatus BatchCommand::ASCancelProc(AVCommand command)
{
    return PIResetCommand(command, kAVCommandCanceled);
}

AVCommandStatus BatchCommand::ResetProc(AVCommand command)
{
    return PIResetCommand(command, kAVCommandReady);
}

void BatchCommand::DestroyProc(AVCommand command) {}

ASErrorCode BatchCommand::PreflightSequenceProc(ASAtom handlerName)
{
    return 0;
}

ASErrorCode BatchCommand::PreflightFileProc(AVCommand command, PDDoc doc)
{
    return 0;
}

ASErrorCode BatchCommand::PostflightFileProc(AVCommand command, PDDoc doc)
{
    return 0;
}

void BatchCommand::PostflightSequenceProc(ASAtom handlerName) {}

// ---- Operations -------------------------------------------------------------------------

void BatchCommand::FillDocument(Document& document, const ASCab& params)
{
    // The defaults are set first so that a null cabinet still gives a complete Document. The same
    // values serve as fallbacks for single missing keys.
    document.Permissions = 0;
    document.AcrobatVersion = 7;
    if (!params)
        return;
    // The cabinet holds signed integers, so flags with the top bit set are kept as negative
    // numbers: 0xFFFFFFFC is stored by FillParams as -4, and this cast turns -4 back into
    // 0xFFFFFFFC.
    document.Permissions = static_cast<std::uint32_t>(ASCabGetInt(params, kPIPermissions, 0));
    document.AcrobatVersion = static_cast<std::uint32_t>(ASCabGetInt(params, kPIAcrobatVersion, 7));
}

void BatchCommand::FillParams(ASCab& params, const Document& document)
{
    ASCabPutInt(params, kPIPermissions, static_cast<ASInt32>(document.Permissions));
    ASCabPutInt(params, kPIAcrobatVersion, static_cast<ASInt32>(document.AcrobatVersion));
}

bool BatchCommand::PIDoCommandSpecificWork(AVCommand command, PDDoc doc, ASCab params)
{
    // Answering true makes WorkProc report done for a command that is not this one, with its
    // document unchanged.
    if (!IsThisCommand(command))
        return true;
    // Declared before the packager, so it is destroyed after it.
    Document document(doc);
    FillDocument(document, params);
    Packager packager(document, new BatchMessageHandler(command));
    // Protect runs only when CheckForSaving has answered true.
    return packager.CheckForSaving() && packager.Protect();
}

AVCommandStatus BatchCommand::EditParams(AVCommand command, SecurityDialog& dialog)
{
    ScopedCab params(ASCabNew());
    AVCommandGetParams(command, params.Get());
    // No PDF stands behind this Document; it only carries the settings into the dialog and back.
    Document document(nullptr);
    document.Version = 4;
    FillDocument(document, params.Get());
    bool accepted = false;
    // The dialog's answer goes into `accepted`, while the guard's own result only tells whether
    // Show ran to its end.
    if (!Guarded<bool>(command, false, [&] {
            accepted = dialog.Show(&document, true, false);
            return true;
        }))
        return kAVCommandInError;
    if (!accepted)
        return kAVCommandInError;
    // Written into the cabinet that was read above, so entries under other keys go back to the
    // command as they came. Until this point a cancelled dialog has changed nothing the command
    // keeps.
    FillParams(params.Get(), document);
    AVCommandSetParams(command, params.Get());
    return kAVCommandReady;
}

AVCommandStatus BatchCommand::PIResetCommand(AVCommand command, AVCommandStatus status)
{
    return Guarded<AVCommandStatus>(command, kAVCommandInError, [&] {
        return CallInHostFrame<AVCommandStatus>(kAVCommandInError, [&] {
            // Not created when missing: without the cabinet WorkProc has left nothing to undo, and
            // the monitor is not touched either.
            if (ASCab state = AVCommandGetCab(command, kCommandStateCab, ASFalse)) {
                AVCursor cursor = static_cast<AVCursor>(ASCabGetPointer(state, kCursorKey, kCursorType));
                EndOperation(AVCommandGetProgressMonitor(command), command);
                // Null when WorkProc already restored the cursor itself or never changed it.
                if (cursor) {
                    AVSysSetCursor(cursor);
                    ASCabRemove(state, kCursorKey);
                }
            }
            // Dropping the whole cabinet makes a second reset or cancel skip the block above and
            // just answer `status`.
            AVCommandPutCab(command, kCommandStateCab, nullptr);
            return status;
        });
    });
}
