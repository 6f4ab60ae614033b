#include "plugin/PlugInImpl.h"

#include "base/ByteBuffer.h"
#include "plugin/HostFrame.h"
#include "plugin/PasswordSource.h"
#include "plugin/PlimoSettings.h"
#include "plugin/PlugIn.h"
#include "sdk/PIHeaders.h"
#include "tasks/TaskExecutor.h"

#include <cstring>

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

void PlugInImpl::SaveEncrypted()
{
    // Protects and saves the active document (to come).
}

bool PlugInImpl::KeepsSourcePassword(PDDoc document)
{
    if (PlugIn::msPlugIn.GetHostMajorVersion() > 8 || !mAuthorizer.IsOpenedWithSourcePassword(document))
        return false;
    return mAuthorizer.GetDocumentMap()[document].HasVexaSecurity();
}

void PlugInImpl::RestoreUserPwd(PDDoc document)
{
    if (!KeepsSourcePassword(document))
        return;
    auto* data = static_cast<StdSecurityData>(PDDocGetSecurityData(document));
    SecureByteBuffer password;
    password.Resize(StdPassword_LENGTH + 1);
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
    std::memset(data->ownerPW, 0, StdPassword_LENGTH);
}

PlimoSettings* PlugInImpl::Settings()
{
    if (!PlimoSettings::mpPlimoSettings)
        PlimoSettings::mpPlimoSettings = new PlimoSettings();
    return PlimoSettings::mpPlimoSettings;
}
