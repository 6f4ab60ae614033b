/*
 * Keeps the host's function tables and the replacements stacked on their entries. For each
 * selector a table holds the host's own entry, a chain of replacements and the entry in effect;
 * callers read only the last, straight from the array. Each change to an own entry or a chain is
 * therefore followed by Refresh, which recomputes the slot in place. The registry owns the tables
 * and finds them by name and version or by the address of their array.
 */
#include "host/core/HostTables.h"

#include "host/core/HostError.h"

#include <algorithm>
#include <utility>

namespace acrohost {

namespace {

// Stands in for every entry the host does not offer. Called through a
// pointer of another type; it takes nothing and never returns.
void MissingEntry()
{
    Raise(kErrNoSuchCall, "the host does not offer this call");
}

}  // namespace

// The three vectors get their length here and keep it, which is what holds the entry array at one
// address.
HostTable::HostTable(std::string name, ASVersion version, ASUns32 size)
    : mName(std::move(name)),
      mVersion(version),
      mEntries(size, reinterpret_cast<HFTEntry>(&MissingEntry)),
      mOwn(size, nullptr),
      mChains(size)
{
}

void HostTable::CheckSelector(ASUns32 sel) const
{
    // Selector 0 is not a valid entry, so a table of size 10 accepts selectors 1 to 9.
    if (sel == 0 || sel >= mEntries.size())
        Raise(kErrBadSelector, "selector " + std::to_string(sel) + " of table \"" + mName + "\"");
}

// Picks the newest replacement, else the host's own entry, else the raising stub, so a slot never
// becomes null.
void HostTable::Refresh(ASUns32 sel)
{
    if (!mChains[sel].empty())
        mEntries[sel] = mChains[sel].back().entry;
    else if (mOwn[sel] != nullptr)
        mEntries[sel] = mOwn[sel];
    else
        mEntries[sel] = reinterpret_cast<HFTEntry>(&MissingEntry);
}

void HostTable::Set(ASUns32 sel, HFTEntry entry)
{
    CheckSelector(sel);
    mOwn[sel] = entry;
    Refresh(sel);
}

HFTEntry HostTable::Get(ASUns32 sel) const
{
    CheckSelector(sel);
    return mEntries[sel];
}

bool HostTable::Implemented(ASUns32 sel) const
{
    return sel != 0 && sel < mOwn.size() && mOwn[sel] != nullptr;
}

void HostTable::Replace(ASUns32 sel, HFTEntry newEntry, ASExtension extension, ASUns32 flags)
{
    CheckSelector(sel);
    if (newEntry == nullptr)
        Raise(kErrBadParameter, "a null replacement");
    mChains[sel].push_back(Link{newEntry, extension, flags});
    Refresh(sel);
}

void HostTable::Unreplace(ASUns32 sel, HFTEntry entry, ASExtension extension)
{
    CheckSelector(sel);
    std::vector<Link>& chain = mChains[sel];
    // Searches from the top, so when an extension has put in the same entry twice, the newer link
    // goes first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it->entry == entry && it->extension == extension) {
            // Turns the reverse iterator into a forward one for the same link. With the chain A,
            // B, C and a match on B, std::next(it) stands on A and its base() is B.
            chain.erase(std::next(it).base());
            Refresh(sel);
            return;
        }
    }
    Raise(kErrNotReplaced, "selector " + std::to_string(sel) + " of table \"" + mName + "\"");
}

size_t HostTable::UnreplaceAllOf(ASExtension extension)
{
    size_t removed = 0;
    for (ASUns32 sel = 0; sel < mChains.size(); ++sel) {
        std::vector<Link>& chain = mChains[sel];
        const size_t before = chain.size();
        chain.erase(std::remove_if(chain.begin(), chain.end(),
                                   [&](const Link& link) { return link.extension == extension; }),
                    chain.end());
        if (chain.size() != before) {
            removed += before - chain.size();
            Refresh(sel);
        }
    }
    return removed;
}

HFTEntry HostTable::Replaced(ASUns32 sel, HFTEntry entry) const
{
    CheckSelector(sel);
    const std::vector<Link>& chain = mChains[sel];
    // Counts down with an unsigned index: the test comes before the decrement, so the loop ends
    // after index 0 and an empty chain is never read.
    for (size_t i = chain.size(); i-- > 0;) {
        if (chain[i].entry == entry) {
            if (i > 0)
                return chain[i - 1].entry;
            // The lowest replacement sits on the host's own entry, or on the stub when there is
            // none, so the result can be called either way.
            return mOwn[sel] != nullptr ? mOwn[sel] : reinterpret_cast<HFTEntry>(&MissingEntry);
        }
    }
    Raise(kErrNotReplaced, "selector " + std::to_string(sel) + " of table \"" + mName + "\"");
}

size_t HostTable::ReplacementCount(ASUns32 sel) const
{
    return sel < mChains.size() ? mChains[sel].size() : 0;
}

TableRegistry& TableRegistry::Instance()
{
    static TableRegistry registry;
    return registry;
}

HostTable& TableRegistry::Add(const std::string& name, ASVersion version, ASUns32 size)
{
    auto table = std::make_unique<HostTable>(name, version, size);
    // The reference stays good after the move below, since only the owning pointer moves and not
    // the table.
    HostTable& result = *table;
    for (auto& existing : mTables) {
        if (existing->Name() == name && existing->Version() == version) {
            // Destroys the older table along with its entry array and its replacements.
            existing = std::move(table);
            return result;
        }
    }
    mTables.push_back(std::move(table));
    return result;
}

void TableRegistry::Remove(const std::string& name)
{
    mTables.erase(std::remove_if(mTables.begin(), mTables.end(),
                                 [&](const std::unique_ptr<HostTable>& t) { return t->Name() == name; }),
                  mTables.end());
}

void TableRegistry::Clear()
{
    mTables.clear();
}

size_t TableRegistry::UnreplaceAllOf(ASExtension extension)
{
    size_t removed = 0;
    for (auto& table : mTables)
        removed += table->UnreplaceAllOf(extension);
    return removed;
}

HostTable* TableRegistry::Find(const std::string& name, ASVersion version)
{
    HostTable* best = nullptr;
    for (auto& table : mTables) {
        // Takes the newest table that is new enough, even if one matches exactly: with versions 2
        // and 5, asking for 2 or 3 gives 5, and asking for 6 gives null.
        if (table->Name() == name && table->Version() >= version &&
            (best == nullptr || table->Version() > best->Version()))
            best = table.get();
    }
    return best;
}

HostTable* TableRegistry::FromHFT(HFT hft)
{
    if (hft == nullptr)
        return nullptr;
    for (auto& table : mTables) {
        // Compares addresses only and reads nothing through hft, so a foreign pointer can be
        // passed in.
        if (table->Entries() == hft)
            return table.get();
    }
    return nullptr;
}

HostTable* TableRegistry::Standard(HFTId id)
{
    const hft_layout::TableInfo& info = hft_layout::Info(id);
    for (auto& table : mTables) {
        // Needs the exact version, unlike Find, so a newer table of the same name is not taken.
        if (table->Name() == info.name && table->Version() == info.version)
            return table.get();
    }
    return nullptr;
}

}  // namespace acrohost
