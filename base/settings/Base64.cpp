/*
 * Converts bytes to Base64 text and back, passing three bytes or four characters at a time through
 * one 24-bit number. The two string functions wrap the raw buffer ones: encoding sizes a temporary
 * buffer first, decoding clears the target and checks the text length. The raw functions report
 * trouble only through their count, which is then 0 or short.
 */
#include "base/settings/Base64.h"

#include <cstring>
#include <vector>

namespace vbs {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char kPad = '=';

// The 6-bit value of an alphabet character, or -1.
int SextetOf(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

}  // namespace

std::size_t Base64Encode(char* buffer, std::size_t size, const unsigned char* bytes,
                         std::size_t length)
{
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters, the last two of them
    // pads.
    const std::size_t needed = (length + 2) / 3 * 4;
    if (!buffer || size < needed || (length > 0 && !bytes))
        return 0;
    char* out = buffer;
    std::size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        *out++ = kAlphabet[(v >> 18) & 0x3F];
        *out++ = kAlphabet[(v >> 12) & 0x3F];
        *out++ = kAlphabet[(v >> 6) & 0x3F];
        *out++ = kAlphabet[v & 0x3F];
    }
    const std::size_t rest = length - i;
    if (rest > 0) {
        // Absent low bytes count as zero: a single byte 0x4D gives the sextets 19 and 16, hence
        // "TQ==".
        unsigned v = bytes[i] << 16;
        if (rest == 2)
            v |= bytes[i + 1] << 8;
        *out++ = kAlphabet[(v >> 18) & 0x3F];
        *out++ = kAlphabet[(v >> 12) & 0x3F];
        *out++ = rest == 2 ? kAlphabet[(v >> 6) & 0x3F] : kPad;
        *out++ = kPad;
    }
    if (size > needed)
        *out = '\0';
    return needed;
}

std::size_t Base64Decode(unsigned char* bytes, std::size_t size, const char* text,
                         std::size_t length)
{
    if (!bytes || !text)
        return 0;
    std::size_t written = 0;
    for (std::size_t i = 0; i + 4 <= length; i += 4) {
        const char* group = text + i;
        int s[4];
        for (int k = 0; k < 2; ++k)
            s[k] = SextetOf(group[k]);
        if (s[0] < 0 || s[1] < 0)
            break;
        std::size_t count = 3;
        if (group[2] == kPad) {
            if (group[3] != kPad)
                break;
            count = 1;
            s[2] = s[3] = 0;
        } else {
            s[2] = SextetOf(group[2]);
            if (s[2] < 0)
                break;
            if (group[3] == kPad) {
                count = 2;
                s[3] = 0;
            } else {
                s[3] = SextetOf(group[3]);
                if (s[3] < 0)
                    break;
            }
        }
        // written never exceeds size, so the subtraction cannot wrap. A group that does not fit is
        // dropped whole, not cut.
        if (size - written < count)
            break;
        // "TQ==" gives 19 << 18 | 16 << 12 = 0x4D0000, and with count 1 only the top byte 0x4D is
        // stored.
        const unsigned v = (s[0] << 18) | (s[1] << 12) | (s[2] << 6) | s[3];
        bytes[written++] = static_cast<unsigned char>(v >> 16);
        if (count > 1)
            bytes[written++] = static_cast<unsigned char>((v >> 8) & 0xFF);
        if (count > 2)
            bytes[written++] = static_cast<unsigned char>(v & 0xFF);
        if (count < 3)
            break;  // a padded group ends the text
    }
    return written;
}

bool Base64EncodeToString(const unsigned char* bytes, std::size_t length, StringBase<char>& out)
{
    out.clear();
    if (length == 0)
        return true;
    // The extra character leaves room for the NUL that Base64Encode appends; n excludes it.
    std::vector<char> buffer((length + 2) / 3 * 4 + 1);
    const std::size_t n = Base64Encode(buffer.data(), buffer.size(), bytes, length);
    if (n == 0)
        return false;
    out.Assign(buffer.data(), n);
    return true;
}

std::size_t Base64DecodeFromString(const StringBase<char>& text, unsigned char* buffer,
                                   std::size_t length)
{
    if (!buffer)
        return 0;
    std::memset(buffer, 0, length);
    std::size_t end = text.size();
    // NULs at the end would upset the multiple-of-4 test: "TQ==" plus two NULs counts as 4
    // characters, not 6.
    while (end > 0 && text[end - 1] == '\0')
        --end;
    if (end % 4 != 0)
        return 0;
    return Base64Decode(buffer, length, text.data(), end);
}

}  // namespace vbs
