// Saving documents: a full rewrite into a temporary file beside the target,
// then a rename; the Standard security of new security data, or the
// document's own kept exactly.
#include "host/pd/DocInternal.h"

#include "base/AtomicFile.h"
#include "host/core/HostError.h"
#include "host/core/HostObjects.h"
#include "host/core/WipeText.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFWriter.hh>

#include <openssl/rand.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace acrohost {

namespace {

qpdf_r3_print_e PrintOf(ASInt32 perms)
{
    if ((perms & StdPermPrint) == 0)
        return qpdf_r3p_none;
    return (perms & StdPermPrintHigh) != 0 ? qpdf_r3p_full : qpdf_r3p_low;
}

// Raises for a revision, method or key length this host does not write.
void CheckStandardSecurity(const StdSecurityDataRec& data)
{
    if (data.size != sizeof(StdSecurityDataRec))
        Raise(kErrBadSecurityData, "record size " + std::to_string(data.size));
    if (data.revision != 3 && data.revision != 4)
        Raise(kErrBadRevision, "revision " + std::to_string(data.revision));
    if (data.revision == 3 && data.encryptMethod != StdEncryptMethodRC4)
        Raise(kErrBadMethod, "method " + std::to_string(data.encryptMethod) + " at revision 3");
    if (data.revision == 4 && data.encryptMethod != StdEncryptMethodRC4 &&
        data.encryptMethod != StdEncryptMethodAESV2)
        Raise(kErrBadMethod, "method " + std::to_string(data.encryptMethod) + " at revision 4");
    if (data.keyLength != 16)
        Raise(kErrBadKeyLength, "key length " + std::to_string(data.keyLength));
}

// Applies checked Standard security data to the writer.
void ApplyStandardSecurity(QPDFWriter& writer, const StdSecurityDataRec& data, SecretText& user, SecretText& owner)
{
    user.text = data.hasUserPW ? PasswordText(data.userPW) : std::string();
    owner.text = data.hasOwnerPW ? PasswordText(data.ownerPW) : std::string();
    const ASInt32 p = data.perms;
    const bool accessibility = (p & StdPermAccessible) != 0;
    const bool extract = (p & StdPermCopy) != 0;
    const bool assemble = (p & StdPermAssemble) != 0;
    const bool annotate = (p & StdPermAnnotate) != 0;
    const bool formFilling = (p & StdPermFillIn) != 0;
    const bool modifyOther = (p & StdPermModify) != 0;
    if (data.revision == 3) {
        writer.setR3EncryptionParametersInsecure(user.text.c_str(), owner.text.c_str(), accessibility, extract,
                                                 assemble, annotate, formFilling, modifyOther, PrintOf(p));
    } else {
        writer.setR4EncryptionParametersInsecure(user.text.c_str(), owner.text.c_str(), accessibility, extract,
                                                 assemble, annotate, formFilling, modifyOther, PrintOf(p),
                                                 data.encryptMetadata != 0,
                                                 data.encryptMethod == StdEncryptMethodAESV2);
    }
}

// The writer's output into an atomic file, in large pieces.
class FilePipeline : public Pipeline {
public:
    explicit FilePipeline(vbs::AtomicFile& file) : Pipeline("save", nullptr), mFile(file) { mBuffer.reserve(kPiece); }

    void write(unsigned char const* data, size_t len) override
    {
        if (mBuffer.size() + len > kPiece)
            Flush();
        if (len >= kPiece)
            Put(data, len);
        else
            mBuffer.insert(mBuffer.end(), data, data + len);
    }
    void finish() override { Flush(); }
    // The errno of the first failed write, 0 when all went to the file.
    int Error() const { return mError; }

private:
    static constexpr size_t kPiece = 256 * 1024;

    void Flush()
    {
        Put(mBuffer.data(), mBuffer.size());
        mBuffer.clear();
    }
    // The writer finishes its pipelines where nothing may throw: the first
    // failure is kept for Error, and nothing more is written.
    void Put(unsigned char const* data, size_t len)
    {
        if (mError == 0 && len > 0)
            mError = mFile.Write(data, len);
    }

    vbs::AtomicFile& mFile;
    int mError = 0;
    std::vector<unsigned char> mBuffer;
};

// A save that succeeded in a lesser form says so on the host's terminal.
void ReportWarning(const std::string& text)
{
    std::fprintf(stderr, "acrohost: warning: %s\n", text.c_str());
}

// Writes `bytes` in lower-case hexadecimal into `hex`, sized once up front:
// a string grown by appending would leave copies of a key in the arrays it
// outgrew.
void HexOf(const std::string& bytes, std::string& hex)
{
    static const char kDigits[] = "0123456789abcdef";
    hex.assign(2 * bytes.size(), '0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        hex[2 * i] = kDigits[c >> 4];
        hex[2 * i + 1] = kDigits[c & 0xF];
    }
}

}  // namespace

namespace {

// What the checks of a save found: where it goes and what security it writes.
struct SavePlan {
    std::string target;
    bool copy = false;            // PDSaveCopy: the document stays as it was read
    bool newStandard = false;     // new Standard security data is written
    bool removeSecurity = false;  // the security is taken off
    bool replacing = false;       // the target exists
    mode_t mode = 0;              // permission bits of the written file
};

// The secrets of one save, wiped when it ends.
struct SaveSecrets {
    SecretText user;
    SecretText owner;
    SecretText key;  // the encryption key of a kept encryption
};

// Object numbers of one write's source and their numbers in the written file.
using Renumbering = std::map<QPDFObjGen, QPDFObjGen>;

// How a write encrypts the file.
enum class Encryption {
    None,  // no encryption (the source has none, or it is taken off)
    New,   // the new Standard security data
    Keep   // the source's encryption, exactly
};

// A dictionary text to put in place of the one the writer wrote: found by
// marker (hexadecimal digits that only the written one holds) and written
// over it with the same length, so that no offset in the file moves.
struct DictionaryPatch {
    std::string marker;
    std::string text;
};

// Step 1: checks the request and the document; raises what cannot be saved.
SavePlan CheckSave(const _t_PDDoc& doc, const PDDocSaveParamsRec& params)
{
    if (doc.cos.locked)
        Raise(kErrDocLocked, doc.cos.path);
    if (params.fileSys != nullptr && params.fileSys != DefaultFileSys())
        Raise(kErrBadParameter, "an unknown file system");
    SavePlan plan;
    plan.target = params.newPath != nullptr ? PathText(params.newPath) : doc.cos.path;
    plan.copy = (params.saveFlags & PDSaveCopy) != 0;

    plan.newStandard = doc.newCryptHandlerSet && doc.newCryptHandler != ASAtomNull;
    plan.removeSecurity = doc.newCryptHandlerSet && doc.newCryptHandler == ASAtomNull;
    if (plan.newStandard && doc.newSecurityData == nullptr)
        Raise(kErrBadSecurityData, "the new security handler has no security data");
    if (plan.newStandard)
        CheckStandardSecurity(*doc.newSecurityData);
    else if (!plan.removeSecurity)
        CheckSavePassword(doc);

    // Keep the target's mode when it exists; a new file gets the usual one.
    struct stat info;
    plan.replacing = ::stat(plan.target.c_str(), &info) == 0;
    plan.mode = plan.replacing ? (info.st_mode & 07777) : vbs::AtomicFile::NewFileMode();
    return plan;
}

// The method (/CFM) of the crypt filter that `key` of an encryption
// dictionary names; "/Identity" where none applies.
std::string FilterMethod(QPDFObjectHandle encrypt, const char* key)
{
    QPDFObjectHandle name = encrypt.getKey(key);
    if (!name.isName() || name.getName() == "/Identity")
        return "/Identity";
    QPDFObjectHandle filters = encrypt.getKey("/CF");
    QPDFObjectHandle filter = filters.isDictionary() ? filters.getKey(name.getName()) : QPDFObjectHandle::newNull();
    QPDFObjectHandle method = filter.isDictionary() ? filter.getKey("/CFM") : QPDFObjectHandle::newNull();
    return method.isName() ? method.getName() : "/None";
}

// Sixteen random bytes whose hexadecimal form has only decimal digits, so
// that it reads the same in either letter case; answers that form.
std::string DigitMarker(std::string& bytes)
{
    // Unpredictable, so that no document can hold it before the dictionary.
    unsigned char random[16] = {};
    if (RAND_bytes(random, sizeof random) != 1)
        Raise(kErrGeneral, "no random bytes for the marker of a kept encryption");
    bytes.assign(sizeof random, '\0');
    std::string hex;
    for (size_t i = 0; i < sizeof random; ++i) {
        const unsigned high = (random[i] >> 4) % 10;
        const unsigned low = (random[i] & 0xF) % 10;
        bytes[i] = static_cast<char>(high << 4 | low);
        hex += static_cast<char>('0' + high);
        hex += static_cast<char>('0' + low);
    }
    return hex;
}

// Gives the writer the source's own Standard encryption: revision, method,
// key length, /P, the metadata flag, /O and /U and so the key and both
// passwords. qpdf copies an encryption with crypt filters (V 4) as AES
// whatever its filters use; an RC4 one is therefore copied from a stand-in
// without filters (V 2) that has the same key inputs and a /U lengthened by
// a marker, and `patch` then puts the source's dictionary in place of the
// stand-in's in the written file. Raises for filters qpdf cannot write.
void KeepEncryption(QPDFWriter& writer, QPDF& source, DictionaryPatch& patch)
{
    QPDFObjectHandle trailer = source.getTrailer();
    QPDFObjectHandle encrypt = trailer.getKey("/Encrypt");
    QPDFObjectHandle version = encrypt.getKey("/V");
    if (!version.isInteger() || version.getIntValueAsInt() != 4) {
        // One method for everything, which qpdf copies as it is.
        writer.copyEncryptionParameters(source);
        return;
    }
    const std::string streams = FilterMethod(encrypt, "/StmF");
    const std::string strings = FilterMethod(encrypt, "/StrF");
    const std::string files = encrypt.hasKey("/EFF") ? FilterMethod(encrypt, "/EFF") : streams;
    if (streams != strings || files != streams || (streams != "/AESV2" && streams != "/V2"))
        Raise(kErrBadMethod, "crypt filters " + streams + " for streams, " + strings + " for strings and " + files +
                                 " for embedded files: the host keeps one method, RC4 or AES, for all");
    if (streams == "/AESV2") {
        writer.copyEncryptionParameters(source);
        return;
    }
    patch.text = encrypt.unparseResolved();
    std::string markerBytes;
    patch.marker = DigitMarker(markerBytes);
    QPDFObjectHandle stand = QPDFObjectHandle::newDictionary();
    for (const char* key : {"/Filter", "/R", "/P", "/O", "/EncryptMetadata"}) {
        if (encrypt.hasKey(key))
            stand.replaceKey(key, encrypt.getKey(key));
    }
    QPDFObjectHandle length = encrypt.getKey("/Length");
    stand.replaceKey("/V", QPDFObjectHandle::newInteger(2));
    stand.replaceKey("/Length", QPDFObjectHandle::newInteger(length.isInteger() ? length.getIntValue() : 128));
    // The writer uses /U only to write it: long enough, as hexadecimal,
    // to make room for the source's dictionary.
    const std::string user = encrypt.getKey("/U").getStringValue() + markerBytes +
                             std::string(patch.text.size() / 2 + 16, '\0');
    stand.replaceKey("/U", QPDFObjectHandle::newString(user));
    trailer.replaceKey("/Encrypt", stand);
    try {
        writer.copyEncryptionParameters(source);
    } catch (...) {
        trailer.replaceKey("/Encrypt", encrypt);
        throw;
    }
    trailer.replaceKey("/Encrypt", encrypt);
}

// Reads `length` bytes at `offset` of the file (fewer at its end).
bool ReadAt(int fd, off_t offset, size_t length, std::string& bytes)
{
    bytes.assign(length, '\0');
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, &bytes[done], length - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    return true;
}

// Applies a patch to the written file. The failure's text; empty when done
// (or when there is nothing to patch).
std::string PatchDictionary(int fd, const DictionaryPatch& patch)
{
    if (patch.marker.empty())
        return std::string();
    constexpr size_t kPiece = 1 << 20;
    std::string bytes;
    off_t found = -1;
    for (off_t at = 0; found < 0; at += static_cast<off_t>(kPiece)) {
        if (!ReadAt(fd, at, kPiece + patch.marker.size(), bytes))
            return std::strerror(errno);
        const size_t position = bytes.find(patch.marker);
        if (position != std::string::npos)
            found = at + static_cast<off_t>(position);
        else if (bytes.size() <= kPiece)
            return "the written encryption dictionary was not found";
    }
    const off_t from = found > 4096 ? found - 4096 : 0;
    if (!ReadAt(fd, from, 8192 + 2 * patch.text.size(), bytes))
        return std::strerror(errno);
    const size_t at = static_cast<size_t>(found - from);
    const size_t begin = bytes.rfind("<<", at);
    size_t end = bytes.find(">>", at);
    if (begin == std::string::npos || end == std::string::npos || end - begin + 2 < patch.text.size())
        return "the written encryption dictionary has no room for the kept one";
    end += 2;
    const std::string text =
        patch.text.substr(0, patch.text.size() - 2) + std::string(end - begin - patch.text.size(), ' ') + ">>";
    const off_t offset = from + static_cast<off_t>(begin);
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::strerror(n < 0 ? errno : EIO);
        done += static_cast<size_t>(n);
    }
    return std::string();
}

// One write of `source` into `out`, encrypted with the new security data,
// or with the encryption of `kept`, or not. `renumbered` comes with the
// source's objects to follow and leaves with their numbers in the written
// file. Raises the host's own errors; the writer's failure's text, empty
// when the whole document is written.
std::string WriteDocument(QPDF& source, QPDF& kept, Encryption encryption, const StdSecurityDataRec* newData,
                          const PDDocSaveParamsRec& params, bool linearize, FilePipeline& out, SaveSecrets& secrets,
                          Renumbering& renumbered, DictionaryPatch& patch)
{
    try {
        QPDFWriter writer(source);
        writer.setOutputPipeline(&out);
        if (encryption == Encryption::New)
            ApplyStandardSecurity(writer, *newData, secrets.user, secrets.owner);
        else if (encryption == Encryption::Keep)
            KeepEncryption(writer, kept, patch);
        else
            writer.setPreserveEncryption(false);
        // An encrypted file keeps every object outside object streams,
        // which would be encrypted as a whole: so its catalog stays
        // readable before a password is given (the locked state of an open).
        if (encryption == Encryption::New || encryption == Encryption::Keep)
            writer.setObjectStreamMode(qpdf_o_disable);
        if (linearize)
            writer.setLinearization(true);
        if (params.major > 0)
            writer.setMinimumPDFVersion(std::to_string(params.major) + "." + std::to_string(params.minor));
        writer.write();
        if (out.Error() != 0)
            return std::strerror(out.Error());
        for (auto& entry : renumbered)
            entry.second = writer.getRenumberedObjGen(entry.first);
    } catch (const HostError&) {
        throw;
    } catch (const std::exception& e) {
        return e.what()[0] != '\0' ? std::string(e.what()) : std::string("the writer failed");
    }
    return std::string();
}

// Step 2: one write of `source` with the save's security (the kept one
// being the document's) into a temporary file beside the target (same
// folder, so that the commit is atomic). `renumbered` as for WriteDocument.
// The failure's text, with `fileFailed` when the file could not be made or
// written; empty when the whole document is written.
std::string WriteSave(QPDF& source, _t_PDDoc& doc, Encryption encryption, const PDDocSaveParamsRec& params,
                      const SavePlan& plan, bool linearize, vbs::AtomicFile& file, SaveSecrets& secrets,
                      Renumbering& renumbered, bool& fileFailed)
{
    fileFailed = false;
    const int error = file.Create(plan.target, plan.mode);
    if (error != 0) {
        fileFailed = true;
        return std::strerror(error);
    }
    DictionaryPatch patch;
    std::string failure;
    try {
        FilePipeline out(file);
        failure = WriteDocument(source, *doc.cos.qpdf, encryption, doc.newSecurityData, params, linearize, out,
                                secrets, renumbered, patch);
        fileFailed = out.Error() != 0;
    } catch (...) {
        file.Discard();
        throw;
    }
    if (failure.empty())
        failure = PatchDictionary(file.Descriptor(), patch);
    if (!failure.empty())
        file.Discard();
    return failure;
}

// A stream for qpdf over the written bytes of `fd`, from their start; null
// (errno set) when there is none. Closing it leaves `fd` open.
std::FILE* StreamOf(int fd)
{
    const int copy = ::dup(fd);
    if (copy < 0)
        return nullptr;
    std::FILE* stream = ::fdopen(copy, "rb");
    if (stream == nullptr) {
        const int error = errno;
        ::close(copy);
        errno = error;
        return nullptr;
    }
    std::rewind(stream);
    return stream;
}

// Whether qpdf reads a written file as it stands, without repair: its
// cross-reference and every object, with no warning, opened with the
// save's password or key. The reason when it does not; empty when it does.
std::string CheckWritten(const vbs::AtomicFile& file, Encryption encryption, const SaveSecrets& secrets)
{
    std::FILE* stream = StreamOf(file.Descriptor());
    if (stream == nullptr)
        return std::strerror(errno);
    QPDF written;
    written.setSuppressWarnings(true);
    written.setAttemptRecovery(false);
    SecretText password;
    if (encryption == Encryption::New) {
        password.text = !secrets.owner.text.empty() ? secrets.owner.text : secrets.user.text;
    } else if (encryption == Encryption::Keep) {
        HexOf(secrets.key.text, password.text);
        written.setPasswordIsHexKey(true);
    }
    try {
        written.processFile("the written file", stream, true, password.text.c_str());
        for (QPDFObjectHandle& object : written.getAllObjects())
            object.getTypeCode();
    } catch (const std::exception& e) {
        return std::string("the written file does not read back: ") + e.what();
    }
    if (written.anyWarnings())
        return std::string("the written file does not read back: ") + written.getWarnings().front().what();
    return std::string();
}

// Whether a direct object is a string or holds one in its direct parts.
bool HoldsString(QPDFObjectHandle object)
{
    if (object.isIndirect())
        return false;
    if (object.isString())
        return true;
    if (object.isArray()) {
        for (QPDFObjectHandle& item : object.getArrayAsVector()) {
            if (HoldsString(item))
                return true;
        }
    } else if (object.isDictionary()) {
        for (auto& entry : object.getDictAsMap()) {
            if (HoldsString(entry.second))
                return true;
        }
    }
    return false;
}

// Whether the trailer holds a string outside /ID and /Encrypt: qpdf writes
// such a string at different lengths in the two passes of an encrypted
// linearized write, and the offsets of that file miss their objects.
bool TrailerHoldsString(QPDF& pdf)
{
    for (auto& entry : pdf.getTrailer().getDictAsMap()) {
        if (entry.first != "/ID" && entry.first != "/Encrypt" && HoldsString(entry.second))
            return true;
    }
    return false;
}

// Step 3, for a document that qpdf had to repair, or could not write as
// it stands: qpdf repairs a damaged document while it writes it, and what it
// recovers depends on the order in which the write reads the objects. So
// qpdf's own plain rewrite is written once, unencrypted, into an unnamed
// file beside the target, and each save write starts from a fresh read of
// that clean result (a failed write leaves the qpdf object it used changed).
// Each written file is read back before it counts; one that does not read
// cleanly linearized is written again without linearization, its reason in
// `notLinearized`. `renumbered` as for WriteDocument. The failure's text;
// empty when a sound file is written.
std::string WriteRepaired(_t_PDDoc& doc, Encryption encryption, const PDDocSaveParamsRec& params,
                          const SavePlan& plan, bool linearize, vbs::AtomicFile& file, SaveSecrets& secrets,
                          Renumbering& renumbered, std::string& notLinearized)
{
    vbs::AtomicFile plainFile;
    bool fileFailed = false;
    std::string failure;
    {
        PDDocSaveParamsRec plain = params;
        plain.major = 0;
        SavePlan plainPlan = plan;
        plainPlan.mode = S_IRUSR | S_IWUSR;
        failure = WriteSave(*doc.cos.qpdf, doc, Encryption::None, plain, plainPlan, false, plainFile, secrets,
                            renumbered, fileFailed);
    }
    if (!failure.empty())
        return failure;
    Renumbering onward;
    for (const auto& entry : renumbered) {
        if (entry.second.isIndirect())
            onward[entry.second] = QPDFObjGen();
    }
    for (const bool linearized : {linearize, false}) {
        QPDF again;
        again.setSuppressWarnings(true);
        again.setAttemptRecovery(false);
        std::FILE* stream = StreamOf(plainFile.Descriptor());
        if (stream == nullptr)
            return std::strerror(errno);
        try {
            again.processFile(plan.target.c_str(), stream, true);
        } catch (const std::exception& e) {
            return std::string("the document does not read again: ") + e.what();
        }
        failure = WriteSave(again, doc, encryption, params, plan, linearized, file, secrets, onward, fileFailed);
        if (failure.empty()) {
            failure = CheckWritten(file, encryption, secrets);
            if (!failure.empty())
                file.Discard();
        }
        if (failure.empty() || fileFailed || !linearized)
            break;
        // Linearizing is an optimisation: a document that qpdf can write but
        // not linearize soundly is saved without it.
        notLinearized = failure;
    }
    for (auto& entry : renumbered) {
        auto it = onward.find(entry.second);
        entry.second = it != onward.end() ? it->second : QPDFObjGen();
    }
    return failure;
}

// Step 4: puts the written file at the target. A save is always atomic. A
// new file is not synced, as other PDF tools do not sync theirs; a file that
// is replaced is, so that a crash of the machine cannot cost the document
// that was there. The failure's text; empty on success.
std::string CommitSave(vbs::AtomicFile& file, const SavePlan& plan)
{
    const int error = file.Commit(true, plan.replacing);
    return error == 0 ? std::string() : std::strerror(error);
}

// Step 5: the document is now the saved file: reads it again, with the
// password or the key that opens it, and keeps every Cos handle.
void ReadAgain(_t_PDDoc& doc, const SavePlan& plan, const SaveSecrets& secrets, const Renumbering& renumbered)
{
    const std::string& target = plan.target;
    const std::string permanentId = doc.permanentId;
    bool needsPassword = false;
    bool repaired = false;
    const std::string& reopenPassword = !secrets.owner.text.empty() ? secrets.owner.text : secrets.user.text;
    if (plan.newStandard) {
        LoadCos(doc.cos, target, reopenPassword.c_str(), false, true, needsPassword, repaired);
    } else if (!secrets.key.text.empty()) {
        // The user password where it is known: qpdf derives the key of a
        // kept encryption up to revision 4 from it, so a document read with
        // the key alone would write its next save with a wrong key.
        LoadCos(doc.cos, target, secrets.user.text.c_str(), false, true, needsPassword, repaired);
        if (needsPassword) {
            SecretText hex;
            HexOf(secrets.key.text, hex.text);
            LoadCos(doc.cos, target, hex.text.c_str(), true, true, needsPassword, repaired);
        }
    } else {
        LoadCos(doc.cos, target, "", false, true, needsPassword, repaired);
    }
    if (needsPassword)
        Raise(kErrSaveFailed, target + ": the saved file does not open again");
    if (plan.newStandard)
        doc.openedWith = doc.cos.qpdf->ownerPasswordMatched() ? OpenedWith::OwnerPassword : OpenedWith::UserPassword;
    else if (plan.removeSecurity)
        doc.openedWith = OpenedWith::NoPassword;
    doc.permanentId = permanentId;
    // The writer numbers objects anew: follow every handle to its new number.
    doc.cos.indirectIds.clear();
    for (size_t i = 1; i < doc.cos.arena.size(); ++i) {
        ArenaEntry& entry = doc.cos.arena[i];
        if (!entry.objGen.isIndirect())
            continue;
        auto it = renumbered.find(entry.objGen);
        entry.objGen = it != renumbered.end() ? it->second : QPDFObjGen();
        if (entry.objGen.isIndirect())
            doc.cos.indirectIds[entry.objGen] = static_cast<ASUns32>(i);
        else
            entry.object = QPDFObjectHandle::newNull();
    }
    RebindArena(doc.cos);
    ReadSecurityStateAfterSave(doc, plan.newStandard ? reopenPassword.c_str() : nullptr,
                               plan.newStandard && doc.openedWith == OpenedWith::OwnerPassword);
    FreeSecurityRecord(doc.newSecurityData);
    doc.newCryptHandlerSet = false;
    doc.newCryptHandler = ASAtomNull;
    doc.flags &= ~(PDDocNeedsSave | PDDocRequiresFullSave | PDDocIsModified);
}

}  // namespace

// A save in its steps: check, write, commit, read again.
void SaveDocument(_t_PDDoc& doc, const PDDocSaveParamsRec& params)
{
    const SavePlan plan = CheckSave(doc, params);
    SaveSecrets secrets;
    Encryption encryption = Encryption::None;
    if (plan.newStandard) {
        encryption = Encryption::New;
    } else if (!plan.removeSecurity && doc.encrypted) {
        encryption = Encryption::Keep;
        secrets.key.text = doc.cos.qpdf->getEncryptionKey();
        secrets.user.text = doc.cos.qpdf->getTrimmedUserPassword();
    }
    Renumbering renumbered;
    for (const auto& entry : doc.cos.indirectIds)
        renumbered[entry.first] = QPDFObjGen();
    QPDF& source = *doc.cos.qpdf;
    vbs::AtomicFile file;
    const bool linearize = (params.saveFlags & PDSaveLinearized) != 0;
    std::string failure;
    std::string notLinearized;
    bool repair = doc.cos.warned || source.anyWarnings();
    if (!repair) {
        // A document that qpdf reads without repair is written once, and
        // counts as written unless qpdf warned while writing it.
        bool fileFailed = false;
        failure = WriteSave(source, doc, encryption, params, plan, linearize, file, secrets, renumbered, fileFailed);
        const bool warned = source.anyWarnings();
        if (failure.empty() && !warned && linearize && encryption != Encryption::None && TrailerHoldsString(source))
            failure = CheckWritten(file, encryption, secrets);
        repair = !fileFailed && (warned || !failure.empty());
        if (repair)
            file.Discard();
        // Read cleanly and written without warning: what failed was linearizing.
        if (repair && !warned && linearize)
            notLinearized = failure;
    }
    if (repair) {
        const bool linearizeAgain = linearize && notLinearized.empty();
        failure =
            WriteRepaired(doc, encryption, params, plan, linearizeAgain, file, secrets, renumbered, notLinearized);
    }
    if (failure.empty())
        failure = CommitSave(file, plan);
    if (!failure.empty())
        Raise(kErrSaveFailed, plan.target + ": " + failure);
    if (!notLinearized.empty())
        ReportWarning(plan.target + ": saved without linearization: " + notLinearized);
    if (plan.copy)
        return;
    ReadAgain(doc, plan, secrets, renumbered);
}

}  // namespace acrohost
