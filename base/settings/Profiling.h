// The settings store: named values in topics, kept by a backend of the
// user's scope and one of the machine's scope. The mode chooses which of them
// each read and write uses:
//   1  user, then machine (reads fall back to the machine; writes go to the
//      user),
//   2  machine only,
//   3  user only,
//   0  (or any other value) none: reads find nothing, writes do nothing.
// On top of the backends the store adds typed reads with a "not found"
// error, the write-back of defaults, and placeholder substitution of texts.
//
// Linux scopes: the user's settings live under
// ${XDG_CONFIG_HOME:-$HOME/.config}/, the machine's under /etc/xdg/ (see
// base/settings/IniFile.h for redirecting it).
//
// No lock: one thread uses a store at a time.
#ifndef BASE_SETTINGS_PROFILING_H
#define BASE_SETTINGS_PROFILING_H

#include "base/FileString.h"
#include "base/StringBase.h"
#include "base/settings/ProfilingImpl.h"

#include <cstdint>
#include <map>
#include <memory>

class TopicIni;

namespace vbs {

class Profiling {
public:
    // No backends, kind 0, mode 0, write-back on, empty path and placeholders.
    Profiling();
    // Deletes both backends (and so their topic handles); does not flush.
    virtual ~Profiling();
    Profiling(const Profiling&) = delete;
    Profiling& operator=(const Profiling&) = delete;

    // A new backend of `kind`: 0 and 5 an ini file, 3 an ini file with
    // preferences naming, 4 an ini text in memory. Any other kind throws
    // vbs::Exception 1000 "Invalid profiling mode!".
    static std::unique_ptr<ProfilingImpl> CreateBackend(std::int32_t kind);

    // ---- Configuration --------------------------------------------------
    // Which backend CreateBackend makes; set before the first SetMode or
    // SetFile.
    void SetBackendKind(std::int32_t kind) { mKind = kind; }
    std::int32_t GetBackendKind() const { return mKind; }
    // Whether a read with a default that finds no key writes the default.
    void SetWriteBack(bool on) { mWriteBack = on; }
    bool GetWriteBack() const { return mWriteBack; }
    // Stores the mode and creates the backends it needs, giving them their
    // scopes (mode 1 gives both their scopes again). Throws what
    // CreateBackend throws; the mode is stored all the same.
    void SetMode(std::int32_t mode);
    std::int32_t GetMode() const { return mMode; }
    // Stores the path. Without a backend, selects mode 2 with a machine
    // backend. Then every backend of the mode loads the path.
    void SetFile(const StringBase<char>& path);
    const FileString& GetFile() const { return mPath; }
    void SetCompany(const StringBase<char>& name);
    void SetFileName(const StringBase<char>& name);
    // Writes back what changed: mode 3 user, mode 2 machine, mode 1 user then
    // machine. In mode 1 a machine backend on the same file as the user
    // backend is not flushed, so one file never gets two writers. The
    // backends' file errors pass through.
    void Flush();

    // ---- Topics ---------------------------------------------------------
    // An empty name selects "General". Mode 1 selects in both backends.
    void SelectTopic(const StringBase<char>& name);
    // 0 "CurrentVersion", 1 the backend's version text, 2 empty.
    void SelectVersionLevel(std::int32_t level);
    bool TopicExists();
    bool KeyExists(const StringBase<char>& key);
    // Whether a sub-topic of the current topic has exactly this name (mode 1
    // asks the user backend only).
    bool SubTopicExists(const StringBase<char>& name);
    void GetKeys(TextList& names);
    void GetTopicLines(TextList& lines);
    void SetTopicLines(const TextList& lines);
    // The names of the first level of topics, in file order (backend
    // GetRootTopics, by mode; mode 1 asks the user backend only).
    void GetRootTopics(TextList& names);
    // Removes every occurrence of the key from the current topic (backend
    // DeleteKey, by mode; mode 1 the user backend only).
    void DeleteKey(const StringBase<char>& key);
    // Removes the current topic and every topic below it; the current topic
    // name is empty afterwards (backend DeleteTopic, as DeleteKey).
    void DeleteTopic();
    // Removes every topic whose name begins with `prefix` (letter case
    // aside) and the topics below them, in one pass where the backend can
    // (backend DeleteTopicsStartingWith, as DeleteKey).
    void DeleteTopicsStartingWith(const StringBase<char>& prefix);
    // Whether writing back would give back every line that the backend
    // last loaded (backend WritesBackAsLoaded, as DeleteKey); false without
    // a backend.
    bool WritesBackAsLoaded(bool inPlace) const;
    // The user backend's current topic, else the machine backend's, else
    // the empty text.
    const StringBase<char>& GetTopicName();

    // ---- Values ---------------------------------------------------------
    // Throws vbs::Exception 1147 when no consulted backend has the key, and
    // 1142 or 1143 when its value is not a decimal number or does not fit in
    // 64 bits (ReadUnsignedValue in base/settings/IniText.h).
    std::uint64_t ReadUInt(const StringBase<char>& key);
    // The value, or `defaultValue` (written back when write-back is on). A
    // value that is there is read as ReadUInt reads it.
    std::uint64_t ReadUIntDefault(const StringBase<char>& key, std::uint64_t defaultValue);
    void WriteUInt(const StringBase<char>& key, std::uint32_t value);
    void WriteInt(const StringBase<char>& key, std::int32_t value);
    // The value with placeholders replaced by their values; a missing key
    // gives the empty text; without a backend `text` stays as it is (apart
    // from the substitution).
    void ReadString(const StringBase<char>& key, StringBase<char>& text);
    // Reads the key when it exists; otherwise keeps `text` and, with
    // write-back on, writes it.
    void ReadStringDefault(const StringBase<char>& key, StringBase<char>& text);
    // Writes the text with placeholder values turned back into their
    // placeholders.
    void WriteString(const StringBase<char>& key, const StringBase<char>& text);

    // A handle on a sub-topic of the current topic (created when missing),
    // owned by the backend: the user's in mode 3, else the machine's. Throws
    // vbs::Exception 1000 when that backend does not exist.
    virtual TopicIni* OpenSubTopic(const StringBase<char>& name);

    // The backends (null when not created).
    ProfilingImpl* GetUserBackend() const { return mpUser.get(); }
    ProfilingImpl* GetMachineBackend() const { return mpMachine.get(); }

protected:
    // Placeholder text -> value, applied by ReadString and turned back by
    // WriteString. Owners fill it; keys in plain byte order.
    std::map<StringBase<char>, StringBase<char>>& Placeholders() { return mPlaceholders; }

private:
    // The backend that single reads and writes use in modes 2 and 3, and the
    // user backend in mode 1; null when there is none.
    ProfilingImpl* Primary() const;
    // For mode 1 the machine backend, else null.
    ProfilingImpl* Secondary() const;
    // The backend that has the key (mode 1: the user's first), or null.
    ProfilingImpl* Holder(const StringBase<char>& key) const;
    void Substitute(StringBase<char>& text) const;

    std::unique_ptr<ProfilingImpl> mpUser;
    std::unique_ptr<ProfilingImpl> mpMachine;
    std::int32_t mKind = 0;
    std::int32_t mMode = 0;
    bool mWriteBack = true;
    FileString mPath;
    std::map<StringBase<char>, StringBase<char>> mPlaceholders;
};

}  // namespace vbs

#endif  // BASE_SETTINGS_PROFILING_H
