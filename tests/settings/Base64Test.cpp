#include "base/settings/Base64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Only views the text as unsigned bytes, so the result is valid no longer than the text itself.
const unsigned char* Bytes(const char* text)
{
    return reinterpret_cast<const unsigned char*>(text);
}

struct Vector {
    const char* plain;
    const char* encoded;
};

class Base64Rfc : public ::testing::TestWithParam<Vector> {};

// The test vectors of RFC 4648, section 10.
TEST_P(Base64Rfc, EncodesAndDecodes)
{
    const Vector& v = GetParam();
    vbs::StringBase<char> text;
    // The empty vector must succeed as well: no input is a valid input with an empty result.
    ASSERT_TRUE(vbs::Base64EncodeToString(Bytes(v.plain), std::strlen(v.plain), text));
    EXPECT_EQ(text, v.encoded);

    unsigned char buffer[16];
    const std::size_t n = vbs::Base64DecodeFromString(vbs::StringBase<char>(v.encoded), buffer,
                                                      sizeof buffer);
    // Decoded bytes carry no terminating NUL, so the string is built from the returned count.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), n), v.plain);
}

INSTANTIATE_TEST_SUITE_P(Vectors, Base64Rfc,
                         ::testing::Values(Vector{"", ""}, Vector{"f", "Zg=="},
                                           Vector{"fo", "Zm8="}, Vector{"foo", "Zm9v"},
                                           Vector{"foob", "Zm9vYg=="},
                                           Vector{"fooba", "Zm9vYmE="},
                                           Vector{"foobar", "Zm9vYmFy"}, Vector{"ab", "YWI="},
                                           Vector{"abc", "YWJj"}),
                         [](const auto& info) {
                             return *info.param.plain ? std::string(info.param.plain) : std::string("Empty");
                         });

TEST(Base64, EncodeHonoursBufferSize)
{
    char buffer[9];
    std::memset(buffer, 'x', sizeof buffer);
    // Too small: nothing written.
    EXPECT_EQ(vbs::Base64Encode(buffer, 3, Bytes("abc"), 3), 0u);
    // Three bytes need four characters, and a size of 3 gets none of them, not even a partial
    // group.
    EXPECT_EQ(buffer[0], 'x');
    // Exactly the characters: no NUL after them.
    EXPECT_EQ(vbs::Base64Encode(buffer, 4, Bytes("abc"), 3), 4u);
    // Reads one character past the result: the x from the fill is still there.
    EXPECT_EQ(std::string(buffer, 5), "YWJjx");
    // Room for the NUL.
    EXPECT_EQ(vbs::Base64Encode(buffer, 5, Bytes("abc"), 3), 4u);
    // The NUL is written but not counted, so the return value is 4 as before.
    EXPECT_STREQ(buffer, "YWJj");
    // Bytes of 0x80 and above.
    const unsigned char high[] = {0xFF, 0xEE, 0x80};
    // The 24 bits split into 63, 62, 58 and 0, which are the characters /, +, 6 and A. Bytes
    // treated as signed would spill into their neighbours and change these.
    EXPECT_EQ(vbs::Base64Encode(buffer, sizeof buffer, high, 3), 4u);
    EXPECT_STREQ(buffer, "/+6A");
}

struct DecodeCase {
    const char* name;
    // A std::string with its own length, because one case has a NUL in the middle and must not end
    // there.
    std::string text;
    // May be smaller than the test's buffer of 32 bytes; the bytes from here on must keep their
    // fill.
    std::size_t outputSize;
    std::string expected;
};

class Base64DecodeStops : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Base64DecodeStops, AtTheFirstBadGroup)
{
    const DecodeCase& c = GetParam();
    unsigned char out[32];
    std::memset(out, 0xCC, sizeof out);
    const std::size_t n = vbs::Base64Decode(out, c.outputSize, c.text.data(), c.text.size());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.expected);
    // Nothing is written beyond the given output size.
    for (std::size_t i = c.outputSize; i < sizeof out; ++i)
        EXPECT_EQ(out[i], 0xCC) << "byte " << i;
}

// Groups are decoded whole or not at all. With room for 5 bytes, "abc" leaves 2 and the next group
// needs 3, so the count stays 3. With room for 4, one byte is left and the padded group needs 2,
// so it is dropped too.
INSTANTIATE_TEST_SUITE_P(
    Cases, Base64DecodeStops,
    ::testing::Values(
        DecodeCase{"Whole", "YWJjZGVm", 32, "abcdef"},
        DecodeCase{"OutsideAlphabet", "YWJj*GVm", 32, "abc"},
        DecodeCase{"EmbeddedNul", std::string("YWJjZG\0m", 8), 32, "abc"},
        DecodeCase{"HighByte", "YWJj\xC3\xA4Vm", 32, "abc"},
        DecodeCase{"PadOnlyInThird", "YWJjZG=m", 32, "abc"},
        DecodeCase{"PaddedGroupEnds", "YWI=YWJj", 32, "ab"},
        DecodeCase{"ShortRestIgnored", "YWJjYW", 32, "abc"},
        DecodeCase{"BoundedByOutput", "YWJjZGVmZ2hp", 5, "abc"},
        DecodeCase{"PartialGroupDoesNotFit", "YWJjYWI=", 4, "abc"}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(Base64, DecodeFromStringNeedsWholeGroups)
{
    unsigned char buffer[8];
    // A fill other than zero, so that the zeros expected below can only come from the call.
    std::memset(buffer, 0xCC, sizeof buffer);
    // Not a multiple of 4: nothing decoded, the buffer zeroed.
    EXPECT_EQ(vbs::Base64DecodeFromString(vbs::StringBase<char>("YWJjY"), buffer, sizeof buffer),
              0u);
    for (unsigned char b : buffer)
        EXPECT_EQ(b, 0);
    // Trailing NUL characters are not counted.
    const vbs::StringBase<char> withNuls(std::string("YWJj\0\0", 6));
    // Six characters less two trailing NULs leave 4, one whole group; counted in full, 6 would be
    // refused like the 5 above.
    EXPECT_EQ(vbs::Base64DecodeFromString(withNuls, buffer, sizeof buffer), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3), "abc");
}

}  // namespace
