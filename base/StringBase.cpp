/*
 * Implements the narrow-string operations: UTF-8 encoding of wide text, decimal appending,
 * placeholder formatting and case-insensitive comparison. The two AssignWide forms meet in one
 * loop that encodes each wide character by itself. FormatArgs first settles the text of each
 * placeholder, then rewrites the string in place. The shared texts are created through
 * GetSharedObject, which keeps them in two file-level pointers.
 */
#include "base/StringBase.h"

#include "base/Singleton.h"

#include <cctype>
#include <cstring>

namespace vbs {

namespace {

// The lead byte carries the top bits and the sequence length, and each following byte carries six
// more bits. For example 0x20AC takes the third branch and gives E2 82 AC. The caller must filter
// out surrogates and values above 0x10FFFF, as nothing is checked here.
void AppendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool IsPlaceholderDigit(char c)
{
    return c >= '1' && c <= '9';
}

// Removes every occurrence of `what` from `text`; the search goes on at the
// place of each removal. Returns whether anything was removed.
bool RemoveAll(std::string& text, const char* what)
{
    const std::size_t length = std::strlen(what);
    bool removed = false;
    std::size_t pos = 0;
    // Since `pos` stays put after a removal, a match formed across the join is not found: removing
    // "%1" from "%%11" leaves "%1".
    while ((pos = text.find(what, pos, length)) != std::string::npos) {
        text.erase(pos, length);
        removed = true;
    }
    return removed;
}

// The owning TSingleton nulls these again on deletion, so a reference obtained before
// Singleton::DeleteAll must not be used after it.
StringBase<char>* gpEmpty = nullptr;
StringBase<char>* gpNewLine = nullptr;

}  // namespace

template <>
StringBase<char>& StringBase<char>::AssignWide(const wchar_t* buffer, std::size_t length)
{
    clear();
    if (!buffer || length == 0)
        return *this;
    std::string out;
    // A lower bound only, since characters from 0x80 up take two to four bytes.
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint32_t cp = static_cast<std::uint32_t>(buffer[i]);
        // Surrogate pairs are not combined, so each half gives its own "?".
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            out.push_back('?');
        else
            AppendUtf8(out, cp);
    }
    assign(out);
    return *this;
}

template <>
StringBase<char>& StringBase<char>::AssignWide(const StringBase<wchar_t>& wide)
{
    return AssignWide(wide.data(), wide.size());
}

template <>
StringBase<char>& StringBase<char>::AppendNumber(std::int64_t value)
{
    append(std::to_string(value));
    return *this;
}

template <>
StringBase<char>& StringBase<char>::AppendNumber(std::uint64_t value)
{
    append(std::to_string(value));
    return *this;
}

template <>
StringBase<char>& StringBase<char>::AppendNumber(std::uint32_t value)
{
    append(std::to_string(value));
    return *this;
}

template <>
StringBase<char>& StringBase<char>::AppendNumber(std::int32_t value)
{
    append(std::to_string(value));
    return *this;
}

template <>
StringBase<char>& StringBase<char>::FormatArgs(const char* format, const char* const* args, std::size_t count)
{
    if (!format) {
        clear();
        return *this;
    }
    // The string is overwritten before the arguments are read, so they must not point into its own
    // text.
    assign(format);

    // Which placeholders the format uses: "%%" pairs are removed first, then
    // each "%n" in turn, on a work copy.
    std::string work(format);
    // Pairs go first so that "%%1" is not taken for a use of placeholder 1.
    RemoveAll(work, "%%");
    const char* texts[10] = {};
    for (int n = 1; n <= 9; ++n) {
        const char placeholder[3] = {'%', static_cast<char>('0' + n), '\0'};
        const bool used = RemoveAll(work, placeholder);
        const std::size_t index = static_cast<std::size_t>(n - 1);
        texts[n] = (used && args && index < count && args[index]) ? args[index] : "";
    }

    std::size_t pos = 0;
    // Each branch moves `pos` past what it handled, so inserted text is never scanned for
    // placeholders. With "3" and "10", "%1 of %2%%" becomes "3 of 10%": `pos` goes to 1 after the
    // first argument, 7 after the second and 8 after the percent sign.
    while ((pos = find('%', pos)) != npos) {
        // A lone "%" at the very end stays as it is.
        if (pos + 1 >= size())
            break;
        const char next = (*this)[pos + 1];
        if (IsPlaceholderDigit(next)) {
            const char* text = texts[next - '0'];
            const std::size_t length = std::strlen(text);
            replace(pos, 2, text, length);
            pos += length;
        } else if (next == '%') {
            erase(pos, 1);
            pos += 1;
        } else {
            pos += 2;
        }
    }
    return *this;
}

template <>
const StringBase<char>& StringBase<char>::GetEmptyString()
{
    return GetSharedObject(gpEmpty, [] { return new StringBase<char>(); });
}

template <>
const StringBase<char>& StringBase<char>::GetNewLine()
{
    return GetSharedObject(gpNewLine, [] { return new StringBase<char>("\n"); });
}

int CompareNoCase(const StringBase<char>& a, const StringBase<char>& b)
{
    std::string ua(a), ub(b);
    // The cast matters: toupper is undefined for negative values other than EOF, which a signed
    // char could give.
    for (char& c : ua)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : ub)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::size_t shorter = ua.size() < ub.size() ? ua.size() : ub.size();
    // memcmp goes on past NUL bytes, so embedded ones count. "Ab" against "abc" ties over two
    // bytes, and the length then decides: -1.
    const int result = shorter ? std::memcmp(ua.data(), ub.data(), shorter) : 0;
    if (result != 0)
        return result;
    if (ua.size() == ub.size())
        return 0;
    return ua.size() < ub.size() ? -1 : 1;
}

}  // namespace vbs
