// A directory scan that hands every match to an owner object: the document
// list of a wildcard input and the task-folder poll.
#ifndef TASKS_PLIMOPDFTREESCAN_H
#define TASKS_PLIMOPDFTREESCAN_H

#include "base/FileString.h"
#include "base/FileTreeScan.h"
#include "base/StringBase.h"

// T offers SearchPath() -> vbs::FileString (the folder, empty for the
// current one), SearchFileSpec() -> vbs::StringBase<char> (the pattern) and
// OnNextFile(const vbs::FileString&). The owner outlives the scan. The
// folder alone is searched; every match of the pattern, file or folder, is
// passed on in glob order.
template <typename T>
class PlimoPdfTreeScan : public vbs::FileTreeScan {
public:
    // Prepares the scan over the owner's folder and pattern; scans nothing.
    explicit PlimoPdfTreeScan(T& owner) : mOwner(owner)
    {
        vbs::FileSpec spec;
        const vbs::FileString folder = mOwner.SearchPath();
        const vbs::StringBase<char> pattern = mOwner.SearchFileSpec();
        spec.SetFolder(folder.c_str(), false);
        spec.AddPattern(pattern.c_str(), true);
        Init(spec, 0, 0);
    }
    ~PlimoPdfTreeScan() override = default;

    // The scan's current match goes to the owner.
    void OnFile(const vbs::FileString& path) override { mOwner.OnNextFile(path); }

private:
    T& mOwner;
};

#endif  // TASKS_PLIMOPDFTREESCAN_H
