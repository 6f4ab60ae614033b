#include "ui/FileDialog.h"

#include "sdk/PIHeaders.h"

#include <cstring>

FileDialog::FileDialog() : mPath(nullptr), mFilter{}, mFilters{&mFilter}, mParams{}, mFileDesc{}
{
    std::strncpy(mFileDesc.extension, "PDF", sizeof mFileDesc.extension - 1);
    mFileDesc.macFileType = 0;
    mFileDesc.macFileCreator = 0;

    // Each text is owned as soon as the host made it, so a raise in a later
    // step leaves nothing behind.
    mFilterText.Reset(ASTextFromEncoded("PDF", AVAppGetLanguageEncoding()));
    mFilter.filterDescription = mFilterText.Get();
    mFilter.fileDescs = &mFileDesc;
    mFilter.numFileDescs = 1;

    mParams.size = sizeof mParams;
    mParams.flags = kAVOpenSaveWarnOnReplace;
    mInitialFileName.Reset(ASTextNew());
    mParams.initialFileName = mInitialFileName.Get();
    mParams.fileFilters = mFilters;
    mParams.numFileFilters = 1;
}

FileDialog::~FileDialog()
{
    ASFileSysReleasePath(nullptr, mPath);
}

bool FileDialog::ShowSave()
{
    ASFileSys fileSys = nullptr;
    return AVAppSaveDialog(&mParams, &fileSys, &mPath, nullptr) != ASFalse;
}
