// The exception of the base library: a numbered code, up to three parameter
// texts and a location, turned into one message line when asked:
//   <module>[, <location>]: <severity>[ <prefix><code>] - <text>.
#ifndef BASE_EXCEPTION_H
#define BASE_EXCEPTION_H

#include "base/StringBase.h"

#include <cstdint>
#include <exception>
#include <memory>

namespace vbs {

// Codes below 2000 (negative ones included) are fatal errors, 2000 to 3999
// errors, the rest warnings. 1000, 2000 and 4000 carry free text: parameter 1
// is the format, "%1" and "%2" take parameters 2 and 3.
class Exception : public std::exception {
public:
    // Code 0, empty parameters, the calling thread's location.
    Exception();
    // An empty `location` takes the calling thread's location text (see
    // ErrorLocation); a non-empty one is shown after the names of the
    // enclosing chained scopes. Pass StringBase<char>::GetEmptyString() for
    // texts you do not have (the defaults do).
    explicit Exception(std::int64_t code,
                       const StringBase<char>& parameter1 = StringBase<char>::GetEmptyString(),
                       const StringBase<char>& parameter2 = StringBase<char>::GetEmptyString(),
                       const StringBase<char>& parameter3 = StringBase<char>::GetEmptyString(),
                       const StringBase<char>& location = StringBase<char>::GetEmptyString());
    // Copies take code, parameters and location, not the message buffer.
    Exception(const Exception& other);
    Exception& operator=(const Exception& other);
    ~Exception() override;

    // The message of GetText.
    const char* what() const noexcept override;
    // Builds the message into the message buffer and returns it; valid until
    // the next GetText or what on this object, or its destruction.
    virtual const char* GetText() const noexcept;

    // ---- Fields (open to catchers that add context and throw on) --------
    void SetCode(std::int64_t code) { mCode = code; }
    std::int64_t GetCode() const { return mCode; }
    // index 1 to 3; any other index is ignored (Get gives the empty text).
    const StringBase<char>& GetParameter(int index) const;
    void SetParameter(int index, const StringBase<char>& text);
    const StringBase<char>& GetLocation() const { return mLocation; }
    void SetLocation(const StringBase<char>& location) { mLocation = location; }

    // The message builder of GetText here and in subclasses: body from the
    // catalogue (or free text, or the fallback "Undocumented/internal (%1)"),
    // severity word, module name, location, prefix and number.
    const char* BuildMessage(const StringBase<char>& text1, const StringBase<char>& text2,
                             const StringBase<char>& text3, const StringBase<char>& location) const;

    // The module's short code printed before catalogued codes; cut to 11
    // characters. Set by every StartUp constructor. A null code empties it.
    static void SetMessagePrefix(const char* shortCode);
    static const char* GetMessagePrefix();

    // True for the free-text codes 1000, 2000 and 4000.
    static bool IsFreeText(std::int64_t code);

private:
    std::int64_t mCode = 0;
    StringBase<char> mParameter1;
    StringBase<char> mParameter2;
    StringBase<char> mParameter3;
    StringBase<char> mLocation;
    mutable std::unique_ptr<StringBase<char>> mpMessage;
};

}  // namespace vbs

#endif  // BASE_EXCEPTION_H
