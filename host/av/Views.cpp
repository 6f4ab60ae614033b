#include "host/av/Views.h"

#include "base/FileDescriptor.h"
#include "host/av/Notifications.h"
#include "host/av/SaveDialog.h"
#include "host/av/Viewer.h"
#include "host/av/ViewerErrors.h"
#include "host/core/Atoms.h"
#include "host/core/HostCalls.h"
#include "host/core/HostError.h"
#include "host/core/HostObjects.h"
#include "host/core/WipeText.h"
#include "host/pd/HostDoc.h"


#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <fcntl.h>
#include <unistd.h>

namespace acrohost {

namespace {

// The same file when both resolve to the same real path; otherwise the
// texts themselves decide.
bool SameFile(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    char ra[PATH_MAX], rb[PATH_MAX];
    // Both buffers are filled before they are compared. A path that cannot be resolved, such as a
    // file that is gone, makes the answer false.
    return realpath(a.c_str(), ra) && realpath(b.c_str(), rb) && std::strcmp(ra, rb) == 0;
}

// The host's own password dialog (the authorize procedure of its open).
ASBool HostPasswordDialog(PDDoc doc)
{
    // The open call takes a plain function without client data, so the views are reached through
    // the running viewer.
    return Viewer::Running().GetViews().PasswordDialog(doc) ? ASTrue : ASFalse;
}

// The first line of a file, without its line end; false when it cannot be read.
bool ReadPasswordLine(const std::string& file, std::string& password)
{
    // Read without a stream's buffer, and into a text that leaves no copy
    // of itself behind when it grows; the bytes read are wiped.
    const vbs::FileDescriptor fd(open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.IsOpen())
        return false;
    WipeText(password);
    // Wiped on every way out, a failed growth of the text too.
    struct Buffer {
        char bytes[256] = {};
        ~Buffer() { OPENSSL_cleanse(bytes, sizeof bytes); }
    } buffer;
    char* const bytes = buffer.bytes;
    bool ok = true;
    bool lineEnd = false;
    while (!lineEnd) {
        const ssize_t n = read(fd.Get(), bytes, sizeof buffer.bytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        const char* end = static_cast<const char*>(std::memchr(bytes, '\n', static_cast<size_t>(n)));
        lineEnd = end != nullptr;
        AppendSecret(password, bytes, lineEnd ? static_cast<size_t>(end - bytes) : static_cast<size_t>(n));
    }
    if (!password.empty() && password.back() == '\r')
        password.pop_back();
    return ok;
}

}  // namespace

Views::Views(std::ostream& out, Notifications& notifications, SaveDialog& saveDialog)
    : mOut(out), mNotifications(notifications), mSaveDialog(saveDialog)
{
}

Views::~Views() = default;

ViewObject& Views::View(AVDoc avDoc)
{
    // Compares addresses without following the handle, so an unknown one does no harm. As closed
    // objects stay in mStore, their addresses are not used again and an old handle cannot match a
    // newer view.
    auto it = std::find(mOpen.begin(), mOpen.end(), reinterpret_cast<ViewObject*>(avDoc));
    if (!avDoc || it == mOpen.end())
        Raise(kErrAVBadHandle, "document view");
    return **it;
}

std::string Views::DocFile(PDDoc doc)
{
    if (!doc)
        return std::string();
    try {
        HostFrame frame;
        ASFile file = call::PDDocGetFile(doc);
        return file ? FilePath(file) : std::string();
    } catch (const HostError&) {
        // A document whose file cannot be told counts as one without a file, so callers need not
        // handle an error.
        return std::string();
    }
}

AVDoc Views::Active()
{
    return mActive ? Handle(*mActive) : nullptr;
}

// The one place where the active view changes; it prints nothing and tells no receiver.
void Views::SetActive(ViewObject* view)
{
    mActive = view;
}

void Views::Refresh(ViewObject& view)
{
    // Without an open document the last known path stays, so messages can still name the file.
    if (view.doc && IsDocOpen(view.doc))
        view.path = DocPath(view.doc);
}

bool Views::Activate(size_t n)
{
    // Numbers start at 1: with three open views, 1 means mOpen[0], while 0 and 4 are refused.
    if (n == 0 || n > mOpen.size())
        return false;
    Activate(Handle(*mOpen[n - 1]));
    return true;
}

void Views::Activate(AVDoc avDoc)
{
    ViewObject& view = View(avDoc);
    SetActive(&view);
    Refresh(view);
    mOut << "active " << view.path << "\n";
}

void Views::Print(std::ostream& out)
{
    if (mOpen.empty()) {
        out << "docs: none\n";
        return;
    }
    for (size_t i = 0; i < mOpen.size(); ++i) {
        Refresh(*mOpen[i]);
        out << "doc " << (i + 1) << " " << mOpen[i]->path << (mOpen[i] == mActive ? " active" : "") << "\n";
    }
}

ViewObject* Views::FindOpen(const std::string& file)
{
    if (file.empty())
        return nullptr;
    for (ViewObject* v : mOpen) {
        // Refreshed before comparing, since a save as may have moved the document to another file.
        Refresh(*v);
        if (SameFile(v->path, file))
            return v;
    }
    return nullptr;
}

AVDoc Views::OpenView(PDDoc doc)
{
    if (!doc)
        Raise(kErrBadParameter, "no document");
    if (AVDoc existing = FromPDDoc(doc)) {
        SetActive(&View(existing));
        // The view holds one reference. Opening the same document again makes it two, and closing
        // once brings it back to one; with just one, closing would take the document from its
        // view.
        if (DocReferences(doc) > 1)
            CloseDocument(doc);
        return existing;
    }
    // Held by pointer, so the object keeps its address, and thus its handle, when the vector
    // grows.
    mStore.push_back(std::make_unique<ViewObject>());
    ViewObject& view = *mStore.back();
    view.doc = doc;
    view.path = DocFile(doc);
    mOpen.push_back(&view);
    SetActive(&view);
    mOut << "opened " << view.path << "\n";
    // Told last, when the view is listed and active, so a receiver can already use the handle.
    mNotifications.DidOpen(Handle(view), ASNoError);
    return Handle(view);
}

AVDoc Views::FromPDDoc(PDDoc doc)
{
    for (ViewObject* v : mOpen) {
        if (v->doc == doc)
            return Handle(*v);
    }
    return nullptr;
}

PDDoc Views::GetPDDoc(AVDoc avDoc)
{
    return View(avDoc).doc;
}

bool Views::Close(AVDoc avDoc, bool)
{
    ViewObject& view = View(avDoc);
    if (view.closing)
        return true;  // a did-close receiver closes it again
    // Set before receivers are told, so that a close from within one returns at once instead of
    // telling them again.
    view.closing = true;
    mNotifications.DidClose(avDoc);
    // A receiver may have closed it meanwhile.
    auto it = std::find(mOpen.begin(), mOpen.end(), &view);
    if (it == mOpen.end())
        return true;
    mOpen.erase(it);
    view.open = false;
    // The active place falls to the most recently opened view that is left, or to none.
    if (mActive == &view)
        SetActive(mOpen.empty() ? nullptr : mOpen.back());
    // The document is detached before it is closed, so a call back into DocumentGoingAway finds no
    // view for it.
    PDDoc doc = view.doc;
    view.doc = nullptr;
    try {
        HostFrame frame;
        // Unsaved changes are only reported; nothing is saved here, whatever the caller's flag
        // says.
        if (call::PDDocGetFlags(doc) & PDDocNeedsSave)
            mOut << "closed " << view.path << " without saving its changes\n";
        else
            mOut << "closed " << view.path << "\n";
        call::PDDocClose(doc);
    } catch (const HostError& e) {
        // The view is already gone, so an error is printed and the close still counts as done.
        mOut << "closed " << view.path << ": " << ErrorReport(e) << "\n";
    }
    return true;
}

void Views::CloseAll()
{
    // Takes the newest view first and looks at mOpen afresh each time, as receivers may change it.
    while (!mOpen.empty())
        Close(Handle(*mOpen.back()), true);
}

void Views::DocumentGoingAway(PDDoc doc)
{
    AVDoc avDoc = FromPDDoc(doc);
    if (!avDoc)
        return;
    ViewObject& view = View(avDoc);
    // A Close under way finishes the work itself.
    if (view.closing)
        return;
    view.closing = true;
    mNotifications.DidClose(avDoc);
    auto it = std::find(mOpen.begin(), mOpen.end(), &view);
    if (it == mOpen.end())
        return;
    mOpen.erase(it);
    view.open = false;
    view.doc = nullptr;
    if (mActive == &view)
        SetActive(mOpen.empty() ? nullptr : mOpen.back());
    mOut << "closed " << view.path << " (its document closed)\n";
}

void Views::QueuePasswordAnswer(const std::string& passwordFile)
{
    mPasswordAnswers.push_back(passwordFile);
}

bool Views::PasswordDialog(PDDoc doc)
{
    mOut << "password dialog: " << DocFile(doc) << " needs a password";
    if (mPasswordAnswers.empty()) {
        mOut << "; this host asks none (cancelled)\n";
        return false;
    }
    const std::string file = mPasswordAnswers.front();
    // Taken off the queue before it is tried, so an unreadable file or a refused password uses up
    // its answer too.
    mPasswordAnswers.pop_front();
    if (file.empty()) {
        mOut << "; cancelled\n";
        return false;
    }
    SecretText password;
    const bool read = ReadPasswordLine(file, password.text);
    bool granted = false;
    if (read) {
        HostFrame frame;
        granted = call::PDDocPermRequest(doc, PDPermReqObjDoc, PDPermReqOprOpen,
                                         const_cast<char*>(password.text.c_str())) == PDPermReqGranted;
    }
    if (!read)
        mOut << "; the password file " << file << " cannot be read (cancelled)\n";
    else
        mOut << "; answered from " << file << (granted ? ": the password opens it\n" : ": the password is refused\n");
    return granted;
}

AVDoc Views::OwnOpen(ASPathName pathName, ASFileSys fileSys, ASText, AVDocOpenParams params)
{
    if (params && params->size < sizeof(AVDocOpenParamsRec))
        Raise(kErrAVBadRecord, "open parameters");
    const std::string file = PathText(pathName);
    // Answers the open view as it is, without making it active.
    if (ViewObject* open = FindOpen(file))
        return Handle(*open);
    PDDoc doc = nullptr;
    try {
        HostFrame frame;
        doc = call::PDDocOpen(pathName, fileSys, &HostPasswordDialog, ASTrue);
    } catch (const HostError& e) {
        mOut << "cannot open " << file << ": " << ErrorReport(e) << "\n";
        return nullptr;
    }
    // Outside the try block, so only errors of the open itself are reported as a failed open.
    return OpenView(doc);
}

void Views::SaveTo(ViewObject& view, ASPathName target, ASFileSys fileSys)
{
    PDDocSaveParamsRec params{};
    params.size = sizeof params;
    params.saveFlags = PDSaveFull;
    // A null target leaves the document's own file as the place to save.
    params.newPath = target;
    params.fileSys = fileSys;
    call::PDDocSaveWithParams(view.doc, &params);
    // Asked again after saving, because the document may now belong to a new file. If none can be
    // told, the old path stays.
    const std::string file = DocFile(view.doc);
    if (!file.empty())
        view.path = file;
    mOut << "saved " << (target ? PathText(target) : view.path) << "\n";
}

bool Views::OwnSave(AVDoc avDoc)
{
    SaveTo(View(avDoc), nullptr, nullptr);
    return true;
}

bool Views::OwnSaveAs(AVDoc avDoc)
{
    ViewObject& view = View(avDoc);
    AVFileDescRec desc{};
    std::strcpy(desc.extension, "pdf");
    AVFileFilterRec filter{};
    filter.filterDescription = NewText("PDF");
    filter.fileDescs = &desc;
    filter.numFileDescs = 1;
    AVFileFilterRec* filters[] = {&filter};
    AVOpenSaveDialogParamsRec params{};
    params.size = sizeof params;
    params.flags = kAVOpenSaveWarnOnReplace;
    params.fileFilters = filters;
    params.numFileFilters = 1;
    std::string chosen;
    try {
        chosen = mSaveDialog.Ask(&params);
    } catch (...) {
        DestroyText(filter.filterDescription);
        throw;
    }
    // The description is ours to destroy, on a cancel as well, so this comes before the test for
    // an empty choice.
    DestroyText(filter.filterDescription);
    if (chosen.empty())
        return false;
    ASPathName target = NewPathName(chosen);
    try {
        SaveTo(view, target, DefaultFileSys());
    } catch (...) {
        ReleasePathName(target);
        throw;
    }
    ReleasePathName(target);
    return true;
}

bool Views::OwnSaveAsWithParams(AVDoc avDoc, AVDocSaveParams params)
{
    ViewObject& view = View(avDoc);
    if (!params)
        return OwnSaveAs(avDoc);
    if (params->size < sizeof(AVDocSaveParamsRec))
        Raise(kErrAVBadRecord, "save parameters");
    // A given path wins over useSaveDialog; without either, the document's own file is saved.
    if (params->newPath) {
        SaveTo(view, params->newPath, params->fileSys);
        return true;
    }
    return params->useSaveDialog ? OwnSaveAs(avDoc) : OwnSave(avDoc);
}

void Views::PerformAction(AVDoc avDoc, PDAction action)
{
    ViewObject& view = View(avDoc);
    // Receivers hear of every action, even one that is then not carried out.
    mNotifications.WillPerformAction(avDoc, action);
    const std::string subtype = AtomText(call::PDActionGetSubtype(action));
    if (subtype != "GoToR" && subtype != "Launch") {
        mOut << "action " << (subtype.empty() ? "(none)" : subtype) << ": nothing to do\n";
        return;
    }
    PDFileSpec fileSpec = call::PDActionGetFileSpec(action);
    if (!fileSpec) {
        mOut << "action " << subtype << ": no file\n";
        return;
    }
    // The path must be current here, as relative links are resolved against it.
    Refresh(view);
    ASPathName base = view.path.empty() ? nullptr : NewPathName(view.path);
    ASPathName target = nullptr;
    try {
        target = call::PDFileSpecAcquireASPath(fileSpec, base);
    } catch (...) {
        if (base)
            ReleasePathName(base);
        throw;
    }
    if (base)
        ReleasePathName(base);
    if (!target) {
        mOut << "action " << subtype << ": the file cannot be found\n";
        return;
    }
    // Copied as text, so that messages can name the file after target is released.
    const std::string file = PathText(target);
    if (ViewObject* open = FindOpen(file)) {
        ReleasePathName(target);
        Activate(Handle(*open));
        return;
    }
    try {
        // Goes through the table, so a procedure put above the host's own open gets its turn.
        if (!call::AVDocOpenFromFileWithParams(target, DefaultFileSys(), nullptr, nullptr))
            mOut << "action " << subtype << ": " << file << " was not opened\n";
    } catch (...) {
        ReleasePathName(target);
        throw;
    }
    ReleasePathName(target);
}

}  // namespace acrohost
