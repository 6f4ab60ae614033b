// Comparing two paths as files, also for a file that is yet to be made.
#ifndef PLUGIN_SAMEFILE_H
#define PLUGIN_SAMEFILE_H

#include <string>

// Where a path leads: the absolute place that the system would resolve it
// to. An existing file gives its real path; a path that does not exist yet
// gives the real path of its nearest existing folder followed by the names
// that remain, with empty names and "." dropped and ".." taking away the name
// before it. Relative paths are taken from the current folder. Empty when
// the path is empty or the current folder cannot be found.
std::string PlaceOfPath(const std::string& path);

// True when both paths lead to one file: both exist and have the same
// device and inode (a hard link, a symbolic link or a bind mount counts as
// the file), or neither exists and their places (PlaceOfPath) have the same
// nearest existing folder, by device and inode, and the same names below
// it, so that a folder reached through a bind mount is the same folder.
// False when either is empty.
bool SameFile(const std::string& first, const std::string& second);

#endif  // PLUGIN_SAMEFILE_H
