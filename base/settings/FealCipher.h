// FEAL-N, the 64-bit block cipher with a 64-bit key, and its CBC mode with
// ciphertext stealing. It serves the "Secure" values of the ini topics, whose
// key is derived from the value's name: that is obfuscation, not protection,
// and nothing here is meant to keep a real secret.
#ifndef BASE_SETTINGS_FEALCIPHER_H
#define BASE_SETTINGS_FEALCIPHER_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vbs {

class FealCipher {
public:
    // A cipher of 32 rounds (FEAL-32) without a key; call SetKey before use.
    FealCipher();

    // Sets the number of rounds (an even number of at least 2) and makes room
    // for its N + 8 subkeys; the key must be set again afterwards. An odd or
    // smaller count is taken as the next valid one.
    void SetRounds(int n);
    int GetRounds() const { return miRounds; }

    // The FEAL-N key schedule of the 8-byte key (N/2 + 4 iterations of fK).
    void SetKey(const unsigned char key[8]);

    // FEAL-N on one block, in place. Byte i of the block is byte i of the
    // published description: bytes 0-3 are the left half, 4-7 the right.
    void EncryptBlock(unsigned char block[8]) const;
    void DecryptBlock(unsigned char block[8]) const;

    // CBC with ciphertext stealing (arrangement CS3 of NIST SP 800-38A
    // Addendum), in place. A length that is a multiple of 8 is plain CBC; 0
    // does nothing. With a trailing part, the second-to-last position holds
    // the encipherment of the last full ciphertext block XORed with the
    // zero-padded tail, and the tail positions hold that block's first bytes.
    // `iv` receives the last full ciphertext block. A length of 1 to 7 bytes
    // cannot be chained: the data and `iv` stay unchanged and the answer is
    // false.
    bool EncryptCbcCts(unsigned char iv[8], unsigned char* data, std::size_t length) const;
    bool DecryptCbcCts(unsigned char iv[8], unsigned char* data, std::size_t length) const;

private:
    std::int32_t miRounds;
    std::vector<std::uint16_t> mSubkeys;  // N + 8 extended key blocks
};

}  // namespace vbs

#endif  // BASE_SETTINGS_FEALCIPHER_H
