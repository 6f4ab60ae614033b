#include "base/settings/FealCipher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const unsigned char kKey[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

std::string Hex(const unsigned char* bytes, std::size_t n)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < n; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xF];
    }
    return text;
}

struct KnownAnswer {
    int rounds;
    const char* ciphertext;
};

class FealKnownAnswer : public ::testing::TestWithParam<KnownAnswer> {};

// Published FEAL-N vectors: key 0123456789ABCDEF, plaintext of zero bytes
// (Handbook of Applied Cryptography, example 7.99, for N = 8; Miyaguchi's
// FEAL-N vectors for 16 and 32 rounds).
TEST_P(FealKnownAnswer, EnciphersZeroBlockAndBack)
{
    vbs::FealCipher cipher;
    cipher.SetRounds(GetParam().rounds);
    cipher.SetKey(kKey);
    unsigned char block[8] = {0};
    cipher.EncryptBlock(block);
    EXPECT_EQ(Hex(block, 8), GetParam().ciphertext);
    cipher.DecryptBlock(block);
    EXPECT_EQ(Hex(block, 8), "0000000000000000");
}

INSTANTIATE_TEST_SUITE_P(Published, FealKnownAnswer,
                         ::testing::Values(KnownAnswer{8, "CEEF2C86F2490752"},
                                           KnownAnswer{16, "3ADE0D2AD84D0B6F"},
                                           KnownAnswer{32, "69B0FAE6DDED6B0B"}),
                         [](const auto& info) {
                             return "Rounds" + std::to_string(info.param.rounds);
                         });

TEST(FealCipher, DefaultsToThirtyTwoRounds)
{
    vbs::FealCipher cipher;
    EXPECT_EQ(cipher.GetRounds(), 32);
}

// The chaining built by hand from single blocks: plain CBC for whole blocks,
// and for a tail of t bytes the CS3 arrangement (E(C xor P|0) first, then the
// first t bytes of the last full ciphertext block C).
std::vector<unsigned char> ReferenceCbcCts(const vbs::FealCipher& cipher,
                                           const unsigned char iv[8],
                                           std::vector<unsigned char> data)
{
    const std::size_t blocks = data.size() / 8;
    const std::size_t tail = data.size() % 8;
    unsigned char previous[8];
    std::memcpy(previous, iv, 8);
    std::vector<unsigned char> out;
    for (std::size_t i = 0; i < blocks; ++i) {
        unsigned char b[8];
        for (int k = 0; k < 8; ++k)
            b[k] = data[8 * i + k] ^ previous[k];
        cipher.EncryptBlock(b);
        std::memcpy(previous, b, 8);
        out.insert(out.end(), b, b + 8);
    }
    if (tail > 0) {
        unsigned char mixed[8];
        std::memcpy(mixed, previous, 8);
        for (std::size_t k = 0; k < tail; ++k)
            mixed[k] ^= data[8 * blocks + k];
        cipher.EncryptBlock(mixed);
        out.resize(8 * (blocks - 1));
        out.insert(out.end(), mixed, mixed + 8);
        out.insert(out.end(), previous, previous + tail);
    }
    return out;
}

class FealChaining : public ::testing::TestWithParam<std::size_t> {};

TEST_P(FealChaining, MatchesReferenceAndRoundTrips)
{
    vbs::FealCipher cipher;
    cipher.SetKey(kKey);
    std::vector<unsigned char> plain(GetParam());
    for (std::size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<unsigned char>(i * 37 + 11);
    const unsigned char start[8] = {'P', 'a', 's', 's', 'w', 'o', 'r', 'd'};

    std::vector<unsigned char> data = plain;
    unsigned char iv[8];
    std::memcpy(iv, start, 8);
    ASSERT_TRUE(cipher.EncryptCbcCts(iv, data.data(), data.size()));
    EXPECT_EQ(data, ReferenceCbcCts(cipher, start, plain));
    // The IV receives the last enciphered full-size block.
    EXPECT_EQ(0, std::memcmp(iv, data.data() + 8 * (data.size() / 8 - 1), 8));

    std::memcpy(iv, start, 8);
    ASSERT_TRUE(cipher.DecryptCbcCts(iv, data.data(), data.size()));
    EXPECT_EQ(data, plain);
}

INSTANTIATE_TEST_SUITE_P(Lengths, FealChaining,
                         ::testing::Values(8u, 9u, 13u, 15u, 16u, 21u, 24u, 31u),
                         [](const auto& info) {
                             return "Length" + std::to_string(info.param);
                         });

TEST(FealCipher, ChainingEdgeLengths)
{
    vbs::FealCipher cipher;
    cipher.SetKey(kKey);
    unsigned char iv[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    unsigned char data[7] = {9, 9, 9, 9, 9, 9, 9};
    // Nothing to do for an empty text.
    EXPECT_TRUE(cipher.EncryptCbcCts(iv, data, 0));
    // Fewer than 8 bytes cannot be chained and are left as they are.
    EXPECT_FALSE(cipher.EncryptCbcCts(iv, data, 7));
    EXPECT_FALSE(cipher.DecryptCbcCts(iv, data, 7));
    const unsigned char untouchedIv[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(0, std::memcmp(iv, untouchedIv, 8));
    for (unsigned char b : data)
        EXPECT_EQ(b, 9);
}

}  // namespace
