// The running program's path, read from the process itself.
#ifndef BASE_PROGRAMNAME_H
#define BASE_PROGRAMNAME_H

#include "base/StringBase.h"

namespace vbs {

// The absolute path of the running program (/proc/self/exe); empty when it
// cannot be read.
StringBase<char> ProgramPath();
// The file name of ProgramPath without its extension; empty when unknown.
StringBase<char> ProgramBaseName();

// The folder part of `path` up to and including its last "/"; empty when the
// path has none.
StringBase<char> FolderOfPath(const StringBase<char>& path);
// `path` with the extension of its last component (from its last ".", if
// any) removed and `extension` appended (without a dot of its own).
StringBase<char> ReplaceExtensionOfPath(const StringBase<char>& path, const StringBase<char>& extension);
// The extension of the last component of `path` without the dot; empty when
// it has none.
StringBase<char> ExtensionOfPath(const StringBase<char>& path);

}  // namespace vbs

#endif  // BASE_PROGRAMNAME_H
