/*
 * Applies password encryption to a host document and saves it. Protect settles the dialog flag
 * from the product settings, lets SetSecurity obtain both passwords and fill the host's security
 * record, then stores the settings dictionary. The record only announces the new security; the
 * file is written by the later Save. Outcomes of SetSecurity reach the user through the owned
 * handler, while host errors of the other steps pass to the caller. The Document is shared with
 * the caller, and its fields change along the way.
 */
#include "plugin/Packager.h"

#include "base/ByteBuffer.h"
#include "plugin/AbstractMessageHandler.h"
#include "plugin/Atoms.h"
#include "plugin/Document.h"
#include "plugin/PasswordSource.h"
#include "plugin/PlimoSettings.h"
#include "plugin/PlugInImpl.h"
#include "sdk/PIExcept.h"
#include "sdk/PIHeaders.h"

#include <cstring>

namespace {

// A password of the host's security data: its characters and a closing zero.
constexpr std::size_t kPasswordFieldLength = PasswordSource::kPasswordBufferLength;

// The host's document flag "requires a full save".
constexpr ASInt32 kDocNeedsFullSave = PDDocRequiresFullSave;
// Save flags: full save (0x01), linearized (0x04), collect garbage (0x20).
constexpr ASInt32 kSaveFlags = PDSaveFull | PDSaveLinearized | PDSaveCollectGarbage;

// Copies a zero-terminated password of at most 32 characters with its zero.
void CopyPassword(char* field, const SecureByteBuffer& password)
{
    // Clearing the whole field supplies the closing zero: the copy stops one byte short of the
    // field, or earlier at a zero byte or the buffer's end.
    vbs::SecureZero(field, kPasswordFieldLength);
    const std::uint8_t* bytes = password.GetData();
    if (!bytes)
        return;
    std::size_t length = 0;
    const std::size_t limit = static_cast<std::size_t>(password.GetLength());
    while (length < limit && length < kPasswordFieldLength - 1 && bytes[length])
        ++length;
    std::memcpy(field, bytes, length);
}

}  // namespace

Packager::Packager(Document& document, AbstractMessageHandler* handler)
    : mpHandler(handler), mpDocument(&document)
{
}

Packager::~Packager()
{
    delete mpHandler;
}

bool Packager::CheckForSaving()
{
    // Without a stored dictionary Version is left as it was; SetSecurity sets it to 6 later.
    if (mpDocument->ReadVexaSecurity())
        mpDocument->DetermineDocumentVersion();
    return true;
}

bool Packager::Protect()
{
    mpDocument->DontShowDefaultPwdDlg = false;
    if (PlugInImpl::Settings()->DontShowDefaultPwdDlg())
        mpDocument->DontShowDefaultPwdDlg = true;
    // SetSecurity must come before the store: it sets Version to 6, which is written to the
    // dictionary and also lets a true DontShowDefaultPwdDlg be written.
    if (!SetSecurity())
        return false;
    return StoreVexaSecurity();
}

bool Packager::SetSecurity()
{
    bool done = false;
    {
        SecureByteBuffer userPassword;
        SecureByteBuffer ownerPassword;
        try {
            PIExceptionFrame frame;
            mpDocument->DetermineDocumentVersion();
            // GetPassword does not grow its target, so both buffers get their full size here; a
            // shorter one makes it fail.
            userPassword.Resize(kPasswordFieldLength);
            ownerPassword.Resize(kPasswordFieldLength);
            vbs::StringBase<char> reason;
            const auto use = PasswordSource::KeyUse::CreateWhenMissing;
            // The owner password is asked for only after the user password succeeded, so reason
            // holds one failure, and the document's security is not touched until both are there.
            if (PasswordSource::GetPassword(*mpDocument, PasswordSource::Kind::User, use,
                                            userPassword, reason) &&
                PasswordSource::GetPassword(*mpDocument, PasswordSource::Kind::Owner, use,
                                            ownerPassword, reason)) {
                FillSecurityData(userPassword, ownerPassword);
                mpHandler->ShowPasswords(userPassword, ownerPassword);
                done = true;
            } else {
                EncryptionError(reason);
            }
        } catch (const _miExceptionInfo&) {
            // The frame is popped; the handler takes the code of the host
            // error being handled.
            done = false;
            mpHandler->ShowLastError();
        }
    }
    return done;
}

void Packager::FillSecurityData(const SecureByteBuffer& userPassword,
                                const SecureByteBuffer& ownerPassword)
{
    PDDoc doc = mpDocument->PdDoc;
    // The handler is set first because the new security data is made for the handler just chosen.
    PDDocSetNewCryptHandler(doc, Atoms::Standard);
    auto* data = static_cast<StdSecurityData>(PDDocNewSecurityData(doc));
    data->size = sizeof(StdSecurityDataRec);
    data->newUserPW = 1;
    data->hasUserPW = 1;
    CopyPassword(data->userPW, userPassword);
    data->newOwnerPW = 1;
    data->hasOwnerPW = 1;
    CopyPassword(data->ownerPW, ownerPassword);
    data->perms = static_cast<ASInt32>(mpDocument->Permissions);
    data->keyLength = 16;
    data->encryptMetadata = 0;
    switch (mpDocument->AcrobatVersion) {
    case 7:
        data->revision = 4;
        data->encryptMethod = 6;
        break;
    case 6:
        data->revision = 4;
        data->encryptMethod = 2;
        break;
    case 5:
        data->revision = 3;
        break;
    default:
        break;
    }
    PDDocSetNewSecurityData(doc, data);
    PDDocSetFlags(doc, kDocNeedsFullSave);
}

bool Packager::Save(ASPathName path, bool asCopy)
{
    PDDocSaveParamsRec params;
    std::memset(&params, 0, sizeof(params));
    params.size = sizeof(params);
    params.saveFlags = kSaveFlags | (asCopy ? PDSaveCopy : 0);
    params.newPath = path;
    params.fileSys = ASGetDefaultFileSys();
    // For other levels major and minor keep the zeros of the memset.
    if (mpDocument->AcrobatVersion == 6) {
        params.major = 1;
        params.minor = 5;
    }
    PDDocSaveWithParams(mpDocument->PdDoc, &params);
    return true;
}

bool Packager::StoreVexaSecurity()
{
    return mpDocument->StoreVexaSecurity();
}

void Packager::EncryptionError(vbs::StringBase<char> text)
{
    mpHandler->ShowMsgEncrypting(text);
}
