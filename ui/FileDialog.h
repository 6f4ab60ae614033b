// The host's save dialog, asking where to save a protected document.
#ifndef UI_FILEDIALOG_H
#define UI_FILEDIALOG_H

#include "plugin/ScopedText.h"
#include "sdk/ASTypes.h"
#include "sdk/AVTypes.h"

// One object serves one ShowSave. It owns the host records of the call: one
// file filter "PDF" for the extension "PDF", the warning before an existing
// file is replaced, no initial folder or file name, and the chosen path. Host
// main thread only; no host exception frame is pushed here, so a host error
// passes to the caller's frame.
class FileDialog {
public:
    FileDialog();
    // Releases the chosen path; the two host texts go with their holders.
    virtual ~FileDialog();
    FileDialog(const FileDialog&) = delete;
    FileDialog& operator=(const FileDialog&) = delete;

    // Shows the host's save dialog; true when the author chose a path.
    bool ShowSave();
    // The chosen path, valid from a successful ShowSave until the object is
    // destroyed; null before. Its file system is the default one.
    ASPathName GetPath() const { return mPath; }

private:
    ASPathName mPath;
    // Destroyed with the dialog object, also when the host raises while the
    // constructor is still at work; in the reverse order: the filter text,
    // then the file name.
    ScopedText mInitialFileName;
    ScopedText mFilterText;
    AVFileFilterRec mFilter;
    AVFileFilterRec* mFilters[1];
    AVOpenSaveDialogParamsRec mParams;
    AVFileDescRec mFileDesc;
};

#endif  // UI_FILEDIALOG_H
