// The host's atom table.
#ifndef HOST_CORE_ATOMS_H
#define HOST_CORE_ATOMS_H

#include "sdk/ASTypes.h"

#include <string>

namespace acrohost {

// The atom of a text, interned on first use; the same text always gives the
// same atom. Raises kErrNoMemory when the table is full.
ASAtom AtomFromString(const char* text);
// ASAtomNull when the text was never interned.
ASAtom AtomIfExists(const char* text);
// The text of an atom; an empty text for ASAtomNull or an unknown atom. The
// pointer stays valid for the life of the host.
const char* AtomText(ASAtom atom);

}  // namespace acrohost

#endif  // HOST_CORE_ATOMS_H
