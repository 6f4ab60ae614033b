// The exception of file operations: a vbs::Exception that also names the
// file or folder and keeps the system error of the failure.
#ifndef BASE_FILEEXCEPTION_H
#define BASE_FILEEXCEPTION_H

#include "base/Exception.h"
#include "base/FileString.h"

#include <cstdint>

namespace vbs {

// Codes of file failures; their texts are in the message catalogue.
constexpr std::int64_t kFileNotFound = 1001;       // "file %1 not found"
constexpr std::int64_t kFolderNotFound = 1002;     // "folder not found: %1"
constexpr std::int64_t kFileCannotOpen = 1003;     // "file %1 cannot be opened"
constexpr std::int64_t kFileCannotCreate = 1004;   // "file %1 cannot be created"
constexpr std::int64_t kTempFileCannotCreate = 1006;  // "temporary file cannot be created"
constexpr std::int64_t kTempFileCannotRename = 1007;  // "temporary file cannot be renamed to %1"
constexpr std::int64_t kFileCannotRead = 1009;     // "cannot read from file %1"
constexpr std::int64_t kFileCannotWrite = 1010;    // "cannot write to file %1"
constexpr std::int64_t kTooManyOpenFiles = 1012;   // "too many opened files"
constexpr std::int64_t kFileAccessDenied = 1013;   // "access to %1 denied"
constexpr std::int64_t kFileNoMemory = 1014;       // "no more RAM available"
constexpr std::int64_t kBadFileName = 1016;        // "bad file/folder: %1"
constexpr std::int64_t kFileExists = 1029;         // "file %1 already exists"
constexpr std::int64_t kFileCorrupt = 1031;        // "file is corrupt%1"
constexpr std::int64_t kWrongFileType = 1036;      // "file has wrong file type%1"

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
