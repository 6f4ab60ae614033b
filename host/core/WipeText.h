// Wiping a secret text held in a std::string.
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

}  // namespace acrohost

#endif  // HOST_CORE_WIPETEXT_H
