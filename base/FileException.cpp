/*
 * Adds a file name and a system error to the base exception, with setters that return the object
 * for chaining and a message text that names the file.
 */
#include "base/FileException.h"

namespace vbs {

FileException::FileException(std::int64_t code, const StringBase<char>& parameter1,
                             const StringBase<char>& parameter2, const StringBase<char>& parameter3,
                             const StringBase<char>& location)
    : Exception(code, parameter1, parameter2, parameter3, location)
{
}

FileException::~FileException() = default;

const char* FileException::GetText() const noexcept
{
    // Building the text can throw, for example when memory runs out, which would end the program
    // in a noexcept method.
    try {
        return BuildMessage(FileString::DisplayForm(mFileName), GetParameter(1), GetParameter(2), GetLocation());
    } catch (...) {
        return Exception::GetText();
    }
}

FileException& FileException::SetFileName(const StringBase<char>& fileName)
{
    mFileName.Assign(fileName);
    return *this;
}

FileException& FileException::SetSystemError(std::int64_t systemError)
{
    mSystemError = systemError;
    return *this;
}

}  // namespace vbs
