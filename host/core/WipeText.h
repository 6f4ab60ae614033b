// Wiping secret texts held in a std::string.
#ifndef HOST_CORE_WIPETEXT_H
#define HOST_CORE_WIPETEXT_H

#include <openssl/crypto.h>

#include <cstddef>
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

// Appends `count` bytes to `text` as `text += ...` does, except that when
// the text must move to a larger array, the array it leaves is wiped first:
// a text that grows this way leaves no copy of itself behind.
inline void AppendSecret(std::string& text, const char* bytes, std::size_t count)
{
    if (text.size() + count > text.capacity()) {
        std::string grown;
        grown.reserve(2 * text.capacity() > text.size() + count ? 2 * text.capacity() : text.size() + count);
        grown.append(text);
        WipeText(text);
        text.swap(grown);
    }
    text.append(bytes, count);
}

inline void AppendSecret(std::string& text, char c)
{
    AppendSecret(text, &c, 1);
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
