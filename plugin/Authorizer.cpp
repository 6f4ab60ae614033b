#include "plugin/Authorizer.h"

#include "base/ByteBuffer.h"
#include "plugin/AcrobatHelper.h"
#include "plugin/Document.h"
#include "plugin/PasswordSource.h"
#include "plugin/PlugIn.h"
#include "sdk/PIHeaders.h"
#include "ui/DialogFactory.h"
#include "ui/ReaderMessageDialog.h"

#include <memory>

namespace {

// The reader's answer to message 1801 that asks for another attempt.
constexpr int kTryAgain = 4;
constexpr std::size_t kPasswordBuffer = PasswordSource::kPasswordBufferLength;

// A host callback of this plug-in for the length of one open.
class ScopedCallback {
public:
    explicit ScopedCallback(void* proc) : mCallback(ASCallbackCreate(gExtensionID, proc)) {}
    ~ScopedCallback() { ASCallbackDestroy(mCallback); }
    ScopedCallback(const ScopedCallback&) = delete;
    ScopedCallback& operator=(const ScopedCallback&) = delete;
    ASCallback Get() const { return mCallback; }

private:
    ASCallback mCallback;
};

// A reader message dialog for one use; null while the plug-in has no dialog
// factory (before init and after unload), when no message can be shown.
std::unique_ptr<ReaderMessageDialog> NewReaderMessage(Document& document)
{
    const DialogFactory* factory = PlugIn::msPlugIn.GetDialogFactory();
    if (!factory)
        return nullptr;
    return std::unique_ptr<ReaderMessageDialog>(factory->CreateReaderMessageDialog(document));
}

}  // namespace

AuthorizeData::AuthorizeData(Authorizer& owner)
    : authorizeRan(false),
      openedWithSourcePassword(false),
      carriesSettings(false),
      authorizer(&owner),
      document(nullptr)
{
}

AuthorizeData::~AuthorizeData() = default;

Authorizer::Authorizer() : mNoFallback(false) {}

Authorizer::~Authorizer() = default;

PDDoc Authorizer::OpenEncrypted(ASPathName& path, ASFileSys fileSys)
{
    mNoFallback = false;
    AuthorizeData data(*this);
    ScopedCallback callback(reinterpret_cast<void*>(&Authorizer::AuthorizeS));
    PDDoc doc = nullptr;
    try {
        doc = PDDocOpenEx(path, fileSys, reinterpret_cast<PDAuthProcEx>(callback.Get()), &data, ASTrue);
    } catch (const _miExceptionInfo&) {
        // The host refused the open and destroyed the document: no did-close
        // will come for it, and a later document may get the same handle.
        if (data.document)
            Forget(data.document);
        // mNoFallback keeps the value Authorize gave it, so it can be read after a refused open;
        // the paths without an exception reset it.
        throw;
    }
    mNoFallback = false;
    // Either the host did not call the procedure, or the procedure found that no password was
    // needed. Authorize is run directly so that the document gets its map entry and the same
    // checks.
    if (!data.authorizeRan) {
        // A document with an entry was open before (the host gave back an
        // open document): its entry stays for it.
        const bool known = mDocumentMap.Exists(doc);
        const bool granted = Authorize(doc, data);
        mNoFallback = false;
        // A refused document without settings still goes to the caller; only one that carries them
        // is closed.
        if (!granted && data.carriesSettings) {
            // Handed to nobody: the open's reference goes.
            PDDocClose(doc);
            if (!known)
                Forget(doc);
            return nullptr;
        }
    }
    if (data.openedWithSourcePassword) {
        AcrobatHelper::ClearPdfPasswords(doc);
        mSourceOpened.insert(doc);
    }
    return doc;
}

ASBool Authorizer::AuthorizeS(PDDoc doc, void* clientData)
{
    auto* data = static_cast<AuthorizeData*>(clientData);
    return data->authorizer->Authorize(doc, *data) ? ASTrue : ASFalse;
}

bool Authorizer::Authorize(PDDoc doc, AuthorizeData& data)
{
    data.document = doc;
    mDocumentMap.Insert(doc);
    // Returning before the flags are reset keeps a grant recorded by an earlier call for the same
    // open.
    if (DocumentAlreadyAuthorized(doc))
        return true;
    data.authorizeRan = true;
    data.openedWithSourcePassword = false;
    data.carriesSettings = false;
    Document& entry = mDocumentMap[doc];
    if (!entry.ReadVexaSecurity())
        return false;
    data.carriesSettings = true;
    // Set ahead of the version test, so a refusal for a version of 7 or more carries the setting
    // too.
    mNoFallback = entry.DontShowDefaultPwdDlg;
    if (entry.Version >= 7) {
        ShowNewerVersionMessage(entry);
        return false;
    }
    return TryOpenDocument(entry, doc, data);
}

bool Authorizer::TryOpenDocument(Document& document, PDDoc doc, AuthorizeData& data)
{
    // A failed password source uses up an attempt as well, so five failures end in a refusal even
    // if the reader asks to try again each time. A status that is neither granted nor denied
    // fetches the password anew.
    for (int attempt = 0; attempt < kMaxOpenAttempts; ++attempt) {
        PDPermReqStatus status;
        {
            SecureByteBuffer password;
            password.Resize(kPasswordBuffer);
            vbs::StringBase<char> reason;
            if (!PasswordSource::GetUserPassword(document, password, reason)) {
                std::unique_ptr<ReaderMessageDialog> dialog = NewReaderMessage(document);
                const int answer = dialog ? dialog->ShowMsgOpenDoc(document, reason) : 0;
                if (answer == kTryAgain)
                    continue;
                return false;
            }
            char* text = reinterpret_cast<char*>(password.GetData());
            // An empty password is presented as null, the same request that
            // DocumentAlreadyAuthorized makes.
            status = PDDocPermRequest(doc, PDPermReqObjDoc, PDPermReqOprOpen, *text != '\0' ? text : nullptr);
            // Wiped before the status is judged, so neither of the returns below skips it.
            vbs::SecureZero(password.GetData(), kPasswordBuffer);
        }
        if (status == PDPermReqDenied)
            return false;
        if (status == PDPermReqGranted) {
            data.openedWithSourcePassword = true;
            return true;
        }
    }
    return false;
}

void Authorizer::ShowNewerVersionMessage(Document& document)
{
    if (std::unique_ptr<ReaderMessageDialog> dialog = NewReaderMessage(document))
        dialog->CreatedWithNewerVersion(document);
}

bool Authorizer::DocumentAlreadyAuthorized(PDDoc doc)
{
    return PDDocPermRequest(doc, PDPermReqObjDoc, PDPermReqOprOpen, nullptr) == PDPermReqGranted;
}

void Authorizer::DocumentOpened(PDDoc doc)
{
    mDocumentMap.Insert(doc);
}

void Authorizer::DocumentClosed(PDDoc doc)
{
    // Closing in OpenEncrypted may bring a did-close notification before Forget runs, so a second
    // call for the same document has to do nothing.
    if (mDocumentMap.Exists(doc))
        mDocumentMap.Remove(doc);
    mSourceOpened.erase(doc);
}

bool Authorizer::HasSourcePassword(PDDoc doc) const
{
    return mSourceOpened.count(doc) != 0;
}

void Authorizer::DocumentProtected(PDDoc doc)
{
    mSourceOpened.insert(doc);
}

void Authorizer::Forget(PDDoc doc)
{
    DocumentClosed(doc);
}
