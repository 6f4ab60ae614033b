// Documents on qpdf: opening (plain, with repair, with an authorize
// procedure and a locked state), closing, identifiers, flags, permission
// requests, actions' file specifications; the "PDModel" table.
#include "host/pd/HostDoc.h"

#include "host/core/Atoms.h"
#include "host/core/HostError.h"
#include "host/core/HostObjects.h"
#include "host/core/HostServices.h"
#include "host/core/HostTables.h"
#include "host/core/WipeText.h"
#include "host/pd/DocInternal.h"

#include <qpdf/Pl_String.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFWriter.hh>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include <sys/stat.h>

namespace acrohost {

namespace {

// Opens PDF files through qpdf as documents that are found by handle in one process-wide set and
// shared by reference count. A handle is looked up in that set before it is used, so it must be
// entered before callbacks see the document and removed before its memory is freed. An encrypted
// file that the empty password does not open is first read in a locked state; the authorize
// procedure must then unlock it through a permission request. The table entries at the end are
// thin wrappers that turn handles into documents and failures into host errors.
std::set<PDDoc>& LiveDocs()
{
    static std::set<PDDoc> docs;
    return docs;
}

// Keyed by the number AddDocCloseObserver hands out. Numbers grow, so DestroyDoc calls the
// observers in the order they were added.
std::map<int, std::function<void(PDDoc)>>& CloseObservers()
{
    static std::map<int, std::function<void(PDDoc)>> observers;
    return observers;
}

// Process-wide switches: whether a password that opened a document stays in its security data, and
// whether permission requests are answered as pending. InstallPDModelServices puts both back to
// false.
struct Behaviour {
    bool passwordInSecurityData = false;
    bool pending = false;
};

Behaviour& CurrentBehaviour()
{
    static Behaviour behaviour;
    return behaviour;
}

// Puts a password into a field, zero-terminated (at most StdPassword_LENGTH bytes).
void PutField(char (&field)[StdPassword_LENGTH + 1], const char* password)
{
    // Wiping the whole field first removes a longer earlier password and also supplies the ending
    // zero, since the copy below writes none. The field has one byte more than the longest copy,
    // so a zero is left even when the password is cut.
    OPENSSL_cleanse(field, sizeof(field));
    std::memcpy(field, password, ::strnlen(password, StdPassword_LENGTH));
}

// True when `password` opens the file at `path` (as its user or owner password).
bool PasswordOpens(const std::string& path, const std::string& password)
{
    try {
        // A separate qpdf object does the test, so the open document and its object handles stay
        // as they are.
        QPDF check;
        check.setSuppressWarnings(true);
        check.setAttemptRecovery(true);
        check.processFile(path.c_str(), password.c_str());
        return true;
    } catch (const QPDFExc& e) {
        // Only a password failure counts as "does not open". Other read failures raise kErrBadPDF,
        // so a damaged file is not reported as a wrong password.
        if (e.getErrorCode() == qpdf_e_password)
            return false;
        Raise(kErrBadPDF, e.what());
    } catch (const std::exception& e) {
        Raise(kErrBadPDF, e.what());
    }
}

// The same file: the same device and inode.
bool SameFile(const std::string& a, const std::string& b)
{
    struct stat sa;
    struct stat sb;
    // Comparing device and inode makes links to one file count as the same file, where comparing
    // paths would not. False when either path cannot be examined.
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The key under which the locked state hides the trailer's /Encrypt, of the
// same length so that no offset in the file moves.
const char kLockedEncryptKey[] = "/LockEnc";

// The first `count` bytes of an open stream (fewer when it is shorter).
std::string ReadHead(std::istream& in, size_t count)
{
    std::string head(count, '\0');
    in.read(&head[0], static_cast<std::streamsize>(count));
    // A short read leaves the rest of the buffer at zero, so the text is cut to what was really
    // read: a file of 10 bytes gives 10, not 1024.
    head.resize(static_cast<size_t>(in.gcount()));
    return head;
}

// True when the stream holds "%PDF-" within its first 1024 bytes.
bool HasPdfMark(std::istream& in)
{
    return ReadHead(in, 1024).find("%PDF-") != std::string::npos;
}

// The order of the checks decides which error the caller sees: a missing path is kErrFileNotFound,
// a folder or device kErrFileOpen, an unreadable file kErrNoPermission, and a readable file
// without the mark kErrNotPDF.
void CheckPdfFile(const std::string& path)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        Raise(kErrFileNotFound, path);
    if (!S_ISREG(info.st_mode))
        Raise(kErrFileOpen, path + " is no file");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Raise(kErrNoPermission, path);
    if (!HasPdfMark(in))
        Raise(kErrNotPDF, path);
}

// The file's bytes with the trailer's /Encrypt renamed, so that qpdf reads
// the structure without decrypting.
std::string LockedBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string key = "/Encrypt";
    // The search covers the whole file, since a file that was updated incrementally holds more
    // than one trailer. It goes on behind each match, whether or not that was renamed.
    for (size_t pos = bytes.find(key); pos != std::string::npos; pos = bytes.find(key, pos + key.size())) {
        const size_t after = pos + key.size();
        const char next = after < bytes.size() ? bytes[after] : ' ';
        // A longer name that merely starts the same way must stay: in "/EncryptMetadata" the next
        // character is "M", so it is skipped, while "/Encrypt 12 0 R" is followed by a space and
        // renamed. The end of the file counts as a space.
        const bool regular = std::isalnum(static_cast<unsigned char>(next)) || next == '_' || next == '.';
        if (!regular)
            bytes.replace(pos, key.size(), kLockedEncryptKey);
    }
    return bytes;
}

// Frees the document whatever its reference count; CloseDocument does the counting, and a failed
// OpenDocument comes here directly.
void DestroyDoc(PDDoc doc)
{
    // Observers run while the handle is still in the live set, so they can still ask for the
    // document's path or state. An observer must not remove itself during the call, as that would
    // invalidate the loop's iterator.
    for (auto& observer : CloseObservers())
        observer.second(doc);
    // From here on Doc refuses the handle, before the parts behind it are released.
    LiveDocs().erase(doc);
    if (doc->file != nullptr)
        CloseHostFile(doc->file);
    // File specifications from ModelActionGetFileSpec belong to the document, so pointers a
    // plug-in still holds end here.
    for (PDFileSpec spec : doc->fileSpecs)
        delete spec;
    FreeSecurityRecord(doc->securityData);
    FreeSecurityRecord(doc->newSecurityData);
    delete doc;
}

// Gives the document a permanent identifier: the first element of the
// trailer's /ID, or 16 random bytes put into a new /ID.
void EnsureId(_t_PDDoc& doc)
{
    QPDFObjectHandle trailer = doc.cos.qpdf->getTrailer();
    QPDFObjectHandle id = trailer.getKey("/ID");
    // An /ID that is no array, is empty, or starts with something other than a non-empty string
    // counts as missing and is replaced below.
    if (id.isArray() && id.getArrayNItems() >= 1 && id.getArrayItem(0).isString() &&
        !id.getArrayItem(0).getStringValue().empty()) {
        doc.permanentId = id.getArrayItem(0).getStringValue();
        return;
    }
    // Runs again after an unlock, when the trailer has been read anew. An identifier made for the
    // locked document is then reused, so callers see the same one before and after.
    if (doc.permanentId.empty()) {
        unsigned char bytes[16];
        if (RAND_bytes(bytes, sizeof(bytes)) != 1)
            Raise(kErrGeneral, "no random bytes for a document identifier");
        doc.permanentId.assign(reinterpret_cast<const char*>(bytes), sizeof(bytes));
    }
    QPDFObjectHandle ids = QPDFObjectHandle::newArray();
    // Both elements get the same value, as for a file that has not been changed since its
    // identifier was made.
    ids.appendItem(QPDFObjectHandle::newString(doc.permanentId));
    ids.appendItem(QPDFObjectHandle::newString(doc.permanentId));
    trailer.replaceKey("/ID", ids);
}

// ---- permission requests ----

struct OperationRule {
    PDPermReqOpr operation;
    ASInt32 needAll;   // every one of these bits
    ASInt32 needAny;   // and, when not 0, at least one of these
};

// For each object, the operations that may be asked about it and the permission bits they need. An
// object or operation without a row is answered as unknown, not as denied. The All and Any rows
// hold no bits because PermRequest works them out from the other rows; they are there so that the
// lookup finds them. Elsewhere a row of two zeros means that no permission bit is needed.
const std::map<PDPermReqObj, std::vector<OperationRule>>& PermissionRules()
{
    static const std::map<PDPermReqObj, std::vector<OperationRule>> rules{
        {PDPermReqObjDoc,
         {{PDPermReqOprAll, 0, 0},
          {PDPermReqOprModify, StdPermModify, 0},
          {PDPermReqOprCopy, StdPermCopy, 0},
          {PDPermReqOprAccessible, 0, StdPermCopy | StdPermAccessible},
          {PDPermReqOprSelect, StdPermCopy, 0},
          {PDPermReqOprOpen, 0, 0},
          {PDPermReqOprSecure, 0, 0},
          {PDPermReqOprPrintHigh, StdPermPrint | StdPermPrintHigh, 0},
          {PDPermReqOprPrintLow, StdPermPrint, 0},
          {PDPermReqOprFullSave, 0, StdPermModify | StdPermAnnotate | StdPermFillIn | StdPermAssemble},
          {PDPermReqOprImport, StdPermModify, 0},
          {PDPermReqOprExport, StdPermCopy, 0},
          {PDPermReqOprAny, 0, 0}}},
        {PDPermReqObjPage,
         {{PDPermReqOprAll, 0, 0},
          {PDPermReqOprCreate, 0, StdPermModify | StdPermAssemble},
          {PDPermReqOprDelete, 0, StdPermModify | StdPermAssemble},
          {PDPermReqOprCopy, StdPermCopy, 0},
          {PDPermReqOprRotate, 0, StdPermModify | StdPermAssemble},
          {PDPermReqOprCrop, StdPermModify, 0},
          {PDPermReqOprInsert, 0, StdPermModify | StdPermAssemble},
          {PDPermReqOprReplace, 0, StdPermModify | StdPermAssemble},
          {PDPermReqOprReorder, 0, StdPermModify | StdPermAssemble},
          {PDPermReqOprModify, StdPermModify, 0},
          {PDPermReqOprAny, 0, 0}}},
        {PDPermReqObjLink,
         {{PDPermReqOprAll, 0, 0},
          {PDPermReqOprCreate, StdPermModify, 0},
          {PDPermReqOprDelete, StdPermModify, 0},
          {PDPermReqOprModify, StdPermModify, 0},
          {PDPermReqOprExport, StdPermCopy, 0},
          {PDPermReqOprAny, 0, 0}}},
        {PDPermReqObjBookmark,
         {{PDPermReqOprAll, 0, 0},
          {PDPermReqOprCreate, 0, StdPermModify | StdPermAssemble},
          {PDPermReqOprDelete, 0, StdPermModify | StdPermAssemble},
          {PDPermReqOprModify, 0, StdPermModify | StdPermAssemble},
          {PDPermReqOprExport, StdPermCopy, 0},
          {PDPermReqOprAny, 0, 0}}},
        {PDPermReqObjThumbnail,
         {{PDPermReqOprAll, 0, 0},
          {PDPermReqOprCreate, 0, StdPermModify | StdPermAssemble},
          {PDPermReqOprDelete, 0, StdPermModify | StdPermAssemble},
          {PDPermReqOprExport, StdPermCopy, 0},
          {PDPermReqOprAny, 0, 0}}},
        {PDPermReqObjAnnot,
         {{PDPermReqOprAll, 0, 0},
          {PDPermReqOprCreate, StdPermAnnotate, 0},
          {PDPermReqOprDelete, StdPermAnnotate, 0},
          {PDPermReqOprModify, StdPermAnnotate, 0},
          {PDPermReqOprSummarize, 0, StdPermPrint | StdPermCopy},
          {PDPermReqOprImport, StdPermAnnotate, 0},
          {PDPermReqOprExport, StdPermCopy, 0},
          {PDPermReqOprCopy, StdPermCopy, 0},
          {PDPermReqOprOnline, StdPermAnnotate, 0},
          {PDPermReqOprSummaryView, 0, 0},
          {PDPermReqOprAny, 0, 0}}},
        {PDPermReqObjForm,
         {{PDPermReqOprAll, 0, 0},
          {PDPermReqOprCreate, StdPermModify | StdPermAnnotate, 0},
          {PDPermReqOprDelete, StdPermModify | StdPermAnnotate, 0},
          {PDPermReqOprModify, StdPermModify | StdPermAnnotate, 0},
          {PDPermReqOprFillIn, 0, StdPermAnnotate | StdPermFillIn},
          {PDPermReqOprImport, 0, StdPermAnnotate | StdPermFillIn},
          {PDPermReqOprExport, 0, 0},
          {PDPermReqOprSubmitStandalone, 0, StdPermAnnotate | StdPermFillIn},
          {PDPermReqOprPlaintextBarcode, 0, StdPermAnnotate | StdPermFillIn},
          {PDPermReqOprSpawnTemplate, StdPermModify | StdPermAnnotate, 0},
          {PDPermReqOprOnline, 0, StdPermAnnotate | StdPermFillIn},
          {PDPermReqOprAny, 0, 0}}},
        {PDPermReqObjSignature,
         {{PDPermReqOprAll, 0, 0},
          {PDPermReqOprCreate, StdPermModify | StdPermAnnotate, 0},
          {PDPermReqOprDelete, StdPermModify | StdPermAnnotate, 0},
          {PDPermReqOprModify, StdPermModify | StdPermAnnotate, 0},
          {PDPermReqOprFillIn, 0, StdPermAnnotate | StdPermFillIn},
          {PDPermReqOprAny, 0, 0}}},
        {PDPermReqObjEF,
         {{PDPermReqOprAll, 0, 0},
          {PDPermReqOprCreate, StdPermModify, 0},
          {PDPermReqOprDelete, StdPermModify, 0},
          {PDPermReqOprModify, StdPermModify, 0},
          {PDPermReqOprImport, StdPermModify, 0},
          {PDPermReqOprExport, StdPermCopy, 0},
          {PDPermReqOprAny, 0, 0}}},
    };
    return rules;
}

// Owner rights pass every rule. For others both masks must hold: high-quality printing needs the
// print and the print-high bit together, so print alone is refused, while accessible use passes
// with either the copy or the accessible bit.
bool RuleGrants(const OperationRule& rule, ASInt32 perms, bool ownerRights)
{
    if (ownerRights)
        return true;
    // Must come before the bit test: the row for changing security has two zeros and would
    // otherwise be granted to someone who opened with the user password.
    if (rule.operation == PDPermReqOprSecure)
        return false;
    return (perms & rule.needAll) == rule.needAll && (rule.needAny == 0 || (perms & rule.needAny) != 0);
}

// Unlocks a locked document when the password is its user or owner password.
bool Unlock(_t_PDDoc& doc, const char* password)
{
    // A null password becomes the empty one, because LoadCos takes null as a request for the
    // locked state rather than as a password to try.
    if (password == nullptr)
        password = "";
    bool needsPassword = false;
    bool repaired = false;
    LoadCos(doc.cos, doc.cos.path, password, false, true, needsPassword, repaired);
    // With a wrong password LoadCos returns before it touches the document, which therefore stays
    // locked and can be tried again.
    if (needsPassword)
        return false;
    // The locked qpdf object has been replaced by one that decrypts, so what was derived from the
    // old one is renewed in turn: how it was opened, the identifier, the handed-out Cos handles
    // and the security data.
    doc.openedWith = doc.cos.qpdf->ownerPasswordMatched() ? OpenedWith::OwnerPassword : OpenedWith::UserPassword;
    EnsureId(doc);
    RebindArena(doc.cos);
    ReadSecurityState(doc);
    // Has to follow ReadSecurityState, which wipes the record, password fields included. Without
    // the switch the password is not kept here, and an empty one is not stored.
    if (CurrentBehaviour().passwordInSecurityData && doc.securityData != nullptr && *password != '\0') {
        if (doc.openedWith == OpenedWith::OwnerPassword)
            PutField(doc.securityData->ownerPW, password);
        else
            PutField(doc.securityData->userPW, password);
    }
    return true;
}

PDPermReqStatus PermRequest(_t_PDDoc& doc, PDPermReqObj obj, PDPermReqOpr opr, void* authData)
{
    // Pending wins over everything else, even over unknown objects and over the request that would
    // unlock a document, so no document can be unlocked while the switch is on.
    if (CurrentBehaviour().pending)
        return PDPermReqPending;
    const auto& rules = PermissionRules();
    auto object = rules.find(obj);
    if (object == rules.end())
        return PDPermReqUnknownObject;
    const auto& operations = object->second;
    auto rule = std::find_if(operations.begin(), operations.end(),
                             [&](const OperationRule& r) { return r.operation == opr; });
    if (rule == operations.end())
        return PDPermReqUnknownOperation;
    // A locked document answers just one request: opening it, with `authData` as a zero-terminated
    // password. The rest is denied, since its contents have not been decrypted.
    if (doc.cos.locked) {
        if (obj == PDPermReqObjDoc && opr == PDPermReqOprOpen)
            return Unlock(doc, static_cast<const char*>(authData)) ? PDPermReqGranted : PDPermReqDenied;
        return PDPermReqDenied;
    }
    // A document without encryption has no owner to restrict it, so it is treated like one opened
    // with the owner password.
    const bool ownerRights = !doc.encrypted || doc.openedWith == OpenedWith::OwnerPassword;
    // Without a security record the value -1 has all bits set and so passes the bit masks.
    const ASInt32 perms = doc.securityData != nullptr ? doc.securityData->perms : -1;
    auto grants = [&](const OperationRule& r) { return RuleGrants(r, perms, ownerRights); };
    // All needs every other row of the object to pass, Any at least one. For a document opened
    // with the user password, All on the document object is denied whatever the bits say, because
    // the row for changing security refuses; Any is granted, because the row for opening needs no
    // bits.
    if (opr == PDPermReqOprAll || opr == PDPermReqOprAny) {
        bool all = true;
        bool any = false;
        for (const OperationRule& r : operations) {
            if (r.operation == PDPermReqOprAll || r.operation == PDPermReqOprAny)
                continue;
            const bool granted = grants(r);
            all = all && granted;
            any = any || granted;
        }
        return (opr == PDPermReqOprAll ? all : any) ? PDPermReqGranted : PDPermReqDenied;
    }
    return grants(*rule) ? PDPermReqGranted : PDPermReqDenied;
}

// ---- file specifications ----

std::string FileSpecText(QPDFObjectHandle spec)
{
    if (spec.isString())
        return spec.getUTF8Value();
    if (spec.isDictionary()) {
        for (const char* key : {"/UF", "/Unix", "/F"}) {
            QPDFObjectHandle value = spec.getKey(key);
            if (value.isString())
                return value.getUTF8Value();
        }
    }
    return std::string();
}

// ---- "PDModel" entries ----

struct PlainAuth {
    PDAuthProc proc;
};

ASBool PlainAuthAdapter(PDDoc doc, void* clientData)
{
    PlainAuth* auth = static_cast<PlainAuth*>(clientData);
    return auth->proc != nullptr ? auth->proc(doc) : static_cast<ASBool>(ASFalse);
}

PDDoc ModelDocOpen(ASPathName fileName, ASFileSys fileSys, PDAuthProc authProc, ASBool doRepair)
{
    if (fileSys != nullptr && fileSys != DefaultFileSys())
        Raise(kErrBadParameter, "an unknown file system");
    // A local object is enough here: OpenDocument uses the client data only during the call. With
    // no procedure, null is passed instead of the adapter, so that a file needing a password
    // raises kErrNeedPassword and not kErrOpenRefused.
    PlainAuth auth{authProc};
    return OpenDocument(PathText(fileName), authProc != nullptr ? &PlainAuthAdapter : nullptr, &auth,
                        doRepair != 0);
}

PDDoc ModelDocOpenEx(ASPathName fileName, ASFileSys fileSys, PDAuthProcEx authProcEx, void* clientData,
                     ASBool doRepair)
{
    if (fileSys != nullptr && fileSys != DefaultFileSys())
        Raise(kErrBadParameter, "an unknown file system");
    return OpenDocument(PathText(fileName), authProcEx, clientData, doRepair != 0);
}

void ModelDocClose(PDDoc doc)
{
    CloseDocument(doc);
}

// The file is opened for reading at the first request and kept. It belongs to the document, which
// closes it in DestroyDoc, so callers must not close it themselves.
ASFile ModelDocGetFile(PDDoc doc)
{
    _t_PDDoc& d = Doc(doc);
    // The document's path can change after the file was opened. The old file is then closed and
    // the one at the new path opened, which makes an earlier ASFile invalid.
    if (d.file != nullptr && FilePath(d.file) != d.cos.path) {
        CloseHostFile(d.file);
        d.file = nullptr;
    }
    if (d.file == nullptr)
        d.file = OpenHostFile(d.cos.path, ASFILE_READ);
    return d.file;
}

CosDoc ModelDocGetCosDoc(PDDoc doc)
{
    return &Doc(doc).cos;
}

ASInt32 ModelDocGetFlags(PDDoc doc)
{
    return Doc(doc).flags;
}

void ModelDocSetFlags(PDDoc doc, ASInt32 flags)
{
    // Adds bits and leaves the others set; taking bits away is ModelDocClearFlags' part.
    Doc(doc).flags |= flags;
}

void ModelDocClearFlags(PDDoc doc, ASInt32 flags)
{
    Doc(doc).flags &= ~flags;
}

PDPermReqStatus ModelDocPermRequest(PDDoc doc, PDPermReqObj obj, PDPermReqOpr opr, void* authData)
{
    return PermRequest(Doc(doc), obj, opr, authData);
}

// Answers the full length of the identifier even when the buffer is smaller or null, so a caller
// can ask for the size first. With 16 bytes and a buffer of 8, 8 are copied and 16 is returned. No
// ending zero is written, as the identifier is binary.
ASInt32 ModelDocGetID(PDDoc doc, ASInt16 nElemNum, ASUns8* buffer, ASInt32 bufferSize)
{
    _t_PDDoc& d = Doc(doc);
    std::string id;
    if (nElemNum == 0) {
        id = d.permanentId;
    } else if (nElemNum == 1) {
        QPDFObjectHandle ids = d.cos.qpdf->getTrailer().getKey("/ID");
        // The second element changes with saves in many writers, so it is read from the trailer
        // each time. When it is missing or no string, the permanent identifier stands in.
        id = ids.isArray() && ids.getArrayNItems() >= 2 && ids.getArrayItem(1).isString()
                 ? ids.getArrayItem(1).getStringValue()
                 : d.permanentId;
    } else {
        Raise(kErrBadParameter, "identifier element " + std::to_string(nElemNum));
    }
    if (buffer != nullptr && bufferSize > 0)
        std::memcpy(buffer, id.data(), std::min(id.size(), static_cast<size_t>(bufferSize)));
    return static_cast<ASInt32>(id.size());
}

ASHostEncoding ModelGetHostEncoding()
{
    return kASHostEncodingUTF8;
}

ASAtom ModelDocGetNewCryptHandler(PDDoc doc)
{
    _t_PDDoc& d = Doc(doc);
    // The separate flag is needed because ASAtomNull is itself a valid choice, meaning no handler.
    // Before a choice is made, the current handler is the answer.
    return d.newCryptHandlerSet ? d.newCryptHandler : d.cryptHandler;
}

void ModelDocSetNewCryptHandler(PDDoc doc, ASAtom newCryptHandler)
{
    _t_PDDoc& d = Doc(doc);
    if (d.cos.locked)
        Raise(kErrDocLocked, d.cos.path);
    if (newCryptHandler != ASAtomNull && std::string(AtomText(newCryptHandler)) != "Standard")
        Raise(kErrBadCryptHandler, std::string("\"") + AtomText(newCryptHandler) + "\"");
    // Needs owner rights or an unencrypted document. A pending answer is not a grant either, so it
    // raises the same error.
    if (PermRequest(d, PDPermReqObjDoc, PDPermReqOprSecure, nullptr) != PDPermReqGranted)
        Raise(kErrNoPermission, "changing the security needs the owner password");
    // New security data was made for the handler chosen before, so another choice discards it.
    // Setting the same handler again keeps it.
    if (!d.newCryptHandlerSet || d.newCryptHandler != newCryptHandler)
        FreeSecurityRecord(d.newSecurityData);
    d.newCryptHandler = newCryptHandler;
    d.newCryptHandlerSet = true;
    d.flags |= PDDocNeedsSave;
}

// Makes a record with default values and does not attach it. It is the caller's until
// ModelDocSetNewSecurityData takes it over.
void* ModelDocNewSecurityData(PDDoc doc)
{
    _t_PDDoc& d = Doc(doc);
    if (!d.newCryptHandlerSet || d.newCryptHandler == ASAtomNull)
        Raise(kErrBadCryptHandler, "no new security handler is set");
    return NewSecurityRecord();
}

void ModelDocSetNewSecurityData(PDDoc doc, void* secData)
{
    _t_PDDoc& d = Doc(doc);
    if (!d.newCryptHandlerSet || d.newCryptHandler == ASAtomNull)
        Raise(kErrBadCryptHandler, "no new security handler is set");
    StdSecurityDataRec* record = static_cast<StdSecurityDataRec*>(secData);
    // Checked before anything is changed: when the size is wrong, the document keeps its old
    // record and the caller still owns the one passed in.
    if (record != nullptr && record->size != sizeof(StdSecurityDataRec))
        Raise(kErrBadSecurityData, "record size " + std::to_string(record->size));
    // The document takes over the record and frees the one it replaces. The comparison matters
    // when a caller edits the record from ModelDocGetNewSecurityData and sets it again, which
    // would otherwise free the very record being stored. Null just clears it.
    if (d.newSecurityData != record)
        FreeSecurityRecord(d.newSecurityData);
    d.newSecurityData = record;
    d.flags |= PDDocNeedsSave;
}

// Hands out the document's own record, not a copy. It is null for an unencrypted document and must
// not be freed by the caller.
void* ModelDocGetSecurityData(PDDoc doc)
{
    return Doc(doc).securityData;
}

void* ModelDocGetNewSecurityData(PDDoc doc)
{
    return Doc(doc).newSecurityData;
}

ASAtom ModelDocGetCryptHandler(PDDoc doc)
{
    return Doc(doc).cryptHandler;
}

void ModelDocSaveWithParams(PDDoc doc, PDDocSaveParams params)
{
    _t_PDDoc& d = Doc(doc);
    try {
        // The inner frame makes a host error arrive as HostError here instead of going straight to
        // a plug-in's frame. It is gone again by the time the handler runs, so the second Raise
        // reaches the caller's frames.
        HostFrame frame;
        // A larger size is accepted, so a caller with a longer record works; a smaller one would
        // be read past its end.
        if (params == nullptr || params->size < sizeof(PDDocSaveParamsRec))
            Raise(kErrBadParameter, "save parameters");
        SaveDocument(d, *params);
    } catch (const HostError& e) {
        // Kept for the caller, then raised on into the caller's frames.
        ++d.saveErrors.count;
        d.saveErrors.code = e.Code();
        d.saveErrors.detail = e.Detail();
        Raise(e.Code(), e.Detail());
    }
}

ASAtom ModelActionGetSubtype(PDAction action)
{
    QPDFObjectHandle dict = ObjectOf(action);
    if (!dict.isDictionary())
        Raise(kErrCosType, "an action is no dictionary");
    QPDFObjectHandle subtype = dict.getKey("/S");
    // A qpdf name includes its slash, which is cut off: "/GoToR" gives the atom of "GoToR". A
    // missing or odd subtype gives ASAtomNull instead of an error.
    return subtype.isName() ? AtomFromString(subtype.getName().substr(1).c_str()) : ASAtomNull;
}

PDFileSpec ModelActionGetFileSpec(PDAction action)
{
    QPDFObjectHandle dict = ObjectOf(action);
    if (!dict.isDictionary())
        Raise(kErrCosType, "an action is no dictionary");
    QPDFObjectHandle spec = dict.getKey("/F");
    if (spec.isNull())
        return nullptr;
    // The new specification is noted in the document the action belongs to, which frees it at
    // close. A second call for the same action makes another one.
    _t_CosDoc& cos = DocOfObj(action);
    PDFileSpec result = new _t_PDFileSpec{spec};
    if (cos.pdDoc != nullptr)
        Doc(cos.pdDoc).fileSpecs.push_back(result);
    return result;
}

// Turns a file specification into a path name that the caller releases, or null when it names no
// file. A relative name counts from the folder of `relativeToThisPath`: with "/docs/a/main.pdf",
// the text "../b.pdf" is joined to "/docs/a/../b.pdf", which NewPathName resolves to
// "/docs/b.pdf".
ASPathName ModelFileSpecAcquireASPath(PDFileSpec fileSpec, ASPathName relativeToThisPath)
{
    if (fileSpec == nullptr)
        return nullptr;
    const std::string text = FileSpecText(fileSpec->spec);
    if (text.empty())
        return nullptr;
    if (text[0] == '/' || relativeToThisPath == nullptr)
        return NewPathName(text);
    std::string base = PathText(relativeToThisPath);
    const size_t slash = base.rfind('/');
    base = slash == std::string::npos ? std::string(".") : base.substr(0, slash + 1);
    return NewPathName(base + text);
}

ASInt32 ModelDocGetNumPages(PDDoc doc)
{
    _t_PDDoc& d = Doc(doc);
    // The page tree is not counted in the locked state; the caller has to unlock the document
    // first.
    if (d.cos.locked)
        Raise(kErrDocLocked, d.cos.path);
    try {
        return static_cast<ASInt32>(d.cos.qpdf->getAllPages().size());
    } catch (const std::exception& e) {
        Raise(kErrBadPDF, e.what());
    }
}

void ModelDocAcquire(PDDoc doc)
{
    // Needs one ModelDocRelease or ModelDocClose in return; both end in CloseDocument, which drops
    // one reference.
    ++Doc(doc).references;
}

void ModelDocRelease(PDDoc doc)
{
    CloseDocument(doc);
}

}  // namespace

_t_PDDoc& Doc(PDDoc doc)
{
    // The pointer is only compared with the live set before it is known to be valid, so a closed
    // handle raises kErrBadDoc instead of being read.
    if (doc == nullptr || LiveDocs().count(doc) == 0)
        Raise(kErrBadDoc);
    return *doc;
}

namespace {

// The file as qpdf's own plain rewrite of it writes it, from a read of its
// own: qpdf repairs a damaged file while it reads the objects, and what it
// recovers depends on the order of the reads. False when it cannot.
bool PlainRewrite(const std::string& path, std::string& bytes)
{
    try {
        QPDF fresh;
        fresh.setSuppressWarnings(true);
        fresh.processFile(path.c_str());
        Pl_String out("rewrite", nullptr, bytes);
        QPDFWriter writer(fresh);
        writer.setOutputPipeline(&out);
        writer.write();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

// Reads into local objects and hands them to `cos` only at the end, so an error or a wrong
// password leaves `cos` as it was. A null password and an empty one both try the empty password;
// they differ when it fails: null gives the locked state, a given password returns with
// `needsPassword` set and nothing loaded.
void LoadCos(_t_CosDoc& cos, const std::string& path, const char* password, bool passwordIsKey, bool repair,
             bool& needsPassword, bool& repaired)
{
    needsPassword = false;
    repaired = false;
    auto qpdf = std::make_unique<QPDF>();
    qpdf->setSuppressWarnings(true);
    qpdf->setAttemptRecovery(repair);
    // Has to be set before the file is processed, as it changes how the password given there is
    // read.
    if (passwordIsKey)
        qpdf->setPasswordIsHexKey(true);
    bool locked = false;
    std::string lockedBytes;
    try {
        qpdf->processFile(path.c_str(), password != nullptr ? password : "");
        // The catalog and the pages are fetched now so that damage in them fails the open here,
        // rather than some later call.
        qpdf->getRoot();
        qpdf->getAllPages();
    } catch (const QPDFExc& e) {
        // With `repair` off the code says that the file was not repaired; with it on, repair was
        // tried and the file is still unreadable.
        if (e.getErrorCode() != qpdf_e_password)
            Raise(repair ? kErrBadPDF : kErrCannotRepair, e.what());
        needsPassword = true;
        if (password != nullptr)
            return;
        locked = true;
    } catch (const std::exception& e) {
        Raise(repair ? kErrBadPDF : kErrCannotRepair, e.what());
    }
    // The failed object is dropped and the file read again from memory with /Encrypt renamed, so
    // qpdf sees an unencrypted file. Structure such as the trailer can then be read, while strings
    // and streams stay encrypted. Recovery is on here whatever `repair` says.
    if (locked) {
        lockedBytes = LockedBytes(path);
        qpdf = std::make_unique<QPDF>();
        qpdf->setSuppressWarnings(true);
        qpdf->setAttemptRecovery(true);
        try {
            qpdf->processMemoryFile(path.c_str(), lockedBytes.data(), lockedBytes.size());
        } catch (const std::exception& e) {
            Raise(kErrBadPDF, e.what());
        }
    }
    repaired = !locked && qpdf->anyWarnings();
    bool warned = repaired;
    // Damage anywhere shows once every object is read. Without repair a
    // file with objects that cannot be read is refused, as qpdf would write
    // them as null. With repair, a file whose cross-reference table
    // qpdf rebuilds becomes its plain rewrite, read as a clean file: every
    // later read and save starts from what qpdf recovered, not from a table
    // rebuilt halfway through a write.
    std::string cleanBytes;
    if (!locked && !qpdf->isEncrypted()) {
        // Called for its side effect: getWarnings empties qpdf's list, so the list fetched below
        // holds only what reading the objects brings up. Earlier warnings are already counted in
        // `repaired`.
        qpdf->getWarnings();
        size_t unread = 0;
        try {
            for (QPDFObjectHandle& object : qpdf->getAllObjects())
                unread += object.isNull() ? 1 : 0;
        } catch (const std::exception& e) {
            // With repair, a failure here does not end the open; the warnings gathered so far
            // decide what happens next.
            if (!repair)
                Raise(kErrCannotRepair, e.what());
        }
        const std::vector<QPDFExc> warnings = qpdf->getWarnings();
        // Both conditions are needed: a file may contain objects that really are null, which count
        // as unread but cause no warning.
        if (!repair && unread > 0 && !warnings.empty())
            Raise(kErrCannotRepair, warnings.front().what());
        bool rebuilt = false;
        // qpdf has no code of its own for this case, so it is recognized by the wording of the
        // warning about reconstructing the cross-reference table. A change of that wording in qpdf
        // would switch off the rewrite below.
        for (const QPDFExc& warning : warnings)
            rebuilt = rebuilt || std::string(warning.what()).find("reconstruct") != std::string::npos;
        repaired = repaired || rebuilt;
        warned = warned || !warnings.empty();
        if (rebuilt && PlainRewrite(path, cleanBytes)) {
            auto clean = std::make_unique<QPDF>();
            clean->setSuppressWarnings(true);
            // The rewrite has to read without any recovery. If it does not, it is discarded and
            // the document goes on with the qpdf object that recovered the original file.
            clean->setAttemptRecovery(false);
            try {
                clean->processMemoryFile(path.c_str(), cleanBytes.data(), cleanBytes.size());
                clean->getRoot();
                clean->getAllPages();
                qpdf = std::move(clean);
            } catch (const std::exception&) {
                cleanBytes.clear();
            }
        }
    }
    // qpdf reads memory files from the caller's buffer without copying it, so the bytes are kept
    // in `cos` beside it. The qpdf object is replaced first, so that the old one is gone before
    // the bytes it read from are.
    cos.qpdf = std::move(qpdf);
    cos.locked = locked;
    cos.warned = warned;
    cos.lockedBytes = std::move(lockedBytes);
    cos.cleanBytes = std::move(cleanBytes);
    cos.path = path;
}

std::string PasswordText(const char (&field)[StdPassword_LENGTH + 1])
{
    return std::string(field, ::strnlen(field, StdPassword_LENGTH));
}

StdSecurityDataRec* NewSecurityRecord()
{
    // Zeroed memory makes both password fields read as empty. The record comes from calloc because
    // its owners release it with free.
    StdSecurityDataRec* record = static_cast<StdSecurityDataRec*>(std::calloc(1, sizeof(StdSecurityDataRec)));
    if (record == nullptr)
        Raise(kErrNoMemory);
    record->size = sizeof(StdSecurityDataRec);
    record->revision = 3;
    record->encryptMethod = StdEncryptMethodRC4;
    // In bytes: 16 is a 128-bit key.
    record->keyLength = 16;
    record->encryptMetadata = ASTrue;
    return record;
}

void FreeSecurityRecord(StdSecurityDataRec*& record)
{
    if (record == nullptr)
        return;
    // The record may hold passwords, so it is wiped before the memory goes back. Clearing the
    // caller's pointer makes a second call do nothing.
    OPENSSL_cleanse(record, sizeof(StdSecurityDataRec));
    std::free(record);
    record = nullptr;
}

// Brings the handler and security data in line with the trailer of the current qpdf object, so it
// has to run after LoadCos. It empties the password fields; callers that want passwords kept put
// them in afterwards.
void ReadSecurityState(_t_PDDoc& doc)
{
    QPDFObjectHandle trailer = doc.cos.qpdf->getTrailer();
    // In the locked state the dictionary sits under the renamed key, so handler, permissions and
    // method are known before a password is given.
    QPDFObjectHandle encrypt = trailer.getKey(doc.cos.locked ? kLockedEncryptKey : "/Encrypt");
    doc.encrypted = encrypt.isDictionary();
    if (!doc.encrypted) {
        doc.cryptHandler = ASAtomNull;
        FreeSecurityRecord(doc.securityData);
        return;
    }
    auto integer = [&](QPDFObjectHandle dict, const char* key, int fallback) {
        QPDFObjectHandle value = dict.getKey(key);
        return value.isInteger() ? value.getIntValueAsInt() : fallback;
    };
    QPDFObjectHandle filter = encrypt.getKey("/Filter");
    doc.cryptHandler = filter.isName() ? AtomFromString(filter.getName().substr(1).c_str()) : ASAtomNull;
    // An existing record is refilled in place, so a pointer from ModelDocGetSecurityData stays
    // valid when the state is read again, as long as the document remains encrypted.
    if (doc.securityData == nullptr)
        doc.securityData = NewSecurityRecord();
    StdSecurityDataRec& data = *doc.securityData;
    OPENSSL_cleanse(&data, sizeof(data));
    data.size = sizeof(StdSecurityDataRec);
    data.revision = integer(encrypt, "/R", 0);
    data.perms = integer(encrypt, "/P", 0);
    const int v = integer(encrypt, "/V", 0);
    // The length is in bits, 40 when the file gives none, which makes a key of 5 bytes.
    int lengthBits = integer(encrypt, "/Length", 40);
    data.encryptMethod = StdEncryptMethodRC4;
    // From version 4 on, the method and key length come from a crypt filter: /StmF names the entry
    // of /CF used for streams. The length read above is replaced in both branches below.
    if (v >= 4) {
        QPDFObjectHandle stmf = encrypt.getKey("/StmF");
        QPDFObjectHandle cf = encrypt.getKey("/CF");
        QPDFObjectHandle filterDict =
            cf.isDictionary() && stmf.isName() ? cf.getKey(stmf.getName()) : QPDFObjectHandle::newNull();
        QPDFObjectHandle cfm = filterDict.isDictionary() ? filterDict.getKey("/CFM") : QPDFObjectHandle::newNull();
        const std::string method = cfm.isName() ? cfm.getName() : std::string();
        if (method == "/AESV2")
            data.encryptMethod = StdEncryptMethodAESV2;
        else if (method == "/AESV3")
            data.encryptMethod = StdEncryptMethodAESV3;
        else if (method == "/None")
            data.encryptMethod = StdEncryptMethodNone;
        // Small lengths are taken as bytes: 16 gives 128 bits, and so does a written 128, both
        // ending as a key length of 16. Without a length, version 5 and up gets 256 bits, or 32
        // bytes, and version 4 gets 128.
        if (filterDict.isDictionary() && filterDict.getKey("/Length").isInteger()) {
            const int length = filterDict.getKey("/Length").getIntValueAsInt();
            lengthBits = length <= 32 ? length * 8 : length;  // bytes by the standard, bits by some writers
        } else {
            lengthBits = v >= 5 ? 256 : 128;
        }
    }
    data.keyLength = lengthBits / 8;
    QPDFObjectHandle metadata = encrypt.getKey("/EncryptMetadata");
    // Metadata counts as encrypted unless the file says false outright; a missing or odd value
    // means true.
    data.encryptMetadata = metadata.isBool() && !metadata.getBoolValue() ? ASFalse : ASTrue;
}

// Makes the same tests as CheckPdfFile but answers false instead of raising, for callers that only
// want to know.
bool IsPdfFile(const std::string& path)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    std::ifstream in(path, std::ios::binary);
    return in && HasPdfMark(in);
}

// Gives the caller one reference, to be returned with CloseDocument. An open that fails raises a
// host error and leaves no document behind.
PDDoc OpenDocument(const std::string& path, PDAuthProcEx authProc, void* clientData, bool repair)
{
    ASPathName name = NewPathName(path);
    const std::string fullPath = PathText(name);
    ReleasePathName(name);
    CheckPdfFile(fullPath);
    for (PDDoc open : LiveDocs()) {
        // A file that is already open is shared: its count goes from 1 to 2, and neither
        // `authProc` nor `repair` has an effect. Locked documents are not shared, so an open made
        // while another one still waits for its password gets a document of its own and has to
        // pass its own authorization.
        if (!open->cos.locked && SameFile(open->cos.path, fullPath)) {
            ++open->references;
            return open;
        }
    }
    PDDoc doc = new _t_PDDoc();
    doc->cos.pdDoc = doc;
    // Entered before loading, because the authorize procedure calls back with this handle and Doc
    // must find it.
    LiveDocs().insert(doc);
    try {
        bool needsPassword = false;
        bool repaired = false;
        LoadCos(doc->cos, fullPath, nullptr, false, repair, needsPassword, repaired);
        if (repaired)
            doc->flags |= PDDocWasRepaired;
        EnsureId(*doc);
        ReadSecurityState(*doc);
        if (!needsPassword) {
            // An encrypted file can get here because its user password is empty; that counts as
            // NoPassword, so its permission bits apply. Only an owner password that matches gives
            // owner rights.
            doc->openedWith = doc->encrypted && doc->cos.qpdf->ownerPasswordMatched() ? OpenedWith::OwnerPassword
                                                                                      : OpenedWith::NoPassword;
            return doc;
        }
        if (authProc == nullptr)
            Raise(kErrNeedPassword, fullPath);
        const bool granted = authProc(doc, clientData) != 0;
        // A yes from the procedure is not enough: it must also have unlocked the document with a
        // granted open request. One that returns true without doing so is refused here.
        if (!granted || doc->cos.locked)
            Raise(kErrOpenRefused, fullPath);
        return doc;
    } catch (...) {
        // The procedure may have closed the document itself, and destroying it again would free it
        // twice, so the live set is asked first. Close observers are told of a failed open too.
        if (LiveDocs().count(doc) != 0)
            DestroyDoc(doc);
        throw;
    }
}

void CloseDocument(PDDoc doc)
{
    _t_PDDoc& d = Doc(doc);
    // Only the last reference destroys the document; before that, other holders of the same handle
    // go on using it.
    if (--d.references > 0)
        return;
    DestroyDoc(doc);
}

bool IsDocOpen(PDDoc doc)
{
    return doc != nullptr && LiveDocs().count(doc) != 0;
}

std::string DocPath(PDDoc doc)
{
    return Doc(doc).cos.path;
}

int DocReferences(PDDoc doc)
{
    return Doc(doc).references;
}

bool IsDocLocked(PDDoc doc)
{
    return Doc(doc).cos.locked;
}

int AddDocCloseObserver(std::function<void(PDDoc)> observer)
{
    static int next = 0;
    // Numbers start at 1 and are not reused, so removing an old number cannot hit a newer
    // observer.
    CloseObservers().emplace(++next, std::move(observer));
    return next;
}

void RemoveDocCloseObserver(int id)
{
    CloseObservers().erase(id);
}

SaveErrorRecord LastSaveError(PDDoc doc)
{
    // A copy of the record. Its count grows with each failed save, so comparing it before and
    // after a save tells a new failure from an earlier one.
    return Doc(doc).saveErrors;
}

size_t OpenDocumentCount()
{
    return LiveDocs().size();
}

void SetPasswordInSecurityData(bool keep)
{
    // Affects later unlocks and saves; records that already hold a password are not changed by the
    // switch.
    CurrentBehaviour().passwordInSecurityData = keep;
}

bool PasswordInSecurityData()
{
    return CurrentBehaviour().passwordInSecurityData;
}

void SetPermissionRequestsPending(bool pending)
{
    CurrentBehaviour().pending = pending;
}

bool PermissionRequestsPending()
{
    return CurrentBehaviour().pending;
}

void CheckSavePassword(const _t_PDDoc& doc)
{
    // A document that opened without a password has none to prove, so it passes.
    if (!CurrentBehaviour().passwordInSecurityData || !doc.encrypted || doc.openedWith == OpenedWith::NoPassword)
        return;
    SecretText password;
    if (doc.securityData != nullptr) {
        password.text = PasswordText(doc.securityData->userPW);
        // The owner password is looked at only when the user field is empty. A wrong user password
        // therefore fails the check even if the owner field holds the right one.
        if (password.text.empty())
            password.text = PasswordText(doc.securityData->ownerPW);
    }
    if (password.text.empty())
        Raise(kErrNeedPassword, doc.cos.path + ": its security data holds no password to save it with");
    // The password is tried against the file on disk, because a plug-in can write to the record
    // through the pointer it was given.
    if (!PasswordOpens(doc.cos.path, password.text))
        Raise(kErrNeedPassword, doc.cos.path + ": the password in its security data does not open it");
}

void ReadSecurityStateAfterSave(_t_PDDoc& doc, const char* reopenedWith, bool ownerPassword)
{
    if (!CurrentBehaviour().passwordInSecurityData) {
        ReadSecurityState(doc);
        return;
    }
    SecretText user;
    SecretText owner;
    // The passwords are copied out before ReadSecurityState wipes the record in place. The copies
    // are wiped when the function ends.
    if (reopenedWith == nullptr && doc.securityData != nullptr) {
        user.text = PasswordText(doc.securityData->userPW);
        owner.text = PasswordText(doc.securityData->ownerPW);
    }
    ReadSecurityState(doc);
    // The saved file may no longer be encrypted; there is then no record to put a password into.
    if (doc.securityData == nullptr)
        return;
    // The save used a new password, so the old ones no longer apply: only the field of its kind is
    // filled, the other stays empty. An empty password leaves both empty.
    if (reopenedWith != nullptr) {
        if (*reopenedWith != '\0')
            PutField(ownerPassword ? doc.securityData->ownerPW : doc.securityData->userPW, reopenedWith);
        return;
    }
    PutField(doc.securityData->userPW, user.text.c_str());
    PutField(doc.securityData->ownerPW, owner.text.c_str());
}

void InstallPDModelServices(HostTable& table)
{
    // Installing the table starts from the default switches, so settings from an earlier
    // installation do not carry over. Documents that are open stay open.
    CurrentBehaviour() = Behaviour();
    HOST_SET_ENTRY(table, PDDocOpen, &ModelDocOpen);
    HOST_SET_ENTRY(table, PDDocOpenEx, &ModelDocOpenEx);
    HOST_SET_ENTRY(table, PDDocClose, &ModelDocClose);
    HOST_SET_ENTRY(table, PDDocGetFile, &ModelDocGetFile);
    HOST_SET_ENTRY(table, PDDocGetCosDoc, &ModelDocGetCosDoc);
    HOST_SET_ENTRY(table, PDDocGetFlags, &ModelDocGetFlags);
    HOST_SET_ENTRY(table, PDDocSetFlags, &ModelDocSetFlags);
    HOST_SET_ENTRY(table, PDDocClearFlags, &ModelDocClearFlags);
    HOST_SET_ENTRY(table, PDDocPermRequest, &ModelDocPermRequest);
    HOST_SET_ENTRY(table, PDDocGetID, &ModelDocGetID);
    HOST_SET_ENTRY(table, PDGetHostEncoding, &ModelGetHostEncoding);
    HOST_SET_ENTRY(table, PDDocGetNewCryptHandler, &ModelDocGetNewCryptHandler);
    HOST_SET_ENTRY(table, PDDocSetNewCryptHandler, &ModelDocSetNewCryptHandler);
    HOST_SET_ENTRY(table, PDDocNewSecurityData, &ModelDocNewSecurityData);
    HOST_SET_ENTRY(table, PDDocSetNewSecurityData, &ModelDocSetNewSecurityData);
    HOST_SET_ENTRY(table, PDDocGetSecurityData, &ModelDocGetSecurityData);
    HOST_SET_ENTRY(table, PDDocGetNewSecurityData, &ModelDocGetNewSecurityData);
    HOST_SET_ENTRY(table, PDDocGetCryptHandler, &ModelDocGetCryptHandler);
    HOST_SET_ENTRY(table, PDDocSaveWithParams, &ModelDocSaveWithParams);
    HOST_SET_ENTRY(table, PDActionGetSubtype, &ModelActionGetSubtype);
    HOST_SET_ENTRY(table, PDActionGetFileSpec, &ModelActionGetFileSpec);
    HOST_SET_ENTRY(table, PDFileSpecAcquireASPath, &ModelFileSpecAcquireASPath);
    HOST_SET_ENTRY(table, PDDocGetNumPages, &ModelDocGetNumPages);
    HOST_SET_ENTRY(table, PDDocAcquire, &ModelDocAcquire);
    HOST_SET_ENTRY(table, PDDocRelease, &ModelDocRelease);
}

}  // namespace acrohost
