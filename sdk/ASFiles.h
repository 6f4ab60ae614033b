// Path names, file systems, files and streams of the host.
#ifndef SDK_ASFILES_H
#define SDK_ASFILES_H

#include "sdk/ASTypes.h"

// Path specification types of ASFileSysCreatePathName, given as the atom of
// the text:
//   "Cstring"    pathSpec: const char* path; relative paths are taken against
//                the current folder; additionalData unused.
//   "POSIXPath"  the same as "Cstring".
//   "FolderPath" pathSpec: an ASPathName of a folder, additionalData: const
//                char* name of a file in it (a resource location of a folder,
//                such as the plug-in's).
// Platform path types of ASFileSysAcquirePlatformPath: "POSIXPath" and
// "FSRef" (on this platform both hold the absolute POSIX path, read with
// ASPlatformPathGetPOSIXPathPtr).

// Open modes of ASFileSysOpenFile, ORed.
enum : ASFileMode {
    ASFILE_READ = 0x01,
    ASFILE_WRITE = 0x02,   // creates or truncates
    ASFILE_CREATE = 0x04
};

#endif  // SDK_ASFILES_H
