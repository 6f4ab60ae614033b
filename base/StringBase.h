// The text type of the base library: a standard string with a virtual
// destructor and the small set of text operations the rest of the system
// relies on (trimming, parts, numbers, placeholder formatting, replace-all,
// wide text to UTF-8, the shared empty and newline texts).
#ifndef BASE_STRINGBASE_H
#define BASE_STRINGBASE_H

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace vbs {

template <typename T>
class StringBase : public std::basic_string<T> {
public:
    using Base = std::basic_string<T>;

    // ---- Construction -------------------------------------------------
    StringBase() = default;
    // A null C string gives the empty text.
    StringBase(const T* text) : Base(text ? Base(text) : Base()) {}
    // Exactly `length` characters from `buffer`; a null buffer or a length of
    // 0 gives the empty text.
    StringBase(const T* buffer, std::size_t length)
        : Base(buffer && length ? Base(buffer, length) : Base()) {}
    StringBase(const Base& text) : Base(text) {}
    StringBase(Base&& text) : Base(std::move(text)) {}
    // A copy takes the text only; its conversion buffer stays null.
    StringBase(const StringBase& other) : Base(other) {}
    StringBase(StringBase&& other) noexcept : Base(std::move(other)) {}
    virtual ~StringBase() { delete[] mpConversion; mpConversion = nullptr; }

    StringBase& operator=(const StringBase& other) { Base::operator=(other); return *this; }
    StringBase& operator=(StringBase&& other) noexcept { Base::operator=(std::move(other)); return *this; }
    StringBase& operator=(const Base& other) { Base::operator=(other); return *this; }
    StringBase& operator=(const T* text) { if (text) Base::operator=(text); else Base::clear(); return *this; }

    // ---- Assignment ---------------------------------------------------
    // Copies the text of `other`; assigning to itself changes nothing.
    StringBase& Assign(const StringBase& other);
    // A null C string clears the string.
    StringBase& Assign(const T* text);
    // Exactly `length` characters, NUL characters included; a null buffer
    // clears the string.
    StringBase& Assign(const T* buffer, std::size_t length);

    // Wide text to UTF-8 (narrow strings only). `length` counts wide
    // characters. Every code point is encoded; one without a UTF-8 form (a
    // surrogate or a value above U+10FFFF) becomes "?". A null buffer or a
    // length of 0 clears the string. The process's locale is not touched.
    StringBase& AssignWide(const wchar_t* buffer, std::size_t length);
    StringBase& AssignWide(const StringBase<wchar_t>& wide);

    // ---- Trimming and parts -------------------------------------------
    // Removes the leading (trailing) characters that occur in `set`; an
    // empty set leaves the string unchanged.
    StringBase& TrimLeft(const StringBase& set);
    StringBase& TrimRight(const StringBase& set);
    // The first n characters, or all when the string is shorter.
    StringBase Left(std::size_t n) const;
    // The last n characters; throws std::out_of_range when n > size().
    StringBase Right(std::size_t n) const;

    // ---- Appending ----------------------------------------------------
    // Plain decimal: "-" before negative values, no grouping, no padding
    // (narrow strings only).
    StringBase& AppendNumber(std::int64_t value);
    StringBase& AppendNumber(std::uint64_t value);
    StringBase& AppendNumber(std::uint32_t value);
    StringBase& AppendNumber(std::int32_t value);
    StringBase& AppendChar(T c) { Base::push_back(c); return *this; }

    // ---- Formatting (narrow strings only) -----------------------------
    // Placeholder formatting: the string becomes `format` with "%1" to "%9"
    // replaced by the arguments (C strings; null stands for the empty text)
    // and "%%" by "%". A placeholder without an argument gets the empty text,
    // "%0" and "%" before any other character stay as they are. A null
    // format clears the string. At most nine arguments.
    template <typename... Args>
    StringBase& Format(const char* format, const Args&... args)
    {
        static_assert(sizeof...(Args) <= 9, "at most nine arguments");
        const char* list[sizeof...(Args) + 1] = {static_cast<const char*>(args)..., nullptr};
        return FormatArgs(format, list, sizeof...(Args));
    }
    // The worker of Format: `args` holds `count` arguments (argument 1
    // first); nothing beyond them is read.
    StringBase& FormatArgs(const char* format, const char* const* args, std::size_t count);

    // Replaces every occurrence of `find` by `replacement`, left to right; the
    // inserted text is never searched again. An empty `find` changes nothing.
    // Returns the number of replacements.
    std::uint64_t ReplaceAll(const StringBase& find, const StringBase& replacement);

    // ---- Shared texts (narrow strings only) ---------------------------
    // One empty text and one newline text ("\n") per process, created on
    // first use and owned by a TSingleton (deleted at module shut-down, after
    // which a new one is created on request). Never change them.
    static const StringBase& GetEmptyString();
    static const StringBase& GetNewLine();

private:
    T* mpConversion = nullptr;  // owned; no operation of this system fills it
};

// A temporary text built from a character buffer and a length (the text is
// exactly those bytes), copied into a StringBase<char> by its users.
class StringOld : public StringBase<char> {
public:
    StringOld(const char* buffer, std::size_t length) : StringBase<char>(buffer, length) {}
    StringOld(const StringOld& other) : StringBase<char>(other) {}
    ~StringOld() override { delete[] mpSecond; mpSecond = nullptr; }
    StringOld& operator=(const StringOld&) = delete;

private:
    char* mpSecond = nullptr;  // owned; always null in this system
};

// Three-way case-insensitive comparison: both texts upper-cased byte by byte
// with toupper (each byte as an unsigned char, so bytes of 0x80 and above
// stay as they are), compared with memcmp over the
// shorter length; then the shorter text comes first.
int CompareNoCase(const StringBase<char>& a, const StringBase<char>& b);

// Ordering by CompareNoCase (a < b when CompareNoCase(a, b) < 0).
struct lessStringNoCase {
    bool operator()(const StringBase<char>& a, const StringBase<char>& b) const
    {
        return CompareNoCase(a, b) < 0;
    }
};

// ---- Members defined for narrow strings only (StringBase.cpp) ------------

template <> StringBase<char>& StringBase<char>::AssignWide(const wchar_t* buffer, std::size_t length);
template <> StringBase<char>& StringBase<char>::AssignWide(const StringBase<wchar_t>& wide);
template <> StringBase<char>& StringBase<char>::AppendNumber(std::int64_t value);
template <> StringBase<char>& StringBase<char>::AppendNumber(std::uint64_t value);
template <> StringBase<char>& StringBase<char>::AppendNumber(std::uint32_t value);
template <> StringBase<char>& StringBase<char>::AppendNumber(std::int32_t value);
template <> StringBase<char>& StringBase<char>::FormatArgs(const char* format, const char* const* args, std::size_t count);
template <> const StringBase<char>& StringBase<char>::GetEmptyString();
template <> const StringBase<char>& StringBase<char>::GetNewLine();

// ---- Template members shared by both character types ---------------------

template <typename T>
StringBase<T>& StringBase<T>::Assign(const StringBase& other)
{
    if (&other == this)
        return *this;
    if (other.empty())
        Base::clear();
    else
        Base::assign(other);
    return *this;
}

template <typename T>
StringBase<T>& StringBase<T>::Assign(const T* text)
{
    if (!text)
        Base::clear();
    else
        Base::assign(text);
    return *this;
}

template <typename T>
StringBase<T>& StringBase<T>::Assign(const T* buffer, std::size_t length)
{
    if (!buffer)
        Base::clear();
    else
        Base::assign(buffer, length);
    return *this;
}

template <typename T>
StringBase<T>& StringBase<T>::TrimLeft(const StringBase& set)
{
    if (Base::empty() || set.empty())
        return *this;
    const std::size_t first = Base::find_first_not_of(set);
    if (first == Base::npos)
        Base::clear();
    else if (first > 0)
        Base::erase(0, first);
    return *this;
}

template <typename T>
StringBase<T>& StringBase<T>::TrimRight(const StringBase& set)
{
    if (Base::empty() || set.empty())
        return *this;
    const std::size_t last = Base::find_last_not_of(set);
    if (last == Base::npos)
        Base::clear();
    else
        Base::erase(last + 1);
    return *this;
}

template <typename T>
StringBase<T> StringBase<T>::Left(std::size_t n) const
{
    return StringBase(Base::substr(0, n));
}

template <typename T>
StringBase<T> StringBase<T>::Right(std::size_t n) const
{
    if (n > Base::size())
        throw std::out_of_range("vbs::StringBase::Right: count exceeds the length");
    return StringBase(Base::substr(Base::size() - n));
}

template <typename T>
std::uint64_t StringBase<T>::ReplaceAll(const StringBase& find, const StringBase& replacement)
{
    if (find.empty())
        return 0;
    std::uint64_t count = 0;
    std::size_t pos = 0;
    while ((pos = Base::find(find, pos)) != Base::npos) {
        Base::replace(pos, find.size(), replacement);
        pos += replacement.size();
        ++count;
    }
    return count;
}

}  // namespace vbs

#endif  // BASE_STRINGBASE_H
