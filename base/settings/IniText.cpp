#include "base/settings/IniText.h"

#include "base/Exception.h"

#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

namespace vbs {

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
    std::wstring wide;
    wide.reserve(units);
    for (std::size_t i = 0; i < units; ++i) {
        const std::uint32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            const std::uint32_t low = unit(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                wide.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00)));
                ++i;
                continue;
            }
        }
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
}

IniTopic* IniTables::Find(const StringBase<char>& name)
{
    auto it = topics.find(name);
    return it == topics.end() ? nullptr : &it->second;
}

const IniTopic* IniTables::Find(const StringBase<char>& name) const
{
    auto it = topics.find(name);
    return it == topics.end() ? nullptr : &it->second;
}

IniTopic& IniTables::Ensure(const StringBase<char>& name)
{
    auto it = topics.find(name);
    if (it != topics.end())
        return it->second;
    order.push_back(name);
    return topics[name];
}

bool IniTables::Remove(const StringBase<char>& name)
{
    auto it = topics.find(name);
    if (it == topics.end())
        return false;
    topics.erase(it);
    // Equal lengths first, then the bytes from the end.
    const auto same = [&name](const StringBase<char>& entry) {
        return entry.size() == name.size() && StartsWithTopicName(entry, name);
    };
    order.erase(std::remove_if(order.begin(), order.end(), same), order.end());
    return true;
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
    bytes.erase(0, encoding.mark);
    return std::move(bytes);
}

void ParseIniText(const StringBase<char>& text, IniTables& tables)
{
    tables.Clear();
    const std::string_view all(text.data(), text.size());
    StringBase<char> pendingName;
    IniTopic pending;
    ForEachLine(all, [&](std::string_view rawLine) {
        const std::string_view line = TrimLine(rawLine);
        if (line.empty() || line[0] == '\0')
            return;
        if (line[0] == '[') {
            if (!pendingName.empty())
                StorePending(tables, pendingName, pending);
            const std::size_t close = line.find(']');
            const std::string_view name =
                close == std::string_view::npos ? line.substr(1) : line.substr(1, close - 1);
            pendingName.assign(name.data(), name.size());
            return;
        }
        const std::size_t eq = line.find('=');
        StringBase<char> key;
        StringBase<char> value;
        if (eq == std::string_view::npos) {
            key.assign(line.data(), line.size());
        } else {
            key.assign(line.data(), eq);
            value.assign(line.data() + eq, line.size() - eq);
        }
        pending.values[NormalizeKey(key)] = std::move(value);
        pending.order.push_back(std::move(key));
    });
    if (!pendingName.empty() && !pending.values.empty())
        StorePending(tables, pendingName, pending);
}

StringBase<char> BuildIniText(const IniTables& tables)
{
    const StringBase<char>& newLine = StringBase<char>::GetNewLine();
    StringBase<char> text;
    for (const auto& name : tables.order) {
        if (name.empty())
            continue;
        const IniTopic* topic = tables.Find(name);
        text.append("[").append(name).append("]").append(newLine);
        if (topic) {
            for (const auto& key : topic->order) {
                if (key.empty())
                    continue;
                text.append(key);
                auto value = topic->values.find(NormalizeKey(key));
                if (value != topic->values.end())
                    text.append(value->second);
                text.append(newLine);
            }
        }
        text.append(newLine);
    }
    return text;
}

void CheckTopicName(const StringBase<char>& name)
{
    if (HasLineBreak(name) || name.find(']') != StringBase<char>::npos)
        ThrowBadData(name);
}

void CheckKey(const StringBase<char>& key)
{
    if (HasLineBreak(key))
        ThrowBadData(key);
    const std::size_t first = key.find_first_not_of(" \t");
    if (first != StringBase<char>::npos && key[first] == '[')
        ThrowBadData(key);
    if (!IsCommentKey(key) && key.find('=') != StringBase<char>::npos)
        ThrowBadData(key);
}

void CheckValue(const StringBase<char>& key, const StringBase<char>& value)
{
    if (HasLineBreak(value))
        ThrowBadData(key);
}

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
    return 99;
}

// The digits of text[begin, end) in `base`, at most `limit`; 1142 for a
// character that is no digit of the base or no digit at all, 1143 above
// the limit.
std::uint64_t ReadDigits(const StringBase<char>& key, const StringBase<char>& text, std::size_t begin,
                         unsigned base, std::uint64_t limit)
{
    if (begin >= text.size())
        ThrowBadNumber(1142, key, text);
    std::uint64_t value = 0;
    bool tooLarge = false;
    for (std::size_t i = begin; i < text.size(); ++i) {
        const int digit = DigitValue(text[i]);
        if (digit >= static_cast<int>(base))
            ThrowBadNumber(1142, key, text);
        const auto d = static_cast<std::uint64_t>(digit);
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
    if (text.size() > 1 && text[0] == '0')
        return ReadDigits(key, text, 1, 8, limit);
    return ReadDigits(key, text, 0, 10, limit);
}

std::int64_t ReadSignedValue(const StringBase<char>& key, const StringBase<char>& text)
{
    const std::uint64_t largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (!text.empty() && text[0] == '-') {
        const std::uint64_t magnitude = ReadDigits(key, text, 1, 10, largest + 1);
        return magnitude == largest + 1 ? std::numeric_limits<std::int64_t>::min()
                                        : -static_cast<std::int64_t>(magnitude);
    }
    return static_cast<std::int64_t>(ReadDigits(key, text, 0, 10, largest));
}

}  // namespace vbs
