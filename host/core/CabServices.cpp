// Cabinets of the "AcroSupport" table.
#include "host/core/HostObjects.h"

#include "host/core/HostError.h"
#include "host/core/HostTables.h"
#include "host/core/SupportParts.h"
#include "sdk/HFTLayout.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>

namespace {

// A pointer shared by the cabinets that hold it (duplicates); destroyed
// with the last one.
struct CabPointer {
    std::string type;
    void* value;
    ASCabPointerDestroyProc destroy;
    // Runs the destroy procedure only when there is both a procedure and a non-null value.
    ~CabPointer()
    {
        if (destroy != nullptr && value != nullptr)
            destroy(value);
    }
};

// The type tells which of the other members is meaningful. There is no destructor for the owned
// handles: a plain copy duplicates the raw cab and hostText, so copies go through CopyValue and
// disposal through ReleaseValue.
struct CabValue {
    ASCabValueType type = kASValueUnknown;
    ASInt32 intValue = 0;  // integer and bool
    std::string text;
    std::shared_ptr<CabPointer> pointer;
    ASCab cab = nullptr;   // owned
    ASText hostText = nullptr;  // owned
};

}  // namespace

struct _t_ASCab {
    std::map<std::string, CabValue> entries;
};

namespace acrohost {

namespace {

// The registry of cabinets that exist now. CabNew adds to it, CabDestroy removes from it, and
// handles are looked up here before they are dereferenced.
std::set<ASCab>& LiveCabs()
{
    static std::set<ASCab> cabs;
    return cabs;
}

_t_ASCab& CabObject(ASCab cab)
{
    if (cab == nullptr || LiveCabs().count(cab) == 0)
        Raise(kErrBadCab, "an unknown cabinet");
    return *cab;
}

// Turns a null or empty key into a raised error, so the maps never hold an empty key.
std::string Key(const char* key)
{
    if (key == nullptr || *key == '\0')
        Raise(kErrBadParameter, "a cabinet key is empty");
    return key;
}

ASCab Duplicate(ASCab cab);

// The member-wise copy shares the pointer object, which is intended, but it also aliases the owned
// cabinet and text. Those two are replaced by fresh duplicates, so that source and copy can be
// released independently.
CabValue CopyValue(const CabValue& value)
{
    CabValue copy = value;
    if (value.type == kASValueCabinet)
        copy.cab = Duplicate(value.cab);
    if (value.type == kASValueText)
        copy.hostText = NewText(TextUtf8(value.hostText));
    return copy;
}

// Destroys what the value owns; a nested cabinet takes its own contents with it. The final
// assignment drops the share in a pointer, which runs its destroy procedure if this was the last
// holder, and clears the handles so that a second release does nothing.
void ReleaseValue(CabValue& value)
{
    if (value.type == kASValueCabinet)
        CabDestroy(value.cab);
    if (value.type == kASValueText)
        DestroyText(value.hostText);
    value = CabValue();
}

// Stores a value under a key, releasing what was there before. The cabinet becomes the owner of a
// cabinet or text handle inside the value.
void Put(ASCab cab, const char* key, CabValue value)
{
    _t_ASCab& object = CabObject(cab);
    const std::string name = Key(key);
    auto it = object.entries.find(name);
    if (it != object.entries.end()) {
        // Putting back the handle that is already stored must change nothing: releasing the old
        // value would destroy the very object about to be stored.
        if (value.type == kASValueCabinet && it->second.type == kASValueCabinet && it->second.cab == value.cab)
            return;
        if (value.type == kASValueText && it->second.type == kASValueText && it->second.hostText == value.hostText)
            return;
        ReleaseValue(it->second);
        object.entries.erase(it);
    }
    object.entries.emplace(name, std::move(value));
}

// Gives null for an absent key, but raises for an unknown cabinet or an empty key. The result
// points into the map and is valid until that entry is replaced or removed.
const CabValue* Find(ASCab cab, const char* key)
{
    _t_ASCab& object = CabObject(cab);
    auto it = object.entries.find(Key(key));
    return it != object.entries.end() ? &it->second : nullptr;
}

// A deep copy: CopyValue calls back here for nested cabinets, so the whole tree is duplicated,
// while pointer values stay shared between the copies.
ASCab Duplicate(ASCab cab)
{
    _t_ASCab& object = CabObject(cab);
    ASCab copy = CabNew();
    for (const auto& entry : object.entries)
        copy->entries.emplace(entry.first, CopyValue(entry.second));
    return copy;
}

// Does not check the cabinet, so callers validate the handle first. An absent key is ignored.
void Remove(ASCab cab, const std::string& key)
{
    auto it = cab->entries.find(key);
    if (it != cab->entries.end()) {
        ReleaseValue(it->second);
        cab->entries.erase(it);
    }
}

// ---- entries ----

ASCab SupportCabNew()
{
    return CabNew();
}

void SupportCabDestroy(ASCab cab)
{
    CabDestroy(cab);
}

ASCab SupportCabDup(ASCab cab)
{
    return Duplicate(cab);
}

void SupportCabPutInt(ASCab cab, const char* key, ASInt32 value)
{
    CabValue v;
    v.type = kASValueInteger;
    v.intValue = value;
    Put(cab, key, std::move(v));
}

// A bool reads as 1 or 0; an absent key or a value of another type gives the default.
ASInt32 SupportCabGetInt(ASCab cab, const char* key, ASInt32 defValue)
{
    const CabValue* v = Find(cab, key);
    return v != nullptr && (v->type == kASValueInteger || v->type == kASValueBool) ? v->intValue : defValue;
}

void SupportCabPutBool(ASCab cab, const char* key, ASBool value)
{
    CabValue v;
    v.type = kASValueBool;
    v.intValue = value != 0 ? 1 : 0;
    Put(cab, key, std::move(v));
}

// An integer counts as true when it is not zero, so a stored 5 reads as ASTrue.
ASBool SupportCabGetBool(ASCab cab, const char* key, ASBool defValue)
{
    const CabValue* v = Find(cab, key);
    if (v != nullptr && (v->type == kASValueBool || v->type == kASValueInteger))
        return v->intValue != 0 ? ASTrue : ASFalse;
    return defValue;
}

// Takes over a malloc'ed buffer: its text is copied into the entry and the buffer freed, so the
// caller must not use it afterwards. A null value removes the entry. The cabinet is checked first,
// so an unknown one raises while the buffer is still the caller's.
void SupportCabPutString(ASCab cab, const char* key, char* value)
{
    CabObject(cab);
    if (value == nullptr) {
        Remove(cab, Key(key));
        return;
    }
    CabValue v;
    v.type = kASValueString;
    v.text = value;
    std::free(value);
    Put(cab, key, std::move(v));
}

// The pointer refers to the text inside the entry and lasts only until the entry is replaced or
// removed or the cabinet is destroyed.
const char* SupportCabGetString(ASCab cab, const char* key)
{
    const CabValue* v = Find(cab, key);
    return v != nullptr && v->type == kASValueString ? v->text.c_str() : nullptr;
}

void SupportCabPutPointer(ASCab cab, const char* key, const char* type, void* value, ASCabPointerDestroyProc destroy)
{
    // Checked before the pointer object exists; otherwise an unknown cabinet could lead to the
    // destroy procedure running on a value that was never stored.
    CabObject(cab);
    CabValue v;
    v.type = kASValuePointer;
    v.pointer = std::make_shared<CabPointer>();
    v.pointer->type = type != nullptr ? type : "";
    v.pointer->value = value;
    v.pointer->destroy = destroy;
    Put(cab, key, std::move(v));
}

void* SupportCabGetPointer(ASCab cab, const char* key, const char* type)
{
    const CabValue* v = Find(cab, key);
    if (v == nullptr || v->type != kASValuePointer)
        return nullptr;
    // A null type accepts a pointer of whatever type; otherwise the names must match exactly.
    if (type != nullptr && v->pointer->type != type)
        return nullptr;
    return v->pointer->value;
}

ASBool SupportCabKnown(ASCab cab, const char* key)
{
    return Find(cab, key) != nullptr ? ASTrue : ASFalse;
}

ASTArraySize SupportCabNumEntries(ASCab cab)
{
    return CabNumEntries(cab);
}

// Builds a cabinet from an array that ends at the entry with a null key; a null array gives an
// empty cabinet. When a key occurs twice, the later entry wins, because Put replaces.
ASCab SupportCabFromEntryList(const ASCabEntryRec* entries)
{
    ASCab cab = CabNew();
    for (const ASCabEntryRec* e = entries; e != nullptr && e->key != nullptr; ++e) {
        CabValue v;
        switch (e->type) {
        case kASValueInteger:
        case kASValueBool:
            v.type = e->type;
            v.intValue = e->type == kASValueBool ? (e->intValue != 0 ? 1 : 0) : e->intValue;
            break;
        case kASValueString:
            v.type = kASValueString;
            v.text = e->strValue != nullptr ? e->strValue : "";
            break;
        case kASValueNull:
            v.type = kASValueNull;
            break;
        // Only integers, bools, strings and nulls can come from a list. The half-built cabinet is
        // destroyed before the raise, since the caller never gets its handle.
        default:
            CabDestroy(cab);
            Raise(kErrBadParameter, "cabinet entry \"" + std::string(e->key) + "\" of value type " +
                                        std::to_string(e->type));
        }
        Put(cab, e->key, std::move(v));
    }
    return cab;
}

// Changes theCab by the keys of keyCab, which stays as it is. With {a, b} as target and {b, c} as
// keys, remove leaves {a}, keep leaves {b}, replace gives {a, b} and copy gives {a, b, c}; in the
// last two, b has the value from keyCab.
void SupportCabMunge(ASCab theCab, ASCab keyCab, ASInt32 action)
{
    _t_ASCab& target = CabObject(theCab);
    _t_ASCab& keys = CabObject(keyCab);
    // A cabinet munged with itself is left unchanged, even for remove. Going on would erase
    // entries from the map being iterated.
    if (theCab == keyCab)
        return;
    switch (action) {
    case kASCabMungeRemove:
        for (const auto& entry : keys.entries)
            Remove(theCab, entry.first);
        break;
    case kASCabMungeKeep: {
        // The keys to drop are gathered first, because erasing an entry inside the loop would
        // invalidate its iterator.
        std::set<std::string> drop;
        for (const auto& entry : target.entries)
            if (keys.entries.count(entry.first) == 0)
                drop.insert(entry.first);
        for (const std::string& key : drop)
            Remove(theCab, key);
        break;
    }
    case kASCabMungeReplace:
        // Values are copied, so both cabinets own their nested cabinets and texts separately.
        for (const auto& entry : keys.entries)
            if (target.entries.count(entry.first) != 0)
                Put(theCab, entry.first.c_str(), CopyValue(entry.second));
        break;
    case kASCabMungeCopy:
        for (const auto& entry : keys.entries)
            Put(theCab, entry.first.c_str(), CopyValue(entry.second));
        break;
    default:
        Raise(kErrBadParameter, "cabinet action " + std::to_string(action));
    }
}

void SupportCabCopy(ASCab src, ASCab dst)
{
    SupportCabMunge(dst, src, kASCabMungeCopy);
}

void SupportCabRemove(ASCab cab, const char* key)
{
    CabObject(cab);
    Remove(cab, Key(key));
}

ASCabValueType SupportCabGetType(ASCab cab, const char* key)
{
    const CabValue* v = Find(cab, key);
    return v != nullptr ? v->type : kASValueUnknown;
}

// Hands the value cabinet over to the containing one, which destroys it along with the entry. A
// null value removes the entry.
void SupportCabPutCab(ASCab cab, const char* key, ASCab value)
{
    CabObject(cab);
    if (value == nullptr) {
        Remove(cab, Key(key));
        return;
    }
    CabObject(value);
    // A cabinet inside itself would make CabDestroy recurse without end, since the handle stays
    // registered until its entries are released.
    if (value == cab)
        Raise(kErrBadParameter, "a cabinet cannot hold itself");
    CabValue v;
    v.type = kASValueCabinet;
    v.cab = value;
    Put(cab, key, std::move(v));
}

// The result is still owned by the outer cabinet; callers that want their own must duplicate it.
ASCab SupportCabGetCab(ASCab cab, const char* key)
{
    const CabValue* v = Find(cab, key);
    return v != nullptr && v->type == kASValueCabinet ? v->cab : nullptr;
}

// The cabinet takes the text itself, not a copy, and destroys it with the entry. A null value
// removes the entry.
void SupportCabPutText(ASCab cab, const char* key, ASText value)
{
    CabObject(cab);
    if (value == nullptr) {
        Remove(cab, Key(key));
        return;
    }
    TextUtf8(value);  // raises for a text the host does not know
    CabValue v;
    v.type = kASValueText;
    v.hostText = value;
    Put(cab, key, std::move(v));
}

ASText SupportCabGetText(ASCab cab, const char* key)
{
    const CabValue* v = Find(cab, key);
    return v != nullptr && v->type == kASValueText ? v->hostText : nullptr;
}

// Each value is released by hand, because clearing the map alone would leave nested cabinets and
// texts undestroyed.
void SupportCabMakeEmpty(ASCab cab)
{
    _t_ASCab& object = CabObject(cab);
    for (auto& entry : object.entries)
        ReleaseValue(entry.second);
    object.entries.clear();
}

}  // namespace

ASCab CabNew()
{
    ASCab cab = new _t_ASCab();
    LiveCabs().insert(cab);
    return cab;
}

// Null and unregistered handles are ignored. The contents go first, while the handle is still
// registered: SupportCabMakeEmpty raises for a cabinet that is not.
void CabDestroy(ASCab cab)
{
    if (cab == nullptr || LiveCabs().count(cab) == 0)
        return;
    SupportCabMakeEmpty(cab);
    LiveCabs().erase(cab);
    delete cab;
}

ASTArraySize CabNumEntries(ASCab cab)
{
    return static_cast<ASTArraySize>(CabObject(cab).entries.size());
}

// A snapshot in the map's sorted order, so the caller may change the cabinet while walking the
// keys.
std::vector<std::string> CabKeys(ASCab cab)
{
    std::vector<std::string> keys;
    for (const auto& entry : CabObject(cab).entries)
        keys.push_back(entry.first);
    return keys;
}

void InstallCabServices(HostTable& table)
{
    HOST_SET_ENTRY(table, ASCabNew, &SupportCabNew);
    HOST_SET_ENTRY(table, ASCabDestroy, &SupportCabDestroy);
    HOST_SET_ENTRY(table, ASCabDup, &SupportCabDup);
    HOST_SET_ENTRY(table, ASCabPutInt, &SupportCabPutInt);
    HOST_SET_ENTRY(table, ASCabGetInt, &SupportCabGetInt);
    HOST_SET_ENTRY(table, ASCabPutBool, &SupportCabPutBool);
    HOST_SET_ENTRY(table, ASCabGetBool, &SupportCabGetBool);
    HOST_SET_ENTRY(table, ASCabPutString, &SupportCabPutString);
    HOST_SET_ENTRY(table, ASCabGetString, &SupportCabGetString);
    HOST_SET_ENTRY(table, ASCabPutPointer, &SupportCabPutPointer);
    HOST_SET_ENTRY(table, ASCabGetPointer, &SupportCabGetPointer);
    HOST_SET_ENTRY(table, ASCabKnown, &SupportCabKnown);
    HOST_SET_ENTRY(table, ASCabNumEntries, &SupportCabNumEntries);
    HOST_SET_ENTRY(table, ASCabFromEntryList, &SupportCabFromEntryList);
    HOST_SET_ENTRY(table, ASCabCopy, &SupportCabCopy);
    HOST_SET_ENTRY(table, ASCabRemove, &SupportCabRemove);
    HOST_SET_ENTRY(table, ASCabGetType, &SupportCabGetType);
    HOST_SET_ENTRY(table, ASCabPutCab, &SupportCabPutCab);
    HOST_SET_ENTRY(table, ASCabGetCab, &SupportCabGetCab);
    HOST_SET_ENTRY(table, ASCabMunge, &SupportCabMunge);
    HOST_SET_ENTRY(table, ASCabMakeEmpty, &SupportCabMakeEmpty);
    HOST_SET_ENTRY(table, ASCabPutText, &SupportCabPutText);
    HOST_SET_ENTRY(table, ASCabGetText, &SupportCabGetText);
}

}  // namespace acrohost
