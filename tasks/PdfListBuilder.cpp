#include "tasks/PdfListBuilder.h"

PdfListBuilder::PdfListBuilder(const vbs::FileString& spec)
{
    SetSearchPath(spec);
}

PdfListBuilder::~PdfListBuilder() = default;

void PdfListBuilder::SetSearchPath(const vbs::FileString& spec)
{
    mFolder = vbs::FileString::GetDirectory(spec);
    mFileSpec = vbs::FileString::GetFileName(spec, true);
}

void PdfListBuilder::OnNextFile(const vbs::FileString& path)
{
    mFiles.push_back(path);
}
