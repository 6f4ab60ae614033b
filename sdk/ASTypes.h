// Base types of the host interface: integers, booleans, atoms, error codes,
// versions, function tables, callbacks and the opaque handles of host objects.
// Every layout here is shared by the host and its plug-ins.
#ifndef SDK_ASTYPES_H
#define SDK_ASTYPES_H

#include <cstddef>
#include <cstdint>

// Symbols that cross the host/plug-in boundary keep default visibility even
// when a plug-in is built with hidden symbols.
#define AS_EXPORT __attribute__((visibility("default")))

typedef int8_t ASInt8;
typedef uint8_t ASUns8;
typedef int16_t ASInt16;
typedef uint16_t ASUns16;
typedef int32_t ASInt32;
typedef uint32_t ASUns32;
typedef int64_t ASInt64;
typedef uint64_t ASUns64;
typedef size_t ASSize_t;
typedef ASInt32 ASTArraySize;
typedef ASUns8 ASByte;

// Host boolean: 0 false, anything else true.
typedef ASUns16 ASBool;
enum : ASBool { ASFalse = 0, ASTrue = 1 };

// Interned text. The same text always gives the same atom; ASAtomNull is no atom.
typedef ASUns16 ASAtom;
constexpr ASAtom ASAtomNull = 0;

// Host error code (see the host's error table, ASGetErrorString); 0 is no error.
typedef ASInt32 ASErrorCode;
constexpr ASErrorCode ASNoError = 0;

// Version of a host function table, major in the high 16 bits.
typedef ASUns32 ASVersion;
constexpr ASVersion HFT_NO_VERSION = 0xFFFFFFFFu;

// A host function table: an array of entries indexed by selector. Entries are
// read at every call, so a replaced entry takes effect at once.
typedef void* HFTEntry;
typedef HFTEntry* HFT;

// A callable handle made from a plug-in procedure (ASCallbackCreate). It is
// the procedure's address and may be stored in a table as an entry.
typedef void* ASCallback;

// Identity of a loaded extension (plug-in), handed over at setup.
typedef struct _t_ASExtension* ASExtension;

// Opaque handles of host objects (AcroSupport, ASExtra, PDModel).
typedef struct _t_ASText* ASText;
typedef struct _t_ASPathName* ASPathName;
typedef struct _t_ASFileSys* ASFileSys;
typedef struct _t_ASFile* ASFile;
typedef struct _t_ASStm* ASStm;
typedef struct _t_ASCab* ASCab;
typedef struct _t_ASPlatformPath* ASPlatformPath;
typedef struct _t_PDDoc* PDDoc;
typedef struct _t_CosDoc* CosDoc;
typedef struct _t_PDFileSpec* PDFileSpec;

// Size of a file or an offset in it.
typedef ASInt64 ASFilePos64;
typedef ASInt32 ASFilePos;
typedef ASInt32 ASFileMode;

// Host encoding of 8-bit texts (PDGetHostEncoding). This host uses UTF-8.
typedef ASInt32 ASHostEncoding;
constexpr ASHostEncoding kASHostEncodingUTF8 = 65001;
constexpr ASHostEncoding kASHostEncodingLatin1 = 28591;

// Unicode formats of ASTextSetUnicode / ASTextGetUnicodeCopy.
typedef ASInt32 ASUnicodeFormat;
enum : ASUnicodeFormat { kUTF16BigEndian = 0, kUTF16HostEndian = 1, kUTF8 = 2, kUTF32BigEndian = 3, kUTF32HostEndian = 4 };

// A Cos object: a handle into its document's object arena. A zero id is the
// null object; CosNewNull gives it.
struct CosObj {
    CosDoc doc;   // owning Cos document, null for the null object
    ASUns32 id;   // arena index, 0 for the null object
};

// Cos types as CosObjGetType gives them.
typedef ASInt32 CosType;
enum : CosType {
    CosNull = 0,
    CosInteger = 1,
    CosFixed = 2,      // real
    CosBoolean = 3,
    CosName = 4,
    CosString = 5,
    CosDict = 6,
    CosArray = 7,
    CosStream = 8
};

// An action of a document (a Cos dictionary).
typedef CosObj PDAction;

#endif  // SDK_ASTYPES_H
