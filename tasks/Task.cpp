#include "tasks/Task.h"

#include "base/File.h"
#include "base/FileException.h"

#include <sys/stat.h>

namespace {

constexpr int kOpenFlags = vbs::File::kRead | vbs::File::kReadToo | vbs::File::kMustExist;
constexpr std::int64_t kNotAFile = 1003;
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
    mCtrlFile.Open(mPath, kOpenFlags);
}

void Task::FlushFile()
{
    RequireTaskFile();
    mCtrlFile.GetSettings().Flush();
}

void Task::DropChanges()
{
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
