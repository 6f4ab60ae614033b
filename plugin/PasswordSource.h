// The password source: the one component that gives the passwords of a
// document. Passwords are derived from a secret key held in a key file and
// from the document's permanent identifier, so a document always gets the
// same passwords and no two documents share them.
#ifndef PLUGIN_PASSWORDSOURCE_H
#define PLUGIN_PASSWORDSOURCE_H

#include "base/StringBase.h"
#include "sdk/PDTypes.h"

#include <cstddef>

class Document;
class SecureByteBuffer;

// The key: 32 random bytes, stored as 64 hexadecimal digits on one line in a
// key file of mode 0600. Its path is the product settings' topic
// "PasswordSource", key "KeyFile"; without that key it is
// ${XDG_CONFIG_HOME:-$HOME/.config}/PlimoPdf/password.key.
//
// The passwords: user = the first 32 characters of
// base64url(HMAC-SHA-256(key, "user" 0x00 ID0)), owner likewise with "owner",
// where ID0 is the document's permanent identifier as the host gives it.
//
// Every operation answers success, or failure with a reason text that names
// what is wrong and where (the key file's path, never its content). No key or
// password is written to a log, a file (other than the key file), a message or
// the terminal; every buffer that held one is wiped. Host main thread only.
// The source asks the host only for the document's identifier; a host error
// there passes to the caller's host exception frame.
class PasswordSource {
public:
    enum class Kind {
        User,   // the password that opens the document
        Owner,  // the password that grants every permission
    };

    enum class KeyUse {
        Existing,          // opening, host saves, showing: a missing key is a failure
        CreateWhenMissing  // protecting: a missing key at the default path is created
    };

    // The length of a buffer that takes a password: the host's
    // StdPassword_LENGTH characters at most and a closing zero byte.
    static constexpr std::size_t kPasswordBufferLength = StdPassword_LENGTH + 1;

    // ---- Passwords of a document ----------------------------------------
    // Writes the password of `kind` for the host document of `document`
    // (its PdDoc) into `password`, which the caller hands over zero-filled
    // with a length of 33 bytes: at most 32 characters ended by a zero byte.
    // On failure `password` holds zeros and `reason` tells why; on success
    // `reason` is left as it was.
    static bool GetPassword(const Document& document, Kind kind, KeyUse use,
                            SecureByteBuffer& password, vbs::StringBase<char>& reason);

    // The user password for opening, host saves and the security dialog (never
    // creates a key).
    static bool GetUserPassword(const Document& document, SecureByteBuffer& password,
                                vbs::StringBase<char>& reason);
    // The owner password for the security dialog (never creates a key).
    static bool GetOwnerPassword(const Document& document, SecureByteBuffer& password,
                                 vbs::StringBase<char>& reason);

    // ---- The parts, for callers that already hold them -------------------
    // The key file's path: the product settings' value, else the default
    // path. `isDefault` tells which. False with a reason when the product
    // settings cannot be read or neither XDG_CONFIG_HOME nor HOME is set.
    static bool GetKeyFilePath(vbs::StringBase<char>& path, bool& isDefault,
                               vbs::StringBase<char>& reason);

    // True when writing to `path` would write the key file: the same file
    // when both exist, else the same place (SameFile), so that a key that is
    // yet to be made is found whatever the spelling of its path. `keyFile`
    // gets the key file's path when it is known. False when the key file's
    // path cannot be found (nothing then reads or makes a key either).
    static bool IsKeyFile(const vbs::StringBase<char>& path, vbs::StringBase<char>& keyFile);

    // Why a save to `target`, which is the key file `keyFile`, is refused,
    // in the language of the user interface.
    static vbs::StringBase<char> KeyFileTargetReason(const vbs::StringBase<char>& target,
                                                     const vbs::StringBase<char>& keyFile);

    // Reads the key of the key file at `path` into `key` (resized to 32 bytes).
    // With `create` and no file at `path`, first creates one with a new random
    // key (the folder with mode 0700 when missing, the file all at once with
    // mode 0600; when another process creates it first, that file is read).
    // Refuses a file that is not a regular file, that group or others may
    // read, or whose content is not 64 hexadecimal digits (trailing white
    // space allowed).
    static bool LoadKey(const vbs::StringBase<char>& path, bool create, SecureByteBuffer& key,
                        vbs::StringBase<char>& reason);

    // Derives the password of `kind` from a 32-byte key and an identifier of
    // `idLength` bytes into `password` (resized to 33 bytes: 32 characters and
    // a zero byte). False only when the key is not 32 bytes or the identifier
    // is empty.
    static bool Derive(const SecureByteBuffer& key, const unsigned char* id, std::size_t idLength,
                       Kind kind, SecureByteBuffer& password);

    // ---- One key for a run of work ----------------------------------------
    // While a KeyScope lives, the key file's path and its key are read at the
    // first password and kept for the next ones, so that a task over many
    // documents reads the key once; the kept key is wiped when the scope
    // ends. A failure is not kept. Scopes do not nest: an inner one keeps
    // nothing of its own.
    class KeyScope {
    public:
        KeyScope();
        ~KeyScope();
        KeyScope(const KeyScope&) = delete;
        KeyScope& operator=(const KeyScope&) = delete;

    private:
        bool mOwner;
    };

    PasswordSource() = delete;
};

#endif  // PLUGIN_PASSWORDSOURCE_H
