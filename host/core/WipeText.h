// Wiping secret texts held in a std::string.
#ifndef HOST_CORE_WIPETEXT_H
#define HOST_CORE_WIPETEXT_H

#include <openssl/crypto.h>

#include <string>

namespace acrohost {

// Zeroes every byte of `text`'s array, over its whole capacity (not only its
// size), with a zeroing the compiler keeps, and leaves `text` empty.
inline void WipeText(std::string& text)
{
    text.resize(text.capacity());
    OPENSSL_cleanse(&text[0], text.size());
    text.clear();
}

// A secret text that is wiped (WipeText) when it goes. No copies.
struct SecretText {
    std::string text;
    SecretText() = default;
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    ~SecretText() { WipeText(text); }
};

}  // namespace acrohost

#endif  // HOST_CORE_WIPETEXT_H
