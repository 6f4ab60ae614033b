// Saving documents: a full rewrite into a temporary file beside the target,
// then a rename; the Standard security of new security data.
#include "host/pd/DocInternal.h"

#include "base/AtomicFile.h"
#include "host/core/HostError.h"
#include "host/core/HostObjects.h"
#include "host/core/WipeText.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFWriter.hh>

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

// Object numbers of the document and their numbers in the written file.
using Renumbering = std::map<QPDFObjGen, QPDFObjGen>;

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
    if (plan.replacing) {
        plan.mode = info.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        plan.mode = 0666 & ~mask;
    }
    return plan;
}

// Step 2: one full write into a temporary file beside the target (same
// folder, so that the commit is atomic). The failure's text; empty when the
// whole document is written.
std::string WriteSave(_t_PDDoc& doc, const PDDocSaveParamsRec& params, const SavePlan& plan, bool linearize,
                      vbs::AtomicFile& file, SaveSecrets& secrets, Renumbering& renumbered)
{
    const int error = file.Create(plan.target, plan.mode);
    if (error != 0)
        return std::strerror(error);
    try {
        FilePipeline out(file);
        QPDFWriter writer(*doc.cos.qpdf);
        writer.setOutputPipeline(&out);
        if (plan.newStandard)
            ApplyStandardSecurity(writer, *doc.newSecurityData, secrets.user, secrets.owner);
        else if (plan.removeSecurity)
            writer.setPreserveEncryption(false);
        // An encrypted file keeps every object outside object streams,
        // which would be encrypted as a whole: so its catalog stays
        // readable before a password is given (the locked state of an open).
        if (plan.newStandard || (!plan.removeSecurity && doc.encrypted))
            writer.setObjectStreamMode(qpdf_o_disable);
        if (linearize)
            writer.setLinearization(true);
        if (params.major > 0)
            writer.setMinimumPDFVersion(std::to_string(params.major) + "." + std::to_string(params.minor));
        writer.write();
        if (out.Error() != 0) {
            file.Discard();
            return std::strerror(out.Error());
        }
        renumbered.clear();
        for (const auto& entry : doc.cos.indirectIds)
            renumbered[entry.first] = writer.getRenumberedObjGen(entry.first);
    } catch (const std::exception& e) {
        file.Discard();
        return e.what()[0] != '\0' ? std::string(e.what()) : std::string("the writer failed");
    }
    return std::string();
}

// Step 3: puts the written file at the target. A save is always atomic. A
// new file is not synced, as other PDF tools do not sync theirs; a file that
// is replaced is, so that a crash of the machine cannot cost the document
// that was there. The failure's text; empty on success.
std::string CommitSave(vbs::AtomicFile& file, const SavePlan& plan)
{
    const int error = file.Commit(true, plan.replacing);
    return error == 0 ? std::string() : std::strerror(error);
}

// Step 4: the document is now the saved file: reads it again, with the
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
    Renumbering renumbered;
    vbs::AtomicFile file;
    auto writeAndCommit = [&](bool linearize) {
        const std::string failure = WriteSave(doc, params, plan, linearize, file, secrets, renumbered);
        return failure.empty() ? CommitSave(file, plan) : failure;
    };
    const bool linearize = (params.saveFlags & PDSaveLinearized) != 0;
    std::string failure = writeAndCommit(linearize);
    // Linearizing is an optimisation: a damaged document that qpdf can write
    // but not linearize is saved without it.
    if (!failure.empty() && linearize) {
        const std::string reason = failure;
        failure = writeAndCommit(false);
        if (failure.empty())
            ReportWarning(plan.target + ": saved without linearization: " + reason);
    }
    if (!failure.empty())
        Raise(kErrSaveFailed, plan.target + ": " + failure);
    if (!plan.newStandard && !plan.removeSecurity && doc.encrypted) {
        secrets.key.text = doc.cos.qpdf->getEncryptionKey();
        secrets.user.text = doc.cos.qpdf->getTrimmedUserPassword();
    }
    if (plan.copy)
        return;
    ReadAgain(doc, plan, secrets, renumbered);
}

}  // namespace acrohost
