// Carrying out one task file with the host: protecting PDF files or
// reporting their permissions, and writing the outcome back into the file.
#ifndef TASKS_ACROBATTASK_H
#define TASKS_ACROBATTASK_H

#include "base/FileString.h"
#include "base/StringBase.h"
#include "plugin/Document.h"
#include "sdk/ASTypes.h"
#include "tasks/Task.h"

#include <cstdint>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include <sys/types.h>

// One row of the permission table: a host permission request and the names
// of its report key (object name + "." + operation name).
struct PermDataEntry {
    std::int32_t object;
    const char* objectName;
    std::int32_t operation;
    const char* operationName;
};

// The 77 permission requests of a permission report, in report order, ended
// by a row whose object is 0.
extern const PermDataEntry PermData[];

// A task file of the companion tool, executed once by the task-folder poll:
// construct with the path, Execute, destroy. Topics of the file: "Task"
// (State, MajorVersion, MinorVersion; written: State, Error, LastError and
// the counters), "Parameter" (i, o, comp, perm, readpermissions,
// startacrobat, restartacrobatevery), "Permissions", one "Permissions " +
// path per document of a permission report, and "Log". Texts from outside
// that go into the log or into "Error" are escaped (EscapeLogText). Host
// main thread only.
class AcrobatTask : public Task {
public:
    explicit AcrobatTask(const vbs::FileString& path);
    ~AcrobatTask() override;

    // Carries out the task when the path is a regular file whose "State" is
    // "Request"; any other file is left as it is. The file is claimed first
    // (Claim) and held until the end; a file another host holds is left
    // alone. A task found "Accepted" that no host holds was interrupted, or
    // its outcome could not be written: it ends "Error" with LastError 3500
    // and an "Error" text that says so. A request first loses what an
    // earlier run wrote (ClearEarlierResults). Every outcome goes into the
    // file. A request that the store would change when writing it back is
    // answered in its text (Task::AnswerAsText, LastError 3500), and so is
    // one whose header does not fit; a file that already holds the error
    // being written is left as it is. Throws only when even the error state
    // cannot be written (the file vanished, cannot be written, is no regular
    // file any more, or its file system is full; the state on disk is then
    // unchanged, and a later scan tries again), or when the file cannot be
    // answered at all: it is then left as it is.
    void Execute();

    // Throws PlimoPdfException 3509 when the request's MajorVersion and
    // MinorVersion are newer than 11.15; a missing or unreadable key throws
    // the settings store's error with the file, topic and key.
    void CheckRequestVersion();
    // Reads the parameters, works on the documents and writes the log, the
    // state, "DocumentsAreEncryptable" and the counters.
    void Process();
    // Input, output, the property map and the action (a permission report
    // when "readpermissions" = 1) from topic "Parameter"; false when a
    // parameter or a permission token was refused (logged). Names count in
    // any letter case; an empty "comp" or "readpermissions" reads as absent.
    bool ReadParameters(vbs::FileString& input, vbs::FileString& output, PropertyMap& properties);
    // Sets "Permissions" to the bits of the tokens of `value`; false when a
    // token (the empty one too) is unknown.
    bool ExtractPermissions(PropertyMap& properties, const vbs::StringBase<char>& value);
    // One file, or every file of a wildcard input ("*" or "?"); every file is
    // tried. True when all succeeded.
    bool ProcessDocuments(const vbs::StringBase<char>& action, PropertyMap& properties,
                          const vbs::FileString& input, const vbs::FileString& output);
    bool ProcessDocument(const vbs::StringBase<char>& action, PropertyMap& properties,
                         const vbs::FileString& input, const vbs::FileString& output);
    // Checks the output (CheckOutput), opens, protects with the properties
    // and saves to `output`; logs "SUCCESS" only when the file was saved. A
    // host error of any step is logged as "ACROBAT ERROR " + path + "(3601):
    // " + the host's text (path: the output for the save, else the input)
    // and ends only the work on this document. The document is closed on
    // every way out.
    bool EncryptDocument(PropertyMap& properties, const vbs::FileString& input,
                         const vbs::FileString& output);
    // Writes the topic "Permissions " + input.
    bool ReadPermissionsOfDocument(PropertyMap& properties, const vbs::FileString& input,
                                   const vbs::FileString& output);
    // The host's plain open inside a frame of its own; null on failure
    // (logged), with the host's error code in `hostError` when it raised.
    PDDoc OpenDoc(const vbs::FileString& path, std::int32_t& hostError);
    // The PermData keys of the document into the current topic.
    void LogDetailedPermissions(PDDoc doc);
    // False, with its log line and code 3511, when `output` must not be
    // written for `input`: it is empty, exists as something other than a
    // regular file (a symbolic link included), or is, compared as a file,
    // the input, the task file, the password source's key file, another
    // input of this task or an output saved earlier by this task.
    bool CheckOutput(const vbs::FileString& input, const vbs::FileString& output);

    // The report text of a host permission answer.
    static vbs::StringBase<char> GetPermStringFromStatus(std::int64_t status);
    // "(" + code + ")".
    static vbs::StringBase<char> ErrorCode(std::int64_t code);

    void StoreLastError();
    void StoreErrorLog();
    void StoreNumberOfProcessedDocuments();

    // Documents opened by all tasks since the plug-in was loaded.
    static std::int64_t msiWholeNumberOfProcessedDocuments;

    std::int64_t GetLastError() const { return miLastError; }
    std::int64_t GetNumberOfProcessedDocuments() const { return miNumberOfProcessedDocuments; }
    const std::ostringstream& GetLog() const { return mLog; }

private:
    // Removes what an earlier run of the file wrote: the result keys of
    // "Task" and "Permissions" (the latter topic when nothing else is left
    // in it), the log and every permission report topic.
    void ClearEarlierResults();
    // Takes the files of `inputs` as the inputs of this task.
    void RememberInputs(const std::vector<vbs::FileString>& inputs);
    // Logs "ACROBAT ERROR " + path + "(3601): " + the host's text of the
    // host error being handled, sets code 3601 and returns the host's code.
    ASErrorCode LogHostError(const vbs::FileString& path);

    // The end of an interrupted task (see Execute).
    void EndInterrupted();
    // The end of a task by an exception: State "Error", "Error" = text,
    // LastError = code, the log when `storeLog`, then the file is written.
    // Called while the exception is handled; when the task's changes were
    // dropped, that exception is thrown on instead.
    void Fail(const vbs::StringBase<char>& text, std::int64_t code, bool storeLog);

    // Reads and writes of the current topic; a vbs::Exception gets the
    // file, topic and key as context (VexaCtrlFile::AddErrorContext).
    void SelectTopic(const vbs::StringBase<char>& topic);
    std::uint64_t ReadUInt(const char* key);
    std::uint64_t ReadUIntDefault(const vbs::StringBase<char>& key, std::uint64_t defaultValue);
    void WriteString(const char* key, const vbs::StringBase<char>& value);
    void WriteInt(const char* key, std::int64_t value);
    // The number under `name` in the current topic; `defaultValue` when the
    // key is absent or its value empty; a value that is no number throws.
    std::uint64_t ReadNumberParameter(const vbs::StringBase<char>& name, std::uint64_t defaultValue);
    // The key's text, empty when it is absent, read inside an error location
    // named after `location`.
    vbs::StringBase<char> ReadOptionalString(const char* location, const vbs::StringBase<char>& key);

    std::ostringstream mLog;
    std::int64_t miNumberOfProcessedDocuments;
    bool mReadPermissions = false;  // the action that ReadParameters found
    // The input files of this task and the files it saved, as (device,
    // inode), for CheckOutput.
    std::set<std::pair<dev_t, ino_t>> mInputFiles;
    std::set<std::pair<dev_t, ino_t>> mSavedOutputs;
};

#endif  // TASKS_ACROBATTASK_H
