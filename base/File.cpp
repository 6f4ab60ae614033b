/*
 * Gives named files reading, writing, positioning, creation and wiping on top of POSIX
 * descriptors. A File holds the name and owns one implementation object, which Open and Create
 * replace; its other I/O calls need that object and throw without it. The calls pass through
 * WithFileName to FileImplStream, which owns the descriptor and guards it with a lock; File itself
 * takes none. System errors travel as FileException, with a code chosen from errno where the table
 * knows it and the errno value kept beside it.
 */
#include "base/File.h"

#include "base/DateTime.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <exception>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vbs {

namespace {

// The most bytes that FileImplStream::Write hands to one write call.
constexpr std::uint64_t kWritePiece = 1000;
constexpr std::uint64_t kWipeBlock = 61440;
// Largest count handed to one read call.
constexpr std::uint64_t kReadChunk = 1u << 30;

[[noreturn]] void ThrowFileException(std::int64_t code, const StringBase<char>& fileName,
                                     std::int64_t systemError)
{
    FileException e(code);
    e.SetFileName(fileName);
    e.SetSystemError(systemError);
    throw e;
}

// Runs `action` on behalf of a File: a FileException from the
// implementation is thrown on with the File's own name.
template <typename Action>
auto WithFileName(const FileString& name, Action action) -> decltype(action())
{
    // The implementation reports its absolute name, so the name is swapped for the one the File
    // was given. The bare throw passes on the same object, and exceptions of other types go
    // through untouched.
    try {
        return action();
    } catch (FileException& e) {
        e.SetFileName(name);
        throw;
    }
}

// The open(2) flags of the C mode that the File flags give, or -1 for a
// combination without a mode.
int OpenMode(bool input, bool output, bool truncate, bool append)
{
    if (truncate && append)
        return -1;
    if (input && !output)
        return O_RDONLY;
    // Output without input empties an existing file unless append is set, even when truncate is
    // not.
    if (!input && output)
        return append ? (O_WRONLY | O_CREAT | O_APPEND) : (O_WRONLY | O_CREAT | O_TRUNC);
    if (input && output) {
        if (append)
            return O_RDWR | O_CREAT | O_APPEND;
        // Without truncate or append, read-write opening neither creates nor empties the file, so
        // it must exist. Wipe relies on this to find the old contents still in place.
        return truncate ? (O_RDWR | O_CREAT | O_TRUNC) : O_RDWR;
    }
    return -1;
}

}  // namespace

// Replaces the caller's general code by a more exact one when errno allows it: ENOENT turns
// kFileCannotOpen into kFileNotFound. An error outside the table, or 0 for no system error, leaves
// the code as it was.
std::int64_t FileErrorCode(std::int64_t systemError, std::int64_t code)
{
    static const std::int64_t kTable[][2] = {
        {ENOENT, kFileNotFound},     {ENOTDIR, kFolderNotFound},  {ENFILE, kTooManyOpenFiles},
        {EMFILE, kTooManyOpenFiles}, {EPERM, kFileAccessDenied},  {ENOMEM, kFileNoMemory},
        {EEXIST, kFileExists},
    };
    for (const auto& entry : kTable)
        if (entry[0] == systemError)
            return entry[1];
    return code;
}

// ---- FileImpl ---------------------------------------------------------

FileImpl::~FileImpl() = default;

// ---- FileImplStream ---------------------------------------------------

FileImplStream::~FileImplStream()
{
    if (mFd >= 0)
        ::close(mFd);
}

void FileImplStream::Open(const char* name, std::uint32_t flags)
{
    CriticalSectionLock lock(mLock);
    // One object holds one descriptor; opening over it would leak the first. File makes a new
    // object for each Open.
    if (mFd >= 0)
        ThrowError(kFileCannotOpen, 0);
    mFlags = flags;
    mReadable = (flags & (File::kRead | File::kReadToo)) != 0;
    mWritable = (flags & (File::kWrite | File::kCreate)) != 0;
    // kTruncate or kAppend alone also asks for an output mode, though mWritable stays false.
    const bool output = mWritable || (flags & (File::kTruncate | File::kAppend)) != 0;
    bool truncate = (flags & File::kTruncate) != 0;
    const bool append = (flags & File::kAppend) != 0;

    // Set before the first system call so that errors can show it. GetTimes and SetTimes work by
    // this path, and being absolute it does not depend on later changes of the working folder.
    mName = FileString(name).MakeAbsolute();
    // Without kAppend, the read-write mode creates a file only when it truncates. So kRead with
    // kCreate turns truncation on for a missing file, while an existing one keeps its contents.
    if ((flags & File::kCreate) && !truncate && !mName.IsFile())
        truncate = true;

    const int mode = OpenMode(mReadable, output, truncate, append);
    if (mode < 0)
        ThrowError(kFileCannotOpen, 0);

    int fd;
    do {
        // O_CLOEXEC keeps the descriptor from programs started later; the process umask reduces
        // the 0666 permissions.
        fd = ::open(mName.c_str(), mode | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        ThrowError(kFileCannotOpen, errno);
    mFd = fd;
}

std::uint64_t FileImplStream::Read(void* buffer, std::uint64_t length)
{
    CriticalSectionLock lock(mLock);
    if (mFd < 0)
        ThrowError(kFileCannotRead, 0);
    char* target = static_cast<char*>(buffer);
    std::uint64_t got = 0;
    // One read call may deliver less than asked, as pipes often do, so the loop goes on until the
    // buffer is full or the file ends.
    while (got < length) {
        const std::size_t chunk = static_cast<std::size_t>(std::min(length - got, kReadChunk));
        const ssize_t n = ::read(mFd, target + got, chunk);
        if (n < 0) {
            const int error = errno;
            if (error == EINTR)
                continue;
            // Bytes already read are handed over and the error is dropped; if it persists, the
            // next Read gets nothing and throws. A short count can thus mean an error as well as
            // the end of the file.
            if (got > 0)
                return got;
            ThrowError(kFileCannotRead, error);
        }
        if (n == 0)
            break;
        got += static_cast<std::uint64_t>(n);
    }
    return got;
}

void FileImplStream::Write(const void* buffer, std::uint64_t length)
{
    {
        // The inner block releases the lock before Flush below takes it for itself.
        CriticalSectionLock lock(mLock);
        if (mFd < 0)
            ThrowError(kFileCannotWrite, 0);
        const char* source = static_cast<const char*>(buffer);
        std::uint64_t done = 0;
        while (done < length) {
            // 2500 bytes go out as 1000, 1000 and 500. If the first call takes only 600, the inner
            // loop asks for the other 400 before moving on. Pieces written before a failure stay
            // in the file.
            const std::uint64_t piece = std::min(length - done, kWritePiece);
            std::uint64_t written = 0;
            while (written < piece) {
                const ssize_t n = ::write(mFd, source + done + written, static_cast<std::size_t>(piece - written));
                if (n < 0) {
                    const int error = errno;
                    if (error == EINTR)
                        continue;
                    ThrowError(kFileCannotWrite, error);
                }
                // No progress and no error would otherwise keep the loop running forever.
                if (n == 0)
                    ThrowError(kFileCannotWrite, 0);
                written += static_cast<std::uint64_t>(n);
            }
            done += piece;
        }
    }
    if (mFlags & File::kSync)
        Flush();
}

void FileImplStream::Create(const char* name, std::uint32_t flags)
{
    // kTruncate is forced on, so adding kAppend makes OpenMode refuse the combination and Open
    // throw.
    Open(name, flags | File::kRead | File::kWrite | File::kTruncate | File::kCreate);
}

std::uint64_t FileImplStream::GetSize()
{
    CriticalSectionLock lock(mLock);
    if ((!mReadable && !mWritable) || mFd < 0)
        return 0;
    // The size is found by moving to the end and back. The lock hides the detour from other calls
    // on this object, and a file that cannot seek, such as a pipe, throws here.
    const off_t position = ::lseek(mFd, 0, SEEK_CUR);
    if (position < 0)
        ThrowError(kFileCannotRead, errno);
    const off_t end = ::lseek(mFd, 0, SEEK_END);
    if (end < 0)
        ThrowError(kFileCannotRead, errno);
    if (::lseek(mFd, position, SEEK_SET) < 0)
        ThrowError(kFileCannotRead, errno);
    return static_cast<std::uint64_t>(end);
}

std::int64_t FileImplStream::GetPosition()
{
    CriticalSectionLock lock(mLock);
    if (!mReadable && !mWritable)
        return 0;
    if (mFd < 0)
        return -1;
    const off_t position = ::lseek(mFd, 0, SEEK_CUR);
    // A failed query is answered with -1, where Seek would throw.
    return position < 0 ? -1 : static_cast<std::int64_t>(position);
}

bool FileImplStream::IsOpen()
{
    CriticalSectionLock lock(mLock);
    return mFd >= 0;
}

// Shared check of Seek and SeekEnd, called with the lock held. False means there is nothing to
// move; otherwise it sets the code for a failing lseek, and a closed file throws at once. A
// read-write file reports kFileCannotRead.
bool FileImplStream::CanMove(std::int64_t& code)
{
    if (!mReadable && !mWritable)
        return false;
    code = mReadable ? kFileCannotRead : kFileCannotWrite;
    if (mFd < 0)
        ThrowError(code, 0);
    return true;
}

void FileImplStream::Seek(std::int64_t position)
{
    CriticalSectionLock lock(mLock);
    std::int64_t code = 0;
    // CanMove must run first, because it fills in the code that ThrowError uses.
    if (CanMove(code) && ::lseek(mFd, static_cast<off_t>(position), SEEK_SET) < 0)
        ThrowError(code, errno);
}

void FileImplStream::SeekEnd()
{
    CriticalSectionLock lock(mLock);
    std::int64_t code = 0;
    if (CanMove(code) && ::lseek(mFd, 0, SEEK_END) < 0)
        ThrowError(code, errno);
}

void FileImplStream::Flush()
{
    CriticalSectionLock lock(mLock);
    // Flushing without an open descriptor is no error, unlike reading or writing.
    if (mFd < 0)
        return;
    if (::fdatasync(mFd) != 0) {
        const int error = errno;
        // Pipes, terminals and the like have nothing to sync.
        if (error != EINVAL && error != EROFS)
            ThrowError(kFileCannotWrite, error);
    }
}

void FileImplStream::TruncateAtPosition()
{
    CriticalSectionLock lock(mLock);
    if (mFd < 0)
        ThrowError(kFileCannotWrite, 0);
    // The cut falls at the current position: at 300 in a file of 1000 bytes, the first 300 stay.
    // Callers must seek first.
    const off_t position = ::lseek(mFd, 0, SEEK_CUR);
    if (position < 0)
        ThrowError(kFileCannotWrite, errno);
    int result;
    do {
        result = ::ftruncate(mFd, position);
    } while (result != 0 && errno == EINTR);
    if (result != 0)
        ThrowError(kFileCannotWrite, errno);
    if (::lseek(mFd, 0, SEEK_END) < 0)
        ThrowError(kFileCannotWrite, errno);
}

void FileImplStream::GetTimes(std::uint32_t& changed, std::uint32_t& accessed, std::uint32_t& modified)
{
    struct stat status;
    if (::stat(mName.c_str(), &status) != 0)
        ThrowError(kFileCannotRead, errno);
    // st_ctime is the time of the last status change, not of creation.
    TimeToTime32(changed, status.st_ctime);
    TimeToTime32(accessed, status.st_atime);
    TimeToTime32(modified, status.st_mtime);
}

// The first argument is ignored because utimensat cannot set the status-change time; the system
// updates that by itself. Times are stored in whole seconds, since the nanoseconds start as zero.
void FileImplStream::SetTimes(const std::uint32_t& unused, const std::uint32_t& accessed,
                              const std::uint32_t& modified)
{
    std::time_t accessTime = 0;
    std::time_t modifyTime = 0;
    Time32ToTime(accessed, accessTime);
    Time32ToTime(modified, modifyTime);
    struct timespec times[2] = {};
    times[0].tv_sec = accessTime;
    times[1].tv_sec = modifyTime;
    if (::utimensat(AT_FDCWD, mName.c_str(), times, 0) != 0)
        ThrowError(kFileCannotWrite, errno);
}

// The raw errno goes along beside the mapped code, which lets Wipe recognise a missing file.
void FileImplStream::ThrowError(std::int64_t code, std::int64_t systemError)
{
    // An empty name stays empty, which the message shows as "<none>".
    ThrowFileException(FileErrorCode(systemError, code),
                       mName.empty() ? mName : FileString(FileString::DisplayForm(mName)), systemError);
}

// ---- File -------------------------------------------------------------

File::File() = default;

File::File(const StringBase<char>& name) : mName(name)
{
}

File::~File()
{
    delete mpImpl;
}

void File::Open(std::uint32_t flags)
{
    // The old file is closed before anything is checked, so a failed Open does not bring it back.
    // The pointer is cleared before the allocation, as a throwing new would otherwise leave it to
    // be deleted twice.
    delete mpImpl;
    mpImpl = nullptr;
    mpImpl = new FileImplStream;

    if ((flags & kMustExist) && !mName.IsFile())
        ThrowFileException(kFileNotFound, mName, 0);
    if ((flags & kMustNotExist) && mName.IsFile())
        ThrowFileException(kFileExists, mName, 0);
    if (mName.empty())
        ThrowFileException(kFileCannotOpen, FileString(), 0);

    // Library exceptions pass unchanged, with the implementation's absolute name; other standard
    // ones, such as a failed allocation, become kFileCannotOpen.
    try {
        mpImpl->Open(mName.c_str(), flags);
    } catch (const Exception&) {
        throw;
    } catch (const std::exception&) {
        ThrowFileException(kFileCannotOpen, mName, 0);
    }
}

void File::Create(std::uint32_t flags)
{
    // Tested before the old implementation goes, so this refusal leaves an already open file open,
    // unlike the checks in Open.
    if ((flags & kMustNotExist) && mName.IsFile())
        ThrowFileException(kFileExists, mName, 0);
    delete mpImpl;
    mpImpl = nullptr;
    mpImpl = new FileImplStream;
    if (flags & kFolder)
        CreateFolder(flags);
    else
        mpImpl->Create(mName.c_str(), flags);
}

void File::CreateFolder(std::uint32_t flags)
{
    // Walks down from the root and makes what is missing: with /a present, /a/b/c creates /a/b and
    // then /a/b/c. Clearing kWholePath makes each nested call create a single folder.
    if (flags & kWholePath) {
        std::vector<StringBase<char>> components;
        mName.Split(components);
        FileString prefix(FileString::GetSeparator());
        for (const StringBase<char>& component : components) {
            prefix.Append(component);
            if (!prefix.IsFolder())
                File(prefix).CreateFolder(flags & ~kWholePath);
        }
        return;
    }
    // A folder that already exists is an error here, while the kWholePath branch passes over it.
    // The code stays kFileCannotCreate, and only the system error tells why.
    if (::mkdir(mName.c_str(), 0777) != 0)
        ThrowFileException(kFileCannotCreate, mName, errno);
}

std::uint64_t File::Read(void* buffer, std::uint64_t length, bool exact)
{
    if (!mpImpl)
        ThrowFileException(kFileCannotRead, mName, 0);
    const std::uint64_t count = WithFileName(mName, [&] { return mpImpl->Read(buffer, length); });
    // With exact, a short count throws, but the bytes that did arrive are in the buffer and the
    // position has moved past them.
    if (exact && count < length)
        ThrowFileException(kFileCannotRead, mName, 0);
    return count;
}

void File::Write(const void* buffer, std::uint64_t length)
{
    if (!mpImpl)
        ThrowFileException(kFileCannotWrite, mName, 0);
    WithFileName(mName, [&] { mpImpl->Write(buffer, length); });
}

void File::Close()
{
    // Deleting the implementation closes the descriptor. With nothing open the call does nothing,
    // so closing twice is allowed.
    if (mpImpl && mpImpl->IsOpen())
        ReleaseImpl();
}

void File::Rewind()
{
    if (!mpImpl)
        ThrowFileException(kFileCannotRead, mName, 0);
    WithFileName(mName, [&] { mpImpl->Seek(0); });
}

void File::SeekEnd()
{
    if (!mpImpl)
        ThrowFileException(kFileCannotRead, mName, 0);
    WithFileName(mName, [&] { mpImpl->SeekEnd(); });
}

std::uint64_t File::GetSize()
{
    if (!mpImpl)
        ThrowFileException(kFileCannotRead, mName, 0);
    return WithFileName(mName, [&] { return mpImpl->GetSize(); });
}

void File::Flush()
{
    if (!mpImpl)
        ThrowFileException(kFileCannotWrite, mName, 0);
    WithFileName(mName, [&] { mpImpl->Flush(); });
}

void File::ReleaseImpl()
{
    delete mpImpl;
    mpImpl = nullptr;
}

void File::SetName(const char* name)
{
    mName.Assign(name);
}

const FileString& File::GetName() const
{
    // Callers of GetName get a non-empty name or an exception; methods here that must cope with an
    // empty one use mName directly.
    if (mName.empty())
        ThrowFileException(kBadFileName, FileString(), 0);
    return mName;
}

bool File::Wipe()
{
    try {
        // Both flags are needed: kWrite alone would empty the file on opening and leave nothing to
        // overwrite.
        Open(kRead | kWrite);
    } catch (const FileException& e) {
        if (e.GetSystemError() == ENOENT)
            return false;
        throw;
    }
    const std::uint64_t size = GetSize();
    if (size > 0) {
        // One block of zeros is used again and again: 100000 bytes are covered by writes of 61440
        // and 38560. An empty file skips this step.
        const std::vector<char> zeros(static_cast<std::size_t>(std::min(size, kWipeBlock)), 0);
        std::uint64_t left = size;
        while (left > 0) {
            const std::uint64_t piece = std::min(left, static_cast<std::uint64_t>(zeros.size()));
            Write(zeros.data(), piece);
            left -= piece;
        }
    }
    // The zeros must reach the disk before the file is cut, or the old
    // contents could survive in the freed blocks.
    Flush();
    // The writes left the position at the end, where a cut would remove nothing; from 0 it removes
    // everything. The empty file itself remains.
    Rewind();
    WithFileName(mName, [&] { mpImpl->TruncateAtPosition(); });
    ReleaseImpl();
    return true;
}

}  // namespace vbs
