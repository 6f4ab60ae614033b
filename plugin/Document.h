// The protection settings of one PDF document, with their two other forms:
// the settings dictionary in the document's catalog and the property map of
// task and batch parameters.
#ifndef PLUGIN_DOCUMENT_H
#define PLUGIN_DOCUMENT_H

#include "base/StringBase.h"
#include "base/Variant.h"
#include "sdk/ASTypes.h"

#include <cstdint>
#include <map>

// The name-to-value form of the settings, ordered by the names' bytes. Keys
// that Document knows: "Version", "Permissions", "AcrobatVersion" (unsigned
// 32-bit numbers) and "DontShowDefaultPwdDlg" (a boolean); others are ignored.
using PropertyMap = std::map<vbs::StringBase<char>, vbs::BaseVariant<vbs::CheckPolicyException>>;

// The settings dictionary: catalog entry "VEXASecurity", a dictionary that
// holds one entry "Plimo", the dictionary of "V" (integer), "Perms" (integer)
// and, from version 4 on and only when true, "SNP" (boolean). All objects are
// direct. Copied by assignment; refers to its host document without owning it.
// Host main thread only; host errors of the Cos calls pass to the caller's
// host exception frame.
class Document {
public:
    // The defaults: Version 0, Permissions 0, AcrobatVersion 7,
    // DontShowDefaultPwdDlg false, LastError empty; `doc` may be null (the
    // default also serves the document map's element access).
    explicit Document(PDDoc doc = nullptr);
    ~Document();
    // Copies every field, PdDoc and LastError included.
    Document(const Document& other);
    Document& operator=(const Document& other);

    // ---- Settings version -------------------------------------------------
    // Sets Version to 6, the only version this system writes.
    void DetermineDocumentVersion();

    // ---- Settings dictionary (of the host document PdDoc) -------------------
    // True when the catalog is a dictionary whose "VEXASecurity" is a
    // dictionary whose "Plimo" is a dictionary.
    bool HasVexaSecurity() const;
    // Reads "V" and "Perms" (no type test: the host's integer value) and, when
    // the version read is 4 or more, DontShowDefaultPwdDlg = ("SNP" is a
    // boolean true). False, and nothing changed, without the dictionary.
    bool ReadVexaSecurity();
    // Replaces the catalog's "VEXASecurity" by a new settings dictionary made
    // from the fields. False, and nothing written, when the catalog is not a
    // dictionary. Marks nothing for saving.
    bool StoreVexaSecurity();
    // The "Plimo" entry of the catalog's "VEXASecurity", of whatever type; a
    // null object when it, the catalog or "VEXASecurity" is missing or the
    // latter two are not dictionaries.
    static CosObj ReadPlimoDict(PDDoc doc);

    // ---- Typed entries (primitives of the reader and the writer) ----------
    std::int32_t ReadInteger(CosObj dict, ASAtom key) const;
    // True when the host's boolean value of the entry is not false.
    bool ReadBoolean(CosObj dict, ASAtom key) const;
    // Each puts a new direct object under `key` into `dict`.
    void StoreInteger(CosDoc cosDoc, CosObj dict, ASAtom key, std::uint32_t value) const;
    void StoreBoolean(CosDoc cosDoc, CosObj dict, ASAtom key, bool value) const;
    void StoreString(CosDoc cosDoc, CosObj dict, ASAtom key, const vbs::StringBase<char>& text) const;

    // ---- Property map ---------------------------------------------------------
    // Writes Version, Permissions, AcrobatVersion and DontShowDefaultPwdDlg
    // under their keys, replacing values of another kind; other entries stay.
    void CopyToProperties(PropertyMap& properties) const;
    // Takes the values of the known keys in key order. A value of the wrong
    // kind throws vbs::Exception 1000; fields taken before it keep their new
    // values. True when every entry was taken (always with the known keys).
    bool CopyFromProperties(const PropertyMap& properties);

    // ---- Text helper ------------------------------------------------------------
    // Removes leading and trailing blanks and tabs; returns `text`.
    static vbs::StringBase<char>& Trim(vbs::StringBase<char>& text);

    // ---- Fields -------------------------------------------------------------------
    std::uint32_t Version = 0;        // settings format version; 6 is written
    std::uint32_t Permissions = 0;    // the Standard security handler's permission flags
    PDDoc PdDoc = nullptr;            // the host document; not owned; may be null
    std::uint32_t AcrobatVersion = 7; // compatibility level 5, 6 or 7
    bool DontShowDefaultPwdDlg = false;  // no host password dialog when the plug-in cannot open it
    vbs::StringBase<char> LastError;  // why the last property was refused
};

#endif  // PLUGIN_DOCUMENT_H
