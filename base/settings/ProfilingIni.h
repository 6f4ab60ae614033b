// The ini backend of the settings store: topics and keys of an ini file
// (format in base/settings/IniText.h), loaded by SetFile and written back by
// Flush.
//
// Topic names are matched without regard to case, keys with regard to case
// (trailing blanks of a key do not count). Reads and writes address the
// current topic; an operation that needs a topic while none is selected
// selects "General". Sub-topics are topics named "Parent\Child".
//
// A file that exists but could not be read completely (no access, too large,
// a read error, no memory) leaves the backend empty and "not loaded": Flush
// then refuses to write over the file. Flush replaces the file atomically and
// only when something changed.
#ifndef BASE_SETTINGS_PROFILINGINI_H
#define BASE_SETTINGS_PROFILINGINI_H

#include "base/settings/IniFile.h"
#include "base/settings/IniText.h"
#include "base/settings/ProfilingImpl.h"

#include <cstddef>
#include <cstdint>

namespace vbs {

class ProfilingIni : public ProfilingImpl {
public:
    // The largest file that is loaded: 1 GiB.
    static constexpr std::uint64_t kMaxTextSize = std::uint64_t(1) << 30;
    // What SetCompany puts in front of the company name.
    static const char* const kCompanyPrefix;

    // Empty: no file name, no topics, no current topic.
    ProfilingIni();
    ~ProfilingIni() override;

    // ---- Storage ------------------------------------------------------
    // When something changed: writes the topics in their order (ini text,
    // LF line ends, no byte-order mark) through WriteAllText, then clears the
    // changed flag; nothing is written when nothing changed. Throws
    // vbs::FileException 1009 when the file could not be loaded (it is left
    // as it is), 1016 with an empty file name while topics exist, and the
    // errors of the write; the changed flag then stays set. Returns true.
    bool Flush() override;
    // The file name becomes the absolute form of `path`, then the file is
    // loaded (a missing file is created empty). Never throws for the file.
    void SetFile(const StringBase<char>& path) override;
    // File name of the scope: the user's settings folder for 3, the
    // machine's for any other (see base/settings/IniFile.h). Loads nothing.
    void SetScope(std::int32_t scope) override;
    // With preferences naming: appends kCompanyPrefix and the name to the
    // file name. Otherwise nothing.
    void SetCompany(const StringBase<char>& name) override;
    // With preferences naming: appends ".", the name and ".ini" to the file
    // name and loads that file (SetFile). Otherwise nothing.
    void SetFileName(const StringBase<char>& name) override;
    // Decodes the bytes and replaces the current topic by the zero-separated
    // pairs they hold (SetTopicText). Always returns false.
    bool LoadFromMemory(const char* bytes, std::size_t length) override;
    bool IsAvailable() override { return true; }

    // Preferences naming (backend kind 3 of the store).
    void SetPreferencesNaming(bool on) { mPreferencesNaming = on; }
    // Whether the last load read the file completely (or found none).
    bool IsLoaded() const { return mLoaded; }
    // Whether writing back what the last load read would give back every
    // line of its text (IniReadBack::Kept; false when the load failed).
    bool WritesBackAsLoaded(bool inPlace) const override;
    // The state of the file as last read or written here (unknown for a
    // text in memory, a missing file and an in-place rewrite).
    const IniFileState& GetFileState() const { return mFileState; }
    bool IsChanged() const { return mChanged; }
    // The largest text that loading accepts (meant for tests; default
    // kMaxTextSize).
    void SetMaxTextSize(std::uint64_t bytes) { mMaxTextSize = bytes; }

    // ---- Current topic ------------------------------------------------
    // An empty name selects "General".
    void SelectTopic(const StringBase<char>& name) override;
    // Whether the current topic is in the tables (no default topic).
    bool TopicExists() override;
    const StringBase<char>& GetTopicName() override { return mCurrentTopic; }
    // The current topic's key names in file order (comments included).
    void GetKeys(TextList& names) override;

    // ---- Single values (select "General" when no topic is selected) ----
    // The value without its "=" and the blanks after it; empty when the key
    // is missing.
    void ReadString(const StringBase<char>& key, StringBase<char>& text) override;
    // Stores "=" + text (the text alone for a comment key ";..."). Throws
    // vbs::Exception 1146 for a topic name, key or value that would change
    // the file's structure (see CheckTopicName, CheckKey, CheckValue).
    void WriteString(const StringBase<char>& key, const StringBase<char>& text) override;
    bool KeyExists(const StringBase<char>& key) override;
    // The value as an unsigned decimal number, as a number of any base, as
    // a signed decimal number (ReadUnsignedValue, ReadSignedValue). A
    // missing key throws vbs::Exception 1147, a value that is no number 1142,
    // one that does not fit 1143.
    std::uint64_t ReadUInt(const StringBase<char>& key) override;
    std::uint64_t ReadUIntAnyBase(const StringBase<char>& key) override;
    std::int64_t ReadInt(const StringBase<char>& key) override;
    void WriteUInt(const StringBase<char>& key, std::uint32_t value) override;
    void WriteUInt64(const StringBase<char>& key, std::uint64_t value) override;
    void WriteInt(const StringBase<char>& key, std::int32_t value) override;

    // ---- Lists (one value of comma-separated decimal numbers) ----------
    void ReadIntList(const StringBase<char>& key, Int64List& values) override;
    void ReadUIntList(const StringBase<char>& key, UInt64List& values) override;
    // Each element's low 32 bits as a signed number.
    void WriteIntList(const StringBase<char>& key, const Int64List& values) override;
    void WriteUIntList(const StringBase<char>& key, const UInt64List& values) override;

    // ---- Topic texts and lines ----------------------------------------
    // Replaces the current topic and its sub-topics by the pairs of `text`:
    // the text is split at `separator` into pairs, each pair at its first
    // "=" into key and value (a pair without "=" gives a bare key line); the
    // first empty pair or empty key ends the text. Every pair is checked
    // before anything changes (vbs::Exception 1146).
    void SetTopicText(const StringBase<char>& text, char separator) override;
    // The current topic's pairs in file order, each key name, its stored
    // value and `separator`, then one more separator; comments and empty
    // names are left out. Empty when the topic does not exist.
    void GetTopicText(StringBase<char>& text, char separator) override;
    using ProfilingImpl::GetTopicText;
    // Writes each line into the current topic: the key is the text before
    // its first "=", the value everything after it; lines with an empty key
    // are skipped. A line holding line breaks is written as its own lines,
    // each as a bare line (or key and value when it holds "="). Every line is
    // checked before anything changes (vbs::Exception 1146).
    void SetTopicLines(const TextList& lines) override;
    // One "key" + stored value per key, in key order.
    void GetTopicLines(TextList& lines) override;

    // ---- Sub-topics ---------------------------------------------------
    void EnterSubTopic(const StringBase<char>& name) override;
    void LeaveSubTopic() override;
    void GetSubTopics(TextList& names) override;
    void GetRootTopics(TextList& names) override;

    // ---- Deleting -----------------------------------------------------
    // Deletes the current topic and every topic below it, then empties the
    // current topic name.
    void DeleteTopic() override;
    // Deletes every topic whose name begins with `prefix` (letter case
    // aside), in one pass; when there was one, the current topic name is
    // empty afterwards, as after DeleteTopic.
    void DeleteTopicsStartingWith(const StringBase<char>& prefix) override;
    // Removes every occurrence of the key from the current topic.
    void DeleteKey(const StringBase<char>& key) override;

    // ---- Topic handles ------------------------------------------------
    TopicIni* OpenTopic(const StringBase<char>& name) override;
    TopicIni* OpenSubTopic(const StringBase<char>& name) override;

    // ---- Text access --------------------------------------------------
    // The file's decoded text; false when there is none (missing or empty
    // file). Throws when the file exists but cannot be read completely.
    virtual bool ReadAllText(StringBase<char>& text);
    // Replaces the file by the text (atomically). An empty file name with
    // topics throws vbs::FileException 1016; without topics nothing happens.
    virtual bool WriteAllText(const StringBase<char>& text);

    // Stored bytes to 8-bit text (UTF-8, 8-bit or UTF-16; see
    // DecodeIniBytes).
    static StringBase<char> DecodeText(const char* bytes, std::size_t length);

protected:
    // Loads the text of ReadAllText into the tables (emptied first).
    void Parse();
    // Stores a value in the current topic: "=" + value, or the value alone
    // when `raw` is set or the key is a comment.
    void WriteValue(const StringBase<char>& key, const StringBase<char>& value, bool raw);
    void CollectSubTopics(TextList& names);
    void DeleteTopicNamed(const StringBase<char>& name);
    void SelectDefaultTopicIfNone();
    void MarkChanged() { mChanged = true; }

    IniTables mTables;
    StringBase<char> mCurrentTopic;
    bool mPreferencesNaming = false;
    bool mChanged = false;
    bool mLoaded = true;
    IniReadBack mReadBack;
    IniFileState mFileState;
    std::uint64_t mMaxTextSize = kMaxTextSize;

private:
    friend class ::TopicIni;
};

}  // namespace vbs

#endif  // BASE_SETTINGS_PROFILINGINI_H
