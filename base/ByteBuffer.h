// Owned byte buffers that can wipe their bytes before releasing them (every
// password lives in a SecureByteBuffer), their observers, and little-endian
// byte helpers.
#ifndef BASE_BYTEBUFFER_H
#define BASE_BYTEBUFFER_H

#include <cstddef>
#include <cstdint>
#include <vector>

// Told about a buffer's changes: true after new contents, false when the
// buffer goes away. Not owned by the buffer.
class ByteBufferObserver {
public:
    virtual ~ByteBufferObserver() = default;
    virtual void OnBufferChanged(bool newContents) = 0;
};

class ByteBuffer {
public:
    // No data, length and capacity 0. Wipe mode 1 zeroes every array (over
    // its whole capacity, with a zeroing the compiler keeps) before it is
    // released and zeroes new arrays; 0 releases without zeroing.
    explicit ByteBuffer(int wipeMode = 0);
    // Copies the bytes of `other` into a new array (never shares them), with
    // wipe mode of `other` and no observers.
    ByteBuffer(const ByteBuffer& other);
    // Tells the observers (false), then releases the array.
    virtual ~ByteBuffer();

    // Releases this buffer's array (with its own wipe mode), copies the
    // source's bytes into a new array and tells the observers (true). Wipe
    // mode and observers stay this buffer's own. Self-assignment: nothing.
    ByteBuffer& operator=(const ByteBuffer& other);

    // The bytes (null whenever the length is 0) and their count.
    std::uint8_t* GetData() const { return mLength ? mpData : nullptr; }
    std::uint64_t GetLength() const { return mLength; }
    std::uint64_t GetCapacity() const { return mCapacity; }
    int GetWipeMode() const { return mWipeMode; }

    // Sets the length to n. Within the capacity nothing is reallocated
    // (bytes that a growth exposes are zero in wipe mode 1; a shrink in wipe
    // mode 1 zeroes the bytes it drops). Beyond it a new array of n bytes
    // takes the old bytes, the observers are told (true) and the old array
    // is released. Returns the data (null when n is 0). Throws
    // std::bad_alloc when memory is exhausted.
    std::uint8_t* Resize(std::uint64_t n);

    // Attaches an observer (not owned; null entries are skipped).
    void AddObserver(ByteBufferObserver* observer);
    void RemoveObserver(ByteBufferObserver* observer);

protected:
    void Notify(bool newContents);

private:
    // Zeroes (wipe mode 1) and frees the array; data null, length and
    // capacity 0, owns data set.
    void Release();

    std::uint8_t* mpData = nullptr;
    std::uint64_t mLength = 0;
    std::uint64_t mCapacity = 0;
    bool mOwnsData = true;
    int mWipeMode = 0;
    std::vector<ByteBufferObserver*> mObservers;
};

// A ByteBuffer that always wipes (wipe mode 1).
class SecureByteBuffer : public ByteBuffer {
public:
    SecureByteBuffer() : ByteBuffer(1) {}
    SecureByteBuffer(const SecureByteBuffer& other) : ByteBuffer(other) {}
    SecureByteBuffer& operator=(const SecureByteBuffer& other)
    {
        ByteBuffer::operator=(other);
        return *this;
    }
    ~SecureByteBuffer() override = default;
};

namespace vbs {

// Zeroes `size` bytes at `data` in a way the compiler cannot drop
// (OPENSSL_cleanse, the one wipe of secrets in the plug-in and the host). A
// null pointer or a size of 0 does nothing.
void SecureZero(void* data, std::size_t size);

// ---- Byte helpers (little-endian, any alignment) --------------------------

inline std::uint32_t LoByte(std::uint32_t value) { return value & 0xFFu; }
inline std::uint32_t HiByte(std::uint32_t value) { return value >> 8; }
inline std::uint32_t LoWord(std::uint32_t value) { return value & 0xFFFFu; }
inline std::uint32_t HiWord(std::uint32_t value) { return value >> 16; }
// low + high * 256; inputs are not masked.
inline std::uint32_t MakeWord(std::uint32_t low, std::uint32_t high) { return low + high * 256u; }
// low + (high << 16); inputs are not masked.
inline std::uint32_t MakeLong(std::uint32_t low, std::uint32_t high) { return low + (high << 16); }
inline std::uint32_t DwordByte0(std::uint32_t value) { return value & 0xFFu; }
inline std::uint32_t DwordByte1(std::uint32_t value) { return (value >> 8) & 0xFFu; }
inline std::uint32_t DwordByte3(std::uint32_t value) { return (value >> 24) & 0xFFu; }

inline std::uint16_t GetWord(const void* address)
{
    const std::uint8_t* p = static_cast<const std::uint8_t*>(address);
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t GetDword(const void* address)
{
    const std::uint8_t* p = static_cast<const std::uint8_t*>(address);
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void* SetWord(void* address, std::uint32_t value)
{
    std::uint8_t* p = static_cast<std::uint8_t*>(address);
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
    return address;
}

inline void* SetDword(void* address, std::uint32_t value)
{
    std::uint8_t* p = static_cast<std::uint8_t*>(address);
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
    p[2] = static_cast<std::uint8_t>(value >> 16);
    p[3] = static_cast<std::uint8_t>(value >> 24);
    return address;
}

// Stores 32 bits; returns 4, the number of bytes written.
inline int PutDword(void* address, std::uint32_t value)
{
    SetDword(address, value);
    return 4;
}

}  // namespace vbs

#endif  // BASE_BYTEBUFFER_H
