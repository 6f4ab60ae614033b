// The viewer layer of the stand-in host: the application with its menubar
// and toolbar, views of documents, notifications, idle procedures, alerts,
// the save dialog, cursors, command handlers and batch sequences. It fills
// the "AcroView" table, whose entries work on the viewer that is running.
#ifndef HOST_AV_VIEWER_H
#define HOST_AV_VIEWER_H

#include "host/av/Commands.h"
#include "host/av/IdleScheduler.h"
#include "host/av/Menus.h"
#include "host/av/Notifications.h"
#include "host/av/SaveDialog.h"
#include "host/av/Views.h"
#include "sdk/AVTypes.h"

#include <iosfwd>
#include <memory>

namespace acrohost {

// What kind of host the viewer shows.
struct ViewerConfig {
    ASInt16 versionMajor = 11;
    ASInt16 versionMinor = 0;
    bool fileMenu = true;         // the "File" menu with the host's own items
    bool aboutMenu = true;        // the "AboutExtensions" menu
    bool askTerminal = false;     // a save dialog without an answer asks standard input (a terminal)
};

class Viewer {
public:
    // Builds the menubar and toolbar. Events go to `out`.
    Viewer(const ViewerConfig& config, std::ostream& out);
    // Stops being the running viewer; views still open are dropped without
    // notifications (close them first with GetViews().CloseAll()).
    ~Viewer();
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    // Fills the host's "AcroView" table (when the host has it) with the
    // viewer's calls, sets how documents keep their passwords for the
    // viewer's major version (SetPasswordInSecurityData: up to 8) and makes
    // this the running viewer. Call after InstallHostServices.
    void Install();
    // The running viewer; raises kErrAVNoViewer when there is none.
    static Viewer& Running();

    const ViewerConfig& Config() const { return mConfig; }
    std::ostream& Out() { return mOut; }
    Menus& GetMenus() { return mMenus; }
    Views& GetViews() { return mViews; }
    Notifications& GetNotifications() { return mNotifications; }
    IdleScheduler& GetIdle() { return mIdle; }
    SaveDialog& GetSaveDialog() { return mSaveDialog; }
    Commands& GetCommands() { return mCommands; }

    // ---- Alerts: one line with the message and the buttons; the answer is
    // always the first button.
    ASInt32 Alert(AVIconType iconType, const char* message, const char* button1, const char* button2,
                  const char* button3, bool beep);

    // ---- Cursors: the arrow (0) is current at the start.
    AVCursor CurrentCursor();
    AVCursor StandardCursor(ASInt32 id);
    void SetCursor(AVCursor cursor);

    // ---- Taking out a refused plug-in: removes its replacements (in every
    // table), notifications, idle procedures, menu items, tool buttons and
    // command handlers. Answers what went, as "2 replacements, 1 idle
    // procedure, ..." (empty when nothing).
    std::string ForgetExtension(ASExtension extension);

    // ---- Idle: one round of IdleScheduler::RunRound, each procedure inside
    // a host frame (an error is told on the output and the round goes on).
    size_t IdleRound();
    // The same at the host's real clock.
    size_t IdleAt(uint64_t ticks);

private:
    void BuildMenus();
    void CallIdleProc(void* proc, void* clientData);
    CursorObject& Cursor(AVCursor cursor);

    ViewerConfig mConfig;
    std::ostream& mOut;
    Menus mMenus;
    Notifications mNotifications;
    SaveDialog mSaveDialog;
    Views mViews;
    IdleScheduler mIdle;
    Commands mCommands;
    std::vector<std::unique_ptr<CursorObject>> mCursors;
    CursorObject* mCurrentCursor = nullptr;
    int mDocObserver = 0;  // tells the views when a document goes away elsewhere
};

// Fills the "AcroView" table with the viewer's entries (ViewerServices.cpp).
class HostTable;
void InstallViewerServices(HostTable& table);

}  // namespace acrohost

#endif  // HOST_AV_VIEWER_H
