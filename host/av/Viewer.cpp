/*
 * Ties the viewer's parts together and gives the "AcroView" calls one running instance to work on.
 * The constructor builds the menus, the first cursor and an observer that passes document closings
 * on to the views; Install then fills the table and publishes the instance, which Running hands
 * out until the destructor withdraws it. The menu procedures get the viewer as client data and act
 * on whichever view is active when they run. Plug-in clean-up and idle rounds are passed on to the
 * parts that hold the entries.
 */
#include "host/av/Viewer.h"

#include "host/av/ViewerErrors.h"
#include "host/core/Extensions.h"
#include "host/core/HostCalls.h"
#include "host/core/HostError.h"
#include "host/core/HostTables.h"
#include "host/pd/HostDoc.h"

#include <cstdio>
#include <ostream>

namespace acrohost {

namespace {

// Not owned. Install sets it, and a later Install of another viewer takes its place.
Viewer* gRunning = nullptr;

// The host's own menu items and buttons; their client data is the viewer.
ASBool HasActiveDoc(void* data)
{
    return static_cast<Viewer*>(data)->GetViews().Active() != nullptr ? ASTrue : ASFalse;
}

void CloseActive(void* data)
{
    // The active view is looked up again here, so running this without an open document does
    // nothing.
    if (AVDoc doc = static_cast<Viewer*>(data)->GetViews().Active())
        call::AVDocClose(doc, ASFalse);
}

void SaveActive(void* data)
{
    if (AVDoc doc = static_cast<Viewer*>(data)->GetViews().Active())
        call::AVDocDoSave(doc);
}

void SaveActiveAs(void* data)
{
    if (AVDoc doc = static_cast<Viewer*>(data)->GetViews().Active())
        call::AVDocDoSaveAs(doc);
}

const char* IconTypeText(AVIconType type)
{
    switch (type) {
    case ALERT_STOP: return "stop";
    case ALERT_CAUTION: return "caution";
    case ALERT_NOTE: return "note";
    case ALERT_QUESTION: return "question";
    default: return "alert";
    }
}

}  // namespace

// The views take references to the notifications and the save dialog, and the commands one to the
// views. Members are built in the order of their declaration in the class, so that order must keep
// the parts referred to ahead of their users.
Viewer::Viewer(const ViewerConfig& config, std::ostream& out)
    : mConfig(config),
      mOut(out),
      mNotifications(out),
      mSaveDialog(out, config.askTerminal),
      mViews(out, mNotifications, mSaveDialog),
      mCommands(out, mViews)
{
    RegisterViewerErrorTexts();
    BuildMenus();
    // Asking for cursor 0 creates it, so the current cursor is never null after construction.
    mCurrentCursor = &Cursor(StandardCursor(0));
    // The observer captures this viewer, so the destructor has to remove it before the views go.
    mDocObserver = AddDocCloseObserver([this](PDDoc doc) { mViews.DocumentGoingAway(doc); });
}

Viewer::~Viewer()
{
    RemoveDocCloseObserver(mDocObserver);
    if (gRunning == this)
        gRunning = nullptr;
}

void Viewer::BuildMenus()
{
    // An entry without an execute procedure is listed but Menus::Execute answers false for it.
    // Without a compute-enabled procedure it counts as enabled, so "Open" shows enabled with no
    // document while "Close" does not.
    if (mConfig.fileMenu) {
        MenuObject& file = mMenus.AddMenu("File", "File");
        mMenus.AddHostItem(file, "Open", "Open...", nullptr, nullptr, this);
        mMenus.AddHostItem(file, "Close", "Close", &CloseActive, &HasActiveDoc, this);
        mMenus.AddHostItem(file, "Save", "Save", &SaveActive, &HasActiveDoc, this);
        mMenus.AddHostItem(file, "SaveAs", "Save As...", &SaveActiveAs, &HasActiveDoc, this);
        mMenus.AddHostItem(file, "Organizer", "Organizer", nullptr, nullptr, this);
    }
    if (mConfig.aboutMenu)
        mMenus.AddMenu("AboutExtensions", "About Plug-ins");
    mMenus.AddHostButton("Open", false, nullptr, nullptr, this);
    mMenus.AddHostButton("Save", false, &SaveActive, &HasActiveDoc, this);
    mMenus.AddHostButton("Print", false, nullptr, &HasActiveDoc, this);
    mMenus.AddHostButton("endDialogGroup", true, nullptr, nullptr, this);
    mMenus.AddHostButton("Find", false, nullptr, &HasActiveDoc, this);
}

void Viewer::Install()
{
    // Without the table only this step is skipped; the viewer still becomes the running one.
    if (HostTable* table = TableRegistry::Instance().Standard(HFTId::AcroView))
        InstallViewerServices(*table);
    // Hosts up to major version 8 keep the password that opened a document
    // in its security data and save encrypted documents with it.
    SetPasswordInSecurityData(mConfig.versionMajor <= 8);
    gRunning = this;
}

Viewer& Viewer::Running()
{
    if (!gRunning)
        Raise(kErrAVNoViewer);
    return *gRunning;
}

ASInt32 Viewer::Alert(AVIconType iconType, const char* message, const char* button1, const char* button2,
                      const char* button3, bool beep)
{
    // A caution with a beep, the message "Save?" and the buttons Yes and No prints "alert
    // (caution, beep): Save? [Yes|No]". A null first button shows as OK.
    mOut << "alert (" << IconTypeText(iconType) << (beep ? ", beep" : "") << "): " << (message ? message : "")
         << " [" << (button1 ? button1 : "OK");
    if (button2)
        mOut << "|" << button2;
    if (button3)
        mOut << "|" << button3;
    mOut << "]\n";
    return 1;
}

CursorObject& Viewer::Cursor(AVCursor cursor)
{
    // The handle is compared with the known addresses and not dereferenced, so an unknown one
    // raises an error instead of being read.
    for (auto& c : mCursors) {
        if (reinterpret_cast<AVCursor>(c.get()) == cursor)
            return *c;
    }
    Raise(kErrAVBadHandle, "cursor");
}

AVCursor Viewer::CurrentCursor()
{
    return reinterpret_cast<AVCursor>(mCurrentCursor);
}

AVCursor Viewer::StandardCursor(ASInt32 id)
{
    for (auto& c : mCursors) {
        if (c->id == id)
            return reinterpret_cast<AVCursor>(c.get());
    }
    // The cursors are held by pointer, so handles and mCurrentCursor stay valid when the vector
    // grows. Asking for the same number again gives the same handle.
    mCursors.push_back(std::make_unique<CursorObject>());
    mCursors.back()->id = id;
    return reinterpret_cast<AVCursor>(mCursors.back().get());
}

void Viewer::SetCursor(AVCursor cursor)
{
    CursorObject& c = Cursor(cursor);
    // Setting the cursor that is already current prints nothing.
    if (&c != mCurrentCursor)
        mOut << "cursor " << c.id << "\n";
    mCurrentCursor = &c;
}

std::string Viewer::ForgetExtension(ASExtension extension)
{
    std::string what;
    // Adds one part to the summary, with a comma from the second part on. The removals below run
    // as its arguments, so they happen even when the count is zero and nothing is added.
    auto tell = [&](size_t count, const char* one, const char* many) {
        if (count == 0)
            return;
        what += (what.empty() ? "" : ", ") + std::to_string(count) + " " + (count == 1 ? one : many);
    };
    tell(TableRegistry::Instance().UnreplaceAllOf(extension), "replacement", "replacements");
    tell(mNotifications.UnregisterAllOf(extension), "notification", "notifications");
    // Idle procedures are matched by whether the procedure itself belongs to the extension, not by
    // a stored owner.
    tell(mIdle.UnregisterIf([&](void* proc) { return IsCallbackOf(proc, extension); }), "idle procedure",
         "idle procedures");
    tell(mMenus.RemoveItemsOf(extension), "menu item", "menu items");
    tell(mMenus.RemoveButtonsOf(extension), "tool button", "tool buttons");
    tell(mCommands.DropHandlersOf(extension), "command handler", "command handlers");
    return what;
}

void Viewer::CallIdleProc(void* proc, void* clientData)
{
    try {
        // The frame is inside the try block, so it ends before the error is reported.
        HostFrame frame;
        reinterpret_cast<AVIdleProc>(proc)(clientData);
    } catch (const HostError& e) {
        mOut << "host error in idle procedure: " << ErrorReport(e) << "\n";
    }
}

size_t Viewer::IdleRound()
{
    return mIdle.RunRound([this](void* proc, void* data) { CallIdleProc(proc, data); });
}

size_t Viewer::IdleAt(uint64_t ticks)
{
    return mIdle.RunAt(ticks, [this](void* proc, void* data) { CallIdleProc(proc, data); });
}

}  // namespace acrohost
