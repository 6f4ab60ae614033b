/*
 * Builds one line of message text from a code, up to three parameters and a location. The location
 * is fixed when an exception is constructed, while the text is put together only when GetText or
 * what asks for it. BuildMessage then draws the body and the severity word from the message
 * catalogue, and adds the module name and the process-wide prefix as they stand at that moment.
 * Helpers that run while an exception is being made or shown catch failures, so that the original
 * error is not lost behind a new one.
 */
#include "base/Exception.h"

#include "base/ErrorLocation.h"
#include "base/MessageCatalogue.h"
#include "base/FileString.h"
#include "base/Process.h"
#include "base/StartUp.h"

#include <cstring>

namespace vbs {

namespace {

char gMessagePrefix[12] = {0};

StringBase<char> LocationFor(const StringBase<char>& location)
{
    // The temporary scope lets ErrorLocation do the joining: with "A" on the stack and location
    // "B" the text is "A, B". It is popped again on return.
    try {
        if (location.empty())
            return ErrorLocation::GetText();
        ErrorLocation chained(location, true);
        return ErrorLocation::GetText();
    } catch (...) {
        // Failing to collect the scope names must not replace the error being reported, so the
        // bare location has to do.
        return location;
    }
}

StringBase<char> CatalogueText(std::int64_t code)
{
    StringBase<char> text;
    GetMessageText(text, code);
    return text;
}

StringBase<char> ModuleName()
{
    // An exception can be shown while there is no StartUp object; the program's file name then
    // stands in for the module name.
    if (StartUp* startUp = StartUp::GetInstance())
        return startUp->GetName();
    StringBase<char> name = FileString::GetFileName(GetProgramName(), false);
    if (name.empty())
        name = "<unknown>";
    return name;
}

}  // namespace

Exception::Exception() : mLocation(LocationFor(StringBase<char>()))
{
}

Exception::Exception(std::int64_t code, const StringBase<char>& parameter1, const StringBase<char>& parameter2,
                     const StringBase<char>& parameter3, const StringBase<char>& location)
    : mCode(code),
      mParameter1(parameter1),
      mParameter2(parameter2),
      mParameter3(parameter3),
      mLocation(LocationFor(location))
{
}

// Spelled out because the unique_ptr member rules out an implicit copy. A new field must be added
// here and in operator=.
Exception::Exception(const Exception& other)
    : std::exception(other),
      mCode(other.mCode),
      mParameter1(other.mParameter1),
      mParameter2(other.mParameter2),
      mParameter3(other.mParameter3),
      mLocation(other.mLocation)
{
}

Exception& Exception::operator=(const Exception& other)
{
    if (&other != this) {
        mCode = other.mCode;
        mParameter1 = other.mParameter1;
        mParameter2 = other.mParameter2;
        mParameter3 = other.mParameter3;
        mLocation = other.mLocation;
    }
    return *this;
}

Exception::~Exception() = default;

const char* Exception::what() const noexcept
{
    // Goes through the virtual GetText, so a subclass that overrides it changes what as well.
    return GetText();
}

const char* Exception::GetText() const noexcept
{
    return BuildMessage(mParameter1, mParameter2, mParameter3, mLocation);
}

const StringBase<char>& Exception::GetParameter(int index) const
{
    switch (index) {
    case 1: return mParameter1;
    case 2: return mParameter2;
    case 3: return mParameter3;
    default: return StringBase<char>::GetEmptyString();
    }
}

void Exception::SetParameter(int index, const StringBase<char>& text)
{
    switch (index) {
    case 1: mParameter1 = text; break;
    case 2: mParameter2 = text; break;
    case 3: mParameter3 = text; break;
    default: break;
    }
}

bool Exception::IsFreeText(std::int64_t code)
{
    return code == 1000 || code == 2000 || code == 4000;
}

const char* Exception::BuildMessage(const StringBase<char>& text1, const StringBase<char>& text2,
                                    const StringBase<char>& text3, const StringBase<char>& location) const
{
    try {
        if (!mpMessage)
            mpMessage.reset(new StringBase<char>());
        StringBase<char>& message = *mpMessage;
        message.clear();

        const bool freeText = IsFreeText(mCode);
        // Only the low 32 bits are printed, as a signed number: 0x100000005 prints as 5. Lookup
        // and severity use the full code.
        const std::int32_t printed = static_cast<std::int32_t>(static_cast<std::uint32_t>(mCode));
        StringBase<char> body;
        if (freeText) {
            body.Format(text1.c_str(), text2.c_str(), text3.c_str());
        } else {
            StringBase<char> catalogued;
            if (GetMessageText(catalogued, mCode)) {
                body.Format(catalogued.c_str(), text1.c_str(), text2.c_str(), text3.c_str());
            } else {
                // A code without a catalogue text lists its data instead: 1234 with "a", "" and
                // "b" gives "1234, a, b" as parameter %1.
                StringBase<char> details;
                details.AppendNumber(mCode);
                for (const StringBase<char>* text : {&text1, &text2, &text3}) {
                    if (!text->empty())
                        details.append(", ").append(*text);
                }
                body.Format(CatalogueText(0xD800).c_str(), details.c_str());
            }
        }

        // The severity words are catalogue texts too: 1999 picks 0xD803, 2000 picks 0xD801 and
        // 4000 picks 0xD802.
        const std::int64_t severityCode = mCode < 2000 ? 0xD803 : (mCode < 4000 ? 0xD801 : 0xD802);
        message = ModuleName();
        if (!location.empty())
            message.append(", ").append(location);
        message.append(": ").append(CatalogueText(severityCode));
        if (!freeText) {
            message.append(" ").append(gMessagePrefix);
            message.AppendNumber(printed);
        }
        message.append(" - ").append(body).append(".");
        return message.c_str();
    } catch (...) {
        // The callers are noexcept, so an exception leaving here would end the program.
        return "";
    }
}

void Exception::SetMessagePrefix(const char* shortCode)
{
    // Clearing all 12 bytes and copying at most 11 keeps a terminator, which strncpy does not add
    // to a longer text.
    std::memset(gMessagePrefix, 0, sizeof gMessagePrefix);
    if (shortCode)
        std::strncpy(gMessagePrefix, shortCode, sizeof gMessagePrefix - 1);
}

const char* Exception::GetMessagePrefix()
{
    return gMessagePrefix;
}

}  // namespace vbs
