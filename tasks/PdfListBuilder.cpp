#include "tasks/PdfListBuilder.h"

PdfListBuilder::PdfListBuilder(const vbs::FileString& spec)
{
    SetSearchPath(spec);
}

PdfListBuilder::~PdfListBuilder() = default;

void PdfListBuilder::SetSearchPath(const vbs::FileString& spec)
{
    mFolder = vbs::FileString::GetDirectory(spec);
    // GetDirectory gives no folder for "/name"; an empty folder would make
    // the scan search the current folder instead of the root.
    if (mFolder.empty() && !spec.empty() && spec.front() == '/')
        mFolder = vbs::FileString::GetSeparator();
    mFileSpec = vbs::FileString::GetFileName(spec, true);
}

void PdfListBuilder::OnNextFile(const vbs::FileString& path)
{
    mFiles.push_back(path);
}
