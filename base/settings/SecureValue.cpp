/*
 * Turns a text into Base64 of its enciphered bytes and back, replacing the caller's string in
 * place. Both directions build the same 8-byte block from the key name and the pad byte, and that
 * block serves as cipher key and as chaining block. A value therefore reads back only under a name
 * and pad that give the same block.
 */
#include "base/settings/SecureValue.h"

#include "base/settings/Base64.h"
#include "base/settings/FealCipher.h"

#include <cstring>
#include <vector>

namespace vbs {

const char* const kSecureKeySuffix = "Secure";

namespace {

const int kSecureRounds = 32;
const std::size_t kBlock = 8;

// The key block of a name: its first 8 bytes, the rest filled with the pad.
void MakeKeyBlock(const StringBase<char>& keyName, unsigned char padByte, unsigned char block[8])
{
    // The pad goes in first and the name then overwrites the front: "Port" with pad 0xA5 gives 50
    // 6F 72 74 A5 A5 A5 A5.
    std::memset(block, padByte, kBlock);
    std::memcpy(block, keyName.data(), keyName.size() < kBlock ? keyName.size() : kBlock);
}

void MakeCipher(const unsigned char block[8], FealCipher& cipher)
{
    cipher.SetRounds(kSecureRounds);
    cipher.SetKey(block);
}

}  // namespace

bool EncodeSecureValue(const StringBase<char>& keyName, StringBase<char>& value,
                       unsigned char padByte)
{
    std::vector<unsigned char> bytes(value.begin(), value.end());
    if (bytes.size() < kBlock)
        bytes.resize(kBlock, 0);
    unsigned char block[8];
    MakeKeyBlock(keyName, padByte, block);
    FealCipher cipher;
    MakeCipher(block, cipher);
    cipher.EncryptCbcCts(block, bytes.data(), bytes.size());
    Base64EncodeToString(bytes.data(), bytes.size(), value);
    return true;
}

bool DecodeSecureValue(const StringBase<char>& keyName, StringBase<char>& value,
                       unsigned char padByte)
{
    if (value.empty())
        return true;
    // Four characters decode to three bytes, and the extra 3 covers the remainder the division
    // drops: 10 characters reserve 9 bytes.
    std::vector<unsigned char> bytes(value.size() / 4 * 3 + 3);
    const std::size_t count = Base64DecodeFromString(value, bytes.data(), bytes.size());
    // Cleared before the length check, so a text that does not decode to a full block comes back
    // empty.
    value.clear();
    if (count < kBlock)
        return true;
    unsigned char block[8];
    MakeKeyBlock(keyName, padByte, block);
    FealCipher cipher;
    MakeCipher(block, cipher);
    cipher.DecryptCbcCts(block, bytes.data(), count);
    // Cutting at the first NUL removes the zeros the encoder added: "abc" was stored as 8 bytes
    // and returns with length 3. A text with a NUL inside ends there too.
    const void* nul = std::memchr(bytes.data(), 0, count);
    const std::size_t length =
        nul ? static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - bytes.data()) : count;
    value.Assign(reinterpret_cast<const char*>(bytes.data()), length);
    return true;
}

}  // namespace vbs
