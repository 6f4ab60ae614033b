/*
 * Reads and writes the keys of one ini topic, finding the topic by name in the backend's tables on
 * each call. Values lie in a map under the normalized key, each with a leading "=", while a
 * separate list keeps the key names in the order they were added. The number, list, default and
 * secure calls all build on ReadString and WriteString, so the rules for blanks and change marking
 * sit in those two. The sub-topic calls instead move the backend's own selection and afterwards
 * select the empty name.
 */
#include "base/settings/TopicIni.h"

#include "base/Exception.h"
#include "base/settings/IniText.h"
#include "base/settings/ProfilingIni.h"
#include "base/settings/SecureValue.h"

using vbs::StringBase;

TopicIni::TopicIni(vbs::ProfilingIni* backend, const StringBase<char>& name)
    : mpBackend(backend), mName(name), mSecurePadByte(vbs::kDefaultSecurePadByte)
{
}

TopicIni::~TopicIni() = default;

vbs::IniTopic* TopicIni::Find() const
{
    return mpBackend->mTables.Find(mName);
}

vbs::IniTopic& TopicIni::Ensure()
{
    return mpBackend->mTables.Ensure(mName);
}

void TopicIni::ReadString(const StringBase<char>& key, StringBase<char>& text)
{
    const vbs::IniTopic* topic = Find();
    if (!topic)
        return;
    auto it = topic->values.find(vbs::NormalizeKey(key));
    if (it == topic->values.end())
        return;
    // Index 0 holds the "=", so the search starts at 1: "=  abc" gives start 3 and the text "abc".
    // Only spaces are skipped; a tab counts as text.
    const std::size_t start = it->second.find_first_not_of(' ', 1);
    if (start != StringBase<char>::npos)
        text.assign(it->second, start, StringBase<char>::npos);
}

void TopicIni::WriteString(const StringBase<char>& key, const StringBase<char>& text)
{
    // Both checks run before Ensure, so a rejected key or text does not leave a new, empty topic
    // behind.
    vbs::CheckKey(key);
    vbs::CheckValue(key, text);
    vbs::IniTopic& topic = Ensure();
    StringBase<char> normal = vbs::NormalizeKey(key);
    auto it = topic.values.find(normal);
    // Only a new key enters the order list, in the caller's spelling. Writing again under a
    // spelling that normalizes alike changes the value and keeps the first name.
    if (it == topic.values.end()) {
        topic.order.push_back(key);
        it = topic.values.emplace(std::move(normal), StringBase<char>()).first;
    }
    it->second = StringBase<char>("=") + text;
    mpBackend->MarkChanged();
}

void TopicIni::WriteUInt(const StringBase<char>& key, std::uint32_t value)
{
    StringBase<char> text;
    text.AppendNumber(value);
    WriteString(key, text);
}

std::uint64_t TopicIni::ReadUInt(const StringBase<char>& key)
{
    // ReadString gives no sign of a missing key, so its existence is tested first. A blank value
    // gets past this test and reaches ReadUnsignedValue as an empty text.
    if (!KeyExists(key))
        throw vbs::Exception(1147);
    StringBase<char> text;
    ReadString(key, text);
    return vbs::ReadUnsignedValue(key, text, 10);
}

void TopicIni::WriteUIntList(const StringBase<char>& key, const vbs::UInt64List& values)
{
    WriteString(key, vbs::JoinNumbers(values, [](std::uint64_t v) { return v; }));
}

void TopicIni::ReadUIntList(const StringBase<char>& key, vbs::UInt64List& values)
{
    StringBase<char> text;
    ReadString(key, text);
    vbs::ProfilingImpl::ParseUIntList(text, values);
}

void TopicIni::DeleteKey(const StringBase<char>& key)
{
    vbs::IniTopic* topic = Find();
    if (!topic)
        return;
    const StringBase<char> normal = vbs::NormalizeKey(key);
    // When nothing was erased the backend is not marked as changed.
    if (topic->values.erase(normal) == 0)
        return;
    // Names are emptied rather than removed, so the others keep their positions. Writing the key
    // again appends a new name at the end.
    for (auto& name : topic->order)
        if (vbs::NormalizeKey(name) == normal)
            name.clear();
    mpBackend->MarkChanged();
}

bool TopicIni::KeyExists(const StringBase<char>& key)
{
    const vbs::IniTopic* topic = Find();
    return topic && topic->values.count(vbs::NormalizeKey(key)) != 0;
}

void TopicIni::GetKeys(vbs::TextList& names)
{
    names.clear();
    if (const vbs::IniTopic* topic = Find())
        names = topic->order;
}

void TopicIni::ReadStringList(const StringBase<char>& prefix, vbs::TextList& texts)
{
    texts.clear();
    // Numbering starts at 1 and ends at the first gap: with keys 1, 2 and 4 present, two texts are
    // returned.
    for (std::uint64_t i = 1;; ++i) {
        StringBase<char> key(prefix);
        key.AppendNumber(i);
        if (!KeyExists(key))
            break;
        // A fresh string for each key is needed because ReadString leaves its target alone for a
        // blank value; a shared one would repeat the previous item.
        StringBase<char> item;
        ReadString(key, item);
        texts.push_back(item);
    }
}

void TopicIni::ReadStringDefault(const StringBase<char>& key, StringBase<char>& text)
{
    // For a key that exists but is blank, the caller's default stays in `text` and is not written.
    if (KeyExists(key))
        ReadString(key, text);
    else
        WriteString(key, text);
}

void TopicIni::DeleteSubTopic(const StringBase<char>& name)
{
    mpBackend->SelectTopic(mName);
    mpBackend->EnterSubTopic(name);
    mpBackend->DeleteTopic();
    mpBackend->SelectTopic(StringBase<char>());
}

bool TopicIni::SubTopicExists(const StringBase<char>& name)
{
    mpBackend->SelectTopic(mName);
    mpBackend->EnterSubTopic(name);
    // The answer must be taken while the sub-topic is still selected, before the selection is
    // reset.
    const bool exists = mpBackend->TopicExists();
    mpBackend->SelectTopic(StringBase<char>());
    return exists;
}

TopicIni* TopicIni::OpenSubTopic(const StringBase<char>& name)
{
    mpBackend->SelectTopic(mName);
    TopicIni* topic = mpBackend->OpenSubTopic(name);
    mpBackend->SelectTopic(StringBase<char>());
    // The pad byte is copied at this moment; a later SetSecurePadByte on this handle does not
    // reach handles already opened.
    if (topic)
        topic->SetSecurePadByte(mSecurePadByte);
    return topic;
}

void TopicIni::ReadSecure(const StringBase<char>& key, StringBase<char>& text)
{
    StringBase<char> stored;
    ReadString(key + vbs::kSecureKeySuffix, stored);
    if (stored.empty())
        return;
    // The cipher block comes from the plain key, not from the suffixed one the value is stored
    // under. WriteSecure does the same, and the two must stay in step.
    vbs::DecodeSecureValue(key, stored, mSecurePadByte);
    text = stored;
}

void TopicIni::WriteSecure(const StringBase<char>& key, const StringBase<char>& text)
{
    // A copy is needed because the encoding replaces its argument in place.
    StringBase<char> value(text);
    if (value.size() < 8)
        value.resize(8, '\0');
    vbs::EncodeSecureValue(key, value, mSecurePadByte);
    WriteString(key + vbs::kSecureKeySuffix, value);
}

void TopicIni::ReadSecureDefault(const StringBase<char>& key, StringBase<char>& text)
{
    if (KeyExists(key + vbs::kSecureKeySuffix))
        ReadSecure(key, text);
    else
        WriteSecure(key, text);
}
