/*
 * Treats paths as text and asks the system only for the working folder, HOME, file status and the
 * real path. GetAbsolute, GetDirectory, Split and DisplayForm all start from the result of
 * MakeAbsolute. Its FileException reaches the caller except through DisplayForm, which falls back
 * on the given path because it serves the messages of such exceptions.
 */
#include "base/FileString.h"

#include "base/FileException.h"
#include "base/Singleton.h"
#include "base/Tokenizer.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace vbs {

namespace {

StringBase<char>* gpSeparator = nullptr;

bool IsSeparator(char c)
{
    return FileString::GetSeparator().find(c) != StringBase<char>::npos;
}

// The process's working folder, asked into a buffer that grows until it
// fits. Throws FileException 1002 with the error of the failing call.
StringBase<char> CurrentFolder()
{
    std::vector<char> buffer(256);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()))
            return StringBase<char>(buffer.data());
        // Saved at once, since building the exception may change errno.
        const int error = errno;
        if (error != ERANGE) {
            FileException e(kFolderNotFound);
            e.SetFileName(".");
            e.SetSystemError(error);
            throw e;
        }
        // A folder of 300 characters needs 301 bytes, so 256 fails with ERANGE and 512 fits.
        buffer.resize(buffer.size() * 2);
    }
}

// The absolute form for messages: the path as given when the current folder
// cannot be had.
StringBase<char> AbsoluteForDisplay(const StringBase<char>& path)
{
    try {
        return FileString(path).MakeAbsolute();
    } catch (const FileException&) {
        return path;
    }
}

}  // namespace

const StringBase<char>& FileString::GetSeparator()
{
    return GetSharedObject(gpSeparator, [] { return new StringBase<char>("/"); });
}

FileString& FileString::MakeAbsolute()
{
    if (empty()) {
        StringBase<char>::Assign(CurrentFolder());
        return *this;
    }
    // With HOME "/home/u", "~/a" gives "/home/u/a" and "~bob" gives "/home/u/bob": no other user's
    // home is looked up. Without HOME the "~" path stays and is not joined to the current folder.
    if ((*this)[0] == '~') {
        const char* home = std::getenv("HOME");
        if (home && *home) {
            const StringBase<char> rest(substr(1));
            FileString result(home);
            result.Append(rest);
            StringBase<char>::Assign(result);
        }
    } else if (!IsSeparator((*this)[0])) {
        FileString result(CurrentFolder());
        result.Append(*this);
        StringBase<char>::Assign(result);
    }

    // Must come before the loop below, which would take "." for a folder: "/a/./../b" would end as
    // "/a/b" instead of "/b".
    ReplaceAll("/./", "/");

    for (;;) {
        const size_type parent = find("/../");
        // Position 0 has no folder before it, and parent - 1 would wrap around.
        if (parent == npos || parent == 0)
            break;
        const size_type before = rfind('/', parent - 1);
        if (before == npos)
            break;
        // In "/a/b/../c" parent is 4 and before is 2, so five characters go and "/a/c" is left.
        // This works on the text alone; symbolic links are not consulted, unlike in Resolve.
        erase(before, parent + 3 - before);
    }
    return *this;
}

FileString FileString::GetAbsolute() const
{
    FileString copy(*this);
    copy.MakeAbsolute();
    return copy;
}

FileString& FileString::Append(const StringBase<char>& component)
{
    if (component.empty())
        return *this;
    if (empty()) {
        StringBase<char>::Assign(component);
        return *this;
    }
    // "a" and "b" gain a separator, "a/" and "/b" lose one, and a single one on either side is
    // kept: each gives "a/b".
    const bool pathEnds = IsSeparator(back());
    const bool componentBegins = IsSeparator(component.front());
    if (!pathEnds && !componentBegins)
        append(GetSeparator());
    else if (pathEnds && componentBegins)
        pop_back();
    append(component);
    return *this;
}

bool FileString::IsFile() const
{
    struct stat status;
    if (::stat(c_str(), &status) != 0)
        return false;
    // Pipes and sockets have a status too but count as no file.
    return S_ISREG(status.st_mode) || S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode);
}

bool FileString::IsFolder() const
{
    struct stat status;
    return ::stat(c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

FileString& FileString::RemoveExtension()
{
    const size_type dot = rfind('.');
    if (dot == npos)
        return *this;
    // In "/a.d/b" the last dot belongs to a folder, so nothing is cut. A name such as "/x/.rc" is
    // cut to "/x/".
    if (find_first_of(GetSeparator(), dot + 1) != npos)
        return *this;
    erase(dot);
    return *this;
}

FileString& FileString::SetExtension(const StringBase<char>& extension)
{
    RemoveExtension();
    if (extension.empty() || extension[0] != '.')
        push_back('.');
    append(extension);
    return *this;
}

FileString FileString::GetFileName(const StringBase<char>& path, bool withExtension)
{
    const size_type separator = path.find_last_of(GetSeparator());
    // The folders go first, so a dot in one of them cannot be taken for an extension.
    FileString name(separator == npos ? static_cast<const std::string&>(path) : path.substr(separator + 1));
    if (!withExtension)
        name.RemoveExtension();
    return name;
}

FileString FileString::GetDirectory(const StringBase<char>& path)
{
    const FileString absolute = FileString(path).MakeAbsolute();
    if (path.empty())
        return absolute;
    // A closing separator counts as the last one, so "/a/b/" gives "/a/b".
    const size_type separator = absolute.find_last_of(GetSeparator());
    if (separator == npos || separator == 0)
        return FileString();
    return FileString(absolute.substr(0, separator));
}

StringBase<char> FileString::GetExtension(const StringBase<char>& path)
{
    const size_type dot = path.rfind('.');
    if (dot == npos || path.find_first_of(GetSeparator(), dot + 1) != npos)
        return StringBase<char>();
    return StringBase<char>(path.substr(dot + 1));
}

StringBase<char> FileString::GetHomeFolder()
{
    const char* home = std::getenv("HOME");
    if (!home) {
        FileException e(kFolderNotFound);
        e.SetFileName("$HOME");
        throw e;
    }
    return StringBase<char>(home);
}

StringBase<char> FileString::DisplayForm(const StringBase<char>& path, std::uint64_t maximum)
{
    return DisplayForm(path, maximum, true);
}

StringBase<char> FileString::DisplayForm(const StringBase<char>& path, std::uint64_t maximum, bool showNone)
{
    if (path.empty())
        return StringBase<char>(showNone ? "<none>" : "");
    StringBase<char> text = AbsoluteForDisplay(path);
    const std::uint64_t limit = maximum ? maximum : 512;
    size_type start = 1;
    while (text.size() > limit) {
        if (start >= text.size())
            break;
        const size_type separator = text.find_first_of(GetSeparator(), start);
        if (separator == npos)
            break;
        // With a limit of 5, "/aa/bb/c" becomes "/.../bb/c", then "/.../c", which stays at 6
        // characters as no separator is left. Starting at 5 skips "/.../", so the next pass
        // swallows the old dots together with one more folder.
        text.replace(1, separator - 1, "...");
        start = 5;
    }
    return text;
}

FileString& FileString::Resolve()
{
    if (empty())
        return *this;
    // Given a null buffer, realpath allocates the result, which the caller must free.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(c_str(), nullptr), &std::free);
    if (!real) {
        FileException e(kFileCannotOpen);
        e.SetFileName(*this);
        throw e;
    }
    StringBase<char>::Assign(real.get());
    return *this;
}

void FileString::Split(std::vector<StringBase<char>>& components) const
{
    components.clear();
    Tokenizer tokens(GetAbsolute(), GetSeparator());
    while (!tokens.IsEmpty()) {
        StringBase<char> component = tokens.NextToken();
        // The leading separator and doubled ones, which the absolute form keeps, would otherwise
        // give empty components.
        if (!component.empty())
            components.push_back(std::move(component));
    }
}

}  // namespace vbs
