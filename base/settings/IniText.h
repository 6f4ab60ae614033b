// The ini text model shared by the ini backends: the tables that hold a
// text's topics and keys, decoding of the stored bytes, splitting a text into
// the tables and writing the tables back as text, and the checks that keep a
// write from changing the structure of the text.
//
// Text format: lines end at CR or LF; blanks and tabs at both ends of a line
// are dropped and lines that are then empty are dropped. "[name]" opens a
// topic; every other line is a key line of the topic above it: the key is the
// text before the first "=", the stored value the rest from that "=" on (empty
// for a line without "="). Comment lines (";...") are key lines too, so they
// come back where they stood.
#ifndef BASE_SETTINGS_INITEXT_H
#define BASE_SETTINGS_INITEXT_H

#include "base/StringBase.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

namespace vbs {

// The separator of sub-topic levels in topic names ("Parent\Child").
extern const char kSubTopicSeparator;
// The topic used when an operation needs one and none is selected.
extern const char* const kDefaultTopic;

// Case-insensitive three-way comparison of topic names. Only the ASCII letters
// are folded (bytes are taken as unsigned), so the order does not depend on
// the process's locale and is a strict weak ordering.
int CompareTopicNames(const StringBase<char>& a, const StringBase<char>& b);
// Whether `text` begins with `prefix` as topic names compare. The bytes are
// compared from the end of the prefix: names of one file mostly differ
// there (a sub-topic separator, a report topic per document).
bool StartsWithTopicName(const StringBase<char>& text, const StringBase<char>& prefix);

struct TopicNameLess {
    bool operator()(const StringBase<char>& a, const StringBase<char>& b) const
    {
        return CompareTopicNames(a, b) < 0;
    }
};

// The form under which a key is looked up: the name without its trailing
// blanks (0x20; tabs stay). Keys compare byte by byte in that form, so "a "
// and "a" are the same key.
StringBase<char> NormalizeKey(const StringBase<char>& key);

// Whether the key is a comment line (";..."): its text is stored as it is.
inline bool IsCommentKey(const StringBase<char>& key)
{
    return !key.empty() && key[0] == ';';
}

// Key table: normalized key -> stored value ("=" + value for key lines with
// "=", the bare rest otherwise).
using IniKeyTable = std::map<StringBase<char>, StringBase<char>>;
// Key names in file order, then in order of creation, as they were written
// (comment lines and lines without "=" included; a name may repeat).
using IniKeyOrder = std::vector<StringBase<char>>;

struct IniTopic {
    IniKeyTable values;
    IniKeyOrder order;
    // Key lines not split into the tables yet (LoadIniText): the offsets
    // [lazyBegin, lazyEnd) of the tables' source text. Such a topic is split
    // when it is first looked up (IniTables::Find, Ensure); until then it is
    // written back from its lines, which come back as they stand.
    std::size_t lazyBegin = 0;
    std::size_t lazyEnd = 0;

    bool IsLazy() const { return lazyEnd > lazyBegin; }
};

// Topic name (case-insensitive) -> its keys.
using IniTopicTable = std::map<StringBase<char>, IniTopic, TopicNameLess>;

// The tables of one ini text. Invariant: `order` holds every topic of
// `topics` exactly once (in the letter case first seen) and nothing else.
struct IniTables {
    IniTopicTable topics;
    std::vector<StringBase<char>> order;
    // The loaded text, kept while a topic's lines are not split yet.
    StringBase<char> source;
    std::size_t lazyTopics = 0;
    // Set while the source is being split (LoadIniText): it stays then.
    bool loading = false;

    void Clear();
    // The topic, or null when there is none of that name. A topic whose
    // lines are not split yet is split first (also by the const form: the
    // content stays the same).
    IniTopic* Find(const StringBase<char>& name);
    const IniTopic* Find(const StringBase<char>& name) const;
    // Whether there is a topic of that name; splits nothing.
    bool Has(const StringBase<char>& name) const;
    // The topic, created empty (and appended to the order) when missing.
    IniTopic& Ensure(const StringBase<char>& name);
    // Removes the topic and its entry in the order; false when it had none.
    bool Remove(const StringBase<char>& name);
    // Removes every topic whose name begins with `prefix` as topic names
    // compare (StartsWithTopicName), in one pass over the order; the
    // others keep their order. Returns how many were removed.
    std::size_t RemoveStartingWith(const StringBase<char>& prefix);
    // Splits the lines of a topic that LoadIniText left whole.
    void Split(IniTopic& topic);
    // Forgets the source text (not while loading).
    void ReleaseSource();
};

// What writing the tables back would do to the text they were loaded from
// (LoadIniText). A line "comes back" when the written text holds it,
// trimmed, with LF line ends.
struct IniReadBack {
    // Every line comes back, perhaps in another place (lines before the
    // first topic are written below its topic line), but for the topics
    // without key lines that end the text (the store drops them, and
    // nothing of them is lost).
    bool linesKept = false;
    // Lines stand before the first topic.
    bool linesMoved = false;
    // The text ends with such topics.
    bool endsWithEmptyTopics = false;

    // With `inPlace`: every line comes back in its place, none dropped.
    bool Kept(bool inPlace) const
    {
        return linesKept && (!inPlace || (!linesMoved && !endsWithEmptyTopics));
    }
};

// Decodes stored bytes to 8-bit text: UTF-8 with or without byte-order mark
// and 8-bit text stay as they are (a UTF-8 mark is dropped); UTF-16 in either
// byte order, recognised by its mark or, without one, by a zero in the first
// or second byte, is converted to UTF-8. The UTF-16 decoder does not depend
// on the locale: a surrogate without its partner becomes U+FFFD, U+0000 is
// kept as a zero byte, nothing else is changed or cut; an odd last byte is
// ignored.
StringBase<char> DecodeIniBytes(const char* bytes, std::size_t length);
// The same for bytes held in a text; 8-bit and UTF-8 text is moved, not
// copied.
StringBase<char> DecodeIniBytes(StringBase<char>&& bytes);

// Calls `line` with each line of `text` as a std::string_view: lines end at
// CR or LF, so a CR LF pair gives an empty line between them; a text that
// ends with a line break gives no empty last line.
template <typename F>
void ForEachLine(std::string_view text, F line)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        line(text.substr(pos, end - pos));
        pos = end + 1;
    }
}

// The numbers in decimal joined by ","; `convert` gives the form of each
// element that is written (one of the AppendNumber types).
template <typename T, typename Convert>
StringBase<char> JoinNumbers(const std::vector<T>& values, Convert convert)
{
    StringBase<char> text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i)
            text.AppendChar(',');
        text.AppendNumber(convert(values[i]));
    }
    return text;
}

// Splits the text into `tables` (emptied first). Works on offsets into the
// text, so the time is linear in its length. A topic that stands twice (in
// any letter case) is merged into its first occurrence: later values win, a
// key already present is not listed again (comment lines always are).
void ParseIniText(const StringBase<char>& text, IniTables& tables);
// The same tables, loaded from a text that the tables keep: a topic whose
// lines come back as they stand when written (no key given twice with
// different values, no line without a key name) is not split until it is
// looked up, so the text costs little more than its own size. With
// `readBack` it also tells what writing the tables back would change,
// without a second pass of splitting. Time linear in the text's length.
void LoadIniText(StringBase<char>&& text, IniTables& tables, IniReadBack* readBack = nullptr);

// The written form of the tables: per topic "[name]", its key lines and an
// empty line, every line ended by LF.
StringBase<char> BuildIniText(const IniTables& tables);

// Checks that keep a write from changing the structure of the text; each
// throws vbs::Exception 1146 ("item contains bad data") naming the item.
// A topic name must not hold CR, LF or "]".
void CheckTopicName(const StringBase<char>& name);
// A key must not hold CR or LF, nor begin with "[" (after leading blanks and
// tabs); a key that is not a comment (";...") must not hold "=".
void CheckKey(const StringBase<char>& key);
// A value must not hold CR or LF; `key` names it in the error.
void CheckValue(const StringBase<char>& key, const StringBase<char>& value);

// Number parsing with overflow checks, for the items of number lists. Leading white space is skipped, then an
// optional sign and the digits; a text without digits gives 0, a number out
// of range the nearest limit. ParseUnsigned takes base 10, or with base 0 a
// leading "0x"/"0X" for hexadecimal and a leading "0" for octal; a "-" negates
// the unsigned result (as strtoul does).
std::uint64_t ParseUnsigned(const StringBase<char>& text, int base = 10);
std::int64_t ParseSigned(const StringBase<char>& text);

// The stored value `text` of `key` read as a number: the whole text must be
// one (no blanks, sign or other characters around it, not empty). Base 10
// takes decimal digits only; base 0 takes hexadecimal after "0x" or "0X",
// octal after a leading "0", else decimal. Throws vbs::Exception 1142 (bad
// data) for a text that is no number and 1143 (out of range) for one that
// does not fit, with the key as parameter 1 and the value (its first 64
// characters) as parameters 2 and 3.
std::uint64_t ReadUnsignedValue(const StringBase<char>& key, const StringBase<char>& text,
                                int base = 10);
// The same for a signed decimal number: an optional "-" and decimal digits.
std::int64_t ReadSignedValue(const StringBase<char>& key, const StringBase<char>& text);

}  // namespace vbs

#endif  // BASE_SETTINGS_INITEXT_H
