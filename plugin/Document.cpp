/*
 * Moves a document's protection settings between the object's fields, a dictionary in the PDF
 * catalog and a property map. Reading and testing both go through ReadPlimoDict, which walks down
 * from the catalog and gives a null object when a level above the last is not a dictionary;
 * writing builds a new pair of dictionaries and hangs it in the catalog last. PdDoc must refer to
 * an open host document before the dictionary methods are called, while the property map methods
 * use the fields alone.
 */
#include "plugin/Document.h"

#include "plugin/AcrobatHelper.h"
#include "plugin/Atoms.h"
#include "sdk/PIHeaders.h"

namespace {

// Capacities of the two dictionaries of the settings dictionary.
constexpr ASTArraySize kOuterCapacity = 1;
constexpr ASTArraySize kInnerCapacity = 20;

// The version from which "SNP" is written and read.
constexpr std::uint32_t kFirstVersionWithSnp = 4;

const char kVersionKey[] = "Version";
const char kPermissionsKey[] = "Permissions";
const char kAcrobatVersionKey[] = "AcrobatVersion";
const char kDontShowKey[] = "DontShowDefaultPwdDlg";

bool IsDict(CosObj object)
{
    return AcrobatHelper::CosObjIsValid(object, CosDict);
}

CosObj CatalogOf(PDDoc doc)
{
    return CosDocGetRoot(PDDocGetCosDoc(doc));
}

}  // namespace

Document::Document(PDDoc doc) : PdDoc(doc) {}

Document::~Document() = default;

Document::Document(const Document& other) = default;

Document& Document::operator=(const Document& other)
{
    if (this == &other)
        return *this;
    Version = other.Version;
    Permissions = other.Permissions;
    PdDoc = other.PdDoc;
    AcrobatVersion = other.AcrobatVersion;
    DontShowDefaultPwdDlg = other.DontShowDefaultPwdDlg;
    LastError.Assign(other.LastError);
    return *this;
}

void Document::DetermineDocumentVersion()
{
    Version = 6;
}

CosObj Document::ReadPlimoDict(PDDoc doc)
{
    const CosObj catalog = CatalogOf(doc);
    if (!IsDict(catalog))
        return CosNewNull();
    const CosObj outer = CosDictGet(catalog, Atoms::VEXASecurity);
    if (!IsDict(outer))
        return CosNewNull();
    return CosDictGet(outer, Atoms::Plimo);
}

bool Document::HasVexaSecurity() const
{
    return IsDict(ReadPlimoDict(PdDoc));
}

bool Document::ReadVexaSecurity()
{
    const CosObj settings = ReadPlimoDict(PdDoc);
    if (!IsDict(settings))
        return false;
    // The casts keep all 32 bits: a stored -4 is read as 0xFFFFFFFC, and StoreInteger writes that
    // value as -4 again, so the permission flags survive the signed integer type.
    Version = static_cast<std::uint32_t>(ReadInteger(settings, Atoms::V_Version));
    Permissions = static_cast<std::uint32_t>(ReadInteger(settings, Atoms::Perms));
    if (Version >= kFirstVersionWithSnp) {
        // Cleared first, so that a missing or non-boolean entry means false; below version 4 the
        // field keeps its earlier value.
        DontShowDefaultPwdDlg = false;
        const CosObj snp = CosDictGet(settings, Atoms::SNP_ShowNoPassword);
        if (AcrobatHelper::CosObjIsValid(snp, CosBoolean))
            DontShowDefaultPwdDlg = CosBooleanValue(snp) != 0;
    }
    return true;
}

bool Document::StoreVexaSecurity()
{
    const CosDoc cosDoc = PDDocGetCosDoc(PdDoc);
    const CosObj catalog = CosDocGetRoot(cosDoc);
    if (!IsDict(catalog))
        return false;
    // Both dictionaries are filled before the catalog is touched, so a host error raised while
    // building them leaves the former entry in place.
    const CosObj outer = CosNewDict(cosDoc, false, kOuterCapacity);
    const CosObj inner = CosNewDict(cosDoc, false, kInnerCapacity);
    StoreInteger(cosDoc, inner, Atoms::V_Version, Version);
    StoreInteger(cosDoc, inner, Atoms::Perms, Permissions);
    // False is left out, because the reader takes a missing entry as false.
    if (Version >= kFirstVersionWithSnp && DontShowDefaultPwdDlg)
        StoreBoolean(cosDoc, inner, Atoms::SNP_ShowNoPassword, true);
    CosDictPut(outer, Atoms::Plimo, inner);
    CosDictPut(catalog, Atoms::VEXASecurity, outer);
    return true;
}

std::int32_t Document::ReadInteger(CosObj dict, ASAtom key) const
{
    return CosIntegerValue(CosDictGet(dict, key));
}

bool Document::ReadBoolean(CosObj dict, ASAtom key) const
{
    return CosBooleanValue(CosDictGet(dict, key)) != 0;
}

void Document::StoreInteger(CosDoc cosDoc, CosObj dict, ASAtom key, std::uint32_t value) const
{
    CosDictPut(dict, key, CosNewInteger(cosDoc, false, static_cast<ASInt32>(value)));
}

void Document::StoreBoolean(CosDoc cosDoc, CosObj dict, ASAtom key, bool value) const
{
    CosDictPut(dict, key, CosNewBoolean(cosDoc, false, value));
}

void Document::StoreString(CosDoc cosDoc, CosObj dict, ASAtom key,
                           const vbs::StringBase<char>& text) const
{
    CosDictPut(dict, key,
               CosNewString(cosDoc, false, text.data(), static_cast<ASTArraySize>(text.size())));
}

void Document::CopyToProperties(PropertyMap& properties) const
{
    // Indexing creates an entry that is missing, so the map needs no preparation.
    properties[kVersionKey].SetUInt32(Version);
    properties[kPermissionsKey].SetUInt32(Permissions);
    properties[kAcrobatVersionKey].SetUInt32(AcrobatVersion);
    properties[kDontShowKey].SetBool(DontShowDefaultPwdDlg);
}

bool Document::CopyFromProperties(const PropertyMap& properties)
{
    // Keys come in byte order: AcrobatVersion, DontShowDefaultPwdDlg, Permissions, Version. When
    // Permissions has the wrong kind, the first two are already set and Version is not.
    for (const auto& entry : properties) {
        const vbs::StringBase<char>& key = entry.first;
        if (key == kVersionKey)
            Version = entry.second.GetUInt32();
        else if (key == kPermissionsKey)
            Permissions = entry.second.GetUInt32();
        else if (key == kAcrobatVersionKey)
            AcrobatVersion = entry.second.GetUInt32();
        else if (key == kDontShowKey)
            DontShowDefaultPwdDlg = entry.second.GetBool();
    }
    return true;
}

vbs::StringBase<char>& Document::Trim(vbs::StringBase<char>& text)
{
    // Built once, at the first call, and shared by later ones.
    static const vbs::StringBase<char> kBlanks(" \t");
    text.TrimLeft(kBlanks);
    text.TrimRight(kBlanks);
    return text;
}
