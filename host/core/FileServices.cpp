// Path names, the default file system, files and memory streams of the
// "AcroSupport" table.
#include "host/core/HostObjects.h"

#include "host/core/Atoms.h"
#include "host/core/HostError.h"
#include "host/core/HostTables.h"
#include "host/core/SupportParts.h"
#include "sdk/HFTLayout.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Serves as an identity: file systems are compared by address.
struct _t_ASFileSys {
    const char* name;
};

struct _t_ASPathName {
    std::string path;
};

struct _t_ASPlatformPath {
    std::string path;
};

// The path is the file's own copy, so the caller may release the name it opened with. It also
// supplies the text for read and write errors.
struct _t_ASFile {
    int fd;
    ASPathName path;  // owned
};

// Reads from a buffer it neither copies nor frees. pos never exceeds length.
struct _t_ASStm {
    const char* data;
    size_t length;
    size_t pos;
};

namespace acrohost {

namespace {

_t_ASFileSys gDefaultFileSys{"POSIX"};

// Path names that exist now. As with files and streams below, a handle is looked up in its set
// before use, which catches unknown and already released ones.
std::set<ASPathName>& LivePaths()
{
    static std::set<ASPathName> paths;
    return paths;
}

std::set<ASFile>& LiveFiles()
{
    static std::set<ASFile> files;
    return files;
}

std::set<ASStm>& LiveStreams()
{
    static std::set<ASStm> streams;
    return streams;
}

// Absolute path with "." and ".." parts and repeated separators removed.
std::string Normalize(const std::string& path)
{
    // Works on the text alone: the target need not exist and symbolic links are not followed. For
    // example, "/a/./b//../c/" collects a and b, drops b at "..", adds c, and gives "/a/c/".
    std::string full = path;
    if (full.empty() || full[0] != '/') {
        std::vector<char> buffer(4096);
        // ERANGE means that the buffer is too small, so it is doubled and the call repeated; other
        // failures raise.
        while (getcwd(buffer.data(), buffer.size()) == nullptr) {
            if (errno != ERANGE)
                Raise(kErrFileNotFound, "the current folder");
            buffer.resize(buffer.size() * 2);
        }
        full = std::string(buffer.data()) + "/" + path;
    }
    std::vector<std::string> parts;
    size_t i = 0;
    // Running up to and including size() handles the part after the last separator; when the path
    // ends in "/", that part is empty and is skipped.
    while (i <= full.size()) {
        size_t j = full.find('/', i);
        if (j == std::string::npos)
            j = full.size();
        const std::string part = full.substr(i, j - i);
        if (part == "..") {
            // At the root there is nothing to pop, so "/../a" becomes "/a".
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out;
    for (const std::string& part : parts)
        out += "/" + part;
    // A trailing separator is kept, because it marks a folder; the root itself gets no second one.
    if (out.empty())
        out = "/";
    else if (full.size() > 1 && full.back() == '/')
        out += "/";
    return out;
}

// Null stands for the default file system.
void CheckFileSys(ASFileSys fileSys)
{
    if (fileSys != nullptr && fileSys != &gDefaultFileSys)
        Raise(kErrBadParameter, "an unknown file system");
}

// For entries that report a bad handle by raising; open and close return error codes instead.
ASFile CheckedFile(ASFile file)
{
    if (file == nullptr || LiveFiles().count(file) == 0)
        Raise(kErrBadFile);
    return file;
}

// Codes not listed here fall back to the general open error.
ASErrorCode ErrorOfErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return kErrFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return kErrNoPermission;
    default:
        return kErrFileOpen;
    }
}

// Takes a "file:" URL or a plain path.
std::string PathOfUrl(const std::string& url)
{
    std::string path = url;
    if (path.compare(0, 7, "file://") == 0) {
        path = path.substr(7);
        const size_t slash = path.find('/');
        path = slash == std::string::npos ? std::string("/") : path.substr(slash);
    }
    std::string out;
    for (size_t i = 0; i < path.size(); ++i) {
        // A "%" that is not followed by two hex digits is kept as it is. The decoding applies to
        // plain paths too, so "%41" in one turns into "A".
        if (path[i] == '%' && i + 2 < path.size() && isxdigit(static_cast<unsigned char>(path[i + 1])) &&
            isxdigit(static_cast<unsigned char>(path[i + 2]))) {
            out += static_cast<char>(std::strtol(path.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += path[i];
        }
    }
    return out;
}

// ---- entries ----

ASFileSys SupportGetDefaultFileSys()
{
    return &gDefaultFileSys;
}

// The text of the type atom decides how the two untyped pointers are read. Each branch ends in
// NewPathName, so the result is absolute, normalized and owned by the caller.
ASPathName SupportCreatePathName(ASFileSys fileSys, ASAtom pathSpecType, const void* pathSpec,
                                 const void* additionalData)
{
    CheckFileSys(fileSys);
    const std::string type = AtomText(pathSpecType);
    if (type == "Cstring" || type == "POSIXPath") {
        if (pathSpec == nullptr)
            Raise(kErrBadParameter, "a null path");
        return NewPathName(static_cast<const char*>(pathSpec));
    }
    // Here pathSpec is read as a C string holding the URL.
    if (type == "CFURLRef") {
        if (pathSpec == nullptr)
            Raise(kErrBadParameter, "a null URL");
        return NewPathName(PathOfUrl(static_cast<const char*>(pathSpec)));
    }
    // Here pathSpec is itself a path name and additionalData an optional C string: folder "/a"
    // with "b" gives "/a/b", and without a name it gives "/a/".
    if (type == "FolderPath") {
        std::string folder = PathText(static_cast<ASPathName>(const_cast<void*>(pathSpec)));
        if (folder.empty() || folder.back() != '/')
            folder += "/";
        const char* name = static_cast<const char*>(additionalData);
        return NewPathName(folder + (name != nullptr ? name : ""));
    }
    Raise(kErrBadPathType, "\"" + type + "\"");
}

void SupportReleasePath(ASFileSys fileSys, ASPathName pathName)
{
    CheckFileSys(fileSys);
    ReleasePathName(pathName);
}

ASPathName SupportCopyPath(ASFileSys fileSys, ASPathName pathName)
{
    CheckFileSys(fileSys);
    return NewPathName(PathText(pathName));
}

ASErrorCode SupportGetNameFromPathAsASText(ASFileSys fileSys, ASPathName pathName, ASText name)
{
    CheckFileSys(fileSys);
    std::string path = PathText(pathName);
    // "/a/b/" is cut to "/a/b" and yields "b". The root keeps its only slash and yields an empty
    // name.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const size_t slash = path.rfind('/');
    SetTextUtf8(name, slash == std::string::npos ? path : path.substr(slash + 1));
    return ASNoError;
}

// Reports problems by return code, unlike the path entries that raise. Both accepted types give
// the same kind of object, with its own copy of the path, so it outlives pathName;
// SupportReleasePlatformPath frees it.
ASErrorCode SupportAcquirePlatformPath(ASFileSys fileSys, ASPathName pathName, ASAtom platformPathType,
                                       ASPlatformPath* platformPath)
{
    if (fileSys != nullptr && fileSys != &gDefaultFileSys)
        return kErrBadParameter;
    if (platformPath == nullptr || pathName == nullptr || LivePaths().count(pathName) == 0)
        return kErrBadParameter;
    const std::string type = AtomText(platformPathType);
    if (type != "POSIXPath" && type != "FSRef")
        return kErrBadPathType;
    *platformPath = new _t_ASPlatformPath{pathName->path};
    return ASNoError;
}

void SupportReleasePlatformPath(ASFileSys, ASPlatformPath platformPath)
{
    delete platformPath;
}

// The text belongs to the platform path and is gone once that is released.
const char* SupportPlatformPathGetPOSIXPathPtr(ASPlatformPath platformPath)
{
    return platformPath != nullptr ? platformPath->path.c_str() : nullptr;
}

// Returns a malloc'ed copy, terminator included, which the caller frees.
char* SupportDisplayStringFromPath(ASFileSys fileSys, ASPathName pathName)
{
    CheckFileSys(fileSys);
    const std::string path = PathText(pathName);
    char* copy = static_cast<char*>(std::malloc(path.size() + 1));
    if (copy == nullptr)
        Raise(kErrNoMemory);
    std::memcpy(copy, path.c_str(), path.size() + 1);
    return copy;
}

ASErrorCode SupportOpenFile(ASFileSys fileSys, ASPathName pathName, ASFileMode mode, ASFile* file)
{
    if (fileSys != nullptr && fileSys != &gDefaultFileSys)
        return kErrBadParameter;
    if (file == nullptr || pathName == nullptr || LivePaths().count(pathName) == 0)
        return kErrBadParameter;
    *file = nullptr;
    // Write access creates the file and empties it, also when combined with read. Create without
    // write opens for both directions and keeps existing contents; other modes open an existing
    // file read-only. O_CLOEXEC keeps the descriptor out of programs started by exec.
    int flags = O_CLOEXEC;
    if ((mode & ASFILE_WRITE) != 0)
        flags |= ((mode & ASFILE_READ) != 0 ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    else if ((mode & ASFILE_CREATE) != 0)
        flags |= O_RDWR | O_CREAT;
    else
        flags |= O_RDONLY;
    // The process umask reduces the 0666 permissions of a newly created file.
    const int fd = ::open(pathName->path.c_str(), flags, 0666);
    if (fd < 0)
        return ErrorOfErrno(errno);
    *file = new _t_ASFile{fd, NewPathName(pathName->path)};
    LiveFiles().insert(*file);
    return ASNoError;
}

ASErrorCode SupportFileClose(ASFile file)
{
    if (file == nullptr || LiveFiles().count(file) == 0)
        return kErrBadFile;
    // Unregistered first, so closing the same handle again returns kErrBadFile. The record is
    // freed even when close fails, and a failure is reported as a write error, since delayed write
    // errors can surface at close.
    LiveFiles().erase(file);
    const int rc = ::close(file->fd);
    ReleasePathName(file->path);
    delete file;
    return rc == 0 ? ASNoError : kErrFileWrite;
}

ASTArraySize SupportFileRead(ASFile file, char* buffer, ASTArraySize count)
{
    CheckedFile(file);
    if (count <= 0)
        return 0;
    ASTArraySize done = 0;
    // One read may return less than asked for, so it repeats until the count is reached or the
    // file ends; a result below count therefore means end of file. A call interrupted by a signal
    // is retried.
    while (done < count) {
        const ssize_t n = ::read(file->fd, buffer + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Raise(kErrFileRead, file->path->path);
        if (n == 0)
            break;
        done += static_cast<ASTArraySize>(n);
    }
    return done;
}

ASTArraySize SupportFileWrite(ASFile file, const char* buffer, ASTArraySize count)
{
    CheckedFile(file);
    ASTArraySize done = 0;
    // Continues after partial writes until the whole count is out. A zero or negative count skips
    // the loop and returns 0.
    while (done < count) {
        const ssize_t n = ::write(file->fd, buffer + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Raise(kErrFileWrite, file->path->path);
        done += static_cast<ASTArraySize>(n);
    }
    return done;
}

void SupportFileSetPos(ASFile file, ASFilePos pos)
{
    CheckedFile(file);
    // The position counts from the start of the file.
    if (::lseek(file->fd, pos, SEEK_SET) < 0)
        Raise(kErrFileRead, file->path->path);
}

ASFilePos SupportFileGetPos(ASFile file)
{
    CheckedFile(file);
    return static_cast<ASFilePos>(::lseek(file->fd, 0, SEEK_CUR));
}

// Asks for the size by descriptor, so the current position does not move.
ASFilePos SupportFileGetEOF(ASFile file)
{
    CheckedFile(file);
    struct stat info;
    if (::fstat(file->fd, &info) != 0)
        Raise(kErrFileRead, file->path->path);
    return static_cast<ASFilePos>(info.st_size);
}

// A new path name that the caller must release; it stays valid after the file is closed.
ASPathName SupportFileAcquirePathName(ASFile file)
{
    CheckedFile(file);
    return NewPathName(file->path->path);
}

ASFileSys SupportFileGetFileSys(ASFile file)
{
    CheckedFile(file);
    return &gDefaultFileSys;
}

// The buffer is borrowed and has to stay in place until the stream is closed. Null is accepted
// only with length 0.
ASStm SupportMemStmRdOpen(char* data, ASUns32 len)
{
    if (data == nullptr && len != 0)
        Raise(kErrBadParameter, "a null memory stream");
    ASStm stm = new _t_ASStm{data, len, 0};
    LiveStreams().insert(stm);
    return stm;
}

ASTArraySize SupportStmRead(char* ptr, ASTArraySize itemSize, ASTArraySize nItems, ASStm stm)
{
    if (stm == nullptr || LiveStreams().count(stm) == 0)
        Raise(kErrBadParameter, "an unknown stream");
    if (itemSize <= 0 || nItems <= 0)
        return 0;
    const size_t left = stm->length - stm->pos;
    // Only whole items are read. With 10 bytes left, item size 4 and 3 items asked for, 10 / 4
    // gives 2 items, so 8 bytes are copied and 2 stay unread.
    const size_t items = std::min(static_cast<size_t>(nItems), left / static_cast<size_t>(itemSize));
    const size_t bytes = items * static_cast<size_t>(itemSize);
    std::memcpy(ptr, stm->data + stm->pos, bytes);
    stm->pos += bytes;
    return static_cast<ASTArraySize>(items);
}

void SupportStmClose(ASStm stm)
{
    // Erasing tells whether the stream was registered, so null, unknown and already closed streams
    // are ignored.
    if (stm != nullptr && LiveStreams().erase(stm) != 0)
        delete stm;
}

}  // namespace

ASFileSys DefaultFileSys()
{
    return &gDefaultFileSys;
}

// An empty path is refused, because Normalize would turn it into the current folder. The caller
// owns the result and gives it back through ReleasePathName.
ASPathName NewPathName(const std::string& path)
{
    if (path.empty())
        Raise(kErrBadParameter, "an empty path");
    ASPathName name = new _t_ASPathName{Normalize(path)};
    LivePaths().insert(name);
    return name;
}

// Removes the registration before deleting; a second release of the same handle finds nothing and
// does nothing.
void ReleasePathName(ASPathName pathName)
{
    if (pathName != nullptr && LivePaths().erase(pathName) != 0)
        delete pathName;
}

// Returns a copy, so the text survives the release of the path name.
std::string PathText(ASPathName pathName)
{
    if (pathName == nullptr || LivePaths().count(pathName) == 0)
        Raise(kErrBadParameter, "an unknown path name");
    return pathName->path;
}

std::string FilePath(ASFile file)
{
    return CheckedFile(file)->path->path;
}

// The host's own way to open a file: it turns the error code into a raise. The temporary name is
// released before the error is checked, so it does not leak when the open fails.
ASFile OpenHostFile(const std::string& path, ASFileMode mode)
{
    ASPathName name = NewPathName(path);
    ASFile file = nullptr;
    const ASErrorCode error = SupportOpenFile(&gDefaultFileSys, name, mode, &file);
    ReleasePathName(name);
    if (error != ASNoError)
        Raise(error, path);
    return file;
}

void CloseHostFile(ASFile file)
{
    SupportFileClose(file);
}

// Fills this group's slots of the table; the host functions above use the same handles and
// registries, so files opened either way are interchangeable.
void InstallFileServices(HostTable& table)
{
    HOST_SET_ENTRY(table, ASGetDefaultFileSys, &SupportGetDefaultFileSys);
    HOST_SET_ENTRY(table, ASFileSysCreatePathName, &SupportCreatePathName);
    HOST_SET_ENTRY(table, ASFileSysReleasePath, &SupportReleasePath);
    HOST_SET_ENTRY(table, ASFileSysCopyPath, &SupportCopyPath);
    HOST_SET_ENTRY(table, ASFileSysGetNameFromPathAsASText, &SupportGetNameFromPathAsASText);
    HOST_SET_ENTRY(table, ASFileSysAcquirePlatformPath, &SupportAcquirePlatformPath);
    HOST_SET_ENTRY(table, ASFileSysReleasePlatformPath, &SupportReleasePlatformPath);
    HOST_SET_ENTRY(table, ASPlatformPathGetPOSIXPathPtr, &SupportPlatformPathGetPOSIXPathPtr);
    HOST_SET_ENTRY(table, ASFileSysDisplayStringFromPath, &SupportDisplayStringFromPath);
    HOST_SET_ENTRY(table, ASFileSysOpenFile, &SupportOpenFile);
    HOST_SET_ENTRY(table, ASFileClose, &SupportFileClose);
    HOST_SET_ENTRY(table, ASFileRead, &SupportFileRead);
    HOST_SET_ENTRY(table, ASFileWrite, &SupportFileWrite);
    HOST_SET_ENTRY(table, ASFileSetPos, &SupportFileSetPos);
    HOST_SET_ENTRY(table, ASFileGetPos, &SupportFileGetPos);
    HOST_SET_ENTRY(table, ASFileGetEOF, &SupportFileGetEOF);
    HOST_SET_ENTRY(table, ASFileAcquirePathName, &SupportFileAcquirePathName);
    HOST_SET_ENTRY(table, ASFileGetFileSys, &SupportFileGetFileSys);
    HOST_SET_ENTRY(table, ASMemStmRdOpen, &SupportMemStmRdOpen);
    HOST_SET_ENTRY(table, ASStmRead, &SupportStmRead);
    HOST_SET_ENTRY(table, ASStmClose, &SupportStmClose);
}

}  // namespace acrohost
