// The interface of topic handles: the keys of one topic, read and written
// without selecting the topic in its backend.
#ifndef BASE_SETTINGS_TOPIC_H
#define BASE_SETTINGS_TOPIC_H

#include "base/StringBase.h"
#include "base/settings/ProfilingImpl.h"

#include <cstdint>

class TopicIni;

namespace vbs {

class Topic {
public:
    virtual ~Topic() = default;

    // Leaves `text` as it is when the key is missing or its value is blank.
    virtual void ReadString(const StringBase<char>& key, StringBase<char>& text) = 0;
    virtual void WriteString(const StringBase<char>& key, const StringBase<char>& text) = 0;
    virtual void WriteUInt(const StringBase<char>& key, std::uint32_t value) = 0;
    // 0 for a missing key or a value that is not a number.
    virtual std::uint64_t ReadUInt(const StringBase<char>& key) = 0;
    virtual void WriteUIntList(const StringBase<char>& key, const UInt64List& values) = 0;
    virtual void ReadUIntList(const StringBase<char>& key, UInt64List& values) = 0;
    virtual void DeleteKey(const StringBase<char>& key) = 0;
    virtual void DeleteSubTopic(const StringBase<char>& name) = 0;
    virtual bool KeyExists(const StringBase<char>& key) = 0;
    virtual void GetKeys(TextList& names) = 0;
    virtual bool SubTopicExists(const StringBase<char>& name) = 0;
    virtual TopicIni* OpenSubTopic(const StringBase<char>& name) = 0;
    virtual void ReadStringList(const StringBase<char>& prefix, TextList& texts) = 0;
    virtual void ReadStringDefault(const StringBase<char>& key, StringBase<char>& text) = 0;
    virtual void ReadSecureDefault(const StringBase<char>& key, StringBase<char>& text) = 0;
    virtual void ReadSecure(const StringBase<char>& key, StringBase<char>& text) = 0;
    virtual void WriteSecure(const StringBase<char>& key, const StringBase<char>& text) = 0;
};

}  // namespace vbs

#endif  // BASE_SETTINGS_TOPIC_H
