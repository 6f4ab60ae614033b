#include "plugin/PlugInImpl.h"

#include "base/ByteBuffer.h"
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

void PlugInImpl::RestoreUserPwd(PDDoc document)
{
    if (PlugIn::msPlugIn.GetHostMajorVersion() > 8)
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
