// A text scanner over a NUL-terminated text: numbers, hexadecimal byte
// strings, GUIDs and single expected characters, read with a cursor that only
// moves forward. Every failure throws vbs::Exception whose parameter 1 is the
// offending piece of the text.
//
// The scanner keeps pointers into the caller's text, which must stay alive and
// unchanged while the scanner is used.
#ifndef BASE_SETTINGS_PARSING_H
#define BASE_SETTINGS_PARSING_H

#include "base/StringBase.h"
#include "base/settings/Guid.h"

#include <cstdint>

namespace vbs {

class Parsing {
public:
    // ---- Flags of the reading operations --------------------------------
    // An operation ignores the bits it does not know.
    enum Flag : int {
        kSkipBlanks = 0x1,         // skip blanks before and after the item
        kNoRangeError = 0x4,       // decimal saturates to 0xFFFFFFFF, hex/octal wrap
        kLeadingZeroOctal = 0x8,   // "0..." (no "x") is octal (ReadNumber)
        kHexNoPrefix = 0x800,      // hexadecimal without "0x" (ReadNumber)
        kExactHexDigits = 0x20000, // ReadHexBytes needs 2 * length digits
        kGuidBraces = 0x80000,     // ReadGuid needs "{...}"
        kIgnoreCase = 0x800000,    // ExpectChar compares without case
    };

    // ---- Error-end modes (MarkErrorEnd, GetErrorText) --------------------
    enum ErrorEnd : int {
        kEndOfWord = 0x100000,        // end of the word at the error start
        kAtCursor = 0x200000,         // the cursor
        kWordNotPastCursor = 0x300000,// end of that word, not beyond the cursor
        kEndOfText = 0x400000,        // the text's NUL (also any other value)
    };

    // ---- Error codes thrown ---------------------------------------------
    enum Error : int {
        kErrorOutOfRange = 2005,       // "value %1 out of range"
        kErrorDecimalExpected = 2020,  // "decimal number expected: %1"
        kErrorNumberExpected = 2021,   // "number expected: %1"
        kErrorEndExpected = 2022,      // "end of input line expected: %1"
        kErrorBadSpecification = 2023, // "bad specification: %1"
    };

    // All positions at the start of `text` (null reads as an empty text).
    explicit Parsing(const char* text);
    // No text: every position null; a reading operation then sees an empty
    // text. Meant for later assignment.
    Parsing();
    virtual ~Parsing();

    // ---- Reading (a maximum of 0 means none) ----------------------------
    // Unsigned decimal. Throws 2020 when no digit stands at the cursor, 2005
    // on overflow of 32 bits (unless kNoRangeError) or above `maximum`.
    std::uint32_t ReadDecimal(int flags, std::uint32_t maximum);
    // Decimal, hexadecimal after "0x" (or throughout with kHexNoPrefix), or
    // octal after "0" with kLeadingZeroOctal. Throws 2021 when no digit is
    // found, 2005 on overflow (unless kNoRangeError) or above `maximum`.
    std::uint32_t ReadNumber(int flags, std::uint32_t maximum);
    // Up to 2 * length hex digits, stored right-aligned as a big-endian
    // number in `buffer` (zeroed first); returns the bytes they cover. With
    // kExactHexDigits fewer digits throw 2021.
    unsigned ReadHexBytes(unsigned char* buffer, unsigned length, int flags);
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}; the braces only with
    // kGuidBraces. Shorter groups are accepted. Throws 2023 for a missing
    // brace or hyphen, 2005 for a group out of its range.
    void ReadGuid(Guid& out, int flags);
    // True when `c` stands at the cursor and was consumed; false (nothing
    // thrown) otherwise.
    bool ExpectChar(char c, int flags);
    // True when the cursor stands on the text's NUL.
    bool IsAtEnd(int flags);
    // Throws 2022, quoting the whole rest of the text, unless IsAtEnd.
    void ExpectEnd(int flags);

    // ---- Errors ---------------------------------------------------------
    // Sets the error end as the mode says.
    void MarkErrorEnd(int mode);
    // The text from the error start to the error end; a mode other than 0
    // first marks the end; with 0 an end before the start becomes the end of
    // the word at the start.
    StringBase<char> GetErrorText(int mode);
    // Throws vbs::Exception `code` with parameter 1 = GetErrorText(0),
    // parameter 2 = `text` (null: empty) and the current error location.
    [[noreturn]] void ThrowError(int code, const char* text);

    // The next character to read (null for a scanner without text).
    const char* GetCursor() const { return mpCursor; }

private:
    // Skips blanks with kSkipBlanks, then sets the error start.
    void Begin(int flags);
    void SkipBlanksIf(int flags);
    const char* WordEnd(const char* from) const;

    const char* mpErrorStart;
    const char* mpErrorEnd;
    const char* mpCursor;
};

}  // namespace vbs

#endif  // BASE_SETTINGS_PARSING_H
