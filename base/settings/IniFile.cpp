#include "base/settings/IniFile.h"

#include "base/AtomicFile.h"
#include "base/File.h"
#include "base/FileDescriptor.h"
#include "base/FileException.h"
#include "base/FileString.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace vbs {

namespace {

StringBase<char> gMachineFolder;

StringBase<char> WithClosingSlash(StringBase<char> folder)
{
    if (folder.empty() || folder.back() != '/')
        folder.push_back('/');
    return folder;
}

StringBase<char> HomeFolder()
{
    const char* home = std::getenv("HOME");
    return StringBase<char>(home && *home ? home : "/");
}

// The file that a write replaces: the target of a symbolic link, else the
// path itself.
StringBase<char> ReplacedFile(const StringBase<char>& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved))
            return StringBase<char>(resolved);
    }
    return path;
}

// Whether a file could not be made beside the target because its folder
// refuses new files (no right, a read-only mount), not for want of room.
bool FolderRefusesNewFiles(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

// Rewrites the existing regular file `target` (as `known` says it is) in
// place, so that a kill at any point leaves either the old text or one that
// reads as the new: room for the text is taken first where the file system
// allows, so that a full disk leaves it unchanged; then the text, followed by
// line ends up to the old length (empty lines, which a reader drops), is
// written from the start in one write and synced; only then is the rest cut
// off and the file synced again, so that a power cut cannot keep the cut
// without the write.
void WriteInPlace(const StringBase<char>& path, const StringBase<char>& target, const struct stat& known,
                  const StringBase<char>& text)
{
    const FileDescriptor fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK));
    if (!fd.IsOpen()) {
        const int error = errno;
        ThrowIniFileError(error == EACCES ? kFileAccessDenied : FileErrorCode(error, kFileCannotWrite), path, error);
    }
    struct stat st;
    if (::fstat(fd.Get(), &st) != 0)
        ThrowIniFileError(FileErrorCode(errno, kFileCannotWrite), path, errno);
    if (!S_ISREG(st.st_mode) || st.st_dev != known.st_dev || st.st_ino != known.st_ino)
        ThrowIniFileError(kFileCannotWrite, path, EINVAL);
    const off_t size = static_cast<off_t>(text.size());
    if (size > 0 && ::fallocate(fd.Get(), FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS && errno != EINVAL)
        ThrowIniFileError(FileErrorCode(errno, kFileCannotWrite), path, errno);
    const std::string padding(st.st_size > size ? static_cast<std::size_t>(st.st_size - size) : 0, '\n');
    const std::size_t total = text.size() + padding.size();
    std::size_t done = 0;
    while (done < total) {
        iovec parts[2];
        int count = 0;
        if (done < text.size())
            parts[count++] = {const_cast<char*>(text.data()) + done, text.size() - done};
        const std::size_t padded = done > text.size() ? done - text.size() : 0;
        if (padded < padding.size())
            parts[count++] = {const_cast<char*>(padding.data()) + padded, padding.size() - padded};
        const ssize_t put = ::pwritev(fd.Get(), parts, count, static_cast<off_t>(done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            const int error = put < 0 ? errno : EIO;
            ThrowIniFileError(FileErrorCode(error, kFileCannotWrite), path, error);
        }
        done += static_cast<std::size_t>(put);
    }
    if (::fsync(fd.Get()) != 0)
        ThrowIniFileError(FileErrorCode(errno, kFileCannotWrite), path, errno);
    if (padding.empty())
        return;
    if (::ftruncate(fd.Get(), size) != 0 || ::fsync(fd.Get()) != 0)
        ThrowIniFileError(FileErrorCode(errno, kFileCannotWrite), path, errno);
}

IniFileState StateOf(const struct stat& st)
{
    IniFileState state;
    state.known = true;
    state.device = st.st_dev;
    state.inode = st.st_ino;
    state.size = st.st_size;
    state.modified = st.st_mtim;
    return state;
}

}  // namespace

bool IniFileState::operator==(const IniFileState& other) const
{
    return known == other.known && device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

IniFileState IniFileStateOf(const StringBase<char>& path)
{
    struct stat st;
    if (path.empty() || ::lstat(path.c_str(), &st) != 0)
        return IniFileState();
    return StateOf(st);
}

void ThrowIniFileError(std::int64_t code, const StringBase<char>& path, int error)
{
    FileException e(code);
    e.SetFileName(path).SetSystemError(error);
    throw e;
}

StringBase<char> MakeAbsolutePath(const StringBase<char>& path)
{
    if (path.empty())
        return path;
    try {
        return FileString(path).GetAbsolute();
    } catch (const Exception&) {
        // No current folder to resolve against: keep the path as given.
        return path;
    }
}

IniFileRead ReadIniFile(const StringBase<char>& path, std::uint64_t limit, StringBase<char>& bytes,
                        IniFileState* state)
{
    bytes.clear();
    if (state)
        *state = IniFileState();
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT)
            ThrowIniFileError(kFileCannotOpen, path, errno);
        // O_EXCL: a file or link that appeared meanwhile is neither followed
        // nor emptied. Nothing is lost when the file cannot be created.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            ::close(fd);
        return IniFileRead::Missing;
    }
    if (!FileString(path).IsFile())
        ThrowIniFileError(kFileCannotOpen, path, EISDIR);
    if (state)
        *state = StateOf(st);
    File file(path);
    file.Open(File::kRead);
    const std::uint64_t size = S_ISREG(st.st_mode) ? file.GetSize() : 0;
    if (size == 0)
        return IniFileRead::Empty;
    if (size > limit)
        ThrowIniFileError(kFileCannotRead, path, EFBIG);
    bytes.resize(static_cast<std::size_t>(size));
    try {
        file.Read(&bytes[0], size, true);
    } catch (...) {
        bytes.clear();
        throw;
    }
    return IniFileRead::Text;
}

IniFileState WriteIniFileAtomic(const StringBase<char>& path, const StringBase<char>& text)
{
    const StringBase<char> target = ReplacedFile(path);
    struct stat st;
    const bool exists = ::stat(target.c_str(), &st) == 0;
    // Only a regular file is replaced: renaming over a device, a pipe or a
    // folder would put a settings file in its place.
    if (exists && !S_ISREG(st.st_mode))
        ThrowIniFileError(kFileCannotWrite, path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    // A file that may not be written stays as it is, although the folder
    // would let us rename over it.
    if (exists && ::access(target.c_str(), W_OK) != 0)
        ThrowIniFileError(kFileAccessDenied, path, errno);

    // A new file of our own beside the target, private until it has the
    // bits of the file it replaces.
    AtomicFile file;
    int error = file.Create(target, exists ? (st.st_mode & 07777) : AtomicFile::NewFileMode());
    if (error != 0 && exists && FolderRefusesNewFiles(error)) {
        WriteInPlace(path, target, st, text);
        return IniFileState();
    }
    if (error != 0)
        ThrowIniFileError(kFileCannotCreate, path, error);
    if (exists && ::fchown(file.Descriptor(), st.st_uid, st.st_gid) != 0) {
        // Only a privileged process keeps the owner; any other one owns the
        // new file, as any file it writes.
    }
    error = file.Write(text.data(), text.size());
    if (error != 0)
        ThrowIniFileError(FileErrorCode(error, kFileCannotWrite), path, error);
    // Taken from the new file itself: the rename keeps all of it.
    struct stat written;
    const bool stated = ::fstat(file.Descriptor(), &written) == 0;
    error = file.Commit(true);
    if (error != 0)
        ThrowIniFileError(FileErrorCode(error, kFileCannotWrite), path, error);
    return stated ? StateOf(written) : IniFileState();
}

StringBase<char> UserConfigFolder()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return WithClosingSlash(StringBase<char>(xdg));
    StringBase<char> home = HomeFolder();
    if (home.back() == '/')
        home.pop_back();
    return StringBase<char>(home + "/.config/");
}

StringBase<char> MachineConfigFolder()
{
    return gMachineFolder.empty() ? StringBase<char>("/etc/xdg/") : gMachineFolder;
}

void SetMachineConfigFolder(const StringBase<char>& folder)
{
    gMachineFolder = folder.empty() ? folder : WithClosingSlash(folder);
}

}  // namespace vbs
