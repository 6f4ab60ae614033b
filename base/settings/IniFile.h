// File access of the ini backend: reading a whole settings file with a size
// limit, replacing it atomically, and the folders of the two scopes.
#ifndef BASE_SETTINGS_INIFILE_H
#define BASE_SETTINGS_INIFILE_H

#include "base/StringBase.h"

#include <cstdint>
#include <ctime>

#include <sys/types.h>

namespace vbs {

// The absolute form of `path`: a leading "~" stands for the home folder
// ($HOME at the time of the call), a relative path is taken from the current
// folder. An empty path stays empty.
StringBase<char> MakeAbsolutePath(const StringBase<char>& path);

// Throws vbs::FileException `code` for `path` (also parameter 1) with the
// system error `error`.
[[noreturn]] void ThrowIniFileError(std::int64_t code, const StringBase<char>& path, int error);

// What tells one version of a file from another: its identity, size and
// modification time. `known` is false where none was taken.
struct IniFileState {
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};

    bool operator==(const IniFileState& other) const;
    bool operator!=(const IniFileState& other) const { return !(*this == other); }
};

// The state of the file at `path` itself (a symbolic link is not
// followed); unknown when it has no status.
IniFileState IniFileStateOf(const StringBase<char>& path);

// Outcome of ReadIniFile when it does not throw.
enum class IniFileRead {
    Text,     // the file's bytes are in the output
    Missing,  // there was no file; an empty one was created when possible
    Empty     // the file exists and holds no byte (or is a device)
};

// Reads the whole file into `bytes` (emptied first). A missing file is
// created empty, never through a link (a failure to create it is ignored:
// there is nothing to lose). Throws vbs::FileException when the file exists
// but cannot be read completely: not a regular file or device, or not to be
// opened (1003 or the code of the system error, see vbs::FileErrorCode),
// larger than `limit` bytes, a read error or a short read (1009);
// std::bad_alloc when memory runs out.
// With `state`, it receives the state the file had before it was read
// (so that a later change is never taken for the text read).
IniFileRead ReadIniFile(const StringBase<char>& path, std::uint64_t limit, StringBase<char>& bytes,
                        IniFileState* state = nullptr);

// Replaces the file by `text` as a whole: the text goes into a new file in
// the same folder (a vbs::AtomicFile, private until it has the replaced
// file's bits), which is synced to disk and then renamed over the file
// (the target of a symbolic link when the path is one). An existing file's
// permission bits (and, for a privileged process, its owner) are kept; a new
// file gets those of the umask. Where the folder refuses the new file (no
// right to create files there, a read-only mount) but the file itself may
// be written, the file is rewritten in place instead: room for the text is
// taken first where the file system can (a full disk then leaves the file
// unchanged), the text written from the start with line ends up to the old
// length and synced, then the rest cut off and the file synced again: a kill
// leaves the old text or one that reads as the new; a write that fails
// partway may leave part of the new text before the rest of the old.
// Otherwise, on failure the file is unchanged, the
// temporary file is removed and vbs::FileException is thrown for `path`:
// 1013 when the existing file may not be written, 1004 when no temporary
// file can be made, 1010 when it cannot be renamed or the path names
// something other than a regular file (a device, a pipe, a folder), else the
// code of the failing write.
// Returns the state of the file as written (unknown after an in-place
// rewrite).
IniFileState WriteIniFileAtomic(const StringBase<char>& path, const StringBase<char>& text);

// Folder of the user's settings: $XDG_CONFIG_HOME when it is an absolute
// path, else $HOME/.config; with a closing "/".
StringBase<char> UserConfigFolder();
// Folder of the machine's settings, "/etc/xdg/" unless redirected by
// SetMachineConfigFolder; with a closing "/".
StringBase<char> MachineConfigFolder();
// Redirects the machine's settings folder (meant for tests); an empty text
// restores "/etc/xdg/".
void SetMachineConfigFolder(const StringBase<char>& folder);

}  // namespace vbs

#endif  // BASE_SETTINGS_INIFILE_H
