// Protecting one document with the host's Standard password security, made
// from its Document settings and two passwords of the password source, and
// saving it.
#ifndef PLUGIN_PACKAGER_H
#define PLUGIN_PACKAGER_H

#include "base/StringBase.h"
#include "sdk/ASTypes.h"

class AbstractMessageHandler;
class Document;
class SecureByteBuffer;

// A local object of one protect operation. Calling order: CheckForSaving;
// when true, Protect; when true and a file is wanted, Save. Every outcome of
// Protect is reported through the handler. Host main thread only.
class Packager {
public:
    // Refers to `document` (not owned) and takes ownership of `handler`.
    Packager(Document& document, AbstractMessageHandler* handler);
    // Deletes the handler.
    virtual ~Packager();
    Packager(const Packager&) = delete;
    Packager& operator=(const Packager&) = delete;

    // Loads a stored settings dictionary into the Document (Version,
    // Permissions and, from version 4, DontShowDefaultPwdDlg; AcrobatVersion
    // stays) and then sets Version 6. Always true. Host errors are raised.
    bool CheckForSaving();

    // Takes DontShowDefaultPwdDlg from the product settings, applies the
    // security (SetSecurity) and stores the settings dictionary. False when
    // SetSecurity failed (already reported) or the catalog is not a
    // dictionary (not reported; the security is applied all the same).
    // Errors reading the product settings and host errors of the dictionary
    // steps pass to the caller.
    bool Protect();

    // Inside a host exception frame: Version 6, the user and then the owner
    // password from the password source (a missing default key file is
    // created), FillSecurityData and ShowPasswords. A source failure is
    // reported once through ShowMsgEncrypting and a host error through
    // ShowLastError; both answer false and change none of the document's
    // security. The passwords are wiped before the answer.
    bool SetSecurity();

    // Gives the document the "Standard" security handler and new security
    // data: both passwords, Permissions, key length 16, no metadata
    // encryption, and by AcrobatVersion: 7 revision 4 / AES-128 (method 6),
    // 6 revision 4 / RC4 (method 2), 5 revision 3 and the host's method,
    // other values the host's revision and method. Marks the document for a
    // full save.
    void FillSecurityData(const SecureByteBuffer& userPassword,
                          const SecureByteBuffer& ownerPassword);

    // Saves the document to `path`: full save, linearized, garbage collected,
    // PDF 1.5 requested for AcrobatVersion 6. `asCopy`: the document keeps
    // its file (for a caller that closes it next, so the host need not read
    // the saved file back). True; host errors are raised.
    bool Save(ASPathName path, bool asCopy = false);

    // Document::StoreVexaSecurity of the document.
    bool StoreVexaSecurity();

    // Reports `text` through ShowMsgEncrypting.
    void EncryptionError(vbs::StringBase<char> text);

private:
    AbstractMessageHandler* mpHandler;  // owned
    Document* mpDocument;               // not owned
};

#endif  // PLUGIN_PACKAGER_H
