// Host texts (ASText) and the "ASExtra" table.
#include "host/core/HostObjects.h"

#include "host/core/HostError.h"
#include "host/core/HostServices.h"
#include "host/core/HostTables.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

// The object behind an ASText handle. utf8 is well-formed at all times, because each path that
// writes it goes through EncodeUtf8 or AppendUtf8 or copies another text.
struct _t_ASText {
    std::string utf8;
    std::string encoded;  // the last text ASTextGetEncoded gave out
};

namespace acrohost {

namespace {

// The handles that are in use: NewText adds them and DestroyText removes them.
std::set<ASText>& LiveTexts()
{
    static std::set<ASText> texts;
    return texts;
}

_t_ASText& TextObject(ASText text)
{
    // The set is searched by pointer value before anything is read through the handle, so a
    // destroyed text raises instead of being used.
    if (text == nullptr || LiveTexts().count(text) == 0)
        Raise(kErrBadText, "an unknown text object");
    return *text;
}

void AppendUtf8(std::string& out, char32_t c)
{
    // Surrogates and values above U+10FFFF have no UTF-8 form and become U+FFFD, which lets
    // callers pass in unchecked values.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: U+20AC gives E2 82 AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes UTF-8; malformed sequences give U+FFFD.
std::u32string DecodeUtf8(const std::string& text)
{
    std::u32string out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        size_t len = 0;
        char32_t c = 0;
        if (b < 0x80) {
            len = 1;
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2;
            c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
            c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
            c = b & 0x07;
        }
        // len is still 0 for a byte that cannot start a sequence (80 to BF, F8 to FF). The length
        // test also keeps the loop below from reading past the end of a cut-off sequence.
        bool ok = len != 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                ok = false;
            else
                c = (c << 6) | (p[i + k] & 0x3F);
        }
        // The smallest value each sequence length may carry, indexed by len. It rejects overlong
        // forms: C0 80 decodes to 0, which is below 0x80.
        static const char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))
            ok = false;
        if (!ok) {
            out += char32_t(0xFFFD);
            // Skips one byte only, so a valid character after a broken sequence survives: E2 82 41
            // gives U+FFFD, U+FFFD and "A".
            ++i;
            continue;
        }
        out += c;
        i += len;
    }
    return out;
}

std::string EncodeUtf8(const std::u32string& text)
{
    std::string out;
    for (char32_t c : text)
        AppendUtf8(out, c);
    return out;
}

void CheckEncoding(ASHostEncoding encoding)
{
    if (encoding != kASHostEncodingUTF8 && encoding != kASHostEncodingLatin1)
        Raise(kErrBadParameter, "host encoding " + std::to_string(encoding));
}

bool HostIsBigEndian()
{
    const ASUns16 probe = 1;
    // Looks at the byte stored first; on a big-endian host that is the high byte of 1, which is
    // zero.
    return *reinterpret_cast<const ASUns8*>(&probe) == 0;
}

// Code unit size and byte order of a UTF-16 or UTF-32 format; raises for
// any other.
struct UnitLayout {
    size_t unit;
    bool bigEndian;
    bool utf16;
};

UnitLayout LayoutOf(ASUnicodeFormat format)
{
    const bool utf16 = format == kUTF16BigEndian || format == kUTF16HostEndian;
    const bool utf32 = format == kUTF32BigEndian || format == kUTF32HostEndian;
    // UTF-8 has no unit layout and raises here too, so callers deal with it first.
    if (!utf16 && !utf32)
        Raise(kErrBadParameter, "Unicode format " + std::to_string(format));
    const bool big = format == kUTF16BigEndian || format == kUTF32BigEndian || HostIsBigEndian();
    return UnitLayout{utf16 ? size_t(2) : size_t(4), big, utf16};
}

// Unicode in a format to UTF-8. length in bytes, -1: up to a zero unit.
std::string UnicodeToUtf8(const ASUns8* value, ASUnicodeFormat format, ASInt32 length)
{
    // Null gives an empty text whatever the format is, even one that would raise below.
    if (value == nullptr)
        return std::string();
    if (format == kUTF8)
        return EncodeUtf8(DecodeUtf8(length < 0 ? std::string(reinterpret_cast<const char*>(value))
                                                : std::string(reinterpret_cast<const char*>(value), length)));
    const UnitLayout layout = LayoutOf(format);
    const bool utf16 = layout.utf16;
    const bool big = layout.bigEndian;
    const size_t unit = layout.unit;
    auto read = [&](size_t i) -> char32_t {
        char32_t c = 0;
        for (size_t k = 0; k < unit; ++k) {
            // Goes from the most significant byte to the least, so the shift below works for both
            // orders. In a little-endian unit that byte comes last.
            const ASUns8 byte = value[i * unit + (big ? k : unit - 1 - k)];
            c = (c << 8) | byte;
        }
        return c;
    };
    size_t units = 0;
    if (length < 0) {
        while (read(units) != 0)
            ++units;
    } else {
        // Bytes left over after the last whole unit are ignored: 5 bytes of UTF-16 are 2 units.
        // With a given length, zero units inside it are kept as characters.
        units = static_cast<size_t>(length) / unit;
    }
    std::u32string text;
    for (size_t i = 0; i < units; ++i) {
        char32_t c = read(i);
        if (utf16 && c >= 0xD800 && c <= 0xDBFF && i + 1 < units) {
            const char32_t low = read(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. A
                // surrogate without its partner goes through as it is and becomes U+FFFD in
                // EncodeUtf8.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        text += c;
    }
    return EncodeUtf8(text);
}

// UTF-8 to an ASmalloc-style (malloc) buffer in a format, ended by a zero unit.
ASUns8* Utf8ToUnicodeCopy(const std::string& utf8, ASUnicodeFormat format)
{
    std::string bytes;
    if (format == kUTF8) {
        bytes = utf8;
        bytes += '\0';
    } else {
        const UnitLayout layout = LayoutOf(format);
        const bool utf16 = layout.utf16;
        const bool big = layout.bigEndian;
        const size_t unit = layout.unit;
        auto put = [&](char32_t c) {
            for (size_t k = 0; k < unit; ++k) {
                // For a 2-byte unit the shifts are 8 then 0 in big-endian order, and 0 then 8 in
                // little-endian order.
                const size_t shift = 8 * (big ? unit - 1 - k : k);
                bytes += static_cast<char>((c >> shift) & 0xFF);
            }
        };
        for (char32_t c : DecodeUtf8(utf8)) {
            if (utf16 && c >= 0x10000) {
                // The reverse of the joining in UnicodeToUtf8: U+1F600 less 0x10000 is 0xF600,
                // whose upper bits give D83D and whose low ten bits give DE00.
                put(0xD800 + ((c - 0x10000) >> 10));
                put(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                put(c);
            }
        }
        // The ending zero is a whole unit, two or four bytes, so that a reader working in units
        // finds it.
        put(0);
    }
    // The buffer passes to the caller, who releases it. It is not tied to the text and outlives
    // changes to it.
    ASUns8* copy = static_cast<ASUns8*>(std::malloc(bytes.size()));
    if (copy == nullptr)
        Raise(kErrNoMemory);
    std::memcpy(copy, bytes.data(), bytes.size());
    return copy;
}

// ---- "ASExtra" entries ----

ASText ExtraTextNew()
{
    return NewText();
}

void ExtraTextDestroy(ASText text)
{
    DestroyText(text);
}

ASText ExtraTextFromEncoded(const char* str, ASHostEncoding encoding)
{
    CheckEncoding(encoding);
    return NewText(EncodedToUtf8(str != nullptr ? str : "", encoding));
}

void ExtraTextSetEncoded(ASText text, const char* str, ASHostEncoding encoding)
{
    CheckEncoding(encoding);
    TextObject(text).utf8 = EncodedToUtf8(str != nullptr ? str : "", encoding);
}

// The pointer leads into the text object itself: it holds until the next call of this entry for
// the same text, or until the text is destroyed. Setting new content does not touch it.
const char* ExtraTextGetEncoded(ASText text, ASHostEncoding encoding)
{
    CheckEncoding(encoding);
    _t_ASText& object = TextObject(text);
    object.encoded = Utf8ToEncoded(object.utf8, encoding);
    return object.encoded.c_str();
}

ASHostEncoding ExtraTextGetBestEncoding(ASText text, ASHostEncoding preferred)
{
    // Looked up before the encoding is considered, so an unknown text raises for every preference.
    const std::string& utf8 = TextObject(text).utf8;
    if (preferred == kASHostEncodingUTF8)
        return preferred;
    if (preferred == kASHostEncodingLatin1) {
        // Latin-1 covers U+0000 to U+00FF, so a single character above that, such as U+20AC, makes
        // the answer UTF-8.
        for (char32_t c : DecodeUtf8(utf8))
            if (c > 0xFF)
                return kASHostEncodingUTF8;
        return preferred;
    }
    // A preference that is neither encoding is answered with UTF-8 and does not raise.
    return kASHostEncodingUTF8;
}

void ExtraTextSetUnicodeFormatted(ASText text, const ASUns8* value, ASUnicodeFormat format, ASInt32 length)
{
    TextObject(text).utf8 = UnicodeToUtf8(value, format, length);
}

ASUns8* ExtraTextGetUnicodeCopy(ASText text, ASUnicodeFormat format)
{
    return Utf8ToUnicodeCopy(TextObject(text).utf8, format);
}

ASText ExtraTextDup(ASText text)
{
    return NewText(TextObject(text).utf8);
}

void ExtraTextCopy(ASText dst, ASText src)
{
    TextObject(dst).utf8 = TextObject(src).utf8;
}

ASBool ExtraTextIsEmpty(ASText text)
{
    // Null counts as empty, while an unknown handle still raises.
    return text == nullptr || TextObject(text).utf8.empty() ? ASTrue : ASFalse;
}

ASInt32 ExtraTextCmp(ASText text1, ASText text2)
{
    // Compares bytes, which for UTF-8 is the order of the code points, without regard to language
    // or case. A null text equals an empty one, since TextUtf8 gives "" for it.
    const int c = TextUtf8(text1).compare(TextUtf8(text2));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

ASText ExtraTextFromUnicodeFormatted(const ASUns8* value, ASUnicodeFormat format, ASInt32 length)
{
    return NewText(UnicodeToUtf8(value, format, length));
}

}  // namespace

ASText NewText(const std::string& utf8)
{
    // Decoding and encoding again replaces malformed input with U+FFFD, so later readers can rely
    // on well-formed content.
    ASText text = new _t_ASText{EncodeUtf8(DecodeUtf8(utf8)), std::string()};
    LiveTexts().insert(text);
    return text;
}

void DestroyText(ASText text)
{
    if (text == nullptr)
        return;
    // Deletes only what was still in the set, so a handle that is not live is ignored here and not
    // raised as in TextObject.
    if (LiveTexts().erase(text) != 0)
        delete text;
}

std::string TextUtf8(ASText text)
{
    if (text == nullptr)
        return std::string();
    return TextObject(text).utf8;
}

void SetTextUtf8(ASText text, const std::string& utf8)
{
    TextObject(text).utf8 = EncodeUtf8(DecodeUtf8(utf8));
}

std::string EncodedToUtf8(const std::string& text, ASHostEncoding encoding)
{
    if (encoding == kASHostEncodingLatin1) {
        std::string out;
        // Each Latin-1 byte is its own code point. The loop variable has to be unsigned: as a
        // negative char, E9 would widen to a huge value and come out as U+FFFD.
        for (unsigned char c : text)
            AppendUtf8(out, c);
        return out;
    }
    return EncodeUtf8(DecodeUtf8(text));
}

std::string Utf8ToEncoded(const std::string& utf8, ASHostEncoding encoding)
{
    if (encoding == kASHostEncodingLatin1) {
        std::string out;
        // "é€" gives the bytes E9 3F: U+00E9 fits in one byte, U+20AC does not and becomes "?".
        for (char32_t c : DecodeUtf8(utf8))
            out += c <= 0xFF ? static_cast<char>(c) : '?';
        return out;
    }
    return EncodeUtf8(DecodeUtf8(utf8));
}

// Fills the listed selectors only; the other slots of the table go on raising kErrNoSuchCall.
void InstallExtraServices(HostTable& table)
{
    HOST_SET_ENTRY(table, ASTextNew, &ExtraTextNew);
    HOST_SET_ENTRY(table, ASTextDestroy, &ExtraTextDestroy);
    HOST_SET_ENTRY(table, ASTextFromEncoded, &ExtraTextFromEncoded);
    HOST_SET_ENTRY(table, ASTextSetEncoded, &ExtraTextSetEncoded);
    HOST_SET_ENTRY(table, ASTextGetEncoded, &ExtraTextGetEncoded);
    HOST_SET_ENTRY(table, ASTextGetBestEncoding, &ExtraTextGetBestEncoding);
    HOST_SET_ENTRY(table, ASTextSetUnicodeFormatted, &ExtraTextSetUnicodeFormatted);
    HOST_SET_ENTRY(table, ASTextGetUnicodeCopy, &ExtraTextGetUnicodeCopy);
    HOST_SET_ENTRY(table, ASTextDup, &ExtraTextDup);
    HOST_SET_ENTRY(table, ASTextCopy, &ExtraTextCopy);
    HOST_SET_ENTRY(table, ASTextIsEmpty, &ExtraTextIsEmpty);
    HOST_SET_ENTRY(table, ASTextCmp, &ExtraTextCmp);
    HOST_SET_ENTRY(table, ASTextFromUnicodeFormatted, &ExtraTextFromUnicodeFormatted);
}

}  // namespace acrohost
