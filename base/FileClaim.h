// Claiming a file for this process: an exclusive advisory lock that other
// processes honour with the same type.
#ifndef BASE_FILECLAIM_H
#define BASE_FILECLAIM_H

#include <string>

#include <sys/types.h>

namespace vbs {

// An exclusive flock on a regular file, held while the object lives. The
// claim follows the file when AtomicFile replaces it (the new file is locked
// before it gets the name), so a process that opens the path meanwhile
// never finds it free. Another claim on the same file fails, in this
// process too. Host main thread only; not copyable.
class FileClaim {
public:
    FileClaim() = default;
    ~FileClaim();
    FileClaim(const FileClaim&) = delete;
    FileClaim& operator=(const FileClaim&) = delete;

    // Tries to claim the regular file at `path` without waiting (symbolic
    // links are not followed). 0 when claimed; EWOULDBLOCK when another
    // claim holds it; else the errno of the failing call.
    int TryClaim(const std::string& path);
    // Lets the file go.
    void Release();
    bool Held() const { return mFd >= 0; }

    // For AtomicFile, which replaces the file with device and inode
    // `dev`/`ino` by the open file `newFd`: the claim of that file in this
    // process, or null.
    static FileClaim* Find(dev_t dev, ino_t ino);
    // Locks `newFd` (a descriptor of its own) before the replacement; -1
    // and errno when it cannot lock it or learn its identity.
    int LockReplacement(int newFd) const;
    // After the replacement: the claim takes `lockedFd` from
    // LockReplacement, with its device and inode, and lets the replaced file
    // go; 0. When the identity of `lockedFd` cannot be read, the claim lets
    // both files go (Held() is false) and answers the errno of fstat.
    int Adopt(int lockedFd);

private:
    int mFd = -1;
    dev_t mDev = 0;
    ino_t mIno = 0;
};

}  // namespace vbs

#endif  // BASE_FILECLAIM_H
