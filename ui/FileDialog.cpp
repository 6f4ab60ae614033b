/*
 * Builds the host's save-dialog records once, passes them to one host call and keeps the resulting
 * path until destruction. The records point to each other inside the object (mParams to mFilters
 * to mFilter to mFileDesc), so they must stay at their addresses while the dialog runs.
 */
#include "ui/FileDialog.h"

#include "sdk/PIHeaders.h"

#include <cstring>

FileDialog::FileDialog() : mPath(nullptr), mFilter{}, mFilters{&mFilter}, mParams{}, mFileDesc{}
{
    // mFileDesc starts zeroed, so stopping one byte short keeps the extension terminated.
    std::strncpy(mFileDesc.extension, "PDF", sizeof mFileDesc.extension - 1);
    mFileDesc.macFileType = 0;
    mFileDesc.macFileCreator = 0;

    mFilter.filterDescription = ASTextFromEncoded("PDF", AVAppGetLanguageEncoding());
    mFilter.fileDescs = &mFileDesc;
    mFilter.numFileDescs = 1;

    mParams.size = sizeof mParams;
    mParams.flags = kAVOpenSaveWarnOnReplace;
    mParams.initialFileName = ASTextNew();
    mParams.fileFilters = mFilters;
    mParams.numFileFilters = 1;
}

FileDialog::~FileDialog()
{
    ASFileSysReleasePath(nullptr, mPath);
    if (mFilter.filterDescription)
        ASTextDestroy(mFilter.filterDescription);
    ASTextDestroy(mParams.initialFileName);
}

bool FileDialog::ShowSave()
{
    ASFileSys fileSys = nullptr;
    return AVAppSaveDialog(&mParams, &fileSys, &mPath, nullptr) != ASFalse;
}
