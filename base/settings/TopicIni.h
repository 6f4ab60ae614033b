// A handle on one topic of an ini backend. The handle keeps only the topic's
// name and looks the topic up in its backend on every use, so it never
// points into freed tables: after the topic was deleted or the backend
// loaded a new text, reads find nothing and a write creates the topic anew.
// The backend owns its handles and deletes them when it is destroyed.
#ifndef BASE_SETTINGS_TOPICINI_H
#define BASE_SETTINGS_TOPICINI_H

#include "base/settings/Topic.h"

namespace vbs {
class ProfilingIni;
struct IniTopic;
}  // namespace vbs

class TopicIni : public vbs::Topic {
public:
    // A handle on the topic `name` of `backend` (not owned).
    TopicIni(vbs::ProfilingIni* backend, const vbs::StringBase<char>& name);
    ~TopicIni() override;
    TopicIni(const TopicIni&) = delete;
    TopicIni& operator=(const TopicIni&) = delete;

    const vbs::StringBase<char>& GetName() const { return mName; }

    // ---- Values -------------------------------------------------------
    // The value from its first non-blank character on; `text` is left as it
    // is when the key is missing or its value is empty or blank.
    void ReadString(const vbs::StringBase<char>& key, vbs::StringBase<char>& text) override;
    // Stores "=" + text; a new key is appended to the key order. Throws
    // vbs::Exception 1146 for a key or text that would change the file's
    // structure.
    void WriteString(const vbs::StringBase<char>& key, const vbs::StringBase<char>& text) override;
    void WriteUInt(const vbs::StringBase<char>& key, std::uint32_t value) override;
    // The value as an unsigned decimal number; 1147 for a missing key, 1142
    // or 1143 for a value that is no number or does not fit
    // (vbs::ReadUnsignedValue).
    std::uint64_t ReadUInt(const vbs::StringBase<char>& key) override;
    void WriteUIntList(const vbs::StringBase<char>& key, const vbs::UInt64List& values) override;
    void ReadUIntList(const vbs::StringBase<char>& key, vbs::UInt64List& values) override;
    // Removes the key; its names in the key order stay as empty names.
    void DeleteKey(const vbs::StringBase<char>& key) override;
    bool KeyExists(const vbs::StringBase<char>& key) override;
    // The key order, names emptied by DeleteKey included.
    void GetKeys(vbs::TextList& names) override;
    // Texts of prefix1, prefix2, ... up to the first missing key; a key with
    // an empty value gives an empty text.
    void ReadStringList(const vbs::StringBase<char>& prefix, vbs::TextList& texts) override;
    // Reads the key when it exists, else writes `text` under it.
    void ReadStringDefault(const vbs::StringBase<char>& key, vbs::StringBase<char>& text) override;

    // ---- Secure values --------------------------------------------------
    // Texts stored under key + "Secure", enciphered with a key made of the
    // key name (base/settings/SecureValue.h). This is obfuscation, not
    // protection: never store a real password or key with it.
    //
    // Reads and deciphers the stored value into `text`. When nothing is
    // stored (key missing, value empty or blank) `text` is left as it is; a
    // stored value that is not one this library writes reads as empty.
    void ReadSecure(const vbs::StringBase<char>& key, vbs::StringBase<char>& text) override;
    // Enciphers `text` (lengthened with NUL bytes to 8 when shorter) and
    // stores it under key + "Secure".
    void WriteSecure(const vbs::StringBase<char>& key, const vbs::StringBase<char>& text) override;
    // ReadSecure when key + "Secure" exists, else WriteSecure of `text`.
    void ReadSecureDefault(const vbs::StringBase<char>& key, vbs::StringBase<char>& text) override;
    // The pad byte of the cipher key for names shorter than 8 bytes;
    // vbs::kDefaultSecurePadByte unless set. Sub-topics opened through this
    // handle take it over. Values must be read with the pad they were written
    // with.
    void SetSecurePadByte(unsigned char pad) { mSecurePadByte = pad; }
    unsigned char GetSecurePadByte() const { return mSecurePadByte; }

    // ---- Sub-topics (through the backend) -----------------------------
    // Each of these leaves "General" selected in the backend.
    void DeleteSubTopic(const vbs::StringBase<char>& name) override;
    bool SubTopicExists(const vbs::StringBase<char>& name) override;
    TopicIni* OpenSubTopic(const vbs::StringBase<char>& name) override;

private:
    vbs::IniTopic* Find() const;
    vbs::IniTopic& Ensure();

    vbs::ProfilingIni* mpBackend;
    vbs::StringBase<char> mName;
    unsigned char mSecurePadByte;
};

#endif  // BASE_SETTINGS_TOPICINI_H
