// The path type of the base library: a text that knows the separator "/" and
// offers the path operations of the system (absolute form, components,
// extensions, file name and folder, the home folder, a shortened form for
// messages, the real path).
#ifndef BASE_FILESTRING_H
#define BASE_FILESTRING_H

#include "base/StringBase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vbs {

// Relative paths are made absolute against the process's current working
// folder, and "~" against HOME, at the time of each call. No lock: the
// process-wide working folder and environment may change between calls.
class FileString : public StringBase<char> {
public:
    // ---- Construction -------------------------------------------------
    FileString() = default;
    // A null C string gives the empty path.
    FileString(const char* path) : StringBase<char>(path) {}
    FileString(const StringBase<char>& path) : StringBase<char>(path) {}
    FileString(const std::string& path) : StringBase<char>(path) {}
    FileString(const FileString& other) = default;
    FileString(FileString&& other) noexcept = default;
    FileString& operator=(const FileString& other) = default;
    FileString& operator=(FileString&& other) noexcept = default;
    FileString& operator=(const StringBase<char>& other) { Assign(other); return *this; }
    FileString& operator=(const std::string& path) { std::string::assign(path); return *this; }
    FileString& operator=(const char* path) { StringBase<char>::Assign(path); return *this; }

    FileString& Assign(const StringBase<char>& path) { StringBase<char>::Assign(path); return *this; }

    // The shared separator text "/", created on first use and owned by a
    // TSingleton. Every search for a separator looks for any of its characters.
    static const StringBase<char>& GetSeparator();

    // ---- Absolute form ------------------------------------------------
    // In place: an empty path becomes the current folder; a path beginning
    // with "~" gets HOME in place of the "~" (left as it is when HOME is unset
    // or empty); any other path not beginning with "/" is appended to the
    // current folder. Then every "/./" becomes "/" (one left-to-right pass)
    // and each "/../" is taken back together with the folder before it, as
    // long as one exists and the "/../" does not open the path. Doubled
    // separators, a trailing "/." or "/.." and a leading "/../" stay.
    // Throws FileException 1002 (file name ".", the system error of the
    // failing call) when the path needs the current folder and the system
    // cannot tell it; there is no length limit on the folder.
    FileString& MakeAbsolute();
    // A copy made absolute; throws as MakeAbsolute.
    FileString GetAbsolute() const;

    // ---- Building and testing -----------------------------------------
    // Appends `component` with exactly one separator between the two: an
    // empty component changes nothing; an empty path becomes the component.
    FileString& Append(const StringBase<char>& component);
    // True for a regular file or a device (symbolic links followed); false
    // for folders and for paths without status.
    bool IsFile() const;
    // True for a folder (symbolic links followed).
    bool IsFolder() const;

    // ---- Extensions and parts -----------------------------------------
    // Cuts the path before its last "." unless a separator follows it.
    FileString& RemoveExtension();
    // RemoveExtension, then "." (unless `extension` begins with one) and the
    // extension; an empty extension leaves a closing ".".
    FileString& SetExtension(const StringBase<char>& extension);
    // The text after the last separator of `path` as given (the whole path
    // when it has none); without the extension unless `withExtension`.
    static FileString GetFileName(const StringBase<char>& path, bool withExtension);
    // The absolute form of `path` before its last separator; empty when that
    // separator opens the path ("/x" gives ""); an empty path gives the current
    // folder. Throws as MakeAbsolute.
    static FileString GetDirectory(const StringBase<char>& path);
    // The text after the last "." when no separator follows it; else empty.
    static StringBase<char> GetExtension(const StringBase<char>& path);

    // The value of HOME; a HOME set but empty gives the empty text. Throws
    // FileException 1002 with the file name "$HOME" and system error 0 when
    // HOME is unset.
    static StringBase<char> GetHomeFolder();

    // ---- Display ------------------------------------------------------
    // A form of `path` for messages: an empty path gives "<none>"; any other
    // the absolute form, whose leading folders after the root are replaced by
    // "..." one at a time while it is longer than `maximum` (0 means 512) and
    // a separator is left to shorten at. The result can stay longer than the
    // maximum. Never throws for want of a current folder: the path is then
    // shown as given.
    static StringBase<char> DisplayForm(const StringBase<char>& path, std::uint64_t maximum = 0);
    // The same, but an empty path gives the empty text unless `showNone`.
    static StringBase<char> DisplayForm(const StringBase<char>& path, std::uint64_t maximum, bool showNone);

    // ---- System forms -------------------------------------------------
    // Replaces a non-empty path by the system's real path (symbolic links,
    // "." and ".." resolved; any length). Throws FileException 1003 with the
    // path as file name and system error 0 when the path cannot be resolved
    // (it then stays unchanged).
    FileString& Resolve();
    // Empties `components` and fills it with the non-empty components of the
    // absolute form, in order ("/a//b/" gives a, b). Throws as MakeAbsolute.
    void Split(std::vector<StringBase<char>>& components) const;
};

}  // namespace vbs

#endif  // BASE_FILESTRING_H
