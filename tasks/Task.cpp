#include "tasks/Task.h"

#include "base/Exception.h"
#include "base/File.h"
#include "base/FileDescriptor.h"
#include "base/FileException.h"
#include "base/settings/IniFile.h"
#include "base/settings/IniText.h"
#include "base/settings/ProfilingIni.h"
#include "tasks/TaskFileText.h"
#include "tasks/TaskLogText.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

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

// The bytes of the regular file at `path` (not through a link), as many as
// the settings store reads at most: false when there is no such file or it
// cannot be read whole.
bool ReadTaskBytes(const vbs::FileString& path, std::string& bytes)
{
    const vbs::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (!fd.IsOpen())
        return false;
    struct stat st;
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_size) > vbs::ProfilingIni::kMaxTextSize)
        return false;
    bytes.resize(static_cast<std::size_t>(st.st_size));
    return vbs::ReadUpTo(fd.Get(), &bytes[0], bytes.size()) == static_cast<ssize_t>(bytes.size());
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
        // rest of it survives the writing, every line in its place (as the
        // store read it: the file is not read again for this).
        if (!mCtrlFile.GetSettings().WritesBackAsLoaded(true)) {
            RememberStatedError();
            DropChanges();
            mOnlyTextAnswer = true;
        }
        throw;
    }
}

void Task::RememberStatedError()
{
    vbs::Profiling& settings = mCtrlFile.GetSettings();
    try {
        settings.SelectTopic("Task");
        vbs::StringBase<char> state;
        if (settings.KeyExists("State"))
            settings.ReadString("State", state);
        if (state == "Error" && settings.KeyExists("Error"))
            settings.ReadString("Error", mStatedError);
    } catch (const vbs::Exception&) {
        mStatedError.clear();
    }
}

bool Task::StoreKeepsFile()
{
    return mCtrlFile.GetSettings().WritesBackAsLoaded(false);
}

void Task::AnswerThatStoreChangesFile(std::int64_t code)
{
    std::string bytes;
    const bool read = ReadTaskBytes(mPath, bytes);
    std::string why = "it cannot be read";
    if (read)
        why = taskfiletext::WhatStoreChanges(vbs::DecodeIniBytes(bytes.data(), bytes.size()));
    AnswerBytesAsText(read ? &bytes : nullptr,
                      vbs::StringBase<char>("The request was not carried out: writing the task file back would "
                                            "lose or change lines of it (") + why + ").",
                      code);
}

void Task::AnswerAsText(const vbs::StringBase<char>& error, std::int64_t code)
{
    std::string bytes;
    const bool read = ReadTaskBytes(mPath, bytes);
    AnswerBytesAsText(read ? &bytes : nullptr, error, code);
}

void Task::AnswerBytesAsText(const std::string* bytes, const vbs::StringBase<char>& error, std::int64_t code)
{
    DropChanges();
    const vbs::StringBase<char> shown = EscapeLogText(error);
    std::string edited;
    const char* why = nullptr;
    if (!bytes)
        why = "it cannot be read";
    else if (!taskfiletext::AnswerWithError(*bytes, shown, code, edited))
        why = "it is no request in 8-bit or UTF-8 text";
    // The answer and the nested messages without the plug-in's name in
    // front; the message gets its final full stop from the exception.
    const vbs::StringBase<char> leftAlone =
        vbs::StringBase<char>("the task file is left as it is: ") + ReasonText(shown) + ".";
    if (!why) {
        try {
            RequireTaskFile();
            mAnswerState = vbs::WriteIniFileAtomic(mPath, edited);
            return;
        } catch (const vbs::Exception& e) {
            throw vbs::Exception(kFreeTextError,
                                 leftAlone + " Writing that answer into it failed: " + ReasonText(e.GetText()));
        }
    }
    throw vbs::Exception(kFreeTextError, leftAlone + " It cannot be answered as text: " + why);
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

bool Task::LastFileState(vbs::IniFileState& state)
{
    if (!mClaim.Held())
        return false;
    if (mAnswerState.known) {
        state = mAnswerState;
        return true;
    }
    const auto* ini = dynamic_cast<const vbs::ProfilingIni*>(mCtrlFile.GetSettings().GetMachineBackend());
    // A change still pending would be written by the destructor.
    if (!ini || (!mChangesDropped && ini->IsChanged()))
        return false;
    state = ini->GetFileState();
    return state.known;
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
