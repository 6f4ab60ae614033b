// The batch-sequence command "VEXA_PlimoEncryptCmd": the command handler whose
// procedures the host calls to protect every document of a batch sequence
// with parameters chosen once.
#ifndef TASKS_BATCHCOMMAND_H
#define TASKS_BATCHCOMMAND_H

#include "base/StringBase.h"
#include "sdk/ASCab.h"
#include "sdk/ASTypes.h"
#include "sdk/AVTypes.h"

class Document;
class SecurityDialog;

// The parameter keys of the command's cabinet (integers): the permission
// flags (default 0) and the compatibility level (default 7).
extern "C" AS_EXPORT const char kPIPermissions[];
extern "C" AS_EXPORT const char kPIAcrobatVersion[];

// Static procedures only. The command does not save: the sequence saves each
// document whose work answered done. Host main thread only.
//
// Cabinets kept with a command: "Params" (the parameters), "ParamsDesc"
// (cleared whenever the parameters are set) and "CommandState" (the cursor to
// restore, pointer "AVCursor", while a document is worked on).
//
// No procedure lets an exception out into the host: a host error ends it with
// its failure answer, and any other exception is reported through the
// command's report procedure (when there is one) and answers in error.
class BatchCommand {
public:
    // ---- Registration (plug-in init and unload) ---------------------------
    // Allocates the command-handler record (ASmalloc, zero-filled), creates
    // its eleven callbacks, interns the command name and registers the
    // handler under it. Host errors pass to the caller.
    static void PIInitializeCommandHandler();
    // Destroys the eleven callbacks, reset first and initialize last, and
    // frees the record. The handler stays registered with the host.
    static void PITerminateCommandHandler();

    // ---- Procedures of the record -----------------------------------------
    // For this command's name: builds the default parameter cabinet. False
    // on a host error; true for other names.
    static ASBool InitProc(ASAtom handlerName);
    // For this command's name: destroys the default parameter cabinet.
    static void TermProc(ASAtom handlerName);
    // Creates and registers the global command of this name when the host
    // has none.
    static void RegisterCommandsProc(ASAtom handlerName);
    // Gives a new command an empty parameter cabinet.
    static void CreatedProc(AVCommand command);
    // Keeps a copy of `params` as "Params" and clears "ParamsDesc": ready, or
    // in error on a host error.
    static AVCommandStatus SetParamsProc(AVCommand command, ASCab params);
    // Empties `params` and copies the command's "Params" into it.
    static void GetParamsProc(AVCommand command, ASCab params);
    // Sets the asked properties (all when `props` is empty): "GroupTitle",
    // "CanBatch", "CanDescribeParams", "CanShowDialog", "GenericTitle",
    // "Title".
    static void GetPropsProc(AVCommand command, ASCab props);
    // The security settings dialog of the plug-in's dialog factory, shown
    // for the command's parameters (EditParams) and deleted on every way
    // out: ready when accepted (the parameters then hold its settings), in
    // error when cancelled, without a factory, or when the dialog could not
    // be made (reported). No host exception frame: host errors reach the host.
    static AVCommandStatus ShowDialogProc(AVCommand command);
    // Protects the sequence's current document with the parameters: done, or
    // in error when there is no document, the document was not protected or
    // a host error ended the protect step.
    static AVCommandStatus WorkProc(AVCommand command);
    // PIResetCommand(command, cancelled).
    static AVCommandStatus ASCancelProc(AVCommand command);
    // PIResetCommand(command, ready).
    static AVCommandStatus ResetProc(AVCommand command);

    // Procedures that the record leaves out.
    static void DestroyProc(AVCommand command);
    static ASErrorCode PreflightSequenceProc(ASAtom handlerName);
    static ASErrorCode PreflightFileProc(AVCommand command, PDDoc doc);
    static ASErrorCode PostflightFileProc(AVCommand command, PDDoc doc);
    static void PostflightSequenceProc(ASAtom handlerName);

    // ---- Operations of the procedures -----------------------------------------
    // Permissions and AcrobatVersion from the cabinet (defaults 0 and 7).
    static void FillDocument(Document& document, const ASCab& params);
    // Puts Permissions and AcrobatVersion into the cabinet as integers.
    static void FillParams(ASCab& params, const Document& document);
    // The protect step for this command's name: a local Document of `doc`
    // filled from `params`, a Packager with a BatchMessageHandler,
    // CheckForSaving and Protect. True when the document was protected (and
    // for other names); failures have been reported. Host errors pass on.
    static bool PIDoCommandSpecificWork(AVCommand command, PDDoc doc, ASCab params);
    // The settings dialog's steps with `dialog`: shows a Document of
    // settings version 4 filled from the command's parameters, editable and
    // without the passwords; accepted: its settings become the parameters and
    // the answer is ready; cancelled: in error, the parameters unchanged.
    // Host errors pass to the caller.
    static AVCommandStatus EditParams(AVCommand command, SecurityDialog& dialog);
    // Restores the kept cursor, ends the progress monitor's operation and
    // drops "CommandState"; answers `status`, or in error on a host error.
    static AVCommandStatus PIResetCommand(AVCommand command, AVCommandStatus status);

    // ---- Globals ---------------------------------------------------------------
    static AVCommandHandler mpCommandHandler;   // the record; owned from init to unload
    static ASAtom msCommandName;                // "VEXA_PlimoEncryptCmd"
    static ASCab msDefaultParams;               // from InitProc to TermProc
    static const ASCabEntryRec msDefaultParamTable[];
    static vbs::StringBase<char> msMessageText; // shared by the procedures and the handlers
};

#endif  // TASKS_BATCHCOMMAND_H
