// Cabinets: keyed collections of values owned by the host.
#ifndef SDK_ASCAB_H
#define SDK_ASCAB_H

#include "sdk/ASTypes.h"

// Kind of a cabinet value.
typedef ASInt32 ASCabValueType;
enum : ASCabValueType {
    kASValueUnknown = 0,   // no such key
    kASValueInteger = 1,
    kASValueBool = 2,
    kASValueString = 3,
    kASValuePointer = 4,
    kASValueCabinet = 5,
    kASValueNull = 6,
    kASValueText = 7
};

// Called when a cabinet lets go of a pointer it owns.
typedef void (*ASCabPointerDestroyProc)(void* value);

// One entry of ASCabFromEntryList; a list ends with an entry whose key is
// null. Integer and bool values are in intValue, strings in strValue
// (copied).
struct ASCabEntryRec {
    const char* key;
    ASCabValueType type;
    ASInt32 intValue;
    const char* strValue;
};

// Actions of ASCabMunge(theCab, keyCab, action).
enum : ASInt32 {
    kASCabMungeRemove = 1,   // remove from theCab every key keyCab holds
    kASCabMungeKeep = 2,     // keep in theCab only the keys keyCab holds
    kASCabMungeReplace = 3,  // replace in theCab the values of keys both hold
    kASCabMungeCopy = 4      // copy every entry of keyCab into theCab, replacing
};

#endif  // SDK_ASCAB_H
