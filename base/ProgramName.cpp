/*
 * Derives the program's path and name from the kernel's link to the running executable, and splits
 * paths by plain text search. ProgramBaseName builds on ProgramPath; the other functions look only
 * at the text given to them, so the paths need not exist.
 */
#include "base/ProgramName.h"

#include <climits>
#include <unistd.h>
#include <vector>

namespace vbs {

StringBase<char> ProgramPath()
{
    // readlink adds no terminator and cuts a long target silently. A result that fills the buffer
    // may therefore be cut, so the buffer doubles and the read repeats until a byte is left over.
    std::vector<char> buffer(PATH_MAX + 1);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return StringBase<char>();
        if (static_cast<std::size_t>(n) < buffer.size())
            return StringBase<char>(buffer.data(), static_cast<std::size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

StringBase<char> ProgramBaseName()
{
    const StringBase<char> path = ProgramPath();
    const std::size_t slash = path.rfind('/');
    StringBase<char> name = slash == std::string::npos ? path : StringBase<char>(path.substr(slash + 1));
    const std::size_t dot = name.rfind('.');
    // A dot in first place is kept, so ".tool" stays whole, while "tool.bin" gives "tool".
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

StringBase<char> FolderOfPath(const StringBase<char>& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? StringBase<char>() : StringBase<char>(path.substr(0, slash + 1));
}

StringBase<char> ReplaceExtensionOfPath(const StringBase<char>& path, const StringBase<char>& extension)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    StringBase<char> result(path);
    // A dot before the last slash belongs to a folder: "/a.b/c" with "so" becomes "/a.b/c.so".
    if (dot != std::string::npos && dot >= start)
        result.erase(dot);
    result.append(".").append(extension);
    return result;
}

StringBase<char> ExtensionOfPath(const StringBase<char>& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < start)
        return StringBase<char>();
    return StringBase<char>(path.substr(dot + 1));
}

}  // namespace vbs
