// The objects behind PDDoc and CosDoc, shared by the units of host/pd/.
// Keeps qpdf out of every header but this private one.
#ifndef HOST_PD_DOCINTERNAL_H
#define HOST_PD_DOCINTERNAL_H

#include "host/pd/HostDoc.h"
#include "sdk/PDTypes.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace acrohost {

// One Cos object handed out: the qpdf object and how to find it again
// after the document was read anew (after a password or a save).
struct ArenaEntry {
    QPDFObjectHandle object;
    QPDFObjGen objGen;         // for indirect objects
    ASUns32 parent = 0;        // for direct objects inside a container
    std::string key;           // in a dictionary parent
    int index = -1;            // in an array parent
    std::string stringValue;   // bytes last handed out by CosStringValue
};

}  // namespace acrohost

// A Cos document: a qpdf document and its object arena.
struct _t_CosDoc {
    std::unique_ptr<QPDF> qpdf;
    std::string path;
    PDDoc pdDoc = nullptr;     // null for a Cos document opened alone
    bool locked = false;       // read without its password: structure only
    bool warned = false;       // qpdf warned while reading it: it was repaired
    std::string lockedBytes;   // the file as read in the locked state
    std::string cleanBytes;    // a damaged file's plain rewrite, which qpdf reads
    std::vector<acrohost::ArenaEntry> arena{acrohost::ArenaEntry()};  // index 0: null object
    std::map<QPDFObjGen, ASUns32> indirectIds;
    std::map<std::pair<ASUns32, std::string>, ASUns32> childIds;
};

// How a document was opened.
enum class OpenedWith {
    NoPassword,     // not encrypted, or encrypted with an empty user password
    UserPassword,
    OwnerPassword
};

// A file specification handed out by PDActionGetFileSpec.
struct _t_PDFileSpec {
    QPDFObjectHandle spec;
};

struct _t_PDDoc {
    _t_CosDoc cos;
    std::string permanentId;
    ASInt32 flags = 0;
    OpenedWith openedWith = OpenedWith::NoPassword;
    bool encrypted = false;
    ASAtom cryptHandler = ASAtomNull;
    ASAtom newCryptHandler = ASAtomNull;
    bool newCryptHandlerSet = false;
    StdSecurityDataRec* securityData = nullptr;      // owned (malloc)
    StdSecurityDataRec* newSecurityData = nullptr;   // owned (malloc)
    ASFile file = nullptr;                           // the document's file, opened on demand
    int references = 1;
    std::vector<PDFileSpec> fileSpecs;               // handed out, freed at close
    acrohost::SaveErrorRecord saveErrors;            // host errors that saves raised
};

namespace acrohost {

// The document behind a handle; raise kErrBadDoc for an unknown one.
_t_PDDoc& Doc(PDDoc doc);
_t_CosDoc& CosDocument(CosDoc doc);

// Reads a file into a Cos document: with the password, or, when it needs a
// password and none is given (null), in the locked state. Raises host errors.
void LoadCos(_t_CosDoc& cos, const std::string& path, const char* password, bool passwordIsKey, bool repair,
             bool& needsPassword, bool& repaired);
// Binds every arena entry to the document's current qpdf object.
void RebindArena(_t_CosDoc& cos);
// A handle for a qpdf object of the document.
CosObj MakeCosObj(_t_CosDoc& cos, const QPDFObjectHandle& object, ASUns32 parent = 0,
                  const std::string& key = std::string(), int index = -1);
// The qpdf object of a handle; the null object for the null handle.
QPDFObjectHandle ObjectOf(CosObj obj);
// The Cos document of a handle; raises for the null object.
_t_CosDoc& DocOfObj(CosObj obj);

// A password field of a security data record as text: at most
// StdPassword_LENGTH bytes up to its zero.
std::string PasswordText(const char (&field)[StdPassword_LENGTH + 1]);
// Security data records (malloc, so that ASfree may release them).
StdSecurityDataRec* NewSecurityRecord();
// Wipes and frees a record and clears the pointer; null is ignored.
void FreeSecurityRecord(StdSecurityDataRec*& record);
void ReadSecurityState(_t_PDDoc& doc);
// Saving (Saving.cpp).
void SaveDocument(_t_PDDoc& doc, const PDDocSaveParamsRec& params);
// Before a save that keeps the document's encryption: raises kErrNeedPassword
// when the host keeps passwords in security data (SetPasswordInSecurityData)
// and the document's holds none that opens its file. Does nothing otherwise.
void CheckSavePassword(const _t_PDDoc& doc);
// ReadSecurityState after a save. When the host keeps passwords in security
// data: `reopenedWith` (the password that opened the saved file; null when
// the encryption was kept) goes into the field of its kind, or, when null,
// the password fields keep what they held before.
void ReadSecurityStateAfterSave(_t_PDDoc& doc, const char* reopenedWith, bool ownerPassword);

}  // namespace acrohost

#endif  // HOST_PD_DOCINTERNAL_H
