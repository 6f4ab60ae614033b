/*
 * Implements the FEAL-N block cipher and a chaining mode on top of it. SetRounds sizes and zeroes
 * the subkey table, SetKey fills it, and the block functions read it: the first N subkeys drive
 * the rounds, the next four are mixed in before the rounds of encryption and the last four after
 * them. Decryption takes the same steps backwards. The chaining functions work in place and update
 * iv only at their end.
 */
#include "base/settings/FealCipher.h"

#include <cstring>

namespace vbs {

namespace {

using Half = unsigned char[4];

inline unsigned char Rot2(unsigned char x)
{
    return static_cast<unsigned char>((x << 2) | (x >> 6));
}

inline unsigned char S0(unsigned char a, unsigned char b)
{
    return Rot2(static_cast<unsigned char>(a + b));
}

// The sum wraps modulo 256 before the rotation: for 0xFF and 1 it is 0x101, cut to 1, which
// rotates to 4.
inline unsigned char S1(unsigned char a, unsigned char b)
{
    return Rot2(static_cast<unsigned char>(a + b + 1));
}

// The round function f(alpha, beta) with a 16-bit beta (high byte first).
void RoundF(const Half a, std::uint16_t key, Half out)
{
    const unsigned char b0 = static_cast<unsigned char>(key >> 8);
    const unsigned char b1 = static_cast<unsigned char>(key & 0xFF);
    unsigned char f1 = a[1] ^ b0 ^ a[0];
    unsigned char f2 = a[2] ^ b1 ^ a[3];
    f1 = S1(f1, f2);
    // Uses the f1 just computed, not the one from before, so these two lines cannot change places.
    f2 = S0(f2, f1);
    out[0] = S0(a[0], f1);
    out[1] = f1;
    out[2] = f2;
    out[3] = S1(a[3], f2);
}

// The key-schedule function fK(alpha, beta).
void KeyF(const Half a, const Half b, Half out)
{
    unsigned char k1 = a[1] ^ a[0];
    unsigned char k2 = a[2] ^ a[3];
    k1 = S1(k1, k2 ^ b[0]);
    k2 = S0(k2, k1 ^ b[1]);
    out[0] = S0(a[0], k1 ^ b[2]);
    out[1] = k1;
    out[2] = k2;
    out[3] = S1(a[3], k2 ^ b[3]);
}

inline void XorHalf(Half target, const Half other)
{
    for (int i = 0; i < 4; ++i)
        target[i] ^= other[i];
}

// XORs two subkeys (high byte first) into a half.
inline void XorKeys(Half target, std::uint16_t k0, std::uint16_t k1)
{
    target[0] ^= static_cast<unsigned char>(k0 >> 8);
    target[1] ^= static_cast<unsigned char>(k0 & 0xFF);
    target[2] ^= static_cast<unsigned char>(k1 >> 8);
    target[3] ^= static_cast<unsigned char>(k1 & 0xFF);
}

inline void XorBlock(unsigned char* target, const unsigned char* other, std::size_t n = 8)
{
    for (std::size_t i = 0; i < n; ++i)
        target[i] ^= other[i];
}

}  // namespace

FealCipher::FealCipher() : miRounds(0)
{
    SetRounds(32);
}

void FealCipher::SetRounds(int n)
{
    // Rounds up to a valid count: 5 becomes 6, and 0 or a negative number becomes 2.
    if (n < 2)
        n = 2;
    if (n % 2 != 0)
        ++n;
    miRounds = n;
    mSubkeys.assign(static_cast<std::size_t>(n) + 8, 0);
}

void FealCipher::SetKey(const unsigned char key[8])
{
    Half a, b, d, next;
    std::memcpy(a, key, 4);
    std::memcpy(b, key + 4, 4);
    std::memset(d, 0, 4);
    // Each iteration yields two subkeys, so this count exactly fills the N + 8 entries: 32 rounds
    // take 20 iterations for 40 subkeys.
    const int iterations = miRounds / 2 + 4;
    for (int r = 0; r < iterations; ++r) {
        Half mixed;
        std::memcpy(mixed, b, 4);
        XorHalf(mixed, d);
        KeyF(a, mixed, next);
        // The order matters: d keeps the old a before b replaces it, and the next iteration mixes
        // that d into its b.
        std::memcpy(d, a, 4);
        std::memcpy(a, b, 4);
        std::memcpy(b, next, 4);
        mSubkeys[2 * r] = static_cast<std::uint16_t>((b[0] << 8) | b[1]);
        mSubkeys[2 * r + 1] = static_cast<std::uint16_t>((b[2] << 8) | b[3]);
    }
}

void FealCipher::EncryptBlock(unsigned char block[8]) const
{
    const std::size_t n = static_cast<std::size_t>(miRounds);
    Half left, right, f;
    std::memcpy(left, block, 4);
    std::memcpy(right, block + 4, 4);
    XorKeys(left, mSubkeys[n], mSubkeys[n + 1]);
    XorKeys(right, mSubkeys[n + 2], mSubkeys[n + 3]);
    // The right half takes in the left one after its subkeys are applied; DecryptBlock undoes this
    // XOR before it removes those subkeys.
    XorHalf(right, left);
    for (std::size_t r = 0; r < n; ++r) {
        RoundF(right, mSubkeys[r], f);
        XorHalf(left, f);  // new right half
        Half swap;
        std::memcpy(swap, left, 4);
        std::memcpy(left, right, 4);
        std::memcpy(right, swap, 4);
    }
    // The output is (R_N, L_N).
    XorHalf(left, right);
    XorKeys(right, mSubkeys[n + 4], mSubkeys[n + 5]);
    XorKeys(left, mSubkeys[n + 6], mSubkeys[n + 7]);
    // After the last swap in the loop, right holds R_N. It goes out first, which is why
    // DecryptBlock loads right from bytes 0-3.
    std::memcpy(block, right, 4);
    std::memcpy(block + 4, left, 4);
}

void FealCipher::DecryptBlock(unsigned char block[8]) const
{
    const std::size_t n = static_cast<std::size_t>(miRounds);
    Half left, right, f;
    std::memcpy(right, block, 4);
    std::memcpy(left, block + 4, 4);
    XorKeys(right, mSubkeys[n + 4], mSubkeys[n + 5]);
    XorKeys(left, mSubkeys[n + 6], mSubkeys[n + 7]);
    XorHalf(left, right);
    // Testing before the decrement lets the unsigned index run from n - 1 down to 0 inside the
    // body.
    for (std::size_t r = n; r-- > 0;) {
        // (L_r, R_r) -> (L_{r-1}, R_{r-1}) = (R_r ^ f(L_r, K_{r-1}), L_r)
        RoundF(left, mSubkeys[r], f);
        XorHalf(right, f);
        Half swap;
        std::memcpy(swap, right, 4);
        std::memcpy(right, left, 4);
        std::memcpy(left, swap, 4);
    }
    XorHalf(right, left);
    XorKeys(left, mSubkeys[n], mSubkeys[n + 1]);
    XorKeys(right, mSubkeys[n + 2], mSubkeys[n + 3]);
    std::memcpy(block, left, 4);
    std::memcpy(block + 4, right, 4);
}

bool FealCipher::EncryptCbcCts(unsigned char iv[8], unsigned char* data, std::size_t length) const
{
    if (length == 0)
        return true;
    if (length < 8)
        return false;
    const std::size_t blocks = length / 8;
    const std::size_t tail = length % 8;
    const unsigned char* previous = iv;
    for (std::size_t i = 0; i < blocks; ++i) {
        unsigned char* block = data + 8 * i;
        XorBlock(block, previous);
        EncryptBlock(block);
        // The block is already enciphered in place here, so the pointer gives the next block its
        // chaining value without a copy.
        previous = block;
    }
    unsigned char* last = data + 8 * (blocks - 1);
    if (tail > 0) {
        unsigned char* trailing = data + 8 * blocks;
        // With 20 bytes, bytes 16-19 receive the first four cipher bytes of block 8-15, while that
        // block takes in the tail and is then enciphered a second time. c is needed because both
        // sides are overwritten.
        for (std::size_t i = 0; i < tail; ++i) {
            const unsigned char c = last[i];
            last[i] ^= trailing[i];
            trailing[i] = c;
        }
        EncryptBlock(last);
    }
    std::memcpy(iv, last, 8);
    return true;
}

bool FealCipher::DecryptCbcCts(unsigned char iv[8], unsigned char* data, std::size_t length) const
{
    if (length == 0)
        return true;
    if (length < 8)
        return false;
    const std::size_t blocks = length / 8;
    const std::size_t tail = length % 8;
    unsigned char previous[8];
    std::memcpy(previous, iv, 8);
    // Plain CBC over the blocks before the stealing pair (all of them
    // without a tail).
    const std::size_t plain = tail > 0 ? blocks - 1 : blocks;
    unsigned char lastCipher[8];
    for (std::size_t i = 0; i < plain; ++i) {
        unsigned char* block = data + 8 * i;
        // Deciphering overwrites the cipher block, yet the next block still needs it for chaining,
        // so it is saved first.
        std::memcpy(lastCipher, block, 8);
        DecryptBlock(block);
        XorBlock(block, previous);
        std::memcpy(previous, lastCipher, 8);
    }
    if (tail > 0) {
        unsigned char* stolen = data + 8 * (blocks - 1);
        unsigned char* trailing = data + 8 * blocks;
        std::memcpy(lastCipher, stolen, 8);
        // stolen deciphers to C ^ (P | 0...): P from its first bytes and
        // the trailing bytes, C from the trailing bytes and its rest.
        unsigned char mixed[8];
        std::memcpy(mixed, stolen, 8);
        DecryptBlock(mixed);
        unsigned char c[8];
        std::memcpy(c, mixed, 8);
        // Rebuilds the cipher block as it was before stealing: its first tail bytes come from the
        // trailing part, the rest from mixed, where the zero padding left them unchanged. c[i]
        // must be read before the plain text replaces trailing[i].
        for (std::size_t i = 0; i < tail; ++i) {
            c[i] = trailing[i];
            trailing[i] = static_cast<unsigned char>(mixed[i] ^ trailing[i]);
        }
        DecryptBlock(c);
        // For 9 to 15 bytes the plain loop did not run, so previous is still the caller's iv.
        XorBlock(c, previous);
        std::memcpy(stolen, c, 8);
    }
    // With a tail this is the twice-enciphered block, the same one EncryptCbcCts leaves in iv, so
    // both sides carry equal values into a following call.
    std::memcpy(iv, lastCipher, 8);
    return true;
}

}  // namespace vbs
