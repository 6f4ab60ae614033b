/*
 * Checks the byte buffer's rules for length, capacity, wiping and observers, then the
 * little-endian helpers. A buffer keeps its array when it shrinks, so the tests hold on to the
 * pointer from an earlier Resize and look at bytes beyond the current length. Such a pointer is
 * good only until a Resize beyond the capacity or an assignment replaces the array.
 */
#include "base/ByteBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class RecordingObserver : public ByteBufferObserver {
public:
    // Keeps the flags in call order, so a test can check both how often and with what value it was
    // told.
    void OnBufferChanged(bool newContents) override { calls.push_back(newContents); }
    std::vector<bool> calls;
};

bool AllZero(const std::uint8_t* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (p[i] != 0)
            return false;
    }
    return true;
}

TEST(ByteBuffer, ResizeWithinAndBeyondTheCapacity)
{
    ByteBuffer empty;
    // A length of zero gives a null pointer and allocates nothing.
    EXPECT_EQ(empty.Resize(0), nullptr);
    EXPECT_EQ(empty.GetCapacity(), 0u);

    ByteBuffer b;
    std::uint8_t* data = b.Resize(33);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(AllZero(data, 33));
    std::memset(data, 'x', 33);
    // The length drops to 0 and the data pointer reads as null, yet the 33-byte array stays for
    // later growth.
    EXPECT_EQ(b.Resize(0), nullptr);
    EXPECT_EQ(b.GetLength(), 0u);
    EXPECT_EQ(b.GetCapacity(), 33u);
    EXPECT_EQ(b.GetData(), nullptr);
    // A growth within the capacity keeps the array and (wipe mode 0) its bytes.
    EXPECT_EQ(b.Resize(10), data);
    EXPECT_EQ(data[9], 'x');
    // Beyond it, the old bytes in use move to the new array.
    std::uint8_t* grown = b.Resize(64);
    EXPECT_EQ(b.GetCapacity(), 64u);
    EXPECT_EQ(std::memcmp(grown, "xxxxxxxxxx", 10), 0);
    // Only the 10 bytes in use were moved. The other 23 'x' bytes of the old array are left
    // behind, so 64 - 10 = 54 bytes are zero.
    EXPECT_TRUE(AllZero(grown + 10, 54));
}

TEST(ByteBuffer, ObserversAreTold)
{
    // Declared outside the block because the buffer still calls it from its destructor.
    RecordingObserver observer;
    {
        ByteBuffer b;
        b.AddObserver(&observer);
        b.AddObserver(nullptr);
        b.Resize(16);  // new array: told true
        b.Resize(8);   // within the capacity: nothing
        ByteBuffer other;
        other.Resize(4);
        b = other;  // assignment: told true
        EXPECT_EQ(observer.calls, (std::vector<bool>{true, true}));
    }
    // The destruction of the buffer is told as false.
    EXPECT_EQ(observer.calls, (std::vector<bool>{true, true, false}));
    RecordingObserver removed;
    ByteBuffer b;
    b.AddObserver(&removed);
    b.RemoveObserver(&removed);
    b.Resize(3);
    EXPECT_TRUE(removed.calls.empty());
}

TEST(ByteBuffer, AssignmentCopiesBytes)
{
    ByteBuffer source;
    std::memcpy(source.Resize(5), "hello", 5);
    ByteBuffer target(1);
    target.Resize(40);
    target = source;
    EXPECT_EQ(target.GetLength(), 5u);
    // Assignment fits the array to the source's length, so the capacity falls from 40 to 5.
    EXPECT_EQ(target.GetCapacity(), 5u);
    EXPECT_NE(target.GetData(), source.GetData());
    EXPECT_EQ(std::memcmp(target.GetData(), "hello", 5), 0);
    // The wipe mode belongs to the target and is not taken from the source.
    EXPECT_EQ(target.GetWipeMode(), 1);
    target = target;
    EXPECT_EQ(target.GetLength(), 5u);
    ByteBuffer none;
    target = none;
    EXPECT_EQ(target.GetData(), nullptr);
    // Assigning an empty buffer gives up the array, unlike Resize(0), which keeps the capacity.
    EXPECT_EQ(target.GetCapacity(), 0u);
}

TEST(ByteBuffer, CopyConstructionDuplicatesTheArray)
{
    SecureByteBuffer a;
    std::memcpy(a.Resize(4), "abcd", 4);
    SecureByteBuffer b(a);
    EXPECT_NE(a.GetData(), b.GetData());
    EXPECT_EQ(std::memcmp(b.GetData(), "abcd", 4), 0);
    EXPECT_EQ(b.GetWipeMode(), 1);
    // Both go out of scope separately: no double release.
}

TEST(SecureByteBuffer, ShrinkWipesDroppedBytesAndGrowthExposesZeros)
{
    SecureByteBuffer b;
    std::uint8_t* data = b.Resize(33);
    ASSERT_TRUE(AllZero(data, 33));
    std::memset(data, 0xAB, 33);
    EXPECT_EQ(b.Resize(10), data);
    // Shrinking from 33 to 10 clears the 23 dropped bytes at once. They can still be read here
    // because the array is unchanged.
    EXPECT_TRUE(AllZero(data + 10, 23));
    EXPECT_EQ(data[9], 0xAB);
    EXPECT_EQ(b.Resize(33), data);
    EXPECT_TRUE(AllZero(data + 10, 23));
}

TEST(SecureByteBuffer, GrowthKeepsTheBytesAndZeroesTheRest)
{
    SecureByteBuffer b;
    std::memset(b.Resize(33), 0x5A, 33);
    std::uint8_t* grown = b.Resize(64);
    for (int i = 0; i < 33; ++i)
        ASSERT_EQ(grown[i], 0x5A);
    // All 33 bytes were in use and are kept, which leaves 64 - 33 = 31 zeros.
    EXPECT_TRUE(AllZero(grown + 33, 31));
}

TEST(SecureZero, ZeroesTheRange)
{
    std::uint8_t bytes[8];
    std::memset(bytes, 0xFF, sizeof bytes);
    vbs::SecureZero(bytes + 2, 4);
    EXPECT_EQ(bytes[1], 0xFF);
    EXPECT_TRUE(AllZero(bytes + 2, 4));
    EXPECT_EQ(bytes[6], 0xFF);
    // A null pointer is accepted even with a length that is not zero.
    vbs::SecureZero(nullptr, 4);
}

TEST(ByteHelpers, LittleEndian)
{
    std::uint8_t bytes[4] = {};
    // The return value is the number of bytes written.
    EXPECT_EQ(vbs::PutDword(bytes, 0x12345678u), 4);
    EXPECT_EQ(bytes[0], 0x78);
    EXPECT_EQ(bytes[1], 0x56);
    EXPECT_EQ(bytes[2], 0x34);
    EXPECT_EQ(bytes[3], 0x12);
    EXPECT_EQ(vbs::GetDword(bytes), 0x12345678u);
    const std::uint8_t word[3] = {0xFF, 0x34, 0x12};
    EXPECT_EQ(vbs::GetWord(word + 1), 0x1234);  // unaligned
    EXPECT_EQ(vbs::SetWord(bytes, 0xBEEF), static_cast<void*>(bytes));
    EXPECT_EQ(vbs::GetWord(bytes), 0xBEEF);
    EXPECT_EQ(vbs::MakeWord(0x34, 0x12), 0x1234u);
    // The high part is shifted by 8 and not cut to a byte: 256 * 256 + 1 = 65537.
    EXPECT_EQ(vbs::MakeWord(1, 256), 65537u);  // inputs are not masked
    EXPECT_EQ(vbs::MakeLong(0x5678, 0x1234), 0x12345678u);
    EXPECT_EQ(vbs::LoByte(0x1234), 0x34u);
    EXPECT_EQ(vbs::HiByte(0x1234), 0x12u);
    EXPECT_EQ(vbs::LoWord(0x12345678u), 0x5678u);
    EXPECT_EQ(vbs::HiWord(0x12345678u), 0x1234u);
    EXPECT_EQ(vbs::DwordByte0(0x12345678u), 0x78u);
    EXPECT_EQ(vbs::DwordByte1(0x12345678u), 0x56u);
    EXPECT_EQ(vbs::DwordByte3(0x12345678u), 0x12u);
}

}  // namespace
