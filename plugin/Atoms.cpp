/*
 * Holds atoms that the plug-in shares between its parts and that stay null until Init interns
 * their texts with the host.
 */
#include "plugin/Atoms.h"

#include "sdk/PIHeaders.h"

ASAtom Atoms::VEXASecurity = ASAtomNull;
ASAtom Atoms::Plimo = ASAtomNull;
ASAtom Atoms::V_Version = ASAtomNull;
ASAtom Atoms::Perms = ASAtomNull;
ASAtom Atoms::SNP_ShowNoPassword = ASAtomNull;
ASAtom Atoms::Standard = ASAtomNull;
ASAtom Atoms::endDialogGroup = ASAtomNull;
ASAtom Atoms::VEXAPlimoPDF_save = ASAtomNull;
ASAtom Atoms::VEXAPlimoPDF = ASAtomNull;

// The host gives equal texts the same atom, so a second call would leave the values unchanged, and
// code may compare atoms instead of strings.
void Atoms::Init()
{
    VEXASecurity = ASAtomFromString("VEXASecurity");
    Plimo = ASAtomFromString("Plimo");
    V_Version = ASAtomFromString("V");
    Perms = ASAtomFromString("Perms");
    SNP_ShowNoPassword = ASAtomFromString("SNP");
    Standard = ASAtomFromString("Standard");
    endDialogGroup = ASAtomFromString("endDialogGroup");
    VEXAPlimoPDF_save = ASAtomFromString("VEXA:PlimoPDF_save");
    VEXAPlimoPDF = ASAtomFromString("VEXA:PlimoPDF");
}
