// Writing a file all or nothing: the bytes go into a temporary file beside
// the target, which is synced and then put in place in one step.
#ifndef BASE_ATOMICFILE_H
#define BASE_ATOMICFILE_H

#include <cstddef>
#include <string>

#include <sys/types.h>

namespace vbs {

// A file written beside `target` and committed over it (rename) or into a
// free name (link). Where the file system allows it the temporary file has
// no name until the commit (O_TMPFILE), so a process killed while writing
// leaves nothing behind, and where no target exists the commit gives it the
// target's name at once. Otherwise (a file system without unnamed files,
// and the instant between naming and renaming over an existing target) it
// has a name that IsTemporaryName recognises ("." + target's name + ".tmp-"
// + 8 hex digits), and it is locked (flock) while its writer lives. Every
// Create removes such names in its folder whose writer is gone. Dropped on
// every way out but Commit. The methods answer 0 or an errno value and
// never throw. No copies.
class AtomicFile {
public:
    AtomicFile();
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Opens the temporary file in the folder of `target` with permission
    // bits `mode` (the umask does not apply). A file already open is dropped.
    int Create(const std::string& target, mode_t mode);
    // The open temporary file's descriptor (read and write); -1 before
    // Create and after the end.
    int Descriptor() const { return mFd; }
    // Writes all of `size` bytes at the current position.
    int Write(const void* data, std::size_t size);
    // Puts the file at the target: `replace` renames it over whatever
    // regular file is there; otherwise it is linked in only where no name
    // exists (EEXIST). With `durable` the file's data and then its new name
    // are synced to disk, so that a power loss, not only the end of the
    // process, finds the old file or the whole new one. A claimed target
    // (FileClaim) keeps its claim on the new file. After a failure the
    // temporary file is gone and the target unchanged.
    int Commit(bool replace, bool durable = true);
    // Forgets the temporary file; the target is unchanged.
    void Discard();

    // Whether `name` (without folder) is the name a temporary file of this
    // type may have.
    static bool IsTemporaryName(const std::string& name);
    // Removes the temporary files in `folder` whose writers are gone: of
    // this user, with that one name, and locked by no one.
    static void RemoveStale(const std::string& folder);
    // The permission bits of a new file: 0666 less the process's umask,
    // read without changing it.
    static mode_t NewFileMode();

private:
    int LinkTemporary(const std::string& name);

    int mFd = -1;
    bool mNamed = false;      // mTempPath exists in the folder
    std::string mTarget;
    std::string mFolder;
    std::string mTempPath;
};

}  // namespace vbs

#endif  // BASE_ATOMICFILE_H
