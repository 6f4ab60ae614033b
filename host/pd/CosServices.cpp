// The Cos layer: handles into a per-document object arena, and the "Cos"
// table.
#include "host/pd/DocInternal.h"

#include "host/core/Atoms.h"
#include "host/core/HostError.h"
#include "host/core/HostObjects.h"
#include "host/core/HostServices.h"
#include "host/core/HostTables.h"

#include <set>

namespace acrohost {

namespace {

// Cos documents opened alone (CosDocOpenWithParams).
std::set<CosDoc>& AloneDocs()
{
    // A document is in this set from CosDocOpenWithParamsEntry until CosDocCloseEntry. The set
    // holds raw owning pointers, and CosDocument accepts a document that has no PDDoc by its
    // membership here.
    static std::set<CosDoc> docs;
    return docs;
}

// qpdf spells names with their leading slash, so the atom "Type" becomes the key "/Type".
// CosNameValueEntry does the reverse.
std::string KeyName(ASAtom key)
{
    const std::string text = AtomText(key);
    if (text.empty())
        Raise(kErrBadParameter, "an empty dictionary key");
    return "/" + text;
}

// The null handle also ends in kErrCosType, because ObjectOf turns it into a null object. So does
// a stream, which qpdf does not count as a dictionary.
QPDFObjectHandle Dictionary(CosObj obj)
{
    QPDFObjectHandle dict = ObjectOf(obj);
    if (!dict.isDictionary())
        Raise(kErrCosType, "not a dictionary");
    return dict;
}

// As with Dictionary, the null handle fails here with kErrCosType and not with a bad handle error.
QPDFObjectHandle Array(CosObj obj)
{
    QPDFObjectHandle array = ObjectOf(obj);
    if (!array.isArray())
        Raise(kErrCosType, "not an array");
    return array;
}

// The handle is checked by CosDocument before its lock state is read. Creating objects goes
// through here; the entries that change a container make the same check themselves, since they
// start from an object and not from a document.
_t_CosDoc& WritableDoc(CosDoc doc)
{
    _t_CosDoc& cos = CosDocument(doc);
    if (cos.locked)
        Raise(kErrDocLocked, cos.path);
    return cos;
}

// The object gets an arena entry without a parent. A direct one stays unattached until a put entry
// stores it and Adopt records its place.
CosObj NewObject(CosDoc doc, ASBool indirect, QPDFObjectHandle object)
{
    _t_CosDoc& cos = WritableDoc(doc);
    // The handle that qpdf returns is a reference with an object number, so MakeCosObj files it
    // under that number instead of treating it as a direct object.
    if (indirect)
        object = cos.qpdf->makeIndirectObject(object);
    return MakeCosObj(cos, object);
}

// A value to store into a container of cos: from the same document, or a
// direct value of none.
QPDFObjectHandle StorableValue(_t_CosDoc& cos, CosObj value)
{
    // The null handle carries no document, so it must be handled before DocOfObj, which raises for
    // it.
    if (value.id == 0)
        return QPDFObjectHandle::newNull();
    _t_CosDoc& valueDoc = DocOfObj(value);
    // An object number has a meaning only within its own qpdf document, so a handle from another
    // one cannot be stored, not even a direct value.
    if (&valueDoc != &cos)
        Raise(kErrBadCosObj, "a value of another document");
    return ObjectOf(value);
}

// Records where a direct value was stored, so that RebindArena can find it again. For example, a
// new dictionary with id 7 put under "/A" of id 3 gets parent 3, key "/A" and index -1.
void Adopt(_t_CosDoc& cos, CosObj value, ASUns32 parent, const std::string& key, int index)
{
    if (value.id == 0 || value.id >= cos.arena.size())
        return;
    ArenaEntry& entry = cos.arena[value.id];
    // Indirect objects are found by number and need no parent. A value that already has a parent
    // keeps its first place, even when it is stored a second time elsewhere.
    if (entry.objGen.isIndirect() || entry.parent != 0)
        return;
    entry.parent = parent;
    entry.key = key;
    entry.index = index;
}

// ---- entries ----

CosType CosGetType(CosObj obj)
{
    // The null handle has no document to look in, so it is answered before any lookup.
    if (obj.id == 0)
        return CosNull;
    QPDFObjectHandle object = ObjectOf(obj);
    // qpdf resolves a reference first, so an indirect object reports the type of what it points
    // to. Kinds without a case below read as CosNull.
    switch (object.getTypeCode()) {
    case ::ot_integer:
        return CosInteger;
    case ::ot_real:
        return CosFixed;
    case ::ot_boolean:
        return CosBoolean;
    case ::ot_name:
        return CosName;
    case ::ot_string:
        return CosString;
    case ::ot_dictionary:
        return CosDict;
    case ::ot_array:
        return CosArray;
    case ::ot_stream:
        return CosStream;
    default:
        return CosNull;
    }
}

ASBool CosEqual(CosObj obj1, CosObj obj2)
{
    // A null handle equals only another null handle; the document pointer beside id 0 is not
    // compared.
    if (obj1.id == 0 || obj2.id == 0)
        return obj1.id == obj2.id ? ASTrue : ASFalse;
    if (obj1.doc != obj2.doc)
        return ASFalse;
    QPDFObjectHandle a = ObjectOf(obj1);
    QPDFObjectHandle b = ObjectOf(obj2);
    // When either side is indirect, identity decides and not content. A direct object has no
    // object number, so it never equals an indirect one, even with the same value.
    if (a.isIndirect() || b.isIndirect())
        return a.getObjGen() == b.getObjGen() ? ASTrue : ASFalse;
    // Direct objects are equal when they are one object or when they are written out alike, so two
    // separate arrays [1 2] compare equal. The cheap test comes first to save the writing out.
    return a.isSameObjectAs(b) || a.unparse() == b.unparse() ? ASTrue : ASFalse;
}

ASBool CosIsIndirect(CosObj obj)
{
    return obj.id != 0 && ObjectOf(obj).isIndirect() ? ASTrue : ASFalse;
}

// The null handle yields a null document here, where DocOfObj would raise.
CosDoc CosGetDoc(CosObj obj)
{
    return obj.id == 0 ? nullptr : &DocOfObj(obj);
}

// Works on a locked document too, because it asks CosDocument and not WritableDoc. A trailer
// without the key gives the null handle.
CosObj CosDocGetRootEntry(CosDoc doc)
{
    _t_CosDoc& cos = CosDocument(doc);
    QPDFObjectHandle root = cos.qpdf->getTrailer().getKey("/Root");
    if (root.isNull())
        return CosObj{nullptr, 0};
    return MakeCosObj(cos, root);
}

CosObj CosDocGetInfoDictEntry(CosDoc doc)
{
    _t_CosDoc& cos = CosDocument(doc);
    QPDFObjectHandle info = cos.qpdf->getTrailer().getKey("/Info");
    if (info.isNull())
        return CosObj{nullptr, 0};
    return MakeCosObj(cos, info);
}

// A missing key and a key whose value is null give the same answer, the null handle.
CosObj CosDictGetEntry(CosObj dict, ASAtom key)
{
    QPDFObjectHandle d = Dictionary(dict);
    const std::string name = KeyName(key);
    QPDFObjectHandle value = d.getKey(name);
    if (value.isNull())
        return CosObj{nullptr, 0};
    // The parent id and key let MakeCosObj return the same handle each time the same direct value
    // is asked for, and let RebindArena fetch it again.
    return MakeCosObj(DocOfObj(dict), value, dict.id, name);
}

// DocOfObj runs first, so a null container raises kErrBadCosObj, and a locked document is refused
// before the type of the container is looked at.
void CosDictPutEntry(CosObj dict, ASAtom key, CosObj value)
{
    _t_CosDoc& cos = DocOfObj(dict);
    if (cos.locked)
        Raise(kErrDocLocked, cos.path);
    QPDFObjectHandle d = Dictionary(dict);
    const std::string name = KeyName(key);
    // StorableValue runs before replaceKey, so a refused value leaves the dictionary unchanged.
    // Adopt follows only once the value is in place.
    d.replaceKey(name, StorableValue(cos, value));
    Adopt(cos, value, dict.id, name, -1);
    // A Cos document opened alone has no PDDoc and therefore no flags to mark.
    if (cos.pdDoc != nullptr)
        cos.pdDoc->flags |= PDDocNeedsSave;
}

// Removing a key that is not there is no error. The lock check comes before the type check, as in
// CosDictPutEntry.
void CosDictRemoveEntry(CosObj dict, ASAtom key)
{
    _t_CosDoc& cos = DocOfObj(dict);
    if (cos.locked)
        Raise(kErrDocLocked, cos.path);
    Dictionary(dict).removeKey(KeyName(key));
    if (cos.pdDoc != nullptr)
        cos.pdDoc->flags |= PDDocNeedsSave;
}

// qpdf counts a key with a null value as absent, which agrees with CosDictGetEntry returning the
// null handle for it.
ASBool CosDictKnownEntry(CosObj dict, ASAtom key)
{
    return Dictionary(dict).hasKey(KeyName(key)) ? ASTrue : ASFalse;
}

// Needs no document, since id 0 stands for null everywhere in this unit.
CosObj CosNewNullEntry()
{
    return CosObj{nullptr, 0};
}

CosObj CosNewIntegerEntry(CosDoc doc, ASBool indirect, ASInt32 value)
{
    return NewObject(doc, indirect, QPDFObjectHandle::newInteger(value));
}

CosObj CosNewBooleanEntry(CosDoc doc, ASBool indirect, ASBool value)
{
    return NewObject(doc, indirect, QPDFObjectHandle::newBool(value != 0));
}

CosObj CosNewStringEntry(CosDoc doc, ASBool indirect, const char* str, ASTArraySize nBytes)
{
    // A null pointer is accepted with a length of 0 or less and gives an empty string.
    if (str == nullptr && nBytes > 0)
        Raise(kErrBadParameter, "a null string");
    // The length is passed explicitly, so zero bytes inside the string are kept. A negative length
    // counts as 0.
    return NewObject(doc, indirect,
                     QPDFObjectHandle::newString(std::string(str != nullptr ? str : "", nBytes > 0 ? nBytes : 0)));
}

CosObj CosNewNameEntry(CosDoc doc, ASBool indirect, ASAtom name)
{
    return NewObject(doc, indirect, QPDFObjectHandle::newName(KeyName(name)));
}

// The size argument is ignored: a qpdf dictionary grows as keys are added. The same holds for
// CosNewArrayEntry.
CosObj CosNewDictEntry(CosDoc doc, ASBool indirect, ASTArraySize)
{
    return NewObject(doc, indirect, QPDFObjectHandle::newDictionary());
}

CosObj CosNewArrayEntry(CosDoc doc, ASBool indirect, ASTArraySize)
{
    return NewObject(doc, indirect, QPDFObjectHandle::newArray());
}

ASInt32 CosIntegerValueEntry(CosObj obj)
{
    QPDFObjectHandle object = ObjectOf(obj);
    // qpdf limits an integer beyond the range of int to the nearest end of that range.
    if (object.isInteger())
        return object.getIntValueAsInt();
    // The cast drops the fraction toward zero: 3.9 gives 3 and -3.9 gives -3.
    if (object.isReal())
        return static_cast<ASInt32>(object.getNumericValue());
    Raise(kErrCosType, "not a number");
}

ASBool CosBooleanValueEntry(CosObj obj)
{
    QPDFObjectHandle object = ObjectOf(obj);
    if (!object.isBool())
        Raise(kErrCosType, "not a boolean");
    return object.getBoolValue() ? ASTrue : ASFalse;
}

// The bytes are the raw string value and may contain zeros, so a caller that needs all of them
// must use nBytes; nBytes itself may be null.
const char* CosStringValueEntry(CosObj obj, ASTArraySize* nBytes)
{
    _t_CosDoc& cos = DocOfObj(obj);
    QPDFObjectHandle object = ObjectOf(obj);
    if (!object.isString())
        Raise(kErrCosType, "not a string");
    // Kept with the arena entry so that the bytes outlive this call.
    ArenaEntry& entry = cos.arena[obj.id];
    entry.stringValue = object.getStringValue();
    if (nBytes != nullptr)
        *nBytes = static_cast<ASTArraySize>(entry.stringValue.size());
    return entry.stringValue.c_str();
}

ASAtom CosNameValueEntry(CosObj obj)
{
    QPDFObjectHandle object = ObjectOf(obj);
    if (!object.isName())
        Raise(kErrCosType, "not a name");
    // Drops the slash that qpdf keeps on names, so "/Standard" becomes the atom "Standard".
    return AtomFromString(object.getName().substr(1).c_str());
}

ASTArraySize CosArrayLengthEntry(CosObj array)
{
    return Array(array).getArrayNItems();
}

CosObj CosArrayGetEntry(CosObj array, ASTArraySize index)
{
    QPDFObjectHandle a = Array(array);
    // Reading outside the array is no error and gives the null handle, unlike the put and insert
    // entries, which raise kErrCosRange for a position they refuse.
    if (index < 0 || index >= a.getArrayNItems())
        return CosObj{nullptr, 0};
    QPDFObjectHandle value = a.getArrayItem(index);
    if (value.isNull())
        return CosObj{nullptr, 0};
    // The index stands in for the key; any index of 0 or more makes MakeCosObj treat the parent as
    // an array.
    return MakeCosObj(DocOfObj(array), value, array.id, std::string(), index);
}

void CosArrayPutEntry(CosObj array, ASTArraySize index, CosObj value)
{
    _t_CosDoc& cos = DocOfObj(array);
    if (cos.locked)
        Raise(kErrDocLocked, cos.path);
    QPDFObjectHandle a = Array(array);
    if (index < 0)
        Raise(kErrCosRange, std::to_string(index));
    // Writing past the end fills the gap with nulls. With 2 items and index 4, items 2, 3 and 4
    // are appended, and item 4 is then overwritten by the value.
    while (a.getArrayNItems() <= index)
        a.appendItem(QPDFObjectHandle::newNull());
    a.setArrayItem(index, StorableValue(cos, value));
    Adopt(cos, value, array.id, std::string(), index);
}

void CosArrayInsertEntry(CosObj array, ASTArraySize pos, CosObj value)
{
    _t_CosDoc& cos = DocOfObj(array);
    if (cos.locked)
        Raise(kErrDocLocked, cos.path);
    QPDFObjectHandle a = Array(array);
    // A position equal to the length is allowed and appends; anything beyond raises, with no
    // filling as in CosArrayPutEntry.
    if (pos < 0 || pos > a.getArrayNItems())
        Raise(kErrCosRange, std::to_string(pos));
    a.insertItem(pos, StorableValue(cos, value));
}

CosDoc CosDocOpenWithParamsEntry(CosDocOpenParams params)
{
    // A larger record than the known one is accepted, a smaller one is not, since its last fields
    // would lie outside it.
    if (params == nullptr || params->size < sizeof(CosDocOpenParamsRec))
        Raise(kErrBadParameter, "Cos open parameters");
    if (params->fileSys != nullptr && params->fileSys != DefaultFileSys())
        Raise(kErrBadParameter, "an unknown file system");
    const std::string path = PathText(params->pathName);
    auto cos = std::make_unique<_t_CosDoc>();
    bool needsPassword = false;
    bool repaired = false;
    // No password is given, so a file that needs one comes back locked instead of failing. The two
    // results are not reported to the caller.
    LoadCos(*cos, path, nullptr, false, (params->openFlags & CosDocOpenDoRepair) != 0, needsPassword, repaired);
    // Ownership leaves the unique_ptr only after loading worked, so an error raised by LoadCos
    // still frees the document.
    CosDoc doc = cos.release();
    AloneDocs().insert(doc);
    return doc;
}

void CosDocCloseEntry(CosDoc doc)
{
    // The Cos document of a PDDoc is a member of that object and was not allocated by itself, so
    // it must not be deleted here; the set tells the two kinds apart.
    if (doc == nullptr || AloneDocs().count(doc) == 0)
        Raise(kErrBadDoc, "not a Cos document opened alone");
    AloneDocs().erase(doc);
    delete doc;
}

void CosObjDestroyEntry(CosObj obj)
{
    if (obj.id == 0)
        return;
    _t_CosDoc& cos = DocOfObj(obj);
    QPDFObjectHandle object = ObjectOf(obj);
    // Only an indirect object can be destroyed: its number then holds null, so references to it
    // read as null. Direct objects, and any object of a locked document, are silently left alone.
    if (object.isIndirect() && !cos.locked)
        cos.qpdf->replaceObject(object.getObjGen(), QPDFObjectHandle::newNull());
}

double CosFloatValueEntry(CosObj obj)
{
    QPDFObjectHandle object = ObjectOf(obj);
    if (!object.isNumber())
        Raise(kErrCosType, "not a number");
    return object.getNumericValue();
}

// Keys with a null value are not counted, in step with CosDictKnownEntry.
ASTArraySize CosDictGetCountEntry(CosObj dict)
{
    return static_cast<ASTArraySize>(Dictionary(dict).getKeys().size());
}

}  // namespace

_t_CosDoc& CosDocument(CosDoc doc)
{
    if (doc == nullptr)
        Raise(kErrBadDoc, "a null Cos document");
    if (AloneDocs().count(doc) != 0)
        return *doc;
    // For the Cos document of a PDDoc, Doc raises unless that PDDoc is open, and the address must
    // be that of its own member.
    if (doc->pdDoc != nullptr && &Doc(doc->pdDoc).cos == doc)
        return *doc;
    Raise(kErrBadDoc, "an unknown Cos document");
}

// An id is an index into the arena, so it must be below the arena's size: with 5 entries, ids 1 to
// 4 pass. The null object has no document and is refused.
_t_CosDoc& DocOfObj(CosObj obj)
{
    if (obj.id == 0)
        Raise(kErrBadCosObj, "the null object");
    _t_CosDoc& cos = CosDocument(obj.doc);
    if (obj.id >= cos.arena.size())
        Raise(kErrBadCosObj, "object " + std::to_string(obj.id));
    return cos;
}

// The returned qpdf handle is a copy that shares the object, so changes made through it reach the
// document.
QPDFObjectHandle ObjectOf(CosObj obj)
{
    if (obj.id == 0)
        return QPDFObjectHandle::newNull();
    return DocOfObj(obj).arena[obj.id].object;
}

// Finds or creates the one handle of an object. Indirect objects are known by object number,
// whatever path led to them; direct ones by parent and place. A direct object without a parent
// gets a new entry on each call.
CosObj MakeCosObj(_t_CosDoc& cos, const QPDFObjectHandle& object, ASUns32 parent, const std::string& key, int index)
{
    if (object.isIndirect()) {
        auto it = cos.indirectIds.find(object.getObjGen());
        if (it != cos.indirectIds.end())
            return CosObj{&cos, it->second};
    } else if (parent != 0) {
        // Array places are spelled "#3" for index 3. Dictionary keys start with a slash, so the
        // two kinds cannot clash in the one map.
        const std::string childKey = index >= 0 ? "#" + std::to_string(index) : key;
        auto it = cos.childIds.find({parent, childKey});
        if (it != cos.childIds.end()) {
            // The place may hold another value since the handle was first given out, so the entry
            // is refreshed to what is there now.
            cos.arena[it->second].object = object;
            return CosObj{&cos, it->second};
        }
    }
    ArenaEntry entry;
    entry.object = object;
    if (object.isIndirect())
        entry.objGen = object.getObjGen();
    // An indirect object is found by number alone, so the container it was reached through is not
    // kept.
    entry.parent = object.isIndirect() ? 0 : parent;
    entry.key = key;
    entry.index = index;
    cos.arena.push_back(entry);
    // Entry 0 is the null object that every arena starts with, so the first real handle has id 1.
    const ASUns32 id = static_cast<ASUns32>(cos.arena.size() - 1);
    if (object.isIndirect())
        cos.indirectIds[entry.objGen] = id;
    else if (parent != 0)
        cos.childIds[{parent, index >= 0 ? "#" + std::to_string(index) : key}] = id;
    return CosObj{&cos, id};
}

// Needed once cos.qpdf has been replaced, as in Unlock: handles already given out keep their ids
// and point into the new document from then on.
void RebindArena(_t_CosDoc& cos)
{
    // Parents come before their children in the arena, so one pass serves.
    for (size_t i = 1; i < cos.arena.size(); ++i) {
        ArenaEntry& entry = cos.arena[i];
        if (entry.objGen.isIndirect()) {
            entry.object = cos.qpdf->getObject(entry.objGen);
        } else if (entry.parent != 0 && entry.parent < i) {
            QPDFObjectHandle parent = cos.arena[entry.parent].object;
            // A child whose place is gone becomes null: index 2 in an array that now has 2 items
            // fails this test. A direct object without a parent is not touched and keeps its
            // object.
            if (entry.index >= 0 && parent.isArray() && entry.index < parent.getArrayNItems())
                entry.object = parent.getArrayItem(entry.index);
            else if (entry.index < 0 && parent.isDictionary())
                entry.object = parent.getKey(entry.key);
            else
                entry.object = QPDFObjectHandle::newNull();
        }
    }
}

// The entry functions are local to this unit, so other code reaches them through the table. An
// entry's signature must match its table slot.
void InstallCosServices(HostTable& table)
{
    HOST_SET_ENTRY(table, CosObjGetType, &CosGetType);
    HOST_SET_ENTRY(table, CosObjEqual, &CosEqual);
    HOST_SET_ENTRY(table, CosObjIsIndirect, &CosIsIndirect);
    HOST_SET_ENTRY(table, CosObjGetDoc, &CosGetDoc);
    HOST_SET_ENTRY(table, CosDocGetRoot, &CosDocGetRootEntry);
    HOST_SET_ENTRY(table, CosDocGetInfoDict, &CosDocGetInfoDictEntry);
    HOST_SET_ENTRY(table, CosDictGet, &CosDictGetEntry);
    HOST_SET_ENTRY(table, CosDictPut, &CosDictPutEntry);
    HOST_SET_ENTRY(table, CosDictRemove, &CosDictRemoveEntry);
    HOST_SET_ENTRY(table, CosDictKnown, &CosDictKnownEntry);
    HOST_SET_ENTRY(table, CosNewNull, &CosNewNullEntry);
    HOST_SET_ENTRY(table, CosNewInteger, &CosNewIntegerEntry);
    HOST_SET_ENTRY(table, CosNewBoolean, &CosNewBooleanEntry);
    HOST_SET_ENTRY(table, CosNewString, &CosNewStringEntry);
    HOST_SET_ENTRY(table, CosNewName, &CosNewNameEntry);
    HOST_SET_ENTRY(table, CosNewDict, &CosNewDictEntry);
    HOST_SET_ENTRY(table, CosNewArray, &CosNewArrayEntry);
    HOST_SET_ENTRY(table, CosIntegerValue, &CosIntegerValueEntry);
    HOST_SET_ENTRY(table, CosBooleanValue, &CosBooleanValueEntry);
    HOST_SET_ENTRY(table, CosStringValue, &CosStringValueEntry);
    HOST_SET_ENTRY(table, CosNameValue, &CosNameValueEntry);
    HOST_SET_ENTRY(table, CosArrayLength, &CosArrayLengthEntry);
    HOST_SET_ENTRY(table, CosArrayGet, &CosArrayGetEntry);
    HOST_SET_ENTRY(table, CosArrayPut, &CosArrayPutEntry);
    HOST_SET_ENTRY(table, CosArrayInsert, &CosArrayInsertEntry);
    HOST_SET_ENTRY(table, CosDocOpenWithParams, &CosDocOpenWithParamsEntry);
    HOST_SET_ENTRY(table, CosDocClose, &CosDocCloseEntry);
    HOST_SET_ENTRY(table, CosObjDestroy, &CosObjDestroyEntry);
    HOST_SET_ENTRY(table, CosFloatValue, &CosFloatValueEntry);
    HOST_SET_ENTRY(table, CosDictGetCount, &CosDictGetCountEntry);
}

}  // namespace acrohost
