// The entries of the "AcroView" table: each works on the running viewer.
#include "host/av/Viewer.h"

#include "host/av/ViewerErrors.h"
#include "host/core/HostCalls.h"
#include "host/core/HostError.h"
#include "host/core/HostObjects.h"
#include "host/core/HostTables.h"

#include <cstring>

namespace acrohost {

namespace {

// Exposes the viewer to plug-ins as plain functions that InstallViewerServices puts into a host
// table. An entry fetches the running viewer through V() at the time of the call, picks the part
// that owns the matter (menus, views, notifications, idle procedures, commands, save dialog) and
// forwards to it, so no state is kept here. What the entries add is translation at the border:
// ASBool to bool and back, titles and help texts to UTF-8, null arguments, and optional out
// parameters. Handles go to the owning part, which turns them into its objects.
Viewer& V()
{
    return Viewer::Running();
}

// ---- The application --------------------------------------------------------------
AVMenubar AppGetMenubar() { return V().GetMenus().Menubar(); }
AVToolBar AppGetToolBar() { return V().GetMenus().ToolBar(); }

// Either pointer may be null when the caller wants only one of the two numbers.
void AppGetVersion(ASInt16* majorVersion, ASInt16* minorVersion)
{
    const ViewerConfig& c = V().Config();
    if (majorVersion)
        *majorVersion = c.versionMajor;
    if (minorVersion)
        *minorVersion = c.versionMinor;
}

// Null while no view is active, which is the case when no document is open.
AVDoc AppGetActiveDoc() { return V().GetViews().Active(); }
// A fixed answer that fits the titles and help texts below, which are converted with this same
// encoding. Changing it here means changing those conversions too.
ASHostEncoding AppGetLanguageEncoding() { return kASHostEncodingUTF8; }
// Counts open views only; a closed view no longer counts, although Views keeps its object.
ASInt32 AppGetNumDocs() { return static_cast<ASInt32>(V().GetViews().Count()); }

void AppRegisterNotification(AVNotificationSelector nsel, ASExtension owner, void* proc, void* clientData)
{
    V().GetNotifications().Register(nsel, owner, proc, clientData);
}

// Takes the same four values as the registration, client data included, so a caller has to keep
// them for this call.
void AppUnregisterNotification(AVNotificationSelector nsel, ASExtension owner, void* proc, void* clientData)
{
    V().GetNotifications().Unregister(nsel, owner, proc, clientData);
}

void AppRegisterIdleProc(AVIdleProc idleProc, void* clientData, ASUns32 period)
{
    // Refused here, before the registry sees it, because a null procedure could not be called when
    // its period comes round.
    if (!idleProc)
        Raise(kErrBadParameter, "idle procedure");
    // The registry holds the procedure as a plain pointer. AppUnregisterIdleProc makes the same
    // cast, so both calls hand over the same value for the same procedure.
    V().GetIdle().Register(reinterpret_cast<void*>(idleProc), clientData, period);
}

// Unlike registering, this makes no check for null and passes the pair on as it is.
void AppUnregisterIdleProc(AVIdleProc idleProc, void* clientData)
{
    V().GetIdle().Unregister(reinterpret_cast<void*>(idleProc), clientData);
}

ASInt32 Alert(AVIconType iconType, const char* msg, const char* button1, const char* button2, const char* button3,
              ASBool beep)
{
    // Comparing with ASFalse turns any nonzero ASBool into true; the other entries treat their
    // flags in the same way.
    return V().Alert(iconType, msg, button1, button2, button3, beep != ASFalse);
}

// ---- Menus and items -----------------------------------------------------------------
AVMenu MenubarAcquireMenuByName(AVMenubar menubar, const char* name)
{
    // The menubar handle serves only for this check. The search itself is by name and is not given
    // the handle, so without the check a wrong menubar would go unnoticed.
    V().GetMenus().CheckMenubar(menubar);
    return V().GetMenus().AcquireMenu(name);
}

// Finds an item by its own name, without the caller naming the menu it sits in. The acquired
// handle is given back with MenuItemRelease.
AVMenuItem MenubarAcquireMenuItemByName(AVMenubar menubar, const char* name)
{
    V().GetMenus().CheckMenubar(menubar);
    return V().GetMenus().AcquireItem(name);
}

// Gives back a menu got from an acquire call. Null is ignored, so the result of a failed lookup
// may be passed on without a test.
void MenuRelease(AVMenu menu)
{
    if (menu)
        V().GetMenus().ReleaseMenu(menu);
}

ASInt32 MenuGetNumMenuItems(AVMenu menu)
{
    return static_cast<ASInt32>(V().GetMenus().Menu(menu).items.size());
}

AVMenuIndex MenuGetMenuItemIndex(AVMenu menu, AVMenuItem menuItem)
{
    return V().GetMenus().IndexOf(menu, menuItem);
}

// Answers an acquired handle, as the lookup by name does, so it too is to be released by the
// caller.
AVMenuItem MenuAcquireMenuItemByIndex(AVMenu menu, AVMenuIndex menuItemIndex)
{
    return V().GetMenus().AcquireItemAt(menu, menuItemIndex);
}

void MenuAddMenuItem(AVMenu menu, AVMenuItem menuItem, AVMenuIndex menuItemIndex)
{
    V().GetMenus().AddItem(menu, menuItem, menuItemIndex);
}

AVMenuItem MenuItemNew(const char* title, const char* name, AVMenu submenu, ASBool longMenusOnly, char shortcut,
                       AVFlagBits16 flags, AVIcon icon, ASExtension owner)
{
    // A null title becomes an empty one here, since a std::string cannot be built from a null
    // pointer. The name is passed on unconverted.
    const std::string utf8 = title ? EncodedToUtf8(title, kASHostEncodingUTF8) : std::string();
    return V().GetMenus().NewItem(utf8.c_str(), name, submenu, longMenusOnly != ASFalse, shortcut, flags, icon,
                                  owner);
}

// Ignores null, as MenuRelease does.
void MenuItemRelease(AVMenuItem menuItem)
{
    if (menuItem)
        V().GetMenus().ReleaseItem(menuItem);
}

void MenuItemSetTitle(AVMenuItem menuItem, const char* title)
{
    // Item gives a reference to the host's own object, so the assignment changes the item in
    // place. A null title clears it.
    V().GetMenus().Item(menuItem).title = title ? EncodedToUtf8(title, kASHostEncodingUTF8) : std::string();
}

// Copies as much of the title as fits and answers the full length in bytes, without the
// terminator. A caller can therefore pass a null buffer to learn the length first, then call again
// with one byte more than that.
ASInt32 MenuItemGetTitle(AVMenuItem menuItem, char* buffer, ASInt32 bufferSize)
{
    const std::string& title = V().GetMenus().Item(menuItem).title;
    // The test for a positive size has to come before the subtraction below: a size of 0 would
    // give -1, which as a size_t is a huge number and would lift the limit on the copy.
    if (buffer && bufferSize > 0) {
        // One byte is held back for the terminator. With a 10-byte title and a bufferSize of 5, n
        // is 4; with a bufferSize of 1, n is 0 and only the terminator is written.
        const size_t n = std::min(title.size(), static_cast<size_t>(bufferSize - 1));
        std::memcpy(buffer, title.data(), n);
        buffer[n] = '\0';
    }
    // The length of the whole title, not of the part copied: 10 in the example with 5 bytes of
    // room. An answer of bufferSize or more tells the caller that the title was cut.
    return static_cast<ASInt32>(title.size());
}

void MenuItemSetTitleAsASText(AVMenuItem menuItem, ASText title)
{
    MenuItemObject& item = V().GetMenus().Item(menuItem);
    // Ends up in the same UTF-8 field that MenuItemSetTitle fills, so MenuItemGetTitle reads
    // either kind alike.
    item.title = TextUtf8(title);
}

ASAtom MenuItemGetName(AVMenuItem menuItem)
{
    // Items keep their name as text, so the atom is looked up on each call; tool buttons keep the
    // atom itself.
    return call::ASAtomFromString(V().GetMenus().Item(menuItem).name.c_str());
}

// Menu items and tool buttons keep their procedures alike.
template <typename Entry>
void SetExecute(Entry& entry, AVExecuteProc proc, void* data)
{
    // Procedure and data are replaced together, so a new procedure is not left with the data meant
    // for an earlier one. Setting again overwrites the old pair.
    entry.execute = proc;
    entry.executeData = data;
}

// Works for any entry type with computeEnabled and computeEnabledData members, and replaces that
// pair as SetExecute does its own.
template <typename Entry>
void SetComputeEnabled(Entry& entry, AVComputeEnabledProc proc, void* data)
{
    entry.computeEnabled = proc;
    entry.computeEnabledData = data;
}

void MenuItemSetExecuteProc(AVMenuItem menuItem, AVExecuteProc proc, void* data)
{
    SetExecute(V().GetMenus().Item(menuItem), proc, data);
}

void MenuItemSetComputeEnabledProc(AVMenuItem menuItem, AVComputeEnabledProc proc, void* data)
{
    SetComputeEnabled(V().GetMenus().Item(menuItem), proc, data);
}

// Makes no enabled check of its own before handing the item to Menus::Execute; a caller who wants
// one can ask MenuItemIsEnabled first.
void MenuItemExecute(AVMenuItem menuItem)
{
    Menus::Execute(V().GetMenus().Item(menuItem));
}

ASBool MenuItemIsEnabled(AVMenuItem menuItem)
{
    return Menus::IsEnabled(V().GetMenus().Item(menuItem)) ? ASTrue : ASFalse;
}

void MenuItemRemove(AVMenuItem menuItem)
{
    V().GetMenus().RemoveItem(menuItem);
}

// ---- Toolbar -----------------------------------------------------------------------------
AVToolButton ToolBarGetButtonByName(AVToolBar toolBar, ASAtom buttonName)
{
    // As with the menubar, the handle is only checked; the button is then found by its atom alone.
    V().GetMenus().CheckToolBar(toolBar);
    return V().GetMenus().ButtonByName(buttonName);
}

// The flag before tells on which side of otherButton the new button goes; both are passed on for
// Menus to place it.
void ToolBarAddButton(AVToolBar toolBar, AVToolButton button, ASBool before, AVToolButton otherButton)
{
    V().GetMenus().CheckToolBar(toolBar);
    V().GetMenus().AddButton(button, before != ASFalse, otherButton);
}

AVToolButton ToolButtonNew(ASAtom name, AVIcon icon, ASBool longOnly, ASBool isSeparator)
{
    return V().GetMenus().NewButton(name, icon, longOnly != ASFalse, isSeparator != ASFalse);
}

void ToolButtonSetExecuteProc(AVToolButton button, AVExecuteProc proc, void* data)
{
    SetExecute(V().GetMenus().Button(button), proc, data);
}

void ToolButtonSetComputeEnabledProc(AVToolButton button, AVComputeEnabledProc proc, void* data)
{
    SetComputeEnabled(V().GetMenus().Button(button), proc, data);
}

// Shares Menus::Execute with menu items, just as the setters share SetExecute, so both kinds of
// entry run by the same rules.
void ToolButtonExecute(AVToolButton button)
{
    Menus::Execute(V().GetMenus().Button(button));
}

ASBool ToolButtonIsEnabled(AVToolButton button)
{
    return Menus::IsEnabled(V().GetMenus().Button(button)) ? ASTrue : ASFalse;
}

ASAtom ToolButtonGetName(AVToolButton button)
{
    return V().GetMenus().Button(button).nameAtom;
}

void ToolButtonRemove(AVToolButton button)
{
    V().GetMenus().RemoveButton(button);
}

void ToolButtonSetHelpText(AVToolButton button, const char* text)
{
    // A null text clears the help text.
    V().GetMenus().Button(button).helpText = text ? EncodedToUtf8(text, kASHostEncodingUTF8) : std::string();
}

// ---- Icons ---------------------------------------------------------------------------------
AVIcon AppCreateIconBundle(AVIconDataFormat dataFormat, AVIconDataRec* dataRecs, ASInt32 numRecs)
{
    // The order of the tests matters: the first record is read only once the array is known to be
    // there and to hold at least one.
    if (!dataRecs || numRecs < 1 || !dataRecs[0].dataStm)
        Raise(kErrBadParameter, "icon data");
    // Only the first record is used, whatever numRecs says. Its stream is read to the end into
    // memory, as the length is not known beforehand.
    std::string bytes;
    char chunk[4096];
    for (;;) {
        // With an item size of 1 the answer counts bytes. A stream of 10000 bytes that fills each
        // chunk gives 4096, 4096 and 1808, then 0, which ends the loop.
        const ASTArraySize n = call::ASStmRead(chunk, 1, sizeof chunk, dataRecs[0].dataStm);
        if (n <= 0)
            break;
        bytes.append(chunk, static_cast<size_t>(n));
    }
    // The stream is not closed here, so that stays with the caller.
    return V().GetMenus().NewIcon(dataFormat, dataRecs[0].eColorFormat, bytes);
}

// ---- Cursors -------------------------------------------------------------------------------
AVCursor SysGetCursor() { return V().CurrentCursor(); }
AVCursor SysGetStandardCursor(ASInt32 cursorID) { return V().StandardCursor(cursorID); }
void SysSetCursor(AVCursor cursor) { V().SetCursor(cursor); }

// ---- The save dialog -------------------------------------------------------------------------
ASBool AppSaveDialog(AVOpenSaveDialogParams dialogParams, ASFileSys* outFileSys, ASPathName* outPath,
                     AVFilterIndex* outChosenFilterIndex)
{
    // An empty answer means that no file was chosen. The out parameters are then left untouched,
    // so callers must look at the result before they use them.
    const std::string chosen = V().GetSaveDialog().Ask(dialogParams);
    if (chosen.empty())
        return ASFalse;
    if (outFileSys)
        *outFileSys = DefaultFileSys();
    // A newly made path name, which passes to the caller to release. None is made when the caller
    // gives no place for it.
    if (outPath)
        *outPath = NewPathName(chosen);
    // The first filter is reported in every case; the dialog answers only a path and does not say
    // which filter was used.
    if (outChosenFilterIndex)
        *outChosenFilterIndex = 0;
    return ASTrue;
}

// ---- Views -------------------------------------------------------------------------------------
AVDoc DocOpenFromFileWithParams(ASPathName pathName, ASFileSys fileSys, ASText tempTitle, AVDocOpenParams params)
{
    // Failures to open come back as a null view, told on the viewer's output, while a parameter
    // record that is too small raises.
    return V().GetViews().OwnOpen(pathName, fileSys, tempTitle, params);
}

// The title is not used. The caller hands its reference to the document over to the view, as
// Views::OpenView describes.
AVDoc DocOpenFromPDDoc(PDDoc doc, ASText) { return V().GetViews().OpenView(doc); }
// Null when the document has no open view; it does not open one.
AVDoc DocFromPDDoc(PDDoc doc) { return V().GetViews().FromPDDoc(doc); }
PDDoc DocGetPDDoc(AVDoc avDoc) { return V().GetViews().GetPDDoc(avDoc); }

ASBool DocClose(AVDoc avDoc, ASBool noSave)
{
    return V().GetViews().Close(avDoc, noSave != ASFalse) ? ASTrue : ASFalse;
}

void DocPerformAction(AVDoc avDoc, PDAction action) { V().GetViews().PerformAction(avDoc, action); }
// A failed save raises instead of answering ASFalse, because OwnSave either returns true or lets
// the error through.
ASBool DocDoSave(AVDoc avDoc) { return V().GetViews().OwnSave(avDoc) ? ASTrue : ASFalse; }
// ASFalse means that the save dialog was cancelled; a failed save raises here as well.
ASBool DocDoSaveAs(AVDoc avDoc) { return V().GetViews().OwnSaveAs(avDoc) ? ASTrue : ASFalse; }

ASBool DocDoSaveAsWithParams(AVDoc avDoc, AVDocSaveParams params)
{
    return V().GetViews().OwnSaveAsWithParams(avDoc, params) ? ASTrue : ASFalse;
}

// ---- Commands ------------------------------------------------------------------------------------
void AppRegisterCommandHandler(ASAtom cmdName, AVCommandHandler handler)
{
    V().GetCommands().RegisterHandler(cmdName, handler);
}

AVCommand AppFindGlobalCommandByName(ASAtom cmdName) { return V().GetCommands().FindGlobal(cmdName); }
void AppRegisterGlobalCommand(AVCommand cmd) { V().GetCommands().RegisterGlobal(cmd); }
AVCommand CommandNew(ASAtom name) { return V().GetCommands().New(name); }
void CommandDestroy(AVCommand cmd) { V().GetCommands().Destroy(cmd); }
ASAtom CommandGetName(AVCommand cmd) { return V().GetCommands().Command(cmd).name; }

AVCommandStatus CommandSetParams(AVCommand cmd, ASCab params)
{
    return V().GetCommands().SetParams(cmd, params);
}

void CommandGetParams(AVCommand cmd, ASCab params) { V().GetCommands().GetParams(cmd, params); }

ASCab CommandGetCab(AVCommand cmd, const char* cabName, ASBool create)
{
    return V().GetCommands().GetCab(cmd, cabName, create != ASFalse);
}

void CommandPutCab(AVCommand cmd, const char* cabName, ASCab cab) { V().GetCommands().PutCab(cmd, cabName, cab); }
PDDoc CommandGetPDDoc(AVCommand cmd) { return V().GetCommands().Command(cmd).doc; }

// Translates between two forms of a view: the command holds the host's object, the caller gets a
// handle.
AVDoc CommandGetAVDoc(AVCommand cmd)
{
    ViewObject* view = V().GetCommands().Command(cmd).view;
    // Handle takes a reference, so a command without a view has to be caught here and answered
    // with null.
    return view ? Views::Handle(*view) : nullptr;
}

ASProgressMonitor CommandGetProgressMonitor(AVCommand cmd) { return V().GetCommands().ProgressMonitor(cmd); }
AVCommandReportProc CommandGetReportProc(AVCommand cmd) { return V().GetCommands().ReportProc(cmd); }
AVCommandUIPolicy CommandGetUIPolicy(AVCommand cmd) { return V().GetCommands().Command(cmd).uiPolicy; }

}  // namespace

// Fills the table with the functions above. They have internal linkage, so other source files
// reach them only through these entries, and a new function does nothing until it gets its line
// here. Installing needs no running viewer, since V() asks for it only when an entry is called.
void InstallViewerServices(HostTable& t)
{
    HOST_SET_ENTRY(t, AVAppGetMenubar, &AppGetMenubar);
    HOST_SET_ENTRY(t, AVAppGetToolBar, &AppGetToolBar);
    HOST_SET_ENTRY(t, AVAppGetVersion, &AppGetVersion);
    HOST_SET_ENTRY(t, AVAppGetActiveDoc, &AppGetActiveDoc);
    HOST_SET_ENTRY(t, AVAppGetLanguageEncoding, &AppGetLanguageEncoding);
    HOST_SET_ENTRY(t, AVAppGetNumDocs, &AppGetNumDocs);
    HOST_SET_ENTRY(t, AVAppRegisterNotification, &AppRegisterNotification);
    HOST_SET_ENTRY(t, AVAppUnregisterNotification, &AppUnregisterNotification);
    HOST_SET_ENTRY(t, AVAppRegisterIdleProc, &AppRegisterIdleProc);
    HOST_SET_ENTRY(t, AVAppUnregisterIdleProc, &AppUnregisterIdleProc);
    HOST_SET_ENTRY(t, AVAlert, &Alert);

    HOST_SET_ENTRY(t, AVMenubarAcquireMenuByName, &MenubarAcquireMenuByName);
    HOST_SET_ENTRY(t, AVMenubarAcquireMenuItemByName, &MenubarAcquireMenuItemByName);
    HOST_SET_ENTRY(t, AVMenuRelease, &MenuRelease);
    HOST_SET_ENTRY(t, AVMenuGetNumMenuItems, &MenuGetNumMenuItems);
    HOST_SET_ENTRY(t, AVMenuGetMenuItemIndex, &MenuGetMenuItemIndex);
    HOST_SET_ENTRY(t, AVMenuAcquireMenuItemByIndex, &MenuAcquireMenuItemByIndex);
    HOST_SET_ENTRY(t, AVMenuAddMenuItem, &MenuAddMenuItem);
    HOST_SET_ENTRY(t, AVMenuItemNew, &MenuItemNew);
    HOST_SET_ENTRY(t, AVMenuItemRelease, &MenuItemRelease);
    HOST_SET_ENTRY(t, AVMenuItemSetTitle, &MenuItemSetTitle);
    HOST_SET_ENTRY(t, AVMenuItemGetTitle, &MenuItemGetTitle);
    HOST_SET_ENTRY(t, AVMenuItemSetTitleAsASText, &MenuItemSetTitleAsASText);
    HOST_SET_ENTRY(t, AVMenuItemGetName, &MenuItemGetName);
    HOST_SET_ENTRY(t, AVMenuItemSetExecuteProc, &MenuItemSetExecuteProc);
    HOST_SET_ENTRY(t, AVMenuItemSetComputeEnabledProc, &MenuItemSetComputeEnabledProc);
    HOST_SET_ENTRY(t, AVMenuItemExecute, &MenuItemExecute);
    HOST_SET_ENTRY(t, AVMenuItemIsEnabled, &MenuItemIsEnabled);
    HOST_SET_ENTRY(t, AVMenuItemRemove, &MenuItemRemove);

    HOST_SET_ENTRY(t, AVToolBarGetButtonByName, &ToolBarGetButtonByName);
    HOST_SET_ENTRY(t, AVToolBarAddButton, &ToolBarAddButton);
    HOST_SET_ENTRY(t, AVToolButtonNew, &ToolButtonNew);
    HOST_SET_ENTRY(t, AVToolButtonSetExecuteProc, &ToolButtonSetExecuteProc);
    HOST_SET_ENTRY(t, AVToolButtonSetComputeEnabledProc, &ToolButtonSetComputeEnabledProc);
    HOST_SET_ENTRY(t, AVToolButtonExecute, &ToolButtonExecute);
    HOST_SET_ENTRY(t, AVToolButtonIsEnabled, &ToolButtonIsEnabled);
    HOST_SET_ENTRY(t, AVToolButtonGetName, &ToolButtonGetName);
    HOST_SET_ENTRY(t, AVToolButtonRemove, &ToolButtonRemove);
    HOST_SET_ENTRY(t, AVToolButtonSetHelpText, &ToolButtonSetHelpText);
    HOST_SET_ENTRY(t, AVAppCreateIconBundle, &AppCreateIconBundle);

    HOST_SET_ENTRY(t, AVSysGetCursor, &SysGetCursor);
    HOST_SET_ENTRY(t, AVSysGetStandardCursor, &SysGetStandardCursor);
    HOST_SET_ENTRY(t, AVSysSetCursor, &SysSetCursor);
    HOST_SET_ENTRY(t, AVAppSaveDialog, &AppSaveDialog);

    // Views::PerformAction opens linked files through this entry instead of calling OwnOpen
    // directly, so it must be set before an action is carried out.
    HOST_SET_ENTRY(t, AVDocOpenFromFileWithParams, &DocOpenFromFileWithParams);
    HOST_SET_ENTRY(t, AVDocOpenFromPDDoc, &DocOpenFromPDDoc);
    HOST_SET_ENTRY(t, AVDocFromPDDoc, &DocFromPDDoc);
    HOST_SET_ENTRY(t, AVDocGetPDDoc, &DocGetPDDoc);
    HOST_SET_ENTRY(t, AVDocClose, &DocClose);
    HOST_SET_ENTRY(t, AVDocPerformAction, &DocPerformAction);
    HOST_SET_ENTRY(t, AVDocDoSave, &DocDoSave);
    HOST_SET_ENTRY(t, AVDocDoSaveAs, &DocDoSaveAs);
    HOST_SET_ENTRY(t, AVDocDoSaveAsWithParams, &DocDoSaveAsWithParams);

    HOST_SET_ENTRY(t, AVAppRegisterCommandHandler, &AppRegisterCommandHandler);
    HOST_SET_ENTRY(t, AVAppFindGlobalCommandByName, &AppFindGlobalCommandByName);
    HOST_SET_ENTRY(t, AVAppRegisterGlobalCommand, &AppRegisterGlobalCommand);
    HOST_SET_ENTRY(t, AVCommandNew, &CommandNew);
    HOST_SET_ENTRY(t, AVCommandDestroy, &CommandDestroy);
    HOST_SET_ENTRY(t, AVCommandGetName, &CommandGetName);
    HOST_SET_ENTRY(t, AVCommandSetParams, &CommandSetParams);
    HOST_SET_ENTRY(t, AVCommandGetParams, &CommandGetParams);
    HOST_SET_ENTRY(t, AVCommandGetCab, &CommandGetCab);
    HOST_SET_ENTRY(t, AVCommandPutCab, &CommandPutCab);
    HOST_SET_ENTRY(t, AVCommandGetPDDoc, &CommandGetPDDoc);
    HOST_SET_ENTRY(t, AVCommandGetAVDoc, &CommandGetAVDoc);
    HOST_SET_ENTRY(t, AVCommandGetProgressMonitor, &CommandGetProgressMonitor);
    HOST_SET_ENTRY(t, AVCommandGetReportProc, &CommandGetReportProc);
    HOST_SET_ENTRY(t, AVCommandGetUIPolicy, &CommandGetUIPolicy);
}

}  // namespace acrohost
