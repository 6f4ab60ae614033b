// Checks what a SecureByteBuffer leaves in an array at the moment it gives
// the array back. This executable replaces the array forms of operator new
// and delete so that every released block can be inspected before it is
// freed.
#include "base/ByteBuffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t kHeader = 16;
bool gWatching = false;
int gReleased = 0;
int gReleasedDirty = 0;

}  // namespace

void* operator new[](std::size_t size)
{
    unsigned char* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!block)
        throw std::bad_alloc();
    std::memcpy(block, &size, sizeof size);
    return block + kHeader;
}

void operator delete[](void* p) noexcept
{
    if (!p)
        return;
    unsigned char* block = static_cast<unsigned char*>(p) - kHeader;
    if (gWatching) {
        std::size_t size = 0;
        std::memcpy(&size, block, sizeof size);
        ++gReleased;
        for (std::size_t i = 0; i < size; ++i) {
            if (static_cast<unsigned char*>(p)[i] != 0) {
                ++gReleasedDirty;
                break;
            }
        }
    }
    std::free(block);
}

void operator delete[](void* p, std::size_t) noexcept
{
    operator delete[](p);
}

namespace {

class Watch {
public:
    Watch()
    {
        gReleased = gReleasedDirty = 0;
        gWatching = true;
    }
    ~Watch() { gWatching = false; }
};

TEST(SecureByteBufferWipe, WholeArrayIsZeroBeforeEveryRelease)
{
    Watch watch;
    {
        SecureByteBuffer b;
        std::memset(b.Resize(33), 0xAB, 33);
        b.Resize(10);  // shrink: the whole array stays dirty-free beyond 10
        std::memset(b.Resize(33), 0xCD, 33);
        std::memset(b.Resize(64), 0xEF, 64);  // growth releases the 33-byte array
        SecureByteBuffer other;
        std::memset(other.Resize(5), 0x11, 5);
        b = other;  // assignment releases the 64-byte array
        b.Resize(2);
    }  // both destructors release
    EXPECT_EQ(gReleased, 4);
    EXPECT_EQ(gReleasedDirty, 0);
}

TEST(SecureByteBufferWipe, PlainBufferReleasesWithoutZeroing)
{
    Watch watch;
    {
        ByteBuffer b(0);
        std::memset(b.Resize(8), 0x22, 8);
    }
    EXPECT_EQ(gReleased, 1);
    EXPECT_EQ(gReleasedDirty, 1);
}

}  // namespace
