/*
 * Walks a folder tree and reports it through virtual hooks that a derived class overrides. Init
 * copies the specification, Scan passes its folder to ScanFolder, and ScanFolder lists one folder,
 * calls the hooks and then calls itself for each subfolder. A folder's subfolders and matches are
 * both collected before its first hook runs, so files that a hook creates or deletes there do not
 * alter the lists in use. The inherited file name is set before each hook, which tells the hook
 * what is being reported.
 */
#include "base/FileTreeScan.h"

#include "base/Exception.h"
#include "base/FileException.h"

#include <cstring>
#include <memory>

#include <dirent.h>
#include <glob.h>
#include <sys/stat.h>

namespace vbs {

// ---- FileSpec ---------------------------------------------------------

FileSpec::FileSpec() = default;

FileSpec::~FileSpec() = default;

void FileSpec::SetFolder(const char* folder, bool recursive)
{
    mFolder.StringBase<char>::Assign(folder);
    mRecursive = recursive;
}

void FileSpec::AddPattern(const char* pattern, bool flag)
{
    // Patterns and flags are parallel lists: both grow here together, so that one index addresses
    // a pattern and its flag.
    mPatterns.emplace_back(pattern);
    mPatternFlags.push_back(flag);
    if (flag)
        mAnyPatternFlagged = true;
}

// ---- FileTreeScan -----------------------------------------------------

FileTreeScan::FileTreeScan() = default;

FileTreeScan::~FileTreeScan() = default;

void FileTreeScan::Close()
{
}

void FileTreeScan::Init(const FileSpec& spec, std::uint32_t options, std::uint32_t flags)
{
    Close();
    mSpec = spec;
    mOptions = options;
    mFlags = flags;
    if (mSpec.IsRecursive())
        mFlags |= kRecurse;
    mCurrentPath.clear();
    SetName(mSpec.GetFolder().c_str());
}

void FileTreeScan::Scan()
{
    // A copy, because ScanFolder keeps a reference to the folder while hooks run, and a hook
    // calling Init would replace the string inside mSpec.
    const FileString folder(mSpec.GetFolder());
    ScanFolder(folder);
}

void FileTreeScan::ScanFolder(const FileString& folder)
{
    std::vector<FileString> subFolders;
    // Without kRecurse the list stays empty, so OnFolder gets no names and the loop that descends
    // has nothing to do.
    if (mFlags & kRecurse)
        GetSubFolders(folder, subFolders);
    mFileCount = 0;
    std::vector<FileString> entries;
    GetFiles(folder, mSpec, entries);

    SetName(folder.c_str());
    OnFolder(folder, subFolders);
    for (const FileString& path : entries) {
        ++mFileCount;
        SetName(path.c_str());
        OnFile(path);
    }
    if (!(mOptions & kDoneAfterSubFolders)) {
        // OnFile calls left the name at the last entry, so the folder is put back for
        // OnFolderDone.
        SetName(folder.c_str());
        OnFolderDone();
    }
    for (const FileString& name : subFolders) {
        FileString child(folder);
        child.Append(name);
        ScanFolder(child);
    }
    if (mOptions & kDoneAfterSubFolders) {
        SetName(folder.c_str());
        OnFolderDone();
    }
}

std::uint64_t FileTreeScan::GetSubFolders(const FileString& folder, std::vector<FileString>& names)
{
    names.clear();
    // The smart pointer closes the directory on each way out, also when adding a name throws; a
    // null handle is not passed to closedir.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir)
        return 0;
    while (const struct dirent* entry = ::readdir(dir.get())) {
        // Descending into these two entries would never end.
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        FileString path(folder);
        path.Append(entry->d_name);
        struct stat status;
        // With stat instead of lstat, a link to a parent folder would look like a subfolder and
        // the walk could circle. An entry that has vanished since readdir fails here and is left
        // out.
        if (::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
            names.emplace_back(entry->d_name);
    }
    return names.size();
}

std::uint64_t FileTreeScan::GetFiles(const FileString& folder, FileSpec& spec, std::vector<FileString>& paths)
{
    paths.clear();
    spec.SetPatternIndex(0);
    for (const StringBase<char>& pattern : spec.GetPatterns()) {
        // Counts from 1 while patterns are expanded: with three patterns it is 1 during the first
        // and 3 at the end.
        spec.SetPatternIndex(spec.GetPatternIndex() + 1);
        FileString search(folder);
        search.Append(pattern);
        glob_t matches;
        std::memset(&matches, 0, sizeof matches);
        const int result = ::glob(search.c_str(), 0, nullptr, &matches);
        if (result == GLOB_NOSPACE) {
            ::globfree(&matches);
            throw Exception(kFileNoMemory);
        }
        // A pattern without matches gives a nonzero result and adds nothing. Matches are not
        // merged between patterns: with "*.txt" and "a*", the file a.txt is listed twice.
        if (result == 0)
            for (std::size_t i = 0; i < matches.gl_pathc; ++i)
                paths.emplace_back(matches.gl_pathv[i]);
        ::globfree(&matches);
    }
    return paths.size();
}

void FileTreeScan::OnFolder(const StringBase<char>& folder, const std::vector<FileString>& subFolders)
{
}

void FileTreeScan::OnFile(const FileString& path)
{
}

void FileTreeScan::OnFolderDone()
{
}

}  // namespace vbs
