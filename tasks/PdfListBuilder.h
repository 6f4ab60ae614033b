// The list of files that a wildcard input specification of a task names.
#ifndef TASKS_PDFLISTBUILDER_H
#define TASKS_PDFLISTBUILDER_H

#include "base/FileString.h"
#include "base/StringBase.h"

#include <vector>

// Collects the matches of one specification such as "/docs/*/report?.pdf":
// the text before the last "/" is the folder (made absolute against the
// current folder), the rest the pattern. Fill it with a
// PlimoPdfTreeScan<PdfListBuilder> over it, then read GetFiles(). Host main
// thread only.
class PdfListBuilder {
public:
    // Empty list; SetSearchPath(spec).
    explicit PdfListBuilder(const vbs::FileString& spec);
    virtual ~PdfListBuilder();

    // Splits `spec` into folder and pattern. A relative folder is taken
    // against the current folder, "/name" has the folder "/"; FileString's
    // errors pass (1002 when the current folder is gone).
    void SetSearchPath(const vbs::FileString& spec);

    // Appends the path to the list.
    void OnNextFile(const vbs::FileString& path);
    vbs::FileString SearchPath() const { return mFolder; }
    vbs::StringBase<char> SearchFileSpec() const { return mFileSpec; }

    // The matches in the order found (absolute paths).
    const std::vector<vbs::FileString>& GetFiles() const { return mFiles; }

private:
    std::vector<vbs::FileString> mFiles;
    vbs::FileString mFolder;
    vbs::StringBase<char> mFileSpec;
};

#endif  // TASKS_PDFLISTBUILDER_H
