#include "tasks/Task.h"

#include "base/Exception.h"
#include "base/File.h"
#include "base/FileDescriptor.h"
#include "base/FileException.h"
#include "base/settings/IniText.h"

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kOpenFlags = vbs::File::kRead | vbs::File::kReadToo | vbs::File::kMustExist;
constexpr std::int64_t kNotAFile = vbs::kFileCannotOpen;
constexpr std::int64_t kFreeTextError = 2000;
constexpr std::int32_t kNoScope = 0;

vbs::CtrlFileType TaskFileType()
{
    vbs::CtrlFileType type{};
    type.flags = vbs::CtrlFileType::kCheckDescription;
    type.description = "VEXA Plimo Pdf Task File";
    type.typeGuid = &vbs::kCtrlFileTypeGuids[0];
    type.versionMajor = 1;
    type.versionMinor = 0;
    type.minimumMajor = 0;
    type.minimumMinor = 0;
    return type;
}

// Larger files are not checked; they are no task files of any kind.
constexpr off_t kLargestCheckedFile = 16 * 1024 * 1024;

// The lines of an ini text that carry content: blanks and tabs at both ends
// removed, empty lines left out.
std::vector<std::string_view> ContentLines(const std::string& text)
{
    std::vector<std::string_view> lines;
    vbs::ForEachLine(std::string_view(text), [&](std::string_view line) {
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos)
            return;
        lines.push_back(line.substr(first, line.find_last_not_of(" \t") - first + 1));
    });
    return lines;
}

// Whether the settings store, writing the file at `path` back, keeps all of
// its content: its text read and written again holds the same lines. Lines
// outside any topic, a text after a topic name, repeated keys or topics,
// empty topics and zero bytes would be lost.
bool StoreKeepsContent(const vbs::FileString& path)
{
    const vbs::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (!fd.IsOpen())
        return false;
    struct stat st;
    std::string bytes;
    bool ok = ::fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kLargestCheckedFile;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (ok && done < bytes.size()) {
            const ssize_t got = ::read(fd.Get(), &bytes[done], bytes.size() - done);
            ok = got > 0;
            if (ok)
                done += static_cast<std::size_t>(got);
        }
    }
    if (!ok)
        return false;
    const vbs::StringBase<char> text = vbs::DecodeIniBytes(bytes.data(), bytes.size());
    if (text.find('\0') != std::string::npos)
        return false;
    vbs::IniTables tables;
    try {
        vbs::ParseIniText(text, tables);
    } catch (const vbs::Exception&) {
        return false;
    }
    const std::string rebuilt = vbs::BuildIniText(tables);
    return ContentLines(text) == ContentLines(rebuilt);
}

}  // namespace

Task::Task(const vbs::FileString& path) : mPath(path), mFileType(TaskFileType()), miLastError(0)
{
    mCtrlFile.Init(mFileType);
}

Task::~Task()
{
    if (!IsTaskFile(mPath))
        DropChanges();
}

bool Task::IsTaskFile(const vbs::FileString& path)
{
    struct stat st;
    return !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void Task::OpenFile()
{
    RequireTaskFile();
    try {
        mCtrlFile.Open(mPath, kOpenFlags);
    } catch (const vbs::Exception&) {
        // A file that is no task file gets the error state only when the
        // rest of it survives the writing.
        if (!StoreKeepsContent(mPath))
            DropChanges();
        throw;
    }
}

void Task::RequireFaithfulWriteBack()
{
    if (StoreKeepsContent(mPath))
        return;
    DropChanges();
    throw vbs::Exception(kFreeTextError,
                         "the task file is left as it is: writing its state would lose or change "
                         "lines of it (text before the first topic, a key given twice or without a "
                         "name, text after a topic name, or bytes that are no text)");
}

bool Task::Claim()
{
    const int error = mClaim.TryClaim(mPath);
    if (error == EWOULDBLOCK)
        return false;
    if (error == 0)
        return true;
    vbs::FileException e(kNotAFile);
    e.SetFileName(mPath);
    e.SetSystemError(error);
    throw e;
}

void Task::FlushFile()
{
    RequireTaskFile();
    mCtrlFile.GetSettings().Flush();
}

void Task::DropChanges()
{
    mChangesDropped = true;
    // A store without a scope writes nothing back.
    mCtrlFile.GetSettings().SetMode(kNoScope);
}

void Task::RequireTaskFile()
{
    if (IsTaskFile(mPath))
        return;
    DropChanges();
    vbs::FileException e(kNotAFile);
    e.SetFileName(mPath);
    e.SetSystemError(0);
    throw e;
}
