// Opaque handles of the viewer layer ("AcroView"). Records that the viewer's
// calls take are declared here beside them.
#ifndef SDK_AVTYPES_H
#define SDK_AVTYPES_H

#include "sdk/ASTypes.h"

typedef struct _t_AVDoc* AVDoc;
typedef struct _t_AVMenu* AVMenu;
typedef struct _t_AVMenuItem* AVMenuItem;
typedef struct _t_AVMenubar* AVMenubar;
typedef struct _t_AVToolBar* AVToolBar;
typedef struct _t_AVToolButton* AVToolButton;
typedef struct _t_AVIcon* AVIcon;
typedef struct _t_AVIconBundle* AVIconBundle;
typedef struct _t_AVCursor* AVCursor;
typedef struct _t_AVCommand* AVCommand;
typedef struct _t_AVPageView* AVPageView;
typedef struct _t_AVWindow* AVWindow;

typedef ASInt32 AVMenuIndex;
typedef ASUns16 AVFlagBits16;
typedef ASUns16 AVFilterIndex;

// ---- Procedures of menu items and tool buttons ------------------------------
typedef void (*AVExecuteProc)(void* data);
typedef ASBool (*AVComputeEnabledProc)(void* data);

// ---- Notifications and idle procedures --------------------------------------
typedef ASInt32 AVNotificationSelector;
enum : AVNotificationSelector {
    AVDocDidOpenNSEL = 4,            // AVDocDidOpenProc, after a view opened
    AVDocDidCloseNSEL = 8,           // AVDocDidCloseProc, as a view closes (it is still valid)
    AVDocWillPerformActionNSEL = 11  // AVDocWillPerformActionProc, before an action runs
};
typedef void (*AVDocDidOpenProc)(AVDoc doc, ASErrorCode error, void* clientData);
typedef void (*AVDocDidCloseProc)(AVDoc doc, void* clientData);
typedef void (*AVDocWillPerformActionProc)(AVDoc doc, PDAction action, void* clientData);

// Idle procedures run while the host waits; periods in ticks of 1/60 second.
typedef void (*AVIdleProc)(void* clientData);

// ---- Alerts -----------------------------------------------------------------
typedef ASInt32 AVIconType;
enum : AVIconType { ALERT_STOP = 0, ALERT_CAUTION = 1, ALERT_NOTE = 2, ALERT_QUESTION = 3 };

// ---- Icons ------------------------------------------------------------------
typedef ASInt32 AVIconDataFormat;
enum : AVIconDataFormat { kAVIconDataFormatPNG = 3 };
typedef ASInt32 AVIconColorFormat;
enum : AVIconColorFormat { kAVIconColorFormatRGBA = 0 };

// One picture of an icon bundle.
struct AVIconDataRec {
    ASStm dataStm;                  // read to its end by AVAppCreateIconBundle
    AVIconColorFormat eColorFormat;
};

// ---- Views ------------------------------------------------------------------
// Parameters of AVDocOpenFromFileWithParams; null asks for nothing special.
struct AVDocOpenParamsRec {
    ASSize_t size;                  // sizeof(AVDocOpenParamsRec)
};
typedef AVDocOpenParamsRec* AVDocOpenParams;

// Parameters of AVDocDoSaveAsWithParams. Unused fields are zero.
struct AVDocSaveParamsRec {
    ASSize_t size;                  // sizeof(AVDocSaveParamsRec)
    ASPathName newPath;             // the target; null: see useSaveDialog
    ASFileSys fileSys;              // of newPath; null is the default one
    ASBool useSaveDialog;           // without newPath: ask with the save dialog,
                                    // else save to the document's own file
};
typedef AVDocSaveParamsRec* AVDocSaveParams;

// ---- The save dialog --------------------------------------------------------
// One kind of file a filter offers.
struct AVFileDescRec {
    char extension[32];             // without the dot, e.g. "PDF"
    ASUns32 macFileType;            // not used on this platform
    ASUns32 macFileCreator;         // not used on this platform
};

struct AVFileFilterRec {
    ASText filterDescription;       // shown for the filter; may be null
    AVFileDescRec* fileDescs;
    ASTArraySize numFileDescs;
};
typedef AVFileFilterRec* AVFileFilter;

// Flags of AVOpenSaveDialogParamsRec.
enum : ASUns32 {
    kAVOpenSaveWarnOnReplace = 0x01  // the dialog tells when the chosen file exists
};

typedef void (*AVOpenSaveDialogSettingsExecuteProc)(void* clientData);
typedef ASBool (*AVOpenSaveDialogSettingsComputeEnabledProc)(void* clientData);

// Parameters of AVAppSaveDialog. Unused fields are zero.
struct AVOpenSaveDialogParamsRec {
    ASSize_t size;                  // sizeof(AVOpenSaveDialogParamsRec)
    ASUns32 flags;                  // kAVOpenSave... flags
    AVWindow parentWindow;
    ASText windowTitle;
    ASText actionButtonTitle;
    ASText cancelButtonTitle;
    ASFileSys initialFileSys;
    ASPathName initialPathName;     // the folder to start in
    ASText initialFileName;
    AVFileFilterRec** fileFilters;
    ASUns16 numFileFilters;
    AVOpenSaveDialogSettingsComputeEnabledProc settingsComputeEnabledProc;
    AVOpenSaveDialogSettingsExecuteProc settingsExecuteProc;
    void* settingsProcData;
};
typedef AVOpenSaveDialogParamsRec* AVOpenSaveDialogParams;

// ---- Cursors ----------------------------------------------------------------
enum : ASInt32 { kAVWaitCursor = 1112 };  // the host's busy cursor

// ---- Command handlers, commands and batch sequences -------------------------
// Command status (the answers of the handler's procedures).
typedef ASInt32 AVCommandStatus;
enum : AVCommandStatus {
    kAVCommandReady = 0,
    kAVCommandWorking = 1,          // work is to be called again
    kAVCommandDone = 2,
    kAVCommandCanceled = 3,
    kAVCommandInError = 4
};

// How much a command may ask of the user.
typedef ASInt32 AVCommandUIPolicy;
enum : AVCommandUIPolicy {
    kAVCommandUIInteractive = 0,
    kAVCommandUIErrorsOnly = 1,
    kAVCommandUISilent = 2
};

// Report types of AVCommandReportProc.
typedef ASInt32 AVCommandReportType;
enum : AVCommandReportType { kAVReportNote = 0, kAVReportWarning = 1, kAVReportError = 2 };

// Reports a message of a command (message and details may be null).
typedef void (*AVCommandReportProc)(AVCommandReportType reportType, ASErrorCode errorCode, ASText message,
                                    ASText details, AVCommand cmd);

// The progress monitor of a batch run; every procedure takes the command as
// client data. Unused procedures are null.
struct ASProgressMonitorRec {
    ASSize_t size;                  // sizeof(ASProgressMonitorRec)
    void (*beginOperation)(void* clientData);
    void (*endOperation)(void* clientData);
    void (*setDuration)(ASInt32 duration, void* clientData);
    void (*setCurrValue)(ASInt32 value, void* clientData);
};
typedef ASProgressMonitorRec* ASProgressMonitor;

// Procedures of a command handler (the fields of AVCommandHandlerRec hold
// callbacks of these types).
typedef ASBool (*AVCmdHandlerInitProc)(ASAtom handlerName);
typedef void (*AVCmdHandlerTermProc)(ASAtom handlerName);
typedef void (*AVCmdHandlerRegisterCommandsProc)(ASAtom handlerName);
typedef void (*AVCmdCreatedProc)(AVCommand cmd);
typedef void (*AVCmdDestroyProc)(AVCommand cmd);
typedef AVCommandStatus (*AVCmdSetParamsProc)(AVCommand cmd, ASCab params);
typedef void (*AVCmdGetParamsProc)(AVCommand cmd, ASCab params);
typedef void (*AVCmdGetPropsProc)(AVCommand cmd, ASCab props);
typedef AVCommandStatus (*AVCmdShowDialogProc)(AVCommand cmd);
typedef AVCommandStatus (*AVCmdWorkProc)(AVCommand cmd);
typedef AVCommandStatus (*AVCmdCancelProc)(AVCommand cmd);
typedef AVCommandStatus (*AVCmdResetProc)(AVCommand cmd);
typedef ASErrorCode (*AVCmdPreflightSequenceProc)(ASAtom handlerName);
typedef ASErrorCode (*AVCmdPreflightFileProc)(AVCommand cmd, PDDoc doc);
typedef ASErrorCode (*AVCmdPostflightFileProc)(AVCommand cmd, PDDoc doc);
typedef void (*AVCmdPostflightSequenceProc)(ASAtom handlerName);

// A command handler as registered with AVAppRegisterCommandHandler. Empty
// fields are skipped. In a batch sequence the host calls, for the command:
// preflightSequence; then for each file, after opening it: preflightFile,
// reset, work (again while it answers kAVCommandWorking), cancel when work
// answered kAVCommandInError and reset again otherwise, postflightFile; the
// host then saves the document when work answered kAVCommandDone;
// postflightSequence at the end.
struct AVCommandHandlerRec {
    ASSize_t size;                  // sizeof(AVCommandHandlerRec)
    ASCallback initialize;          // AVCmdHandlerInitProc
    ASCallback terminate;           // AVCmdHandlerTermProc
    ASCallback registerCommands;    // AVCmdHandlerRegisterCommandsProc
    ASCallback created;             // AVCmdCreatedProc
    ASCallback destroy;             // AVCmdDestroyProc
    ASCallback setParams;           // AVCmdSetParamsProc
    ASCallback getParams;           // AVCmdGetParamsProc
    ASCallback getProps;            // AVCmdGetPropsProc
    ASCallback showDialog;          // AVCmdShowDialogProc
    ASCallback work;                // AVCmdWorkProc
    ASCallback cancel;              // AVCmdCancelProc
    ASCallback reset;               // AVCmdResetProc
    ASCallback preflightSequence;   // AVCmdPreflightSequenceProc
    ASCallback preflightFile;       // AVCmdPreflightFileProc
    ASCallback postflightFile;      // AVCmdPostflightFileProc
    ASCallback postflightSequence;  // AVCmdPostflightSequenceProc
};
typedef AVCommandHandlerRec* AVCommandHandler;

#endif  // SDK_AVTYPES_H
