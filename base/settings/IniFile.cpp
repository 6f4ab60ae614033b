#include "base/settings/IniFile.h"

#include "base/File.h"
#include "base/FileException.h"
#include "base/FileString.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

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
            ThrowIniFileError(1003, path, errno);
        // O_EXCL: a file or link that appeared meanwhile is neither followed
        // nor emptied. Nothing is lost when the file cannot be created.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            ::close(fd);
        return IniFileRead::Missing;
    }
    if (!FileString(path).IsFile())
        ThrowIniFileError(1003, path, EISDIR);
    File file(path);
    file.Open(File::kRead);
    const std::uint64_t size = S_ISREG(st.st_mode) ? file.GetSize() : 0;
    if (size == 0)
        return IniFileRead::Empty;
    if (size > limit)
        ThrowIniFileError(1009, path, EFBIG);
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
    const std::size_t slash = target.rfind('/');
    const StringBase<char> folder(slash == StringBase<char>::npos ? "." : target.substr(0, slash + 1));
    struct stat st;
    const bool exists = ::stat(target.c_str(), &st) == 0;
    // Only a regular file is replaced: renaming over a device, a pipe or a
    // folder would put a settings file in its place.
    if (exists && !S_ISREG(st.st_mode))
        ThrowIniFileError(1010, path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    // A file that may not be written stays as it is, although the folder
    // would let us rename over it.
    if (exists && ::access(target.c_str(), W_OK) != 0)
        ThrowIniFileError(1013, path, errno);

    // A new file of our own beside the target: O_EXCL, so that nothing put
    // there under its name (a link) is followed, and readable by us alone
    // until it has the bits of the file it replaces.
    StringBase<char> temp;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temp = target;
        temp.append(".tmp");
        temp.AppendNumber(static_cast<std::uint64_t>(::getpid()));
        temp.AppendChar('-');
        temp.AppendNumber(static_cast<std::uint64_t>(std::time(nullptr)) * 100 + attempt);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
        if (fd < 0 && (errno != EEXIST || attempt >= 99))
            ThrowIniFileError(1004, path, errno);
    }
    auto fail = [&](std::int64_t code, int error) {
        ::close(fd);
        ::unlink(temp.c_str());
        ThrowIniFileError(FileErrorCode(error, code), path, error);
    };
    if (exists) {
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
            // Only a privileged process keeps the owner; any other one
            // owns the new file, as any file it writes.
        }
        if (::fchmod(fd, st.st_mode & 07777) != 0)
            fail(1010, errno);
    }
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail(1010, n < 0 ? errno : EIO);
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fdatasync(fd) != 0 && errno != EINVAL && errno != EROFS)
        fail(1010, errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        ThrowIniFileError(FileErrorCode(error, 1010), path, error);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        ThrowIniFileError(1010, path, error);
    }
    // Make the rename itself durable; a failure here loses nothing.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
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
