// Base64 of RFC 4648: the standard alphabet with "=" as the pad character.
#ifndef BASE_SETTINGS_BASE64_H
#define BASE_SETTINGS_BASE64_H

#include "base/StringBase.h"

#include <cstddef>

namespace vbs {

// Encodes `length` bytes into `buffer` (room for `size` characters): the
// output has 4 * ceil(length / 3) characters, followed by a NUL when the
// buffer has room for it. Returns the number of characters, or 0 (nothing
// written) when the buffer is too small.
std::size_t Base64Encode(char* buffer, std::size_t size, const unsigned char* bytes,
                         std::size_t length);

// Decodes whole groups of four characters of `text` (at most `length`) into
// `bytes` (room for `size` bytes). The third and fourth character of a group
// may be "=" (the group then gives one or two bytes and ends the text).
// Decoding stops at the first group that holds a NUL, a character outside the
// alphabet or a misplaced "=", and before a group whose bytes would not fit.
// Returns the number of bytes written.
std::size_t Base64Decode(unsigned char* bytes, std::size_t size, const char* text,
                         std::size_t length);

// `out` becomes the encoded text of the bytes; an empty input gives the
// empty text and true. False (and an empty text) when encoding yields
// nothing.
bool Base64EncodeToString(const unsigned char* bytes, std::size_t length, StringBase<char>& out);

// Decodes `text` without its trailing NUL characters into `buffer`, which is
// first set to zero over its `length` bytes. Only a text whose length is a
// multiple of 4 is decoded; otherwise the result is 0. Returns the number of
// bytes written.
std::size_t Base64DecodeFromString(const StringBase<char>& text, unsigned char* buffer,
                                   std::size_t length);

}  // namespace vbs

#endif  // BASE_SETTINGS_BASE64_H
