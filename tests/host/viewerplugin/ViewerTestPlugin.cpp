// A small plug-in for the viewer's tests. It registers a menu item, a tool
// button with an icon, notifications, two idle procedures, replacements of
// the open and save methods and a command handler, and prints one line
// "testplugin: ..." for everything the host makes it do. Its menu item
// TEST:QtDialog shows a small modal Qt dialog, in a Qt application of its own
// when the process has none, and prints what was chosen in it.
// VIEWER_TEST_REFUSE=handshake|import|init makes that step answer false;
// late-init makes init answer false after all its set-up, raise-init makes it
// raise a host error there.
#include "sdk/PIExcept.h"
#include "sdk/PIMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Flushing after the line puts it out at once, so it keeps its place among lines that others write
// to the same output.
void Say(const std::string& line)
{
    std::printf("testplugin: %s\n", line.c_str());
    std::fflush(stdout);
}

// The whole word must match, so "late-init" does not trigger the "init" refusal, and one run can
// refuse at one step only. An unset variable refuses nothing.
bool Refuses(const char* step)
{
    const char* refuse = std::getenv("VIEWER_TEST_REFUSE");
    return refuse && std::strcmp(refuse, step) == 0;
}

// The display string is allocated for the caller, so it is copied and then freed here. The path
// itself stays the caller's to release.
std::string PathOf(ASPathName path)
{
    if (!path)
        return "(none)";
    char* text = ASFileSysDisplayStringFromPath(nullptr, path);
    std::string result = text ? text : "";
    ASfree(text);
    return result;
}

// "/a/b.pdf" has its last slash at index 2, so the name starts at 3 and is "b.pdf". Without a
// slash, npos + 1 wraps to 0 and the whole text is returned.
std::string BaseName(const std::string& path)
{
    return path.substr(path.find_last_of('/') + 1);
}

// Gives "(none)" for a null document and for one without a file. The acquired path is released
// only after its name has been copied.
std::string DocName(PDDoc doc)
{
    ASFile file = doc ? PDDocGetFile(doc) : nullptr;
    if (!file)
        return "(none)";
    ASPathName path = ASFileAcquirePathName(file);
    const std::string name = BaseName(PathOf(path));
    ASFileSysReleasePath(nullptr, path);
    return name;
}

// A 16 x 16 PNG picture.
const unsigned char kIconPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x10, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0xf3, 0xff, 0x61, 0x00,
    0x00, 0x00, 0x19, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x9f, 0x12, 0xcc,
    0x30, 0x6a, 0xc0, 0xa8, 0x01, 0xa3, 0x06, 0x0c, 0x17, 0x03, 0x00, 0x30, 0xc4, 0xfe, 0x10, 0x1c, 0x27,
    0xe4, 0x00, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// ---- State, reset at every init ------------------------------------------------------
AVDocOpenFromFileWithParams_SELPROTO gOpenCallback = nullptr;
// Like gOpenCallback, this is both the procedure put into the host's table and the key by which
// CALL_REPLACED_PROC finds the next implementation and HFTUnreplaceEntry removes this one. It must
// keep its value for as long as the replacement is installed.
AVDocDoSave_SELPROTO gSaveCallback = nullptr;
// True while the open replacement is in the table. The menu item and PIUnload can both remove it,
// and this flag keeps the second from trying again.
bool gOpenReplaced = false;
bool gSaveReplaced = false;
int gIdle2Calls = 0;
int gIdle5Calls = 0;
// The idle callbacks are kept because unregistering needs the same pointers that were registered.
AVIdleProc gIdle2 = nullptr;
AVIdleProc gIdle5 = nullptr;
// Static, because the host is given its address and a local would be gone once PIInit returns.
AVCommandHandlerRec gHandler;
ASAtom gCommandName = ASAtomNull;

// ---- Replaced methods -------------------------------------------------------------------
AVDoc OpenReplacement(ASPathName path, ASFileSys fileSys, ASText tempTitle, AVDocOpenParams params)
{
    // Printed before the call, so this line comes ahead of whatever the host's own open prints or
    // notifies.
    Say("open replaced " + BaseName(PathOf(path)));
    return CALL_REPLACED_PROC(gAcroViewHFT, AVDocOpenFromFileWithParams, gOpenCallback)(path, fileSys, tempTitle,
                                                                                          params);
}

// Passes the save on to the method it replaced and returns that answer unchanged, so the document
// is saved as it would be without the plug-in.
ASBool SaveReplacement(AVDoc doc)
{
    Say("save replaced " + DocName(AVDocGetPDDoc(doc)));
    return CALL_REPLACED_PROC(gAcroViewHFT, AVDocDoSave, gSaveCallback)(doc);
}

// ---- Menu items and buttons ----------------------------------------------------------------
ASBool HasActiveDoc(void*)
{
    return AVAppGetActiveDoc() != nullptr ? ASTrue : ASFalse;
}

// The client data is the C string name of the item, which lets the menu item and the tool button
// share this procedure: "TEST:Button executed" comes from the button.
void ItemExecute(void* data)
{
    Say(std::string(static_cast<const char*>(data)) + " executed");
}

// Takes out the open replacement while the plug-in stays loaded; later opens then print no "open
// replaced" line. Choosing the item a second time does nothing and prints nothing.
void UnreplaceOpen(void*)
{
    if (!gOpenReplaced)
        return;
    HFTUnreplaceEntry(gAcroViewHFT, AVDocOpenFromFileWithParams_SEL, reinterpret_cast<HFTEntry>(gOpenCallback),
                      gExtensionID);
    gOpenReplaced = false;
    Say("open unreplaced");
}

// The null third label leaves the alert with two buttons, and the number printed tells which one
// was chosen.
void ShowAlert(void*)
{
    const ASInt32 answer = AVAlert(ALERT_NOTE, "Hello from the test plug-in", "OK", "Cancel", nullptr, ASFalse);
    Say("alert answered " + std::to_string(answer));
}

// Offers a single PDF filter. The descriptor, the filter and the pointer array are locals that
// refer to one another, so they have to live until the dialog returns.
void AskSave(void*)
{
    AVFileDescRec desc{};
    std::strcpy(desc.extension, "PDF");
    AVFileFilterRec filter{};
    filter.filterDescription = ASTextFromEncoded("PDF", AVAppGetLanguageEncoding());
    filter.fileDescs = &desc;
    filter.numFileDescs = 1;
    AVFileFilterRec* filters[] = {&filter};
    AVOpenSaveDialogParamsRec params{};
    params.size = sizeof params;
    params.flags = 1;
    params.fileFilters = filters;
    params.numFileFilters = 1;
    ASFileSys fileSys = nullptr;
    ASPathName path = nullptr;
    // A path exists only when the dialog was confirmed, so it is released in this branch alone.
    // The filter description is destroyed after both branches, as it is needed throughout the
    // dialog.
    if (AVAppSaveDialog(&params, &fileSys, &path, nullptr)) {
        Say("save dialog chose " + PathOf(path));
        ASFileSysReleasePath(nullptr, path);
    } else {
        Say("save dialog cancelled");
    }
    ASTextDestroy(filter.filterDescription);
}

// ---- A Qt dialog -----------------------------------------------------------------------
int gQtArgumentCount = 0;
QApplication* gOwnApplication = nullptr;  // the application this plug-in created, if any

void ShowQtDialog(void*)
{
    // A process can have only one QApplication, so one that is already there is used and never
    // deleted here. QApplication keeps a reference to the argument count, which is why that is a
    // global and not a local.
    if (!QApplication::instance())
        gOwnApplication = new QApplication(gQtArgumentCount, nullptr);
    // The dialog lives on the stack and is the parent of the widgets created below, so they are
    // destroyed with it on both ways out. The object names give a test fixed handles for finding
    // them.
    QDialog dialog;
    dialog.setObjectName("testDialog");
    dialog.setWindowTitle("Test dialog");
    auto* layout = new QVBoxLayout(&dialog);
    auto* prompt = new QLabel("Choose the options of the test.", &dialog);
    prompt->setObjectName("promptLabel");
    auto* remember = new QCheckBox("&Remember the choice", &dialog);
    remember->setObjectName("rememberCheckBox");
    auto* level = new QComboBox(&dialog);
    level->setObjectName("levelComboBox");
    level->addItems({"Low", "Medium", "High"});
    // Index 1 is "Medium", so accepting the dialog untouched prints level=Medium.
    level->setCurrentIndex(1);
    auto* colour = new QListWidget(&dialog);
    colour->setObjectName("colourListWidget");
    colour->addItems({"Red", "Green", "Blue"});
    auto* name = new QLineEdit(&dialog);
    name->setObjectName("nameLineEdit");
    auto* secret = new QLineEdit(&dialog);
    secret->setObjectName("secretLineEdit");
    secret->setEchoMode(QLineEdit::Password);
    auto* details = new QPushButton("&Details...", &dialog);
    details->setObjectName("detailsPushButton");
    auto* later = new QPushButton("Later", &dialog);
    later->setObjectName("laterPushButton");
    // Stays disabled for the life of the dialog, so it can never be clicked.
    later->setEnabled(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    for (QWidget* w : std::initializer_list<QWidget*>{prompt, remember, level, colour, name, secret, details, later,
                                                       buttons})
        layout->addWidget(w);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // The message box runs its own nested event loop on top of the dialog. "details closed" is
    // printed once the box is gone, while the outer dialog is still waiting for its answer.
    QObject::connect(details, &QPushButton::clicked, &dialog, [&dialog] {
        QMessageBox box(QMessageBox::Information, "Details", "Details of the test", QMessageBox::Ok, &dialog);
        box.setObjectName("detailsMessageBox");
        box.exec();
        Say("details closed");
    });
    // Blocks until the dialog is accepted or rejected. Closing the window counts as a rejection,
    // and then none of the widget values are printed.
    if (dialog.exec() != QDialog::Accepted) {
        Say("qt dialog rejected");
        return;
    }
    // Null while the list has no current item, which is printed as colour=(none).
    const QListWidgetItem* chosen = colour->currentItem();
    // The secret is reported by its length alone: "abc" gives "secret=3 characters".
    Say(std::string("qt dialog accepted remember=") + (remember->isChecked() ? "1" : "0") +
        " level=" + level->currentText().toStdString() +
        " colour=" + (chosen ? chosen->text().toStdString() : std::string("(none)")) +
        " name=" + name->text().toStdString() + " secret=" + std::to_string(secret->text().size()) + " characters");
}

// Wraps the PNG bytes in a memory stream and has the host build an icon from that one record. The
// cast only satisfies the parameter type, as the stream is opened for reading. The stream has to
// stay open until the bundle has been created. A call makes a new icon, so the menu item and the
// button do not share one.
AVIcon MakeIcon()
{
    ASStm stm = ASMemStmRdOpen(reinterpret_cast<char*>(const_cast<unsigned char*>(kIconPng)), sizeof kIconPng);
    AVIconDataRec rec{stm, kAVIconColorFormatRGBA};
    AVIcon icon = AVAppCreateIconBundle(kAVIconDataFormatPNG, &rec, 1);
    ASStmClose(stm);
    return icon;
}

// Creates an item, gives it its procedures and puts it into the menu at the index. The same data
// pointer goes to both procedures and must outlive the item; the callers pass string literals or
// null. Without an enabled procedure none is set, so the item does not depend on an open document.
AVMenuItem AddItem(AVMenu menu, const char* name, const char* title, AVExecuteProc execute, void* data,
                   AVComputeEnabledProc enabled, AVMenuIndex index, AVIcon icon)
{
    // The host takes the title before the name, the reverse of this function's own order.
    AVMenuItem item = AVMenuItemNew(title, name, nullptr, ASFalse, 0, 0, icon, gExtensionID);
    AVMenuItemSetExecuteProc(item, ASCallbackCreateProto(AVExecuteProc, execute), data);
    if (enabled)
        AVMenuItemSetComputeEnabledProc(item, ASCallbackCreateProto(AVComputeEnabledProc, enabled), data);
    AVMenuAddMenuItem(menu, item, index);
    return item;
}

// ---- Notifications and idle procedures ---------------------------------------------------------
void DidOpen(AVDoc doc, ASErrorCode, void*)
{
    Say("did-open " + DocName(AVDocGetPDDoc(doc)));
}

void DidClose(AVDoc doc, void*)
{
    Say("did-close " + DocName(AVDocGetPDDoc(doc)));
}

// Prints the action's type and the document, for example "will-perform-action URI in a.pdf".
void WillPerformAction(AVDoc doc, PDAction action, void*)
{
    Say("will-perform-action " + std::string(ASAtomGetString(PDActionGetSubtype(action))) + " in " +
        DocName(AVDocGetPDDoc(doc)));
}

// The counter goes up before it is printed, so the first call reads 1.
void Idle2(void*)
{
    Say("idle2 call " + std::to_string(++gIdle2Calls));
}

void Idle5(void*)
{
    Say("idle5 call " + std::to_string(++gIdle5Calls));
}

// ---- The command handler -------------------------------------------------------------------------
ASBool CmdInit(ASAtom name)
{
    Say(std::string("cmd initialize ") + ASAtomGetString(name));
    return ASTrue;
}

void CmdTerm(ASAtom) { Say("cmd terminate"); }

// The command is looked up first, so a repeated request does not register a second one under the
// same name. If creation fails, nothing is registered.
void CmdRegister(ASAtom name)
{
    Say("cmd register-commands");
    if (!AVAppFindGlobalCommandByName(name)) {
        if (AVCommand cmd = AVCommandNew(name))
            AVAppRegisterGlobalCommand(cmd);
    }
}

// Gives a new command its default parameters. They travel through the host to CmdSetParams, which
// stores them under "Params", where CmdWork reads them; a command left alone therefore reports
// level 7.
void CmdCreated(AVCommand cmd)
{
    Say("cmd created");
    ASCab params = ASCabNew();
    ASCabPutInt(params, "Level", 7);
    AVCommandSetParams(cmd, params);
    ASCabDestroy(params);
}

AVCommandStatus CmdSetParams(AVCommand cmd, ASCab params)
{
    Say("cmd set-params");
    // A duplicate is stored because the cabinet belongs to the caller: CmdCreated destroys its own
    // right after setting it.
    AVCommandPutCab(cmd, "Params", ASCabDup(params));
    return kAVCommandReady;
}

ASErrorCode CmdPreflightSequence(ASAtom) { Say("cmd preflight-sequence"); return ASNoError; }

ASErrorCode CmdPreflightFile(AVCommand, PDDoc doc)
{
    Say("cmd preflight-file " + DocName(doc));
    return ASNoError;
}

AVCommandStatus CmdReset(AVCommand) { Say("cmd reset"); return kAVCommandReady; }
AVCommandStatus CmdCancel(AVCommand) { Say("cmd cancel"); return kAVCommandCanceled; }

// Works on one document and reports success or failure by the name of its file. A name containing
// "fail", such as "fail1.pdf", takes the error path and leaves the document unchanged; other
// documents get a mark in their catalog. Both paths end the progress operation and restore the
// cursor.
AVCommandStatus CmdWork(AVCommand cmd)
{
    PDDoc doc = AVCommandGetPDDoc(cmd);
    const std::string name = DocName(doc);
    // A printed level of 0 can mean that the parameters hold no "Level", since 0 is the default.
    const ASInt32 level = ASCabGetInt(AVCommandGetCab(cmd, "Params", ASFalse), "Level", 0);
    Say("cmd work " + name + " level " + std::to_string(level) + (AVCommandGetAVDoc(cmd) ? " with view" : ""));
    AVCursor before = AVSysGetCursor();
    AVSysSetCursor(AVSysGetStandardCursor(kAVWaitCursor));
    AVCommandStatus status = kAVCommandDone;
    if (name.find("fail") != std::string::npos) {
        // The report procedure may be null; the command then still ends in error, only without a
        // message.
        if (AVCommandReportProc report = AVCommandGetReportProc(cmd)) {
            ASText text = ASTextFromEncoded("cannot work on this one", kASHostEncodingUTF8);
            report(kAVReportError, 0x40000003, text, nullptr, cmd);
            ASTextDestroy(text);
        }
        status = kAVCommandInError;
    } else {
        CosObj root = CosDocGetRoot(PDDocGetCosDoc(doc));
        // Writes the direct value true under TestMark in the catalog, so a test can recognise a
        // processed document by its content.
        CosDictPut(root, ASAtomFromString("TestMark"), CosNewBoolean(PDDocGetCosDoc(doc), ASFalse, ASTrue));
        // Changing Cos objects is not enough by itself to have the document saved; this flag marks
        // it as needing that.
        PDDocSetFlags(doc, PDDocNeedsSave);
    }
    // Both the monitor and its endOperation member may be null, so they are tested separately.
    if (ASProgressMonitor monitor = AVCommandGetProgressMonitor(cmd)) {
        if (monitor->endOperation)
            monitor->endOperation(cmd);
    }
    AVSysSetCursor(before);
    return status;
}

ASErrorCode CmdPostflightFile(AVCommand, PDDoc doc)
{
    Say("cmd postflight-file " + DocName(doc));
    return ASNoError;
}

void CmdPostflightSequence(ASAtom) { Say("cmd postflight-sequence"); }

// Wraps a procedure for the host under this plug-in's ID. The cast drops the signature, so one
// that does not fit its slot still compiles; compare the types by hand when adding a callback.
template <typename Proc>
ASCallback Callback(Proc proc)
{
    return ASCallbackCreate(gExtensionID, reinterpret_cast<void*>(proc));
}

}  // namespace

ASAtom PIExtensionName(void)
{
    return ASAtomFromString("TEST:ViewerTest");
}

// The plug-in offers no function tables of its own; answering true lets loading go on.
ASBool PIExportHFTs(void)
{
    return ASTrue;
}

// Installs both replacements. The refusal comes first, so a refused import leaves the host's table
// untouched.
ASBool PIImportReplaceAndRegister(void)
{
    if (Refuses("import"))
        return ASFalse;
    // Stored before the entry is replaced, because OpenReplacement needs this pointer to find the
    // method underneath as soon as it can be called.
    gOpenCallback = ASCallbackCreateProto(AVDocOpenFromFileWithParams_SELPROTO, &OpenReplacement);
    HFTReplaceEntryEx(gAcroViewHFT, AVDocOpenFromFileWithParams_SEL, reinterpret_cast<HFTEntry>(gOpenCallback),
                      gExtensionID, 1);
    gOpenReplaced = true;
    gSaveCallback = ASCallbackCreateProto(AVDocDoSave_SELPROTO, &SaveReplacement);
    HFTReplaceEntryEx(gAcroViewHFT, AVDocDoSave_SEL, reinterpret_cast<HFTEntry>(gSaveCallback), gExtensionID, 1);
    gSaveReplaced = true;
    Say("replaced open and save");
    return ASTrue;
}

// Sets up the menu items, the button, the notifications, the idle procedures and the command
// handler. A plain "init" refusal happens before any of this, while the late refusals at the end
// leave it in place.
ASBool PIInit(void)
{
    if (Refuses("init"))
        return ASFalse;
    // Reset here so that a second init in the same process counts from 1 again.
    gIdle2Calls = 0;
    gIdle5Calls = 0;
    AVMenubar menubar = AVAppGetMenubar();
    AVToolBar toolBar = AVAppGetToolBar();
    ASInt16 major = 0, minor = 0;
    AVAppGetVersion(&major, &minor);
    Say("init on host " + std::to_string(major) + "." + std::to_string(minor));

    // If the host has no File menu, this item is left out and the rest of the set-up goes on.
    if (AVMenu file = AVMenubarAcquireMenuByName(menubar, "File")) {
        AVMenuItem organizer = AVMenubarAcquireMenuItemByName(menubar, "Organizer");
        // The item goes directly below Organizer: index 4 gives 5. A negative index means it was
        // not found in this menu, and a position far beyond the menu's items is used instead.
        const AVMenuIndex at = AVMenuGetMenuItemIndex(file, organizer);
        AVMenuItem item = AddItem(file, "TEST:Item", "Test item", &ItemExecute, const_cast<char*>("TEST:Item"),
                                  &HasActiveDoc, at < 0 ? 10000 : at + 1, MakeIcon());
        // AddItem takes only a plain C string, so the title with its non-ASCII character, three
        // bytes in UTF-8, is set afterwards through an ASText.
        ASText title = ASTextNew();
        ASTextSetUnicodeFormatted(title, reinterpret_cast<const ASUns8*>("Test item \xE2\x9C\x93"), kUTF8, -1);
        AVMenuItemSetTitleAsASText(item, title);
        ASTextDestroy(title);
        AVMenuItemRelease(organizer);
        AVMenuRelease(file);
    }
    if (AVMenu about = AVMenubarAcquireMenuByName(menubar, "AboutExtensions")) {
        AddItem(about, "TEST:Unreplace", "Unreplace open", &UnreplaceOpen, nullptr, nullptr, 9999, nullptr);
        AddItem(about, "TEST:Alert", "Alert", &ShowAlert, nullptr, nullptr, 9999, nullptr);
        AddItem(about, "TEST:SaveDialog", "Save dialog", &AskSave, nullptr, nullptr, 9999, nullptr);
        AddItem(about, "TEST:QtDialog", "Qt dialog", &ShowQtDialog, nullptr, nullptr, 9999, nullptr);
        // The acquired reference is given back; the added items stay in the menu.
        AVMenuRelease(about);
    }
    // Looked up as an anchor: the new button is placed before this one.
    AVToolButton end = AVToolBarGetButtonByName(toolBar, ASAtomFromString("endDialogGroup"));
    AVToolButton button = AVToolButtonNew(ASAtomFromString("TEST:Button"), MakeIcon(), ASTrue, ASFalse);
    AVToolBarAddButton(toolBar, button, ASTrue, end);
    AVToolButtonSetExecuteProc(button, ASCallbackCreateProto(AVExecuteProc, &ItemExecute),
                               const_cast<char*>("TEST:Button"));
    AVToolButtonSetComputeEnabledProc(button, ASCallbackCreateProto(AVComputeEnabledProc, &HasActiveDoc), nullptr);
    AVToolButtonSetHelpText(button, "Test button");

    AVAppRegisterNotification(AVDocDidOpenNSEL, gExtensionID, Callback(&DidOpen), nullptr);
    AVAppRegisterNotification(AVDocDidCloseNSEL, gExtensionID, Callback(&DidClose), nullptr);
    AVAppRegisterNotification(AVDocWillPerformActionNSEL, gExtensionID, Callback(&WillPerformAction), nullptr);
    gIdle2 = ASCallbackCreateProto(AVIdleProc, &Idle2);
    gIdle5 = ASCallbackCreateProto(AVIdleProc, &Idle5);
    // The last argument is the period, so idle2 comes due more often than idle5.
    AVAppRegisterIdleProc(gIdle2, nullptr, 2);
    AVAppRegisterIdleProc(gIdle5, nullptr, 5);

    // Clearing the record first leaves the slots that are not filled below null, also after an
    // earlier init. The size tells the host how much of the record it may read.
    gHandler = AVCommandHandlerRec{};
    gHandler.size = sizeof gHandler;
    gHandler.initialize = Callback(&CmdInit);
    gHandler.terminate = Callback(&CmdTerm);
    gHandler.registerCommands = Callback(&CmdRegister);
    gHandler.created = Callback(&CmdCreated);
    gHandler.setParams = Callback(&CmdSetParams);
    gHandler.work = Callback(&CmdWork);
    gHandler.cancel = Callback(&CmdCancel);
    gHandler.reset = Callback(&CmdReset);
    gHandler.preflightSequence = Callback(&CmdPreflightSequence);
    gHandler.preflightFile = Callback(&CmdPreflightFile);
    gHandler.postflightFile = Callback(&CmdPostflightFile);
    gHandler.postflightSequence = Callback(&CmdPostflightSequence);
    gCommandName = ASAtomFromString("TEST_Cmd");
    AVAppRegisterCommandHandler(gCommandName, &gHandler);
    // Answers false with everything above already registered, so a test can see how the host deals
    // with a plug-in that fails this late.
    if (Refuses("late-init"))
        return ASFalse;
    // ASRaise does not return; control goes to the host's enclosing error handler.
    if (Refuses("raise-init"))
        ASRaise(0x40000007);
    return ASTrue;
}

// Undoes the registrations that point into this image before it can go away. Unregistering the
// idle procedures takes the same pointer and null client data as in PIInit.
ASBool PIUnload(void)
{
    AVAppUnregisterIdleProc(gIdle2, nullptr);
    AVAppUnregisterIdleProc(gIdle5, nullptr);
    if (gSaveReplaced)
        HFTUnreplaceEntry(gAcroViewHFT, AVDocDoSave_SEL, reinterpret_cast<HFTEntry>(gSaveCallback), gExtensionID);
    // Skipped when the menu item has already removed the replacement.
    if (gOpenReplaced)
        HFTUnreplaceEntry(gAcroViewHFT, AVDocOpenFromFileWithParams_SEL, reinterpret_cast<HFTEntry>(gOpenCallback),
                          gExtensionID);
    gSaveReplaced = false;
    gOpenReplaced = false;
    // Holds only an application made by ShowQtDialog, never the host's; deleting null does
    // nothing.
    delete gOwnApplication;
    gOwnApplication = nullptr;
    Say("unloaded");
    return ASTrue;
}

// The handshake with the refusal the tests ask for; otherwise the default's work.
ASBool PIHandshake(ASUns32 handshakeVersion, void* handshakeData)
{
    PIHandshakeData* data = static_cast<PIHandshakeData*>(handshakeData);
    // Version, pointer and refusal are checked before the data is written, so a refused handshake
    // leaves it unchanged.
    if (handshakeVersion != kPIHandshakeVersion || !data || Refuses("handshake"))
        return ASFalse;
    // From here on the host reaches the plug-in's later steps only through these callbacks.
    data->extensionName = PIExtensionName();
    data->exportHFTsCallback = Callback(&PIExportHFTs);
    data->importReplaceAndRegisterCallback = Callback(&PIImportReplaceAndRegister);
    data->initCallback = Callback(&PIInit);
    data->unloadCallback = Callback(&PIUnload);
    return ASTrue;
}
