// The plug-in's host atoms.
#ifndef PLUGIN_ATOMS_H
#define PLUGIN_ATOMS_H

#include "sdk/ASTypes.h"

// Interned texts used with the host. Every atom is ASAtomNull until Init.
class Atoms {
public:
    static ASAtom VEXASecurity;        // "VEXASecurity": the settings dictionary's key
    static ASAtom Plimo;               // "Plimo"
    static ASAtom V_Version;           // "V"
    static ASAtom Perms;               // "Perms"
    static ASAtom SNP_ShowNoPassword;  // "SNP"
    static ASAtom Standard;            // "Standard": the security handler
    static ASAtom endDialogGroup;      // "endDialogGroup"
    static ASAtom VEXAPlimoPDF_save;   // "VEXA:PlimoPDF_save": the tool button's name
    static ASAtom VEXAPlimoPDF;        // "VEXA:PlimoPDF": the extension name

    // Interns every text above, in this order, through the "Core" table.
    // Needs the host tables (after setup).
    static void Init();
};

#endif  // PLUGIN_ATOMS_H
