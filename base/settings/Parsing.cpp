/*
 * Reads numbers, hexadecimal bytes, GUIDs and single characters from a zero-terminated text by
 * moving one cursor forward over it. The object keeps pointers into the caller's text, which must
 * therefore outlive it. A reader starts with Begin, which skips blanks on request and sets the
 * start of the error range. On bad input MarkErrorEnd sets the end of that range, and ThrowError
 * then throws an exception carrying the text between the two, so the calls must come in that
 * order.
 */
#include "base/settings/Parsing.h"

#include "base/Exception.h"
#include "base/Process.h"

#include <cstring>

namespace vbs {

namespace {

// Stands in for a null text, so that the cursor can be dereferenced and all three pointers lie in
// the same array, as comparing and subtracting them requires.
const char kNoText[] = "";

bool LineEndIsBlank()
{
    // Asked once, on first use; the answer then holds for the rest of the process.
    static const bool lineEndIsBlank = SystemInfo().LineEndIsBlank();
    return lineEndIsBlank;
}

bool IsBlank(char c)
{
    if (c == ' ' || c == '\t')
        return true;
    return (c == '\r' || c == '\n') && LineEndIsBlank();
}

bool IsDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The value of a hexadecimal digit, or -1.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// Members are initialised in the order of their declaration, so mpErrorStart has to be declared
// before the two that copy it.
Parsing::Parsing(const char* text)
    : mpErrorStart(text ? text : kNoText), mpErrorEnd(mpErrorStart), mpCursor(mpErrorStart)
{
}

Parsing::Parsing() : mpErrorStart(nullptr), mpErrorEnd(nullptr), mpCursor(nullptr) {}

Parsing::~Parsing() = default;

void Parsing::SkipBlanksIf(int flags)
{
    // An object made without a text gets the empty one here, before the first dereference; callers
    // rely on this even when no blanks are to be skipped.
    if (!mpCursor)
        mpErrorStart = mpErrorEnd = mpCursor = kNoText;
    if (flags & kSkipBlanks) {
        while (IsBlank(*mpCursor))
            ++mpCursor;
    }
}

void Parsing::Begin(int flags)
{
    SkipBlanksIf(flags);
    // Set after skipping, so a reported piece starts at the word and not at the blanks before it.
    mpErrorStart = mpCursor;
}

const char* Parsing::WordEnd(const char* from) const
{
    const char* p = from ? from : kNoText;
    while (*p != '\0' && !IsBlank(*p))
        ++p;
    return p;
}

std::uint32_t Parsing::ReadDecimal(int flags, std::uint32_t maximum)
{
    Begin(flags);
    if (!IsDecimalDigit(*mpCursor)) {
        MarkErrorEnd(kEndOfWord);
        ThrowError(kErrorDecimalExpected, nullptr);
    }
    std::uint32_t value = 0;
    bool overflow = false;
    while (IsDecimalDigit(*mpCursor)) {
        const std::uint32_t digit = static_cast<std::uint32_t>(*mpCursor - '0');
        // 429496729 * 10 + 5 is 4294967295, the largest 32-bit value, so a further digit above 5
        // no longer fits. The loop goes on regardless, which puts the cursor behind the whole
        // number.
        if (value > 429496729u || (value == 429496729u && digit > 5))
            overflow = true;
        value = value * 10u + digit;
        ++mpCursor;
    }
    if (overflow) {
        // With kNoRangeError the result is capped instead of wrapped, yet it is still held against
        // `maximum` below.
        value = 0xFFFFFFFFu;
        if (!(flags & kNoRangeError)) {
            MarkErrorEnd(kAtCursor);
            ThrowError(kErrorOutOfRange, nullptr);
        }
    }
    // A `maximum` of 0 means no limit, and kNoRangeError does not switch this check off.
    if (maximum != 0 && value > maximum) {
        MarkErrorEnd(kAtCursor);
        ThrowError(kErrorOutOfRange, nullptr);
    }
    SkipBlanksIf(flags);
    return value;
}

// The prefix and the flags choose the base: "0x17" is 23, and so is "017" with kHexNoPrefix; with
// kLeadingZeroOctal alone "017" is 15, and with neither flag it is 17.
std::uint32_t Parsing::ReadNumber(int flags, std::uint32_t maximum)
{
    Begin(flags);
    bool hasDigit = false;
    bool decimal = false;
    bool octal = false;
    if (*mpCursor == '0') {
        ++mpCursor;
        hasDigit = true;
        if (*mpCursor == 'x' || *mpCursor == 'X') {
            ++mpCursor;
            // The "0" now belongs to the prefix, so at least one digit must follow the "x".
            hasDigit = false;
        } else if (flags & kHexNoPrefix) {
            // hexadecimal continues after the "0"
        } else if (flags & kLeadingZeroOctal) {
            octal = true;
        } else {
            // Gives the "0" back, since ReadDecimal needs to see a digit and sets the error start
            // anew at the cursor.
            --mpCursor;
            decimal = true;
        }
    } else if (!(flags & kHexNoPrefix)) {
        decimal = true;
    }

    if (decimal) {
        try {
            return ReadDecimal(flags & (kSkipBlanks | kNoRangeError), maximum);
        } catch (Exception& e) {
            // The exception is caught by reference, so the plain rethrow carries the changed code;
            // range errors pass through untouched.
            if (e.GetCode() == kErrorDecimalExpected)
                e.SetCode(kErrorNumberExpected);
            throw;
        }
    }

    std::uint32_t value = 0;
    if (octal) {
        while (*mpCursor >= '0' && *mpCursor <= '7') {
            // 0x1FFFFFFF * 8 + 7 is exactly 0xFFFFFFFF; anything larger would lose its top bits,
            // which is what happens under kNoRangeError.
            if (value > 0x1FFFFFFFu && !(flags & kNoRangeError)) {
                MarkErrorEnd(kAtCursor);
                ThrowError(kErrorOutOfRange, nullptr);
            }
            value = value * 8u + static_cast<std::uint32_t>(*mpCursor - '0');
            ++mpCursor;
        }
    } else {
        if (HexValue(*mpCursor) < 0 && !hasDigit) {
            MarkErrorEnd(kEndOfWord);
            ThrowError(kErrorNumberExpected, nullptr);
        }
        int digit;
        while ((digit = HexValue(*mpCursor)) >= 0) {
            // The same bound for four bits: 0x0FFFFFFF * 16 + 15 still fits.
            if (value >= 0x10000000u && !(flags & kNoRangeError)) {
                MarkErrorEnd(kAtCursor);
                ThrowError(kErrorOutOfRange, nullptr);
            }
            value = value * 16u + static_cast<std::uint32_t>(digit);
            ++mpCursor;
        }
    }
    if (maximum != 0 && value > maximum) {
        MarkErrorEnd(kAtCursor);
        ThrowError(kErrorOutOfRange, nullptr);
    }
    SkipBlanksIf(flags);
    return value;
}

// A null buffer only moves the cursor and counts. The result is the number of bytes the digits
// fill, an odd digit counting as a whole byte.
unsigned Parsing::ReadHexBytes(unsigned char* buffer, unsigned length, int flags)
{
    Begin(flags);
    const char* digits = mpCursor;
    const std::size_t most = 2 * static_cast<std::size_t>(length);
    std::size_t n = 0;
    while (n < most && HexValue(*mpCursor) >= 0) {
        ++mpCursor;
        ++n;
    }
    if (n < most && (flags & kExactHexDigits)) {
        MarkErrorEnd(kEndOfWord);
        ThrowError(kErrorNumberExpected, nullptr);
    }
    // The digits are combined into the bytes with OR, and bytes to the left of a short number must
    // read as zero.
    if (buffer && length > 0)
        std::memset(buffer, 0, length);
    // Right-aligned: digit k from the right is half k % 2 of byte
    // length - 1 - k / 2.
    for (std::size_t j = 0; j < n && buffer; ++j) {
        // "ABC" with length 2: A has k = 2 and goes to the low half of byte 0, B and C fill byte
        // 1, giving 0A BC.
        const std::size_t k = n - 1 - j;
        const unsigned char nibble = static_cast<unsigned char>(HexValue(digits[j]));
        unsigned char& byte = buffer[length - 1 - k / 2];
        byte |= (k % 2 == 0) ? nibble : static_cast<unsigned char>(nibble << 4);
    }
    SkipBlanksIf(flags);
    return static_cast<unsigned>((n + 1) / 2);
}

// Blanks are skipped only around the whole GUID, as the inner calls do not pass kSkipBlanks. The
// parts are stored as they are read, so `out` may be partly filled after a throw.
void Parsing::ReadGuid(Guid& out, int flags)
{
    Begin(flags);
    auto expect = [this](char c) {
        if (!ExpectChar(c, 0)) {
            mpErrorStart = mpCursor;
            MarkErrorEnd(kEndOfWord);
            ThrowError(kErrorBadSpecification, nullptr);
        }
    };
    if (flags & kGuidBraces)
        expect('{');
    out.Data1 = ReadNumber(kHexNoPrefix, 0);
    expect('-');
    out.Data2 = static_cast<std::uint16_t>(ReadNumber(kHexNoPrefix, 0xFFFF));
    expect('-');
    out.Data3 = static_cast<std::uint16_t>(ReadNumber(kHexNoPrefix, 0xFFFF));
    expect('-');
    ReadHexBytes(out.Data4, 2, 0);
    expect('-');
    ReadHexBytes(out.Data4 + 2, 6, 0);
    if (flags & kGuidBraces)
        expect('}');
    SkipBlanksIf(flags);
}

bool Parsing::ExpectChar(char c, int flags)
{
    Begin(flags);
    const char here = *mpCursor;
    const bool match = (flags & kIgnoreCase) ? LowerAscii(here) == LowerAscii(c) : here == c;
    // The terminator never counts as a match, which keeps the cursor from moving past the end of
    // the text. On a mismatch the cursor stays on the differing character.
    if (!match || here == '\0')
        return false;
    ++mpCursor;
    SkipBlanksIf(flags);
    return true;
}

bool Parsing::IsAtEnd(int flags)
{
    // Does not go through Begin, so the error start of the previous reader is kept, although the
    // cursor may move over blanks.
    SkipBlanksIf(flags);
    return *mpCursor == '\0';
}

void Parsing::ExpectEnd(int flags)
{
    if (IsAtEnd(flags))
        return;
    mpErrorStart = mpCursor;
    MarkErrorEnd(kEndOfText);
    ThrowError(kErrorEndExpected, nullptr);
}

void Parsing::MarkErrorEnd(int mode)
{
    if (!mpErrorStart)
        mpErrorStart = mpErrorEnd = mpCursor = kNoText;
    switch (mode) {
    case kEndOfWord:
        mpErrorEnd = WordEnd(mpErrorStart);
        break;
    case kAtCursor:
        mpErrorEnd = mpCursor;
        break;
    case kWordNotPastCursor: {
        const char* end = WordEnd(mpErrorStart);
        // Takes whichever comes first: for the word "12ab" with the cursor after "12" the range is
        // "12"; with the cursor behind the word it is all of "12ab".
        mpErrorEnd = (mpCursor >= mpErrorStart && end > mpCursor) ? mpCursor : end;
        break;
    }
    default:
        mpErrorEnd = mpErrorStart + std::strlen(mpErrorStart);
        break;
    }
}

StringBase<char> Parsing::GetErrorText(int mode)
{
    if (mode != 0)
        MarkErrorEnd(mode);
    if (!mpErrorStart)
        return StringBase<char>();
    // Begin moves the start but not the end, so an end left from an earlier mark can lie before
    // it; the current word is used then.
    if (!mpErrorEnd || mpErrorEnd < mpErrorStart)
        mpErrorEnd = WordEnd(mpErrorStart);
    return StringBase<char>(mpErrorStart, static_cast<std::size_t>(mpErrorEnd - mpErrorStart));
}

void Parsing::ThrowError(int code, const char* text)
{
    // Mode 0 keeps the end set by the preceding MarkErrorEnd call.
    const StringBase<char> offending = GetErrorText(0);
    throw Exception(code, offending, StringBase<char>(text));
}

}  // namespace vbs
