// The host's function tables: named, versioned arrays of entries with a
// replacement chain per entry.
#ifndef HOST_CORE_HOSTTABLES_H
#define HOST_CORE_HOSTTABLES_H

#include "sdk/HFTLayout.h"

#include <memory>
#include <string>
#include <vector>

namespace acrohost {

// One table. Its entry array is what plug-ins hold as HFT; it never moves.
// Every entry starts as a stub that raises kErrNoSuchCall.
class HostTable {
public:
    HostTable(std::string name, ASVersion version, ASUns32 size);
    HostTable(const HostTable&) = delete;
    HostTable& operator=(const HostTable&) = delete;

    const std::string& Name() const { return mName; }
    ASVersion Version() const { return mVersion; }
    ASUns32 Size() const { return static_cast<ASUns32>(mEntries.size()); }
    // The array plug-ins call through.
    HFT Entries() { return mEntries.data(); }

    // Sets the host's own entry (the bottom of the chain). Replacements stay
    // on top of it. Raises kErrBadSelector for a selector out of range.
    void Set(ASUns32 sel, HFTEntry entry);
    // The entry in effect (the top of the chain).
    HFTEntry Get(ASUns32 sel) const;
    // True when the host has its own entry at sel.
    bool Implemented(ASUns32 sel) const;

    // Puts newEntry on top of the chain at sel.
    void Replace(ASUns32 sel, HFTEntry newEntry, ASExtension extension, ASUns32 flags);
    // Removes the replacement `entry` (of that extension) from the chain,
    // wherever it is; the entries above and below stay. Raises
    // kErrNotReplaced when there is no such replacement.
    void Unreplace(ASUns32 sel, HFTEntry entry, ASExtension extension);
    // The entry below the replacement `entry` in the chain. Raises
    // kErrNotReplaced when `entry` is not a replacement at sel.
    HFTEntry Replaced(ASUns32 sel, HFTEntry entry) const;
    // Number of replacements in effect at sel.
    size_t ReplacementCount(ASUns32 sel) const;
    // Removes every replacement of the extension; answers how many.
    size_t UnreplaceAllOf(ASExtension extension);

private:
    struct Link {
        HFTEntry entry;
        ASExtension extension;
        ASUns32 flags;
    };
    void CheckSelector(ASUns32 sel) const;
    void Refresh(ASUns32 sel);

    std::string mName;
    ASVersion mVersion;
    std::vector<HFTEntry> mEntries;
    std::vector<HFTEntry> mOwn;
    std::vector<std::vector<Link>> mChains;  // replacements, bottom first
};

// All tables of the host. One instance per process (Instance()).
class TableRegistry {
public:
    static TableRegistry& Instance();

    // Adds a table; a table of the same name and version is replaced.
    HostTable& Add(const std::string& name, ASVersion version, ASUns32 size);
    // Removes every table of that name (a host that lacks it).
    void Remove(const std::string& name);
    // Removes every table.
    void Clear();
    // HostTable::UnreplaceAllOf over every table; answers how many.
    size_t UnreplaceAllOf(ASExtension extension);

    // The table of that name at the version or the newest one above it; null
    // when there is none.
    HostTable* Find(const std::string& name, ASVersion version);
    // The table whose entry array is hft; null when hft is none of ours.
    HostTable* FromHFT(HFT hft);
    // The table of a layout identifier at the version of sdk/tables/Tables.def
    // (the one the host's services fill); null when removed.
    HostTable* Standard(HFTId id);

private:
    TableRegistry() = default;
    std::vector<std::unique_ptr<HostTable>> mTables;
};

// Sets a host implementation of the call NAME in a table, checked against
// the call's declared type:  HOST_SET_ENTRY(table, ASAtomFromString, &AtomFromString);
#define HOST_SET_ENTRY(table, NAME, proc) \
    (table).Set(NAME##_SEL, reinterpret_cast<HFTEntry>(static_cast<NAME##_SELPROTO>(proc)))

}  // namespace acrohost

#endif  // HOST_CORE_HOSTTABLES_H
