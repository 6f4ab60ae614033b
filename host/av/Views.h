// Views of documents (AVDoc): the open views with the active one, and the
// host's own open, close, save and action methods.
#ifndef HOST_AV_VIEWS_H
#define HOST_AV_VIEWS_H

#include "host/av/ViewerObjects.h"
#include "sdk/AVTypes.h"

#include <deque>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace acrohost {

class Notifications;
class SaveDialog;

class Views {
public:
    // Events (views opened, closed, saved) go to `out`.
    Views(std::ostream& out, Notifications& notifications, SaveDialog& saveDialog);
    ~Views();
    Views(const Views&) = delete;
    Views& operator=(const Views&) = delete;

    // The open view behind a handle; raises kErrAVBadHandle for an unknown
    // or closed one.
    ViewObject& View(AVDoc avDoc);
    static AVDoc Handle(ViewObject& view) { return reinterpret_cast<AVDoc>(&view); }

    AVDoc Active();
    size_t Count() const { return mOpen.size(); }
    // Makes view n (from 1, in the order of Print) the active one.
    bool Activate(size_t n);
    // Makes an open view the active one.
    void Activate(AVDoc avDoc);
    // One line a view: its number, its file and "active" for the active one.
    void Print(std::ostream& out);

    // A view of an open document, which the view then holds; the existing
    // view of the document when it has one (made active). The caller hands
    // over its reference to the document: a document that already has a view
    // and more than the view's one reference (as after an open of a file
    // that is already open) drops one. Tells did-open for a new view.
    AVDoc OpenView(PDDoc doc);
    // The view of the document; null when it has none.
    AVDoc FromPDDoc(PDDoc doc);
    PDDoc GetPDDoc(AVDoc avDoc);
    // Tells did-close, takes the view away and closes its document.
    bool Close(AVDoc avDoc, bool noSave);
    // Closes every view (the host ends).
    void CloseAll();
    // The document of a view goes away elsewhere: tells did-close and takes
    // the view away without closing the document again.
    void DocumentGoingAway(PDDoc doc);

    // ---- The host's own password dialog: a printed line. Each queued
    // answer serves one dialog: the password read from a file (never
    // printed), or a cancel (an empty file name). Without an answer the
    // dialog is cancelled.
    void QueuePasswordAnswer(const std::string& passwordFile);
    // Asks for the document's password and presents it to the document's
    // permission request; true when that grants the open.
    bool PasswordDialog(PDDoc doc);

    // ---- The host's own methods (bottom of their table chains).
    // Opens the file and a view of it, or answers its open view. A
    // document that needs a password gets the host's password dialog.
    // Failures are told on `out`; the answer is then null.
    AVDoc OwnOpen(ASPathName pathName, ASFileSys fileSys, ASText tempTitle, AVDocOpenParams params);
    // Saves to the document's own file; raises when the save fails.
    bool OwnSave(AVDoc avDoc);
    // Asks for the target with the save dialog (false when cancelled) and saves there.
    bool OwnSaveAs(AVDoc avDoc);
    bool OwnSaveAsWithParams(AVDoc avDoc, AVDocSaveParams params);
    // Tells will-perform-action, then carries out a link to another file
    // (GoToR, Launch), relative to the view's file: makes its open view
    // active (told as "active PATH") or opens it through the open method.
    void PerformAction(AVDoc avDoc, PDAction action);

    // The file of a view's document (absolute); empty when it has none.
    static std::string DocFile(PDDoc doc);

private:
    void SaveTo(ViewObject& view, ASPathName target, ASFileSys fileSys);
    ViewObject* FindOpen(const std::string& file);
    void SetActive(ViewObject* view);
    // The view's path follows its document's file (which a save as moves).
    void Refresh(ViewObject& view);

    std::ostream& mOut;
    Notifications& mNotifications;
    SaveDialog& mSaveDialog;
    std::vector<std::unique_ptr<ViewObject>> mStore;  // every view ever made
    std::vector<ViewObject*> mOpen;                   // open views, in opening order
    ViewObject* mActive = nullptr;
    std::deque<std::string> mPasswordAnswers;         // files to read passwords from; "" cancels
};

}  // namespace acrohost

#endif  // HOST_AV_VIEWS_H
