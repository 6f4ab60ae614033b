#include "plugin/PasswordSource.h"

#include "base/AtomicFile.h"
#include "base/ByteBuffer.h"
#include "base/FileDescriptor.h"
#include "base/settings/IniFile.h"
#include "plugin/Document.h"
#include "plugin/PlimoSettings.h"
#include "plugin/PlugInImpl.h"
#include "plugin/SameFile.h"
#include "sdk/PIHeaders.h"

#include <QCoreApplication>
#include <QByteArray>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kKeyLength = 32;
constexpr std::size_t kPasswordLength = StdPassword_LENGTH;
constexpr std::size_t kPasswordBufferLength = PasswordSource::kPasswordBufferLength;
constexpr std::size_t kKeyTextLength = 2 * kKeyLength;
// Room for the key text, a line end and a little trailing white space; a
// longer file is refused without being read further.
constexpr std::size_t kKeyFileMaxLength = kKeyTextLength + 16;

const char kDefaultFolder[] = "PlimoPdf";
const char kDefaultFileName[] = "password.key";
const char kSettingsTopic[] = "PasswordSource";
const char kSettingsKey[] = "KeyFile";

// A fixed-size byte array that is wiped when it goes out of scope.
template <std::size_t N>
struct WipedArray {
    unsigned char bytes[N] = {};
    WipedArray() = default;
    WipedArray(const WipedArray&) = delete;
    WipedArray& operator=(const WipedArray&) = delete;
    ~WipedArray() { vbs::SecureZero(bytes, N); }
};

using Text = vbs::StringBase<char>;

// What a living KeyScope keeps.
struct KeptKey {
    // True from the outermost KeyScope's construction to its destruction; only then may a loaded
    // key be kept.
    bool active = false;
    bool loaded = false;
    Text path;
    bool isDefault = false;
    SecureByteBuffer key;
};

KeptKey& Kept()
{
    static KeptKey kept;
    return kept;
}

Text Quoted(const Text& path)
{
    Text text("\"");
    text += path;
    text += "\"";
    return text;
}

// The reason `english` (marked for the catalogue in the context
// "PasswordSource") in the language of the user interface, as UTF-8, with
// %1 to %4 replaced by `args` in one pass: the arguments (paths, system
// texts) go in byte for byte, and a "%" inside them is never filled.
Text Reason(const char* english, std::initializer_list<Text> args = {})
{
    const QByteArray text = QCoreApplication::translate("PasswordSource", english).toUtf8();
    Text out;
    for (int i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const int n = i + 1 < text.size() ? text[i + 1] - '0' : 0;
        if (c == '%' && n >= 1 && static_cast<std::size_t>(n) <= args.size()) {
            out += args.begin()[n - 1];
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

Text SystemErrorText(int error)
{
    return Text(std::strerror(error));
}

// Zeroes the buffer's bytes now; the bytes past its length are zero already
// (a secure buffer zeroes what a shrink drops).
void Wipe(SecureByteBuffer& buffer)
{
    vbs::SecureZero(buffer.GetData(), static_cast<std::size_t>(buffer.GetLength()));
}

// Gives 0 to 15 for a digit of either case, so f and F are both 15, and -1 for other characters,
// which makes LoadKey refuse the file.
int HexValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Creates every missing folder of `folder` with mode 0700.
bool MakeFolders(const std::string& folder, Text& reason)
{
    for (std::size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos != folder.size() && folder[pos] != '/')
            continue;
        const std::string part = folder.substr(0, pos);
        if (part.empty() || part == "/")
            continue;
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            reason = Reason(
                QT_TRANSLATE_NOOP("PasswordSource",
                                  "The folder \"%1\" for the key file cannot be created: %2."),
                {Text(part), SystemErrorText(errno)});
            return false;
        }
    }
    struct stat info;
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        reason = Reason(QT_TRANSLATE_NOOP("PasswordSource",
                                          "The folder \"%1\" for the key file is not a folder."),
                        {Text(folder)});
        return false;
    }
    return true;
}

// Calls step(bytes, length) until `length` bytes are done; `step` answers
// how many it did, or -1 with errno set. False on a failure other than EINTR.
template <typename Byte, typename Step>
bool DoAll(Byte* bytes, std::size_t length, Step step)
{
    while (length > 0) {
        const ssize_t done = step(bytes, length);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += done;
        length -= static_cast<std::size_t>(done);
    }
    return true;
}

bool RandomBytes(unsigned char* bytes, std::size_t length)
{
    return DoAll(bytes, length,
                 [](unsigned char* b, std::size_t n) { return ::getrandom(b, n, 0); });
}

// Writes a new key file at `path` all at once (vbs::AtomicFile, mode 0600).
// It is linked in only where no file is, so an existing key is never
// replaced; a key file that another process made first is kept.
bool CreateKeyFile(const Text& path, Text& reason)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    if (!folder.empty() && !MakeFolders(folder, reason))
        return false;

    vbs::AtomicFile file;
    int error = file.Create(path, 0600);
    if (error != 0) {
        reason = Reason(
            QT_TRANSLATE_NOOP("PasswordSource", "The key file \"%1\" cannot be created: %2."),
            {path, SystemErrorText(error)});
        return false;
    }

    WipedArray<kKeyLength> key;
    WipedArray<kKeyTextLength + 1> text;
    if (!RandomBytes(key.bytes, kKeyLength)) {
        reason = Reason(
            QT_TRANSLATE_NOOP("PasswordSource", "No random bytes for a new key file \"%1\": %2."),
            {path, SystemErrorText(errno)});
        return false;
    }
    static const char kDigits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < kKeyLength; ++i) {
        text.bytes[2 * i] = static_cast<unsigned char>(kDigits[key.bytes[i] >> 4]);
        text.bytes[2 * i + 1] = static_cast<unsigned char>(kDigits[key.bytes[i] & 0x0F]);
    }
    text.bytes[kKeyTextLength] = '\n';
    error = file.Write(text.bytes, kKeyTextLength + 1);
    if (error == 0)
        error = file.Commit(false, true);
    if (error != 0 && error != EEXIST) {
        reason = Reason(
            QT_TRANSLATE_NOOP("PasswordSource", "The key file \"%1\" cannot be written: %2."),
            {path, SystemErrorText(error)});
        return false;
    }
    return true;
}

// The names of the current topic's keys, for a message: "nothing", or each
// name in quotes, joined by ", ".
Text KeyNames(vbs::Profiling& settings)
{
    vbs::TextList names;
    settings.GetKeys(names);
    Text text;
    for (const Text& name : names) {
        if (name.empty())
            continue;
        if (!text.empty())
            text += ", ";
        text += Quoted(name);
    }
    return text.empty() ? Reason(QT_TRANSLATE_NOOP("PasswordSource", "nothing")) : text;
}

// The document's permanent identifier (the first element of its file
// identifier), asked of the host.
bool GetPermanentIdentifier(PDDoc doc, std::vector<unsigned char>& id, Text& reason)
{
    id.clear();
    if (!doc) {
        reason = Reason(QT_TRANSLATE_NOOP("PasswordSource",
                                          "The passwords cannot be made: no document is open."));
        return false;
    }
    const ASInt32 length = PDDocGetID(doc, 0, nullptr, 0);
    if (length > 0) {
        id.resize(static_cast<std::size_t>(length));
        const ASInt32 got = PDDocGetID(doc, 0, id.data(), length);
        id.resize(got > 0 && got <= length ? static_cast<std::size_t>(got) : 0);
    }
    if (id.empty()) {
        reason = Reason(QT_TRANSLATE_NOOP(
            "PasswordSource",
            "The passwords cannot be made: the document has no permanent identifier."));
        return false;
    }
    return true;
}

}  // namespace

bool PasswordSource::GetKeyFilePath(vbs::StringBase<char>& path, bool& isDefault,
                                    vbs::StringBase<char>& reason)
{
    try {
        PlimoSettings* settings = PlugInImpl::Settings();
        Text configured;
        settings->SelectTopic(kSettingsTopic);
        if (settings->KeyExists(kSettingsKey))
            settings->ReadString(kSettingsKey, configured);
        Document::Trim(configured);
        if (!configured.empty()) {
            isDefault = false;
            path = vbs::MakeAbsolutePath(configured);
            return true;
        }
        // A topic that is there but names no key file is a mistake (a key
        // spelt in other letters, an empty value): taking the default key
        // would protect documents with a key that nobody meant.
        if (settings->TopicExists()) {
            reason =
                Reason(QT_TRANSLATE_NOOP("PasswordSource",
                                         "The topic [%1] of the product settings \"%2\" names no "
                                         "key file in \"%3\"; it holds %4."),
                       {Text(kSettingsTopic), settings->GetFile(), Text(kSettingsKey),
                        KeyNames(*settings)});
            return false;
        }
        path = PlimoSettings::GetConfigFolder() + kDefaultFolder + "/" + kDefaultFileName;
        isDefault = true;
        return true;
    } catch (const std::exception& e) {
        reason = Reason(
            QT_TRANSLATE_NOOP("PasswordSource", "The place of the key file cannot be found: %1"),
            {Text(e.what())});
        return false;
    }
}

bool PasswordSource::IsKeyFile(const vbs::StringBase<char>& path, vbs::StringBase<char>& keyFile)
{
    Text reason;
    bool isDefault = false;
    return GetKeyFilePath(keyFile, isDefault, reason) && SameFile(path, keyFile);
}

vbs::StringBase<char> PasswordSource::KeyFileTargetReason(const vbs::StringBase<char>& target,
                                                      const vbs::StringBase<char>& keyFile)
{
    return Reason(QT_TRANSLATE_NOOP("PasswordSource",
                                    "The document was not saved to \"%1\": that file is the password "
                                    "source's key file \"%2\", and the documents protected with its "
                                    "key open only while it is there. Choose another file."),
                  {target, keyFile});
}

bool PasswordSource::LoadKey(const vbs::StringBase<char>& path, bool create, SecureByteBuffer& key,
                             vbs::StringBase<char>& reason)
{
    // Without blocking, so that a FIFO at the path is refused, not waited on.
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    vbs::FileDescriptor fd(::open(path.c_str(), flags));
    if (!fd.IsOpen() && errno == ENOENT && create) {
        if (!CreateKeyFile(path, reason))
            return false;
        fd.Reset(::open(path.c_str(), flags));
    }
    if (!fd.IsOpen()) {
        const int error = errno;
        if (error == ENOENT)
            reason = Reason(
                QT_TRANSLATE_NOOP("PasswordSource", "The key file \"%1\" does not exist."), {path});
        else
            reason = Reason(
                QT_TRANSLATE_NOOP("PasswordSource", "The key file \"%1\" cannot be opened: %2."),
                {path, SystemErrorText(error)});
        return false;
    }

    struct stat info;
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = Reason(
            QT_TRANSLATE_NOOP("PasswordSource", "The key file \"%1\" is not a regular file."),
            {path});
        return false;
    }
    if (info.st_mode & (S_IRGRP | S_IROTH)) {
        reason =
            Reason(QT_TRANSLATE_NOOP("PasswordSource",
                                     "The key file \"%1\" can be read by other users; it must be "
                                     "readable by its owner only (mode 0600)."),
                   {path});
        return false;
    }
    if (info.st_mode & (S_IWGRP | S_IWOTH)) {
        reason =
            Reason(QT_TRANSLATE_NOOP("PasswordSource",
                                     "The key file \"%1\" can be written by other users; it must "
                                     "be writable by its owner only (mode 0600)."),
                   {path});
        return false;
    }

    WipedArray<kKeyFileMaxLength + 1> text;
    const ssize_t got = vbs::ReadUpTo(fd.Get(), text.bytes, sizeof(text.bytes));
    const int error = errno;
    const bool readFailed = got < 0;
    const std::size_t length = readFailed ? 0 : static_cast<std::size_t>(got);
    fd.Close();
    if (readFailed) {
        reason =
            Reason(QT_TRANSLATE_NOOP("PasswordSource", "The key file \"%1\" cannot be read: %2."),
                   {path, SystemErrorText(error)});
        return false;
    }

    bool valid = length >= kKeyTextLength && length <= kKeyFileMaxLength;
    for (std::size_t i = kKeyTextLength; valid && i < length; ++i) {
        const unsigned char c = text.bytes[i];
        valid = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    }
    WipedArray<kKeyLength> bytes;
    for (std::size_t i = 0; valid && i < kKeyLength; ++i) {
        const int high = HexValue(text.bytes[2 * i]);
        const int low = HexValue(text.bytes[2 * i + 1]);
        valid = high >= 0 && low >= 0;
        if (valid)
            bytes.bytes[i] = static_cast<unsigned char>(high * 16 + low);
    }
    if (!valid) {
        reason =
            Reason(QT_TRANSLATE_NOOP("PasswordSource",
                                     "The key file \"%1\" does not hold a key of 64 hexadecimal "
                                     "digits."),
                   {path});
        return false;
    }

    Wipe(key);
    unsigned char* target = static_cast<unsigned char*>(key.Resize(kKeyLength));
    std::memcpy(target, bytes.bytes, kKeyLength);
    return true;
}

bool PasswordSource::Derive(const SecureByteBuffer& key, const unsigned char* id,
                            std::size_t idLength, Kind kind, SecureByteBuffer& password)
{
    if (key.GetLength() != kKeyLength || !key.GetData() || !id || idLength == 0)
        return false;

    const char* label = kind == Kind::User ? "user" : "owner";
    // The label makes the two passwords differ for one identifier, and its zero byte marks where
    // the identifier begins: with 16 identifier bytes the messages have 21 and 22 bytes.
    const std::size_t labelLength = std::strlen(label) + 1;  // with its zero byte
    std::vector<unsigned char> message(labelLength + idLength);
    std::memcpy(message.data(), label, labelLength);
    std::memcpy(message.data() + labelLength, id, idLength);

    WipedArray<EVP_MAX_MD_SIZE> mac;
    unsigned int macLength = 0;
    if (!HMAC(EVP_sha256(), key.GetData(), static_cast<int>(kKeyLength), message.data(),
              message.size(), mac.bytes, &macLength) ||
        macLength < 24)
        return false;

    // base64url of the first 24 bytes of the MAC: exactly 32 characters.
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    Wipe(password);
    unsigned char* out = static_cast<unsigned char*>(password.Resize(kPasswordBufferLength));
    std::size_t n = 0;
    for (std::size_t i = 0; i < 24; i += 3) {
        // Three bytes make 24 bits, read as four groups of 6: 0x4D 0x61 0x6E gives 19, 22, 5, 46
        // and so TWFu. Eight rounds fill 32 characters without padding.
        const unsigned int group = (static_cast<unsigned int>(mac.bytes[i]) << 16) |
                                   (static_cast<unsigned int>(mac.bytes[i + 1]) << 8) |
                                   mac.bytes[i + 2];
        out[n++] = static_cast<unsigned char>(kAlphabet[(group >> 18) & 0x3F]);
        out[n++] = static_cast<unsigned char>(kAlphabet[(group >> 12) & 0x3F]);
        out[n++] = static_cast<unsigned char>(kAlphabet[(group >> 6) & 0x3F]);
        out[n++] = static_cast<unsigned char>(kAlphabet[group & 0x3F]);
    }
    out[kPasswordLength] = 0;
    return true;
}

bool PasswordSource::GetPassword(const Document& document, Kind kind, KeyUse use,
                                 SecureByteBuffer& password, vbs::StringBase<char>& reason)
{
    Text why;
    Text path;
    bool isDefault = false;
    KeptKey& kept = Kept();
    bool ok = kept.loaded;
    if (ok) {
        path = kept.path;
        isDefault = kept.isDefault;
    } else {
        ok = GetKeyFilePath(path, isDefault, why);
    }

    std::vector<unsigned char> id;
    if (ok) {
        ok = GetPermanentIdentifier(document.PdDoc, id, why);
    }

    SecureByteBuffer key;
    if (ok && kept.loaded) {
        key = kept.key;
    } else if (ok) {
        ok = LoadKey(path, use == KeyUse::CreateWhenMissing && isDefault, key, why);
        if (ok && kept.active) {
            kept.key = key;
            kept.path = path;
            kept.isDefault = isDefault;
            kept.loaded = true;
        }
    }
    if (ok) {
        SecureByteBuffer derived;
        ok = Derive(key, id.data(), id.size(), kind, derived);
        if (ok && password.GetLength() >= kPasswordBufferLength) {
            std::memcpy(password.GetData(), derived.GetData(), kPasswordBufferLength);
        } else if (ok) {
            ok = false;
            why = Reason(QT_TRANSLATE_NOOP("PasswordSource", "The password buffer is too small."));
        } else {
            why = Reason(
                QT_TRANSLATE_NOOP("PasswordSource",
                                  "The password cannot be derived from the key file \"%1\"."),
                {path});
        }
        Wipe(derived);
    }
    Wipe(key);
    if (!ok) {
        Wipe(password);
        reason = why;
    }
    return ok;
}

// mOwner is worked out before the body sets active, so only the outermost of nested scopes sees
// false and becomes the owner.
PasswordSource::KeyScope::KeyScope() : mOwner(!Kept().active)
{
    Kept().active = true;
}

PasswordSource::KeyScope::~KeyScope()
{
    if (!mOwner)
        return;
    KeptKey& kept = Kept();
    Wipe(kept.key);
    kept.path.clear();
    kept.loaded = false;
    kept.active = false;
}

bool PasswordSource::GetUserPassword(const Document& document, SecureByteBuffer& password,
                                     vbs::StringBase<char>& reason)
{
    // Existing, because a newly made key could not give the passwords of a document protected
    // earlier; a missing file is an error here.
    return GetPassword(document, Kind::User, KeyUse::Existing, password, reason);
}

bool PasswordSource::GetOwnerPassword(const Document& document, SecureByteBuffer& password,
                                      vbs::StringBase<char>& reason)
{
    return GetPassword(document, Kind::Owner, KeyUse::Existing, password, reason);
}
