#include "base/settings/IniFile.h"

#include "base/Exception.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>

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

// Closes the descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : mFd(fd) {}
    ~Descriptor() { if (mFd >= 0) ::close(mFd); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return mFd; }
    // Closes now and reports whether that succeeded.
    bool Close() { const int fd = mFd; mFd = -1; return ::close(fd) == 0; }

private:
    int mFd;
};

bool WriteAll(int fd, const char* data, std::size_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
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
    const StringBase<char>& empty = StringBase<char>::GetEmptyString();
    (void)error;
    throw Exception(code, path, empty, empty, empty);
}

StringBase<char> MakeAbsolutePath(const StringBase<char>& path)
{
    if (path.empty())
        return path;
    if (path[0] == '~' && (path.size() == 1 || path[1] == '/')) {
        StringBase<char> home = HomeFolder();
        if (path.size() == 1)
            return home;
        if (home.back() == '/')
            home.pop_back();
        return StringBase<char>(home + path.substr(1));
    }
    if (path[0] == '/')
        return path;
    std::string cwd(PATH_MAX, '\0');
    if (!::getcwd(&cwd[0], cwd.size()))
        return path;
    cwd.resize(std::char_traits<char>::length(cwd.c_str()));
    return StringBase<char>(WithClosingSlash(StringBase<char>(cwd)) + path);
}

IniFileRead ReadIniFile(const StringBase<char>& path, std::uint64_t limit, StringBase<char>& bytes)
{
    bytes.clear();
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT)
            ThrowIniFileError(1003, path, errno);
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            ::close(fd);
        return IniFileRead::Missing;
    }
    const bool device = S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode);
    if (!S_ISREG(st.st_mode) && !device)
        ThrowIniFileError(1003, path, EISDIR);
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0)
        ThrowIniFileError(errno == EACCES ? 1013 : 1003, path, errno);
    if (::fstat(fd.Get(), &st) != 0)
        ThrowIniFileError(1009, path, errno);
    const std::uint64_t size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
    if (size == 0)
        return IniFileRead::Empty;
    if (size > limit)
        ThrowIniFileError(1009, path, EFBIG);
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd.Get(), &bytes[done], bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : 0;
            bytes.clear();
            ThrowIniFileError(1009, path, error);
        }
        done += static_cast<std::size_t>(n);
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

    // A name of our own beside the target; O_EXCL makes sure it is new.
    StringBase<char> temp;
    int raw = -1;
    for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
        temp = target;
        temp.append(".tmp");
        temp.AppendNumber(static_cast<std::uint64_t>(::getpid()));
        temp.AppendChar('-');
        temp.AppendNumber(static_cast<std::uint64_t>(std::time(nullptr)) * 100 + attempt);
        raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (raw < 0 && errno != EEXIST)
            break;
    }
    if (raw < 0)
        ThrowIniFileError(1004, path, errno);
    Descriptor fd(raw);
    int error = 0;
    if (exists && ::fchmod(fd.Get(), st.st_mode & 07777) != 0)
        error = errno;
    if (!error && !WriteAll(fd.Get(), text.data(), text.size()))
        error = errno;
    if (!error && ::fsync(fd.Get()) != 0)
        error = errno;
    if (!fd.Close() && !error)
        error = errno;
    if (!error && ::rename(temp.c_str(), target.c_str()) != 0)
        error = errno;
    if (error) {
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
