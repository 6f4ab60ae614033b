/*
 * Manages a heap array with separate length and capacity, wiping it in mode 1 whenever bytes are
 * dropped or the array is freed. Resize reuses the array while the length fits its capacity and
 * otherwise moves to a new one; assignment always replaces it. Both replacements report through
 * Notify, and Release returns the buffer to its empty state.
 */
#include "base/ByteBuffer.h"

#include <openssl/crypto.h>

#include <cstring>

void vbs::SecureZero(void* data, std::size_t size)
{
    if (data && size)
        OPENSSL_cleanse(data, size);
}

ByteBuffer::ByteBuffer(int wipeMode) : mWipeMode(wipeMode)
{
}

// Only the used bytes are copied, so the copy's capacity equals the source's length, not its
// capacity.
ByteBuffer::ByteBuffer(const ByteBuffer& other) : mWipeMode(other.mWipeMode)
{
    if (other.mLength) {
        mpData = new std::uint8_t[other.mLength];
        std::memcpy(mpData, other.mpData, other.mLength);
        mLength = mCapacity = other.mLength;
    }
}

ByteBuffer::~ByteBuffer()
{
    // Observers are told before Release, while the bytes can still be read.
    Notify(false);
    if (mOwnsData)
        Release();
}

ByteBuffer& ByteBuffer::operator=(const ByteBuffer& other)
{
    if (&other == this)
        return *this;
    // Allocate first, so that a failed allocation leaves this buffer intact.
    std::uint8_t* copy = nullptr;
    if (other.mLength) {
        copy = new std::uint8_t[other.mLength];
        std::memcpy(copy, other.mpData, other.mLength);
    }
    Release();
    if (copy) {
        mpData = copy;
        mLength = mCapacity = other.mLength;
    }
    Notify(true);
    return *this;
}

std::uint8_t* ByteBuffer::Resize(std::uint64_t n)
{
    // With length 10 in mode 1, Resize(4) wipes bytes 4 to 9 and keeps capacity 10, so a later
    // Resize(8) exposes zeros at 4 to 7.
    if (n <= mCapacity) {
        if (mWipeMode == 1 && mpData) {
            // Bytes dropped by a shrink are wiped now; bytes exposed by a
            // growth were wiped when they were dropped or allocated.
            if (n < mLength)
                vbs::SecureZero(mpData + n, static_cast<std::size_t>(mLength - n));
        }
        mLength = n;
        return GetData();
    }

    std::uint8_t* old = mpData;
    const std::uint64_t oldLength = mLength;
    const std::uint64_t oldCapacity = mCapacity;
    mpData = nullptr;
    mLength = mCapacity = 0;
    mOwnsData = true;

    std::uint8_t* fresh = nullptr;
    try {
        fresh = new std::uint8_t[n];
    } catch (...) {
        // Puts the old array back, so a failed allocation leaves the buffer as it was.
        mpData = old;
        mLength = oldLength;
        mCapacity = oldCapacity;
        throw;
    }
    // New arrays start zeroed, so that no stale heap bytes show through.
    std::memset(fresh, 0, static_cast<std::size_t>(n));
    mpData = fresh;
    mLength = mCapacity = n;
    Notify(true);
    if (oldLength)
        std::memcpy(mpData, old, static_cast<std::size_t>(oldLength));
    if (old) {
        // The whole old capacity is wiped, not just the length that was copied.
        if (mWipeMode == 1)
            vbs::SecureZero(old, static_cast<std::size_t>(oldCapacity));
        delete[] old;
    }
    return GetData();
}

void ByteBuffer::AddObserver(ByteBufferObserver* observer)
{
    mObservers.push_back(observer);
}

void ByteBuffer::RemoveObserver(ByteBufferObserver* observer)
{
    for (ByteBufferObserver*& entry : mObservers) {
        // Slots are cleared rather than erased, so an observer may remove itself during Notify
        // without disturbing the loop. An observer added twice loses both entries.
        if (entry == observer)
            entry = nullptr;
    }
}

void ByteBuffer::Notify(bool newContents)
{
    for (ByteBufferObserver* observer : mObservers) {
        if (observer)
            observer->OnBufferChanged(newContents);
    }
}

void ByteBuffer::Release()
{
    if (mpData) {
        if (mWipeMode == 1)
            vbs::SecureZero(mpData, static_cast<std::size_t>(mCapacity));
        delete[] mpData;
    }
    mpData = nullptr;
    mLength = mCapacity = 0;
    mOwnsData = true;
}
