// Records, flags and numbers of the document layer ("PDModel", "Cos").
#ifndef SDK_PDTYPES_H
#define SDK_PDTYPES_H

#include "sdk/ASTypes.h"

// Authorize procedures of PDDocOpen and PDDocOpenEx: called while a document
// that needs a password opens; the document is locked (its trailer readable)
// until PDDocPermRequest(doc, PDPermReqObjDoc, PDPermReqOprOpen, password)
// grants. Answering false refuses the open.
typedef ASBool (*PDAuthProc)(PDDoc doc);
typedef ASBool (*PDAuthProcEx)(PDDoc doc, void* clientData);

// Document flags (PDDocGetFlags, PDDocSetFlags, PDDocClearFlags).
enum : ASInt32 {
    PDDocNeedsSave = 0x01,          // changed since opened or saved
    PDDocRequiresFullSave = 0x02,   // the next save rewrites the whole file
    PDDocIsModified = 0x04,
    PDDocWasRepaired = 0x10,        // the file was damaged and rebuilt at open
    PDDocOldVersion = 0x40          // saved as a version older than the one read
};

// Save flags of PDDocSaveParamsRec.
enum : ASInt32 {
    PDSaveFull = 0x01,
    PDSaveCopy = 0x02,            // write a copy; the document keeps its file
    PDSaveLinearized = 0x04,
    PDSaveCollectGarbage = 0x20
};

// Parameters of PDDocSaveWithParams. Unused fields are zero.
struct PDDocSaveParamsRec {
    ASSize_t size;          // sizeof(PDDocSaveParamsRec)
    ASInt32 saveFlags;      // PDSave... flags
    ASPathName newPath;     // target; null saves to the document's own file
    ASFileSys fileSys;      // file system of newPath; null is the default one
    ASInt32 major;          // PDF version to write; 0 and 0 keep the document's
    ASInt32 minor;
};
typedef PDDocSaveParamsRec* PDDocSaveParams;

// Length of a password of the Standard security handler, without its zero.
constexpr ASInt32 StdPassword_LENGTH = 32;

// Encryption methods of the Standard security data.
enum : ASInt32 {
    StdEncryptMethodNone = 0,
    StdEncryptMethodRC4 = 2,      // RC4 (crypt filters /V2 at revision 4)
    StdEncryptMethodAESV2 = 6,    // AES-128 (crypt filter /AESV2)
    StdEncryptMethodAESV3 = 7     // AES-256 (revision 6; read only)
};

// Security data of the "Standard" crypt handler. PDDocNewSecurityData gives
// revision 3, method 2, key length 16, no passwords and no permissions.
// PDDocGetSecurityData gives the document's current data (for a document
// read from an encrypted file: its revision, method, key length and /P; the
// password fields hold nothing).
struct StdSecurityDataRec {
    ASSize_t size;                          // sizeof(StdSecurityDataRec)
    ASBool newUserPW;                       // userPW is to be used
    ASBool hasUserPW;                       // a user password is set
    char userPW[StdPassword_LENGTH + 1];    // zero-terminated
    ASBool newOwnerPW;
    ASBool hasOwnerPW;
    char ownerPW[StdPassword_LENGTH + 1];
    ASInt32 perms;                          // PDF /P bits as written
    ASInt32 keyLength;                      // in bytes: 16 (5 at revision 2)
    ASInt32 revision;                       // 2, 3 or 4 to write (6 read only)
    ASBool encryptMetadata;
    ASInt32 encryptMethod;                  // StdEncryptMethod...
};
typedef StdSecurityDataRec* StdSecurityData;

// The bits of `perms` (PDF /P) that say what readers may do.
enum : ASInt32 {
    StdPermPrint = 0x4,         // print (at low quality without StdPermPrintHigh)
    StdPermModify = 0x8,        // change the document
    StdPermCopy = 0x10,         // copy text and pictures
    StdPermAnnotate = 0x20,     // add and change comments
    StdPermSaveAs = 0x40,       // save the document under another name
    StdPermFillIn = 0x100,      // fill in forms and sign
    StdPermAccessible = 0x200,  // take out text for screen readers
    StdPermAssemble = 0x400,    // insert, delete and rotate pages
    StdPermPrintHigh = 0x800    // print at full quality
};

// Permission requests (PDDocPermRequest): objects, operations and answers.
typedef ASInt32 PDPermReqObj;
typedef ASInt32 PDPermReqOpr;
typedef ASInt16 PDPermReqStatus;
enum : PDPermReqObj {
    PDPermReqObjDoc = 1,
    PDPermReqObjPage = 2,
    PDPermReqObjLink = 3,
    PDPermReqObjBookmark = 4,
    PDPermReqObjThumbnail = 5,
    PDPermReqObjAnnot = 6,
    PDPermReqObjForm = 7,
    PDPermReqObjSignature = 8,
    PDPermReqObjEF = 9
};
enum : PDPermReqOpr {
    PDPermReqOprAll = 1,
    PDPermReqOprCreate = 2,
    PDPermReqOprDelete = 3,
    PDPermReqOprModify = 4,
    PDPermReqOprCopy = 5,
    PDPermReqOprAccessible = 6,
    PDPermReqOprSelect = 7,
    PDPermReqOprOpen = 8,
    PDPermReqOprSecure = 9,
    PDPermReqOprPrintHigh = 10,
    PDPermReqOprPrintLow = 11,
    PDPermReqOprFillIn = 12,
    PDPermReqOprRotate = 13,
    PDPermReqOprCrop = 14,
    PDPermReqOprSummarize = 15,
    PDPermReqOprInsert = 16,
    PDPermReqOprReplace = 17,
    PDPermReqOprReorder = 18,
    PDPermReqOprFullSave = 19,
    PDPermReqOprImport = 20,
    PDPermReqOprExport = 21,
    PDPermReqOprAny = 22,
    PDPermReqOprSubmitStandalone = 24,
    PDPermReqOprSpawnTemplate = 25,
    PDPermReqOprOnline = 26,
    PDPermReqOprSummaryView = 27,
    PDPermReqOprPlaintextBarcode = 28
};
enum : PDPermReqStatus {
    PDPermReqDenied = -1,
    PDPermReqGranted = 0,
    PDPermReqUnknownObject = 1,
    PDPermReqUnknownOperation = 2,
    PDPermReqOperationNA = 3,
    PDPermReqPending = 4
};

// Parameters of CosDocOpenWithParams: a file opened as a Cos document alone.
struct CosDocOpenParamsRec {
    ASSize_t size;          // sizeof(CosDocOpenParamsRec)
    ASInt32 openFlags;      // CosDocOpen... flags
    ASFileSys fileSys;      // null is the default file system
    ASPathName pathName;
    const char* headerString;   // unused by this host: files begin with "%PDF-"
};
typedef CosDocOpenParamsRec* CosDocOpenParams;
enum : ASInt32 {
    CosDocOpenDoRepair = 0x01
};

#endif  // SDK_PDTYPES_H
