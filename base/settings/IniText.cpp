#include "base/settings/IniText.h"

#include "base/Exception.h"

#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <limits>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace vbs {

// A const at namespace scope is local to its source file by default; the extern declarations in
// the header are what make these two visible to other files.
const char kSubTopicSeparator = '\\';
const char* const kDefaultTopic = "General";

namespace {

// A byte of a topic name as names compare: ASCII letters in upper case.
unsigned char FoldTopicByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// The result is a view into the caller's text, so it must not outlive that text. A line of blanks
// only gives an empty view.
std::string_view TrimLine(std::string_view line)
{
    std::size_t end = line.size();
    while (end > 0 && IsBlankOrTab(line[end - 1]))
        --end;
    std::size_t begin = 0;
    while (begin < end && IsBlankOrTab(line[begin]))
        ++begin;
    return line.substr(begin, end - begin);
}

// UTF-16 code units of two bytes each (an odd last byte is ignored).
StringBase<char> DecodeUtf16(const unsigned char* p, std::size_t length, bool bigEndian)
{
    const std::size_t units = length / 2;
    auto unit = [&](std::size_t i) -> std::uint32_t {
        const unsigned char a = p[2 * i];
        const unsigned char b = p[2 * i + 1];
        return bigEndian ? (std::uint32_t(a) << 8 | b) : (std::uint32_t(b) << 8 | a);
    };
    // One element per code point, which needs a wchar_t wider than 16 bits; the pairs are joined
    // below before they are stored.
    std::wstring wide;
    wide.reserve(units);
    for (std::size_t i = 0; i < units; ++i) {
        const std::uint32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            const std::uint32_t low = unit(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of i
                // skips the low half, which would otherwise be decoded again as a lone surrogate.
                wide.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00)));
                ++i;
                continue;
            }
        }
        // Only the unpaired unit is replaced. The unit after it has not been consumed and is
        // decoded by itself on the next turn.
        const bool lone = u >= 0xD800 && u <= 0xDFFF;
        wide.push_back(static_cast<wchar_t>(lone ? 0xFFFD : u));
    }
    StringBase<char> out;
    out.AssignWide(wide.data(), wide.size());
    return out;
}

// How stored bytes are encoded: a byte-order mark of `mark` bytes, then
// 8-bit text (UTF-8 included) or UTF-16.
struct Encoding {
    std::size_t mark = 0;
    bool utf16 = false;
    bool bigEndian = false;
};

// Fewer than two bytes, or two leading zero bytes, leave the default of 8-bit text without a mark.
Encoding DetectEncoding(const unsigned char* p, std::size_t length)
{
    Encoding e;
    if (length >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        e.mark = 3;
    } else if (length >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        e = {2, true, false};
    } else if (length >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
        e = {2, true, true};
    } else if (length >= 2 && (p[0] == 0) != (p[1] == 0)) {
        // Without a mark, the position of the single zero tells the byte order: 5B 00 is "[" in
        // little endian, 00 5B in big endian.
        e = {0, true, p[0] == 0};
    }
    return e;
}

// Stores the pending topic of the loader: a new topic is appended to the
// order; one that exists (in any letter case) takes the pending keys.
void StorePending(IniTables& tables, const StringBase<char>& name, IniTopic& pending)
{
    auto it = tables.topics.find(name);
    if (it == tables.topics.end()) {
        tables.order.push_back(name);
        tables.topics.emplace(name, std::move(pending));
    } else {
        // The order is extended before the values are merged, so a key of
        // the earlier occurrence is found there and not listed twice.
        IniTopic& merged = it->second;
        tables.Split(merged);
        for (auto& key : pending.order) {
            if (IsCommentKey(key) || merged.values.find(NormalizeKey(key)) == merged.values.end())
                merged.order.push_back(std::move(key));
        }
        for (auto& entry : pending.values)
            merged.values[entry.first] = std::move(entry.second);
    }
    pending = IniTopic();
}

[[noreturn]] void ThrowBadData(const StringBase<char>& item)
{
    const StringBase<char>& empty = StringBase<char>::GetEmptyString();
    throw Exception(1146, item, empty, empty, empty);
}

bool HasLineBreak(const StringBase<char>& text)
{
    return text.find_first_of("\r\n") != StringBase<char>::npos;
}

}  // namespace

int CompareTopicNames(const StringBase<char>& a, const StringBase<char>& b)
{
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char ca = FoldTopicByte(a[i]);
        const unsigned char cb = FoldTopicByte(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool StartsWithTopicName(const StringBase<char>& text, const StringBase<char>& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = prefix.size(); i > 0; --i)
        if (FoldTopicByte(text[i - 1]) != FoldTopicByte(prefix[i - 1]))
            return false;
    return true;
}

StringBase<char> NormalizeKey(const StringBase<char>& key)
{
    // Parsing leaves such blanks behind: the line "name = x" yields the key "name ", which must
    // still be found as "name". Leading blanks count as part of the key.
    std::size_t end = key.size();
    while (end > 0 && key[end - 1] == ' ')
        --end;
    if (end == key.size())
        return key;
    return StringBase<char>(key.substr(0, end));
}

void IniTables::Clear()
{
    topics.clear();
    order.clear();
    lazyTopics = 0;
    ReleaseSource();
}

IniTopic* IniTables::Find(const StringBase<char>& name)
{
    auto it = topics.find(name);
    if (it == topics.end())
        return nullptr;
    Split(it->second);
    return &it->second;
}

const IniTopic* IniTables::Find(const StringBase<char>& name) const
{
    return const_cast<IniTables*>(this)->Find(name);
}

bool IniTables::Has(const StringBase<char>& name) const
{
    return topics.find(name) != topics.end();
}

IniTopic& IniTables::Ensure(const StringBase<char>& name)
{
    auto it = topics.find(name);
    if (it != topics.end()) {
        Split(it->second);
        return it->second;
    }
    order.push_back(name);
    return topics[name];
}

bool IniTables::Remove(const StringBase<char>& name)
{
    auto it = topics.find(name);
    if (it == topics.end())
        return false;
    const bool lazy = it->second.IsLazy();
    topics.erase(it);
    // Equal lengths first, then the bytes from the end.
    const auto same = [&name](const StringBase<char>& entry) {
        return entry.size() == name.size() && StartsWithTopicName(entry, name);
    };
    order.erase(std::remove_if(order.begin(), order.end(), same), order.end());
    if (lazy && --lazyTopics == 0)
        ReleaseSource();
    return true;
}

std::size_t IniTables::RemoveStartingWith(const StringBase<char>& prefix)
{
    // The names that begin with the prefix are one range of the sorted map.
    const auto first = topics.lower_bound(prefix);
    auto last = first;
    std::size_t removed = 0;
    std::size_t lazy = 0;
    for (; last != topics.end() && StartsWithTopicName(last->first, prefix); ++last) {
        ++removed;
        lazy += last->second.IsLazy() ? 1 : 0;
    }
    if (removed == 0)
        return 0;
    topics.erase(first, last);
    const auto below = [&prefix](const StringBase<char>& entry) { return StartsWithTopicName(entry, prefix); };
    order.erase(std::remove_if(order.begin(), order.end(), below), order.end());
    lazyTopics -= lazy;
    if (lazy != 0 && lazyTopics == 0)
        ReleaseSource();
    return removed;
}

void IniTables::ReleaseSource()
{
    if (!loading)
        StringBase<char>().swap(source);
}

StringBase<char> DecodeIniBytes(const char* bytes, std::size_t length)
{
    if (!bytes || length == 0)
        return StringBase<char>();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const Encoding encoding = DetectEncoding(p, length);
    if (encoding.utf16)
        return DecodeUtf16(p + encoding.mark, length - encoding.mark, encoding.bigEndian);
    return StringBase<char>(bytes + encoding.mark, length - encoding.mark);
}

StringBase<char> DecodeIniBytes(StringBase<char>&& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const Encoding encoding = DetectEncoding(p, bytes.size());
    if (encoding.utf16)
        return DecodeUtf16(p + encoding.mark, bytes.size() - encoding.mark, encoding.bigEndian);
    // Erases nothing when there is no mark.
    bytes.erase(0, encoding.mark);
    // A named rvalue reference is an lvalue, so the explicit move is what keeps the buffer from
    // being copied under older language rules.
    return std::move(bytes);
}

namespace {

// Calls `line` with each line of text[begin, end) that the loader reads:
// trimmed, not empty, not beginning with a zero byte.
template <typename F>
void ForEachKeptLine(std::string_view text, std::size_t begin, std::size_t end, F line)
{
    ForEachLine(text.substr(begin, end - begin), [&](std::string_view raw) {
        const std::string_view trimmed = TrimLine(raw);
        if (!trimmed.empty() && trimmed[0] != '\0')
            line(trimmed);
    });
}

// Adds a key line (trimmed) to the topic as the loader reads it.
void AddKeyLine(IniTopic& topic, std::string_view line)
{
    const std::size_t eq = line.find('=');
    StringBase<char> key;
    StringBase<char> value;
    if (eq == std::string_view::npos) {
        key.assign(line.data(), line.size());
    } else {
        key.assign(line.data(), eq);
        value.assign(line.data() + eq, line.size() - eq);
    }
    topic.values[NormalizeKey(key)] = std::move(value);
    topic.order.push_back(std::move(key));
}

// A key line as the tables look it up: the key without its trailing blanks,
// the stored value from the "=" on (empty without "=").
struct KeyLineParts {
    std::string_view key;
    std::string_view value;
};

KeyLineParts SplitKeyLine(std::string_view line)
{
    const std::size_t eq = line.find('=');
    KeyLineParts parts{line.substr(0, eq), eq == std::string_view::npos ? std::string_view() : line.substr(eq)};
    while (!parts.key.empty() && parts.key.back() == ' ')
        parts.key.remove_suffix(1);
    return parts;
}

// The trimmed line that begins at `offset` (at its first character).
std::string_view LineAt(std::string_view text, std::size_t offset)
{
    std::size_t end = text.find_first_of("\r\n", offset);
    if (end == std::string_view::npos)
        end = text.size();
    return TrimLine(text.substr(offset, end - offset));
}

std::uint64_t HashKey(std::string_view key)
{
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : key) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// Whether key lines come back as they stand when their topic is written:
// none without a key name, and a key given more than once always with the
// same value (the tables keep the last one). A table of line offsets,
// reused from topic to topic, finds the keys given twice in linear time.
class KeyLineCheck {
public:
    using Range = std::pair<std::size_t, std::size_t>;

    bool Kept(std::string_view text, std::initializer_list<Range> ranges)
    {
        std::size_t lines = 0;
        for (const Range& range : ranges)
            ForEachKeptLine(text, range.first, range.second, [&](std::string_view) { ++lines; });
        if (lines == 0)
            return true;
        std::size_t size = 2;
        while (size < 2 * lines)
            size <<= 1;
        mSlots.assign(size, 0);
        const std::size_t mask = size - 1;
        bool kept = true;
        for (const Range& range : ranges) {
            ForEachKeptLine(text, range.first, range.second, [&](std::string_view line) {
                if (!kept)
                    return;
                const KeyLineParts parts = SplitKeyLine(line);
                if (parts.key.empty()) {
                    kept = false;
                    return;
                }
                for (std::size_t slot = HashKey(parts.key) & mask;; slot = (slot + 1) & mask) {
                    if (mSlots[slot] == 0) {
                        mSlots[slot] = static_cast<std::uint32_t>(line.data() - text.data()) + 1;
                        return;
                    }
                    const KeyLineParts other = SplitKeyLine(LineAt(text, mSlots[slot] - 1));
                    if (other.key == parts.key) {
                        kept = other.value == parts.value;
                        return;
                    }
                }
            });
        }
        return kept;
    }

private:
    // 1 + the offset of a line, 0 for a free slot.
    std::vector<std::uint32_t> mSlots;
};

// Texts up to this length are checked and left whole by topic (offsets of
// 32 bits).
constexpr std::size_t kLongestLazyText = 0xFFFFFFFEu;

// Splits `all` into `tables` (emptied by the caller). With `lazy`, a topic
// whose key lines come back as they stand is kept as its range of `all`
// (which must then be the tables' source). With `readBack`, the facts of
// IniReadBack are gathered on the way.
void LoadLines(std::string_view all, IniTables& tables, bool lazy, IniReadBack* readBack)
{
    const std::size_t npos = std::string_view::npos;
    const bool check = lazy || readBack;
    KeyLineCheck checker;
    StringBase<char> pendingName;
    IniTopic pending;
    // The pending topic's own lines, counted only, not split yet.
    bool deferred = false;
    std::size_t bodyBegin = 0;
    std::size_t keyLines = 0;

    // What the written text would hold in place of the lines: lines before
    // the first topic come back below its topic line. The pending topic is
    // the first when one topic line has been read.
    std::size_t topicLines = 0;
    std::size_t firstTopicAt = 0;
    bool firstTopicLost = false;
    std::size_t firstLostTopicAfter = npos;
    bool leadingKeys = false;
    std::size_t lastKeyAfterFirst = npos;
    bool lineChanged = false;
    bool lastLineIsTopic = false;

    const auto finish = [&](std::size_t bodyEnd, bool atEnd) {
        if (pendingName.empty())
            return;
        if (!deferred) {
            if (check && topicLines == 1 && leadingKeys &&
                !checker.Kept(all, {{0, firstTopicAt}, {bodyBegin, bodyEnd}}))
                lineChanged = true;
            if (!atEnd || !pending.values.empty())
                StorePending(tables, pendingName, pending);
            return;
        }
        deferred = false;
        const bool kept = keyLines == 0 || checker.Kept(all, {{bodyBegin, bodyEnd}});
        lineChanged = lineChanged || !kept;
        if (lazy && kept && keyLines > 0 && !tables.Has(pendingName)) {
            IniTopic topic;
            topic.lazyBegin = bodyBegin;
            topic.lazyEnd = bodyEnd;
            tables.order.push_back(pendingName);
            tables.topics.emplace(pendingName, std::move(topic));
            ++tables.lazyTopics;
            return;
        }
        ForEachKeptLine(all, bodyBegin, bodyEnd, [&](std::string_view line) { AddKeyLine(pending, line); });
        if (!atEnd || !pending.values.empty())
            StorePending(tables, pendingName, pending);
    };

    std::size_t pos = 0;
    while (pos < all.size()) {
        std::size_t stop = all.find_first_of("\r\n", pos);
        if (stop == npos)
            stop = all.size();
        const std::size_t lineStart = pos;
        const std::string_view line = TrimLine(all.substr(pos, stop - pos));
        pos = stop + 1;
        if (line.empty() || line[0] == '\0')
            continue;
        if (line[0] != '[') {
            lastLineIsTopic = false;
            if (topicLines > 0)
                lastKeyAfterFirst = lineStart;
            else
                leadingKeys = true;
            ++keyLines;
            if (!deferred)
                AddKeyLine(pending, line);
            continue;
        }
        finish(lineStart, false);
        const std::size_t close = line.find(']');
        const std::string_view name = close == npos ? line.substr(1) : line.substr(1, close - 1);
        pendingName.assign(name.data(), name.size());
        // A topic line that is not written back as it stands: text after
        // the name (or no "]"), no name, a name given before.
        const bool plain = close == line.size() - 1;
        const bool lost = !plain || name.empty() || tables.Has(pendingName);
        lineChanged = lineChanged || !plain;
        if (topicLines == 0) {
            firstTopicAt = lineStart;
            firstTopicLost = lost;
        } else if (lost && firstLostTopicAfter == npos) {
            firstLostTopicAfter = lineStart;
        }
        ++topicLines;
        lastLineIsTopic = true;
        bodyBegin = pos < all.size() ? pos : all.size();
        keyLines = 0;
        deferred = check && !pendingName.empty() && pending.order.empty();
    }
    finish(all.size(), true);

    if (!readBack)
        return;
    const bool keysAfterFirst = lastKeyAfterFirst != npos;
    bool kept = !lineChanged && all.find('\0') == npos;
    if (leadingKeys && topicLines == 0)
        kept = false;
    if (firstTopicLost && (leadingKeys || keysAfterFirst))
        kept = false;
    if (firstLostTopicAfter != npos && keysAfterFirst && firstLostTopicAfter < lastKeyAfterFirst)
        kept = false;
    readBack->linesKept = kept;
    readBack->linesMoved = leadingKeys;
    if (keysAfterFirst)
        readBack->endsWithEmptyTopics = lastLineIsTopic;
    else
        readBack->endsWithEmptyTopics = topicLines > (leadingKeys ? 1u : 0u);
}

// Calls `put` with the pieces of the written form of the tables.
template <typename F>
void EmitIniText(const IniTables& tables, F put)
{
    const std::string_view newLine(StringBase<char>::GetNewLine());
    for (const auto& name : tables.order) {
        if (name.empty())
            continue;
        put("[");
        put(name);
        put("]");
        put(newLine);
        const auto found = tables.topics.find(name);
        if (found != tables.topics.end()) {
            const IniTopic& topic = found->second;
            if (topic.IsLazy()) {
                ForEachKeptLine(tables.source, topic.lazyBegin, topic.lazyEnd, [&](std::string_view line) {
                    put(line);
                    put(newLine);
                });
            }
            for (const auto& key : topic.order) {
                if (key.empty())
                    continue;
                put(key);
                const bool blankAtEnd = key.back() == ' ';
                auto value = blankAtEnd ? topic.values.find(NormalizeKey(key)) : topic.values.find(key);
                if (value != topic.values.end())
                    put(value->second);
                put(newLine);
            }
        }
        put(newLine);
    }
}

}  // namespace

void IniTables::Split(IniTopic& topic)
{
    if (!topic.IsLazy())
        return;
    const std::size_t begin = topic.lazyBegin;
    const std::size_t end = topic.lazyEnd;
    topic.lazyBegin = topic.lazyEnd = 0;
    std::size_t lines = 0;
    ForEachKeptLine(source, begin, end, [&](std::string_view) { ++lines; });
    topic.order.reserve(topic.order.size() + lines);
    ForEachKeptLine(source, begin, end, [&](std::string_view line) { AddKeyLine(topic, line); });
    if (--lazyTopics == 0)
        ReleaseSource();
}

void ParseIniText(const StringBase<char>& text, IniTables& tables)
{
    tables.Clear();
    LoadLines(std::string_view(text.data(), text.size()), tables, false, nullptr);
}

void LoadIniText(StringBase<char>&& text, IniTables& tables, IniReadBack* readBack)
{
    tables.Clear();
    if (text.size() > kLongestLazyText) {
        LoadLines(std::string_view(text.data(), text.size()), tables, false, nullptr);
        if (readBack)
            *readBack = IniReadBack();
        return;
    }
    tables.source = std::move(text);
    tables.loading = true;
    try {
        LoadLines(std::string_view(tables.source.data(), tables.source.size()), tables, true, readBack);
    } catch (...) {
        tables.loading = false;
        tables.Clear();
        throw;
    }
    tables.loading = false;
    if (tables.lazyTopics == 0)
        tables.ReleaseSource();
}

StringBase<char> BuildIniText(const IniTables& tables)
{
    // Measured first, so that the text is made in one piece.
    std::size_t size = 0;
    EmitIniText(tables, [&size](std::string_view piece) { size += piece.size(); });
    StringBase<char> text;
    text.reserve(size);
    EmitIniText(tables, [&text](std::string_view piece) { text.append(piece.data(), piece.size()); });
    return text;
}

// The parser ends a name at the first "]", so "a]b" would come back as "a".
void CheckTopicName(const StringBase<char>& name)
{
    if (HasLineBreak(name) || name.find(']') != StringBase<char>::npos)
        ThrowBadData(name);
}

void CheckKey(const StringBase<char>& key)
{
    if (HasLineBreak(key))
        ThrowBadData(key);
    // The parser trims a line before it looks for "[", so " [x" would be read back as a topic
    // header.
    const std::size_t first = key.find_first_not_of(" \t");
    if (first != StringBase<char>::npos && key[first] == '[')
        ThrowBadData(key);
    // Key "a=b" with value "=1" would be written as "a=b=1" and read back as key "a" with value
    // "=b=1".
    if (!IsCommentKey(key) && key.find('=') != StringBase<char>::npos)
        ThrowBadData(key);
}

void CheckValue(const StringBase<char>& key, const StringBase<char>& value)
{
    // The part after a break would become a line of its own; "1", LF, "[X]" would open a topic X.
    if (HasLineBreak(value))
        ThrowBadData(key);
}

// Conversion stops at the first character that does not fit and reports nothing: "12abc" gives 12.
// ReadUnsignedValue is the strict counterpart.
std::uint64_t ParseUnsigned(const StringBase<char>& text, int base)
{
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, base);
    return static_cast<std::uint64_t>(value);
}

std::int64_t ParseSigned(const StringBase<char>& text)
{
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<std::int64_t>(value);
}

namespace {

constexpr std::size_t kShownValueLength = 64;

[[noreturn]] void ThrowBadNumber(int code, const StringBase<char>& key, const StringBase<char>& text)
{
    StringBase<char> shown(text.substr(0, kShownValueLength));
    // The length test uses the full text, because `shown` has already been cut.
    if (text.size() > kShownValueLength)
        shown += "...";
    throw Exception(code, key, shown, shown, StringBase<char>::GetEmptyString());
}

int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    // Larger than any base in use, so the caller's one comparison with the base rejects both
    // foreign characters and digits that are too high.
    return 99;
}

// The digits of text[begin, end) in `base`, at most `limit`; 1142 for a
// character that is no digit of the base or no digit at all, 1143 above
// the limit.
std::uint64_t ReadDigits(const StringBase<char>& key, const StringBase<char>& text, std::size_t begin,
                         unsigned base, std::uint64_t limit)
{
    // Catches an empty text as well as a bare "-" or "0x", where `begin` is already at the end.
    if (begin >= text.size())
        ThrowBadNumber(1142, key, text);
    std::uint64_t value = 0;
    // Only noted, not thrown at once, so that a bad character further on still wins: a huge number
    // followed by "x" is bad data, not out of range.
    bool tooLarge = false;
    for (std::size_t i = begin; i < text.size(); ++i) {
        const int digit = DigitValue(text[i]);
        if (digit >= static_cast<int>(base))
            ThrowBadNumber(1142, key, text);
        const auto d = static_cast<std::uint64_t>(digit);
        // Tests value * base + d against the limit without overflowing. For the limit
        // 18446744073709551615 and the value 1844674407370955161, the digit 5 still fits; for 6
        // the quotient drops to 1844674407370955160 and the number is too large.
        if (value > (limit - d) / base)
            tooLarge = true;
        else
            value = value * base + d;
    }
    if (tooLarge)
        ThrowBadNumber(1143, key, text);
    return value;
}

}  // namespace

std::uint64_t ReadUnsignedValue(const StringBase<char>& key, const StringBase<char>& text, int base)
{
    const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
    if (base != 0)
        return ReadDigits(key, text, 0, static_cast<unsigned>(base), limit);
    if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return ReadDigits(key, text, 2, 16, limit);
    // "010" gives 8 and "08" is bad data. A single "0" falls through to decimal.
    if (text.size() > 1 && text[0] == '0')
        return ReadDigits(key, text, 1, 8, limit);
    return ReadDigits(key, text, 0, 10, limit);
}

std::int64_t ReadSignedValue(const StringBase<char>& key, const StringBase<char>& text)
{
    const std::uint64_t largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (!text.empty() && text[0] == '-') {
        // The negative range reaches one further than the positive one, hence the limit of
        // 9223372036854775808.
        const std::uint64_t magnitude = ReadDigits(key, text, 1, 10, largest + 1);
        // That one magnitude has no positive int64 form to negate, so the minimum is returned
        // directly.
        return magnitude == largest + 1 ? std::numeric_limits<std::int64_t>::min()
                                        : -static_cast<std::int64_t>(magnitude);
    }
    return static_cast<std::int64_t>(ReadDigits(key, text, 0, 10, largest));
}

}  // namespace vbs
