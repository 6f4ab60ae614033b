// One task file: a control file of the task-file type at a path.
#ifndef TASKS_TASK_H
#define TASKS_TASK_H

#include "base/FileClaim.h"
#include "base/FileString.h"
#include "base/settings/CtrlFileType.h"
#include "base/settings/IniFile.h"
#include "base/settings/VexaCtrlFile.h"

#include <cstdint>
#include <string>

// Holds the task file's contents; opens nothing by itself. Only a regular
// file is ever opened or written: a symbolic link, FIFO, device or folder at
// the path is refused (IsTaskFile), also when the file was replaced by one
// after it was found. The destructor writes back what is still pending,
// unless the path is no longer a regular file. Host main thread only.
class Task {
public:
    // Remembers the path (relative paths against the current folder) and
    // prepares the control file of the task-file type.
    explicit Task(const vbs::FileString& path);
    virtual ~Task();
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    // Whether `path` itself (not a link's target) is a regular file.
    static bool IsTaskFile(const vbs::FileString& path);

    const vbs::FileString& GetPath() const { return mPath; }
    // The state of the file as this task last read or wrote it (its own
    // write, not a later change by someone else), for a file the task
    // claimed and with nothing left to write: what a later scan may
    // compare the file with. False where there is none.
    bool LastFileState(vbs::IniFileState& state);

protected:
    // Loads the file afresh: it must exist and its header must fit the type
    // (VexaCtrlFile::Open with 0x2401). Not a regular file: DropChanges and
    // vbs::FileException 1003 for the path. When the open throws and the
    // settings store could not write the file back with all of its content
    // (a line of no topic, zero bytes, ...), DropChanges before the
    // exception passes on; AnswerAsText may then still answer a request.
    void OpenFile();
    // Writes back what changed. Not a regular file (any more): DropChanges
    // and vbs::FileException 1003 for the path.
    void FlushFile();
    // Whether the settings store, writing the file back, gives back every
    // line of it as it loaded it (perhaps in another place: lines before
    // the first topic come below its topic line; trailing empty topics
    // aside, which it drops and nothing needs). When it does not (a key
    // given twice with different values, a topic given twice, a key without
    // a name, text after a topic name, ...), the request is answered by
    // AnswerAsText instead and this answers false. The file is not read
    // again for this. Call before the first write of a task.
    bool StoreKeepsFile();
    // Answers the request without the settings store (DropChanges first):
    // only its "State" becomes "Error", "Error" = `error` (escaped as log
    // texts are, EscapeLogText) and "LastError" =
    // `code` are set in its topic "Task", every other byte of the file stays
    // (taskfiletext::AnswerWithError). Throws vbs::Exception 2000 naming
    // `error` and the cause when even that cannot be done (the file is not
    // a request in 8-bit text, or it cannot be written); the file is then
    // left as it is.
    void AnswerAsText(const vbs::StringBase<char>& error, std::int64_t code);
    // AnswerAsText with why the store cannot write the file back as the
    // "Error" text; the file is read once for both.
    void AnswerThatStoreChangesFile(std::int64_t code);
    // Whether OpenFile failed on a file that the store would change: only
    // AnswerAsText may then answer it.
    bool OnlyTextAnswer() const { return mOnlyTextAnswer; }
    // For such a file: the "Error" text it holds when its "State" is
    // "Error", else empty.
    const vbs::StringBase<char>& StatedError() const { return mStatedError; }
    // Forgets every pending change, so that nothing is written to the path
    // any more.
    void DropChanges();
    // Whether DropChanges ran: nothing written now reaches the file.
    bool ChangesDropped() const { return mChangesDropped; }
    // Takes the file for this host until the task ends (an exclusive
    // advisory lock, vbs::FileClaim, which follows the file through every
    // write-back): false when another host (or another task of this host)
    // holds it. Throws vbs::FileException 1003 for the path when the file
    // cannot be opened to claim it.
    bool Claim();

    vbs::FileString mPath;
    // Declared before the control file, so that it is released only after
    // the control file's last write-back.
    vbs::FileClaim mClaim;
    vbs::CtrlFileType mFileType;
    vbs::VexaCtrlFile mCtrlFile;
    std::int64_t miLastError;

private:
    // Keeps the "Error" of a file whose "State" is "Error" (StatedError).
    void RememberStatedError();
    // Throws (after DropChanges) when the path is not a regular file.
    void RequireTaskFile();
    // AnswerAsText with the file's bytes as read (null: it cannot be read).
    void AnswerBytesAsText(const std::string* bytes, const vbs::StringBase<char>& error, std::int64_t code);

    bool mChangesDropped = false;
    bool mOnlyTextAnswer = false;
    vbs::StringBase<char> mStatedError;
    // The file as AnswerAsText wrote it.
    vbs::IniFileState mAnswerState;
};

#endif  // TASKS_TASK_H
