// A 16-byte GUID record as the control files carry it.
#ifndef BASE_SETTINGS_GUID_H
#define BASE_SETTINGS_GUID_H

#include <cstdint>
#include <cstring>

namespace vbs {

// The numbers are held in native byte order. Text form:
// {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX} (Data1, Data2, Data3, Data4[0..1],
// Data4[2..7]).
struct Guid {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    unsigned char Data4[8];
};

static_assert(sizeof(Guid) == 16, "a GUID record is 16 bytes");

// True when all 16 bytes of the two records are equal.
inline bool operator==(const Guid& a, const Guid& b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

inline bool operator!=(const Guid& a, const Guid& b)
{
    return !(a == b);
}

}  // namespace vbs

#endif  // BASE_SETTINGS_GUID_H
