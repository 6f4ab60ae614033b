// "Secure" values of the ini topics: a text enciphered with FEAL-32 in CBC
// mode with ciphertext stealing and stored as Base64.
//
// This is obfuscation, not protection: the cipher key and the chaining block
// are made of the value's own key name (its first 8 bytes, filled up with a
// pad byte), so anyone who reads the file can recover the text. It keeps a
// text from being read at a glance, nothing more; no password or key of this
// system is stored with it.
#ifndef BASE_SETTINGS_SECUREVALUE_H
#define BASE_SETTINGS_SECUREVALUE_H

#include "base/StringBase.h"

namespace vbs {

// The pad byte that fills the key block of a key name shorter than 8 bytes
// when the caller sets no other. Every file written with one pad byte needs
// the same to be read back.
constexpr unsigned char kDefaultSecurePadByte = 0xA5;

// The suffix of the ini key under which a secure value is stored
// ("Password" -> "PasswordSecure").
extern const char* const kSecureKeySuffix;

// Enciphers the bytes of `value` under the key block of `keyName` and
// replaces `value` by the Base64 text of the result. A value shorter than 8
// bytes is first lengthened with NUL bytes to 8, so no text is ever stored
// unchained. Returns true.
bool EncodeSecureValue(const StringBase<char>& keyName, StringBase<char>& value,
                       unsigned char padByte = kDefaultSecurePadByte);

// The inverse of EncodeSecureValue: an empty value stays empty; otherwise the
// value is Base64-decoded and deciphered and becomes the deciphered bytes up
// to the first NUL. A stored value that is no Base64 text of a length
// divisible by 4, or that decodes to fewer than 8 bytes, reads as the empty
// text. Returns true.
bool DecodeSecureValue(const StringBase<char>& keyName, StringBase<char>& value,
                       unsigned char padByte = kDefaultSecurePadByte);

}  // namespace vbs

#endif  // BASE_SETTINGS_SECUREVALUE_H
