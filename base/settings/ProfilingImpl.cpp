/*
 * Supplies the backend operations that can be built from the pure virtual ones: lists over
 * numbered keys, bytes as hexadecimal text, and deletion by prefix through selecting and deleting
 * topics. They work on the current topic, which deletion by prefix moves. The file name, the
 * version texts and the topic handles are kept here for the derived backends.
 */
#include "base/settings/ProfilingImpl.h"

#include "base/Exception.h"
#include "base/settings/IniFile.h"
#include "base/settings/IniText.h"
#include "base/settings/TopicIni.h"

#include <cctype>
#include <cstdio>

namespace vbs {

namespace {

StringBase<char> Numbered(const StringBase<char>& prefix, std::uint64_t n)
{
    StringBase<char> key(prefix);
    key.AppendNumber(n);
    return key;
}

// The caller must have checked that `c` is a hexadecimal digit. For example 'b' gives 'B' - 'A' +
// 10 = 11.
int HexValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    return std::toupper(c) - 'A' + 10;
}

// The comma- and semicolon-separated elements of a list text up to the first
// empty one.
template <typename Convert>
void SplitList(const StringBase<char>& text, Convert convert)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of(",;", pos);
        if (end == StringBase<char>::npos)
            end = text.size();
        // An empty element ends the list: "1,2;;3" gives 1 and 2, and a text that begins with a
        // separator gives nothing.
        if (end == pos)
            break;
        convert(StringBase<char>(text.substr(pos, end - pos)));
        pos = end + 1;
    }
}

}  // namespace

ProfilingImpl::ProfilingImpl() : mVersionLevel("CurrentVersion") {}

ProfilingImpl::~ProfilingImpl() = default;

void ProfilingImpl::GetTopicText(StringBase<char>& text)
{
    GetTopicText(text, '\n');
}

void ProfilingImpl::ReadIntList(const StringBase<char>& key, Int64List& values)
{
    // The list ends at the first missing number, so keys 1, 2 and 4 give two values. They are
    // appended to what `values` already holds.
    for (std::uint64_t n = 1; KeyExists(Numbered(key, n)); ++n)
        values.push_back(ReadInt(Numbered(key, n)));
}

void ProfilingImpl::ReadUIntList(const StringBase<char>& key, UInt64List& values)
{
    for (std::uint64_t n = 1; KeyExists(Numbered(key, n)); ++n)
        values.push_back(ReadUInt(Numbered(key, n)));
}

void ProfilingImpl::WriteIntList(const StringBase<char>& key, const Int64List& values)
{
    std::uint64_t n = 1;
    for (const std::int64_t value : values)
        WriteInt(Numbered(key, n++), static_cast<std::int32_t>(value));
    // Here n is one past the last element written. Deleting from there removes the tail of a
    // longer old list, which a read would otherwise take as part of the new one: two values over
    // five delete keys 3 to 5.
    for (; KeyExists(Numbered(key, n)); ++n)
        DeleteKey(Numbered(key, n));
}

void ProfilingImpl::WriteUIntList(const StringBase<char>& key, const UInt64List& values)
{
    std::uint64_t n = 1;
    for (const std::uint64_t value : values)
        WriteUInt(Numbered(key, n++), static_cast<std::uint32_t>(value));
    for (; KeyExists(Numbered(key, n)); ++n)
        DeleteKey(Numbered(key, n));
}

void ProfilingImpl::WriteBytes(const StringBase<char>& key, const unsigned char* bytes, std::size_t count)
{
    static const char kDigits[] = "0123456789ABCDEF";
    StringBase<char> text;
    text.reserve(2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        // High half first, so 0x3F becomes "3F", the order ReadBytes expects.
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0x0F]);
    }
    WriteString(key, text);
}

void ProfilingImpl::ReadBytes(const StringBase<char>& key, unsigned char* buffer, std::size_t size,
                              std::size_t* count)
{
    StringBase<char> text;
    ReadString(key, text);
    // The cast to unsigned char is needed because toupper is undefined for negative values of a
    // plain char.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Stops at the end of the text or of the buffer, so characters beyond `size` bytes are not
    // checked.
    for (std::size_t i = 0; 2 * i < text.size() && i < size; ++i) {
        // An odd length fails at the last digit: "A1B" stores 0xA1 and then throws, provided the
        // buffer has room for a second byte.
        const bool pairComplete = 2 * i + 1 < text.size();
        const unsigned char high = static_cast<unsigned char>(text[2 * i]);
        const unsigned char low = pairComplete ? static_cast<unsigned char>(text[2 * i + 1]) : 0;
        if (!pairComplete || !std::isxdigit(high) || !std::isxdigit(low)) {
            const StringBase<char>& empty = StringBase<char>::GetEmptyString();
            throw Exception(1142, key, text, empty, empty);
        }
        buffer[i] = static_cast<unsigned char>(16 * HexValue(high) + HexValue(low));
    }
    if (count)
        *count = text.size() / 2;
}

void ProfilingImpl::GetRootTopics(TextList& names)
{
    GetSubTopics(names);
}

void ProfilingImpl::DeleteTopicsStartingWith(const StringBase<char>& prefix)
{
    // The names are collected before the first deletion, so the loop does not walk a list that
    // changes under it. Any match moves the current topic, so callers select theirs again
    // afterwards.
    TextList names;
    GetRootTopics(names);
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (!StartsWithTopicName(*name, prefix))
            continue;
        SelectTopic(*name);
        DeleteTopic();
    }
}

bool ProfilingImpl::WritesBackAsLoaded(bool) const
{
    return false;
}

void ProfilingImpl::SetFile(const StringBase<char>& path)
{
    // Being absolute, the name does not depend on later changes of the working directory.
    mFileName = MakeAbsolutePath(path);
}

void ProfilingImpl::SetVersion(std::int32_t major, std::int32_t minor)
{
    char text[32];
    // 3 and 7 give "03.07". Two 32-bit numbers with signs and the point need at most 24 bytes with
    // the terminator, so the buffer is large enough.
    std::snprintf(text, sizeof text, "%02d.%02d", static_cast<int>(major), static_cast<int>(minor));
    mVersion = text;
    mVersionLevel = text;
}

void ProfilingImpl::ParseIntList(const StringBase<char>& text, Int64List& values)
{
    values.clear();
    SplitList(text, [&](const StringBase<char>& item) { values.push_back(ParseSigned(item)); });
}

void ProfilingImpl::ParseUIntList(const StringBase<char>& text, UInt64List& values)
{
    values.clear();
    SplitList(text, [&](const StringBase<char>& item) { values.push_back(ParseUnsigned(item)); });
}

TopicIni* ProfilingImpl::AdoptTopic(std::unique_ptr<TopicIni> topic)
{
    // The returned pointer stays valid as the vector grows, since growing moves the owning
    // pointers and not the topics.
    mTopics.push_back(std::move(topic));
    return mTopics.back().get();
}

}  // namespace vbs
