/*
 * Holds two small helpers: one checks and measures PNG data, the other turns a caller's index into
 * a list position.
 */
#include "host/av/ViewerObjects.h"

namespace acrohost {

bool ReadPngSize(const std::string& bytes, uint32_t& width, uint32_t& height)
{
    static const char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    // Signature, chunk length (4), "IHDR", width (4), height (4).
    if (bytes.size() < 24 || bytes.compare(0, 8, std::string(kSignature, 8)) != 0 ||
        bytes.compare(12, 4, "IHDR") != 0)
        return false;
    auto be32 = [&](size_t at) {
        // Each byte becomes unsigned before it is widened, since a negative char would fill the
        // higher bits. Bytes 00 00 01 2C give 300.
        return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
               (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
    };
    width = be32(16);
    height = be32(20);
    return width > 0 && height > 0;
}

size_t InsertPosition(long index, size_t count)
{
    // With three entries, 0 inserts at the front, while -1, 3 and 4 all give 3.
    if (index < 0 || static_cast<unsigned long>(index) > count)
        return count;
    return static_cast<size_t>(index);
}

}  // namespace acrohost
