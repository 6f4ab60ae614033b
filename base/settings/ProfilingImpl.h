// The abstract backend of the settings store: named values in topics, one
// current topic that reads and writes address, and the operations that move
// many values at once. vbs::ProfilingIni keeps them in an ini file,
// vbs::ProfilingIniMemBuff in an ini text in memory.
//
// Backends have no lock: one thread uses a backend and its topic handles at a
// time.
#ifndef BASE_SETTINGS_PROFILINGIMPL_H
#define BASE_SETTINGS_PROFILINGIMPL_H

#include "base/FileString.h"
#include "base/StringBase.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class TopicIni;

namespace vbs {

using TextList = std::vector<StringBase<char>>;
using Int64List = std::vector<std::int64_t>;
using UInt64List = std::vector<std::uint64_t>;

class ProfilingImpl {
public:
    // Version level "CurrentVersion", empty version, no file name.
    ProfilingImpl();
    // Deletes the topic handles handed out; does not save.
    virtual ~ProfilingImpl();
    ProfilingImpl(const ProfilingImpl&) = delete;
    ProfilingImpl& operator=(const ProfilingImpl&) = delete;

    // ---- Storage ------------------------------------------------------
    // Writes the values back when something changed.
    virtual bool Flush() = 0;

    // ---- Single values of the current topic ---------------------------
    virtual void ReadString(const StringBase<char>& key, StringBase<char>& text) = 0;
    virtual void WriteString(const StringBase<char>& key, const StringBase<char>& text) = 0;
    virtual std::uint64_t ReadUInt(const StringBase<char>& key) = 0;
    virtual std::uint64_t ReadUIntAnyBase(const StringBase<char>& key) = 0;
    virtual std::int64_t ReadInt(const StringBase<char>& key) = 0;
    virtual void WriteUInt(const StringBase<char>& key, std::uint32_t value) = 0;
    virtual void WriteUInt64(const StringBase<char>& key, std::uint64_t value) = 0;
    // Writes the unsigned decimal of the value's 32 bits (-1 as 4294967295).
    virtual void WriteInt(const StringBase<char>& key, std::int32_t value) = 0;

    // ---- Many values at once ------------------------------------------
    // Replaces the current topic by the pairs of `text`, each ended by
    // `separator`.
    virtual void SetTopicText(const StringBase<char>& text, char separator) = 0;
    // The current topic as pairs, each followed by `separator`.
    virtual void GetTopicText(StringBase<char>& text, char separator) = 0;
    // GetTopicText with LF as separator.
    virtual void GetTopicText(StringBase<char>& text);

    // Lists. This implementation keeps list element n under key + n (from 1);
    // the ini backends replace them with one value of comma-separated
    // numbers.
    virtual void ReadIntList(const StringBase<char>& key, Int64List& values);
    virtual void ReadUIntList(const StringBase<char>& key, UInt64List& values);
    virtual void WriteIntList(const StringBase<char>& key, const Int64List& values);
    virtual void WriteUIntList(const StringBase<char>& key, const UInt64List& values);

    // Bytes as two upper-case hexadecimal digits each; zero bytes write the
    // empty text.
    virtual void WriteBytes(const StringBase<char>& key, const unsigned char* bytes, std::size_t count);
    // Reads at most `size` bytes into `buffer`; `count` (may be null) gets
    // half the stored text's length. A character that is not a hexadecimal
    // digit throws vbs::Exception 1142 (key, upper-cased text); the bytes
    // converted before it stay in the buffer and `count` is not set.
    virtual void ReadBytes(const StringBase<char>& key, unsigned char* buffer, std::size_t size,
                           std::size_t* count);

    // Topic lines: one "key=value" text per key.
    virtual void SetTopicLines(const TextList& lines) = 0;
    virtual void GetTopicLines(TextList& lines) = 0;

    // ---- Topics -------------------------------------------------------
    virtual bool IsAvailable() = 0;
    virtual bool KeyExists(const StringBase<char>& key) = 0;
    virtual bool TopicExists() = 0;
    virtual void GetSubTopics(TextList& names) = 0;
    // This implementation: GetSubTopics.
    virtual void GetRootTopics(TextList& names);
    virtual void GetKeys(TextList& names) = 0;
    virtual void SelectTopic(const StringBase<char>& name) = 0;
    virtual void EnterSubTopic(const StringBase<char>& name) = 0;
    virtual void LeaveSubTopic() = 0;
    // File name of a scope: 3 the user's, any other the machine's.
    virtual void SetScope(std::int32_t scope) = 0;
    virtual void SetFileName(const StringBase<char>& name) = 0;
    virtual void SetCompany(const StringBase<char>& name) = 0;
    virtual void DeleteTopic() = 0;
    // Deletes every topic whose name begins with `prefix` (letter case
    // aside). This implementation: each first-level topic that begins with
    // it, with DeleteTopic, from the last.
    virtual void DeleteTopicsStartingWith(const StringBase<char>& prefix);
    virtual void DeleteKey(const StringBase<char>& key) = 0;
    // Whether writing back what was last loaded would give back every line
    // of its text (trimmed, with other line ends): with `inPlace` each in
    // its place and none dropped; otherwise perhaps in another place, the
    // topics without keys that end it aside. This implementation: false (it
    // cannot tell).
    virtual bool WritesBackAsLoaded(bool inPlace) const;
    virtual const StringBase<char>& GetTopicName() = 0;
    // This implementation: the file name becomes the absolute form of
    // `path`; nothing is loaded.
    virtual void SetFile(const StringBase<char>& path);
    // Both version texts become major "." minor, each at least two digits.
    virtual void SetVersion(std::int32_t major, std::int32_t minor);
    virtual bool LoadFromMemory(const char* bytes, std::size_t length) = 0;
    // Handles on a topic and on a sub-topic of the current topic, created
    // when missing. The backend owns them until it is destroyed.
    virtual TopicIni* OpenTopic(const StringBase<char>& name) = 0;
    virtual TopicIni* OpenSubTopic(const StringBase<char>& name) = 0;

    // ---- Names and version texts --------------------------------------
    const FileString& GetFile() const { return mFileName; }
    const StringBase<char>& GetVersionLevel() const { return mVersionLevel; }
    void SetVersionLevel(const StringBase<char>& level) { mVersionLevel = level; }
    const StringBase<char>& GetVersion() const { return mVersion; }

    // Number lists: "," and ";" separate; an empty element ends the list.
    static void ParseIntList(const StringBase<char>& text, Int64List& values);
    static void ParseUIntList(const StringBase<char>& text, UInt64List& values);

protected:
    // Takes ownership of a handle and returns it.
    TopicIni* AdoptTopic(std::unique_ptr<TopicIni> topic);

    FileString mFileName;
    StringBase<char> mVersionLevel;
    StringBase<char> mVersion;
    std::vector<std::unique_ptr<TopicIni>> mTopics;
};

}  // namespace vbs

#endif  // BASE_SETTINGS_PROFILINGIMPL_H
