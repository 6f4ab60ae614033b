#include "plugin/PlugInImpl.h"

#include "base/ByteBuffer.h"
#include "base/CriticalSection.h"
#include "plugin/AcrobatHelper.h"
#include "plugin/HostFrame.h"
#include "plugin/Packager.h"
#include "plugin/PasswordSource.h"
#include "plugin/PlimoSettings.h"
#include "plugin/PlugIn.h"
#include "sdk/PIHeaders.h"
#include "sdk/PIExcept.h"
#include "tasks/TaskExecutor.h"
#include "ui/DialogFactory.h"
#include "ui/FileDialog.h"
#include "ui/GuardedCall.h"
#include "ui/MessageDialog.h"
#include "ui/MessageHandler.h"
#include "ui/SecurityDialog.h"

#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>

PlugInImpl::PlugInImpl() : mpTaskExecutor(new TaskExecutor) {}

PlugInImpl::~PlugInImpl()
{
    delete mpTaskExecutor;
}

void PlugInImpl::Start() {}

void PlugInImpl::Stop()
{
    delete PlimoSettings::mpPlimoSettings;
    PlimoSettings::mpPlimoSettings = nullptr;
}

AVDoc PlugInImpl::OpenEncrypted(OpenFileData& data)
{
    return CallInHostFrame<AVDoc>(nullptr, [&]() -> AVDoc {
        PDDoc doc = mAuthorizer.OpenEncrypted(data.path, data.fileSys);
        if (!doc)
            return nullptr;
        Document& entry = mAuthorizer.GetDocumentMap()[doc];
        if (entry.HasVexaSecurity() && PlugIn::msPlugIn.GetHostMajorVersion() == 6) {
            if (AVDoc existing = AVDocFromPDDoc(doc)) {
                // The view holds the document; the open's reference goes.
                PDDocRelease(doc);
                return existing;
            }
        }
        return AVDocOpenFromPDDoc(doc, nullptr);
    });
}

void PlugInImpl::DidOpen(PDDoc document)
{
    mAuthorizer.DocumentOpened(document);
}

void PlugInImpl::DidClose(PDDoc document)
{
    mAuthorizer.DocumentClosed(document);
}

void PlugInImpl::Idle()
{
    mpTaskExecutor->Idle();
}

namespace {

// The entry of `doc` when it is still the one at `expected`: a document
// closed while a modal dialog ran has lost its entry (and a new entry of the
// same handle is another document). Null otherwise.
Document* EntryAfterModalRun(DocumentMap& map, PDDoc doc, const Document* expected)
{
    const auto it = map.find(doc);
    if (it == map.end() || &it->second != expected)
        return nullptr;
    return &it->second;
}

// Shows `text` in the Qt message dialog of the plug-in's factory.
void ShowErrorText(const vbs::StringBase<char>& text)
{
    if (const DialogFactory* factory = PlugIn::msPlugIn.GetDialogFactory()) {
        std::unique_ptr<MessageDialog> dialog(factory->CreateMessageDialog());
        dialog->DisplayMessage(text, true);
    }
}

}  // namespace

void PlugInImpl::SaveEncrypted()
{
    const DialogFactory* factory = PlugIn::msPlugIn.GetDialogFactory();
    AVDoc view = AVAppGetActiveDoc();
    if (!view || !factory)
        return;
    PDDoc pdDoc = AVDocGetPDDoc(view);
    DocumentMap& map = mAuthorizer.GetDocumentMap();
    vbs::CriticalSectionLock lock(map.Lock());
    Document& document = map[pdDoc];
    Packager packager(document, new MessageHandler());
    if (!packager.CheckForSaving())
        return;

    // The dialog edits a copy; the entry is looked up again once it closed.
    Document edited(document);
    {
        std::unique_ptr<SecurityDialog> dialog(factory->CreateSecurityDialog());
        if (!dialog->Show(&edited, true, true))
            return;
    }
    Document* entry = EntryAfterModalRun(map, pdDoc, &document);
    if (!entry)
        return;
    *entry = edited;

    try {
        PIExceptionFrame frame;
        if (!packager.Protect())
            return;
        // Its passwords come from the source from now on (host saves).
        mAuthorizer.DocumentProtected(pdDoc);
        FileDialog fileDialog;
        if (fileDialog.ShowSave() && EntryAfterModalRun(map, pdDoc, &document))
            SaveProtected(packager, pdDoc, fileDialog.GetPath());
    } catch (const _miExceptionInfo&) {
        const std::int64_t code = static_cast<std::int32_t>(ASGetExceptionErrorCode());
        ShowErrorText(AcrobatHelper::GetAcroErrorCodeAndText(static_cast<unsigned long long>(code)));
    } catch (const std::exception&) {
        // Reading the product settings failed, for one: the menu procedure
        // that runs this has no frame, and nothing may unwind into the host.
        ShowErrorText(CurrentExceptionText());
    }
}

void PlugInImpl::SaveProtected(Packager& packager, PDDoc document, ASPathName target)
{
    const vbs::StringBase<char> path(AcrobatHelper::GetPosixPath(target, nullptr));
    vbs::StringBase<char> keyFile;
    if (PasswordSource::IsKeyFile(path, keyFile)) {
        ShowErrorText(PasswordSource::KeyFileTargetReason(path, keyFile));
        return;
    }
    // Hosts up to major version 8 put the password that opens the saved file
    // into its security data; none may stay there.
    try {
        packager.Save(target);
    } catch (...) {
        AcrobatHelper::ClearPdfPasswords(document);
        throw;
    }
    AcrobatHelper::ClearPdfPasswords(document);
}

bool PlugInImpl::KeepsSourcePassword(PDDoc document)
{
    if (PlugIn::msPlugIn.GetHostMajorVersion() > 8 || !mAuthorizer.HasSourcePassword(document))
        return false;
    return mAuthorizer.GetDocumentMap()[document].HasVexaSecurity();
}

void PlugInImpl::RestoreUserPwd(PDDoc document)
{
    if (!KeepsSourcePassword(document))
        return;
    auto* data = static_cast<StdSecurityData>(PDDocGetSecurityData(document));
    SecureByteBuffer password;
    password.Resize(PasswordSource::kPasswordBufferLength);
    if (!data)
        return;
    Document& entry = mAuthorizer.GetDocumentMap()[document];
    vbs::StringBase<char> reason;
    if (!PasswordSource::GetUserPassword(entry, password, reason))
        return;
    const std::uint8_t* text = password.GetData();
    const std::size_t length = strnlen(reinterpret_cast<const char*>(text), StdPassword_LENGTH);
    std::memcpy(data->userPW, text, length);
    data->userPW[length] = '\0';
    vbs::SecureZero(data->ownerPW, StdPassword_LENGTH);
}

PlimoSettings* PlugInImpl::Settings()
{
    if (!PlimoSettings::mpPlimoSettings)
        PlimoSettings::mpPlimoSettings = new PlimoSettings();
    return PlimoSettings::mpPlimoSettings;
}
