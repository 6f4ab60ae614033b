// Directory scans: a folder, optionally with its subfolders, walked depth
// first and reported through overridable hooks.
#ifndef BASE_FILETREESCAN_H
#define BASE_FILETREESCAN_H

#include "base/File.h"
#include "base/FileString.h"
#include "base/StringBase.h"

#include <cstdint>
#include <vector>

namespace vbs {

// What to scan: a folder (empty means the process's current folder, with
// results relative to it), whether to descend, and the file patterns.
class FileSpec {
public:
    // Not recursive, no flags, index 0, empty folder, no patterns.
    FileSpec();
    ~FileSpec();
    FileSpec(const FileSpec& other) = default;
    // Copies every field; assigning to itself changes nothing.
    FileSpec& operator=(const FileSpec& other) = default;

    // A null folder means the empty one.
    void SetFolder(const char* folder, bool recursive);
    // Appends the pattern (null means empty) and its flag; a set flag also
    // sets IsAnyPatternFlagged. The flags are kept but change no scan.
    void AddPattern(const char* pattern, bool flag);

    bool IsRecursive() const { return mRecursive; }
    bool IsAnyPatternFlagged() const { return mAnyPatternFlagged; }
    const FileString& GetFolder() const { return mFolder; }
    const std::vector<StringBase<char>>& GetPatterns() const { return mPatterns; }
    bool GetPatternFlag(std::size_t index) const { return index < mPatternFlags.size() && mPatternFlags[index]; }
    // Patterns taken so far while a folder's entries are listed.
    std::uint64_t GetPatternIndex() const { return mPatternIndex; }
    void SetPatternIndex(std::uint64_t index) { mPatternIndex = index; }

private:
    bool mRecursive = false;
    bool mAnyPatternFlagged = false;
    std::uint64_t mPatternIndex = 0;
    FileString mFolder;
    std::vector<StringBase<char>> mPatterns;
    std::vector<bool> mPatternFlags;
};

// Walks the folder of a FileSpec. The file name (File::GetName) is the item
// being reported: the folder during OnFolder and OnFolderDone, the entry's
// path during OnFile. Usual order: FileSpec::SetFolder, AddPattern, Init,
// then Scan (any number of times; each reads the file system afresh).
class FileTreeScan : public File {
public:
    // Option: OnFolderDone comes after the subfolders, not before them.
    static constexpr std::uint32_t kDoneAfterSubFolders = 0x10;
    // Flag: descend into subfolders (Init sets it for a recursive spec).
    static constexpr std::uint32_t kRecurse = 0x100;

    FileTreeScan();
    ~FileTreeScan() override;

    // Does nothing: a scan holds no open file.
    void Close() override;

    // Close, copy the specification, keep the options and the flags (adding
    // kRecurse for a recursive specification), empty the current path; the
    // file name becomes the specification's folder.
    void Init(const FileSpec& spec, std::uint32_t options, std::uint32_t flags);
    // ScanFolder of the specification's folder. An exception from a hook ends
    // the scan and reaches the caller; a pattern expansion out of memory is
    // vbs::Exception 1014.
    void Scan();
    // For `folder`: OnFolder with its subfolder names (when descending), then
    // OnFile for every entry that GetFiles lists, OnFolderDone, and the
    // subfolders depth first (OnFolderDone after them with
    // kDoneAfterSubFolders).
    void ScanFolder(const FileString& folder);

    // Empties `names` and fills it with the names (not paths) of the
    // subfolders of `folder` in the system's order; symbolic links are not
    // followed. A folder that cannot be listed (an empty one included) gives
    // none. Returns the count.
    std::uint64_t GetSubFolders(const FileString& folder, std::vector<FileString>& names);
    // Empties `paths` and fills it with the matches of every pattern of
    // `spec`, in pattern order, each pattern appended to `folder` and
    // expanded by the system's glob (sorted; names beginning with "." only
    // for pattern parts beginning with "."; wildcards in the folder part
    // match too). Folders that match are listed as well; the paths have the
    // form of the search text (relative for an empty folder). No patterns:
    // none. Sets the spec's pattern index. Out of memory: vbs::Exception 1014.
    // Returns the count.
    std::uint64_t GetFiles(const FileString& folder, FileSpec& spec, std::vector<FileString>& paths);

    // Entries reported so far in the folder being scanned.
    std::uint64_t GetFileCount() const { return mFileCount; }
    std::uint32_t GetOptions() const { return mOptions; }
    std::uint32_t GetFlags() const { return mFlags; }
    const FileSpec& GetSpec() const { return mSpec; }

    // ---- Hooks (empty here) ---------------------------------------------
    virtual void OnFolder(const StringBase<char>& folder, const std::vector<FileString>& subFolders);
    virtual void OnFile(const FileString& path);
    // The file name holds the folder.
    virtual void OnFolderDone();

private:
    FileString mCurrentPath;
    std::uint64_t mFileCount = 0;
    FileSpec mSpec;
    std::uint32_t mOptions = 0;
    std::uint32_t mFlags = 0;
};

}  // namespace vbs

#endif  // BASE_FILETREESCAN_H
