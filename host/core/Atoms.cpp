/*
 * Interns texts as small integer atoms in one process-wide table guarded by a mutex. A deque maps
 * an atom to its text by index, and a hash map finds the atom of a text; interning extends both
 * under one lock, and nothing is removed later.
 */
#include "host/core/Atoms.h"

#include "host/core/HostError.h"

#include <deque>
#include <mutex>
#include <unordered_map>

namespace acrohost {

namespace {

struct AtomTable {
    std::mutex lock;
    // Appending to a deque does not move its elements, which keeps the pointers given out by
    // AtomText valid as the table grows.
    std::deque<std::string> texts{std::string()};  // index 0: ASAtomNull
    std::unordered_map<std::string, ASAtom> atoms;
};

AtomTable& Table()
{
    static AtomTable table;
    return table;
}

}  // namespace

ASAtom AtomFromString(const char* text)
{
    if (text == nullptr)
        Raise(kErrBadParameter, "a null atom text");
    AtomTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.atoms.find(text);
    if (it != table.atoms.end())
        return it->second;
    // The last atom given out is 0xFFFE.
    if (table.texts.size() >= 0xFFFF)
        Raise(kErrNoMemory, "the atom table is full");
    const ASAtom atom = static_cast<ASAtom>(table.texts.size());
    table.texts.emplace_back(text);
    table.atoms.emplace(table.texts.back(), atom);
    return atom;
}

ASAtom AtomIfExists(const char* text)
{
    if (text == nullptr)
        return ASAtomNull;
    AtomTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.atoms.find(text);
    return it != table.atoms.end() ? it->second : ASAtomNull;
}

const char* AtomText(ASAtom atom)
{
    AtomTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    return atom < table.texts.size() ? table.texts[atom].c_str() : "";
}

}  // namespace acrohost
