// The exception of file operations: a vbs::Exception that also names the
// file or folder and keeps the system error of the failure.
#ifndef BASE_FILEEXCEPTION_H
#define BASE_FILEEXCEPTION_H

#include "base/Exception.h"
#include "base/FileString.h"

#include <cstdint>

namespace vbs {

// Built like a vbs::Exception (code, parameters, location); the thrower then
// sets the file name and the system error. In the catalogue texts of file
// codes "%1" is the file (its display form, "<none>" when empty) and "%2",
// "%3" are parameters 1 and 2; parameter 3 and the system error are kept for
// catchers and not printed.
class FileException : public Exception {
public:
    FileException() = default;
    explicit FileException(std::int64_t code,
                           const StringBase<char>& parameter1 = StringBase<char>::GetEmptyString(),
                           const StringBase<char>& parameter2 = StringBase<char>::GetEmptyString(),
                           const StringBase<char>& parameter3 = StringBase<char>::GetEmptyString(),
                           const StringBase<char>& location = StringBase<char>::GetEmptyString());
    FileException(const FileException& other) = default;
    FileException& operator=(const FileException& other) = default;
    ~FileException() override;

    // The message with the file's display form for "%1".
    const char* GetText() const noexcept override;

    const FileString& GetFileName() const { return mFileName; }
    FileException& SetFileName(const StringBase<char>& fileName);
    // errno at the failure; 0 when none is known.
    std::int64_t GetSystemError() const { return mSystemError; }
    FileException& SetSystemError(std::int64_t systemError);

private:
    FileString mFileName;
    std::int64_t mSystemError = 0;
};

}  // namespace vbs

#endif  // BASE_FILEEXCEPTION_H
