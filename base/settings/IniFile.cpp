#include "base/settings/IniFile.h"

#include "base/AtomicFile.h"
#include "base/File.h"
#include "base/FileException.h"
#include "base/FileString.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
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

// The bits of a new file: 0666 less the umask.
mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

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

IniFileRead ReadIniFile(const StringBase<char>& path, std::uint64_t limit, StringBase<char>& bytes)
{
    bytes.clear();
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

void WriteIniFileAtomic(const StringBase<char>& path, const StringBase<char>& text)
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
    int error = file.Create(target, exists ? (st.st_mode & 07777) : NewFileMode());
    if (error != 0)
        ThrowIniFileError(kFileCannotCreate, path, error);
    if (exists && ::fchown(file.Descriptor(), st.st_uid, st.st_gid) != 0) {
        // Only a privileged process keeps the owner; any other one owns the
        // new file, as any file it writes.
    }
    error = file.Write(text.data(), text.size());
    if (error != 0)
        ThrowIniFileError(FileErrorCode(error, kFileCannotWrite), path, error);
    error = file.Commit(true);
    if (error != 0)
        ThrowIniFileError(FileErrorCode(error, kFileCannotWrite), path, error);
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
