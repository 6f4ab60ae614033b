#include "tasks/AcrobatTask.h"

#include "base/AtomicFile.h"
#include "base/ErrorLocation.h"
#include "base/Exception.h"
#include "base/Tokenizer.h"
#include "base/settings/IniText.h"
#include "plugin/AcrobatHelper.h"
#include "plugin/Packager.h"
#include "plugin/PasswordSource.h"
#include "plugin/SameFile.h"
#include "plugin/ScopedPathName.h"
#include "sdk/PIExcept.h"
#include "sdk/PIHeaders.h"
#include "tasks/PdfListBuilder.h"
#include "tasks/PlimoPdfException.h"
#include "tasks/PlimoPdfTreeScan.h"
#include "tasks/TaskErrors.h"
#include "tasks/TaskLogText.h"
#include "tasks/TaskMessageHandler.h"

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

#include <sys/stat.h>

const PermDataEntry PermData[] = {
    {PDPermReqObjDoc, "Doc", PDPermReqOprAll, "All"},
    {PDPermReqObjDoc, "Doc", PDPermReqOprModify, "modify"},
    {PDPermReqObjDoc, "Doc", PDPermReqOprCopy, "Copy"},
    {PDPermReqObjDoc, "Doc", PDPermReqOprAccessible, "Access"},
    {PDPermReqObjDoc, "Doc", PDPermReqOprSelect, "Select"},
    {PDPermReqObjDoc, "Doc", PDPermReqOprOpen, "Open"},
    {PDPermReqObjDoc, "Doc", PDPermReqOprSecure, "Secure"},
    {PDPermReqObjDoc, "Doc", PDPermReqOprPrintHigh, "High Res Print"},
    {PDPermReqObjDoc, "Doc", PDPermReqOprPrintLow, "Low Res Print"},
    {PDPermReqObjDoc, "Doc", PDPermReqOprFullSave, "Full Save"},
    {PDPermReqObjDoc, "Doc", PDPermReqOprImport, "Import"},
    {PDPermReqObjDoc, "Doc", PDPermReqOprExport, "Export"},
    {PDPermReqObjDoc, "Doc", PDPermReqOprAny, "Any"},
    {PDPermReqObjPage, "Page", PDPermReqOprAll, "All"},
    {PDPermReqObjPage, "Page", PDPermReqOprCreate, "Create"},
    {PDPermReqObjPage, "Page", PDPermReqOprDelete, "Delete"},
    {PDPermReqObjPage, "Page", PDPermReqOprCopy, "Copy"},
    {PDPermReqObjPage, "Page", PDPermReqOprRotate, "Rotate"},
    {PDPermReqObjPage, "Page", PDPermReqOprCrop, "Crop"},
    {PDPermReqObjPage, "Page", PDPermReqOprInsert, "Insert"},
    {PDPermReqObjPage, "Page", PDPermReqOprReplace, "Replace"},
    {PDPermReqObjPage, "Page", PDPermReqOprReorder, "Reorder"},
    {PDPermReqObjPage, "Page", PDPermReqOprModify, "Modify"},
    {PDPermReqObjPage, "Page", PDPermReqOprAny, "Any"},
    {PDPermReqObjLink, "Link", PDPermReqOprAll, "All"},
    {PDPermReqObjLink, "Link", PDPermReqOprCreate, "Create"},
    {PDPermReqObjLink, "Link", PDPermReqOprDelete, "Delete"},
    {PDPermReqObjLink, "Link", PDPermReqOprModify, "Modify"},
    {PDPermReqObjLink, "Link", PDPermReqOprExport, "Export"},
    {PDPermReqObjLink, "Link", PDPermReqOprAny, "Any"},
    {PDPermReqObjBookmark, "Bookmark", PDPermReqOprAll, "All"},
    {PDPermReqObjBookmark, "Bookmark", PDPermReqOprCreate, "Create"},
    {PDPermReqObjBookmark, "Bookmark", PDPermReqOprDelete, "Delete"},
    {PDPermReqObjBookmark, "Bookmark", PDPermReqOprModify, "Modify"},
    {PDPermReqObjBookmark, "Bookmark", PDPermReqOprExport, "Export"},
    {PDPermReqObjBookmark, "Bookmark", PDPermReqOprAny, "Any"},
    {PDPermReqObjThumbnail, "Thumbnail", PDPermReqOprAll, "All"},
    {PDPermReqObjThumbnail, "Thumbnail", PDPermReqOprCreate, "Create"},
    {PDPermReqObjThumbnail, "Thumbnail", PDPermReqOprDelete, "Delete"},
    {PDPermReqObjThumbnail, "Thumbnail", PDPermReqOprExport, "Export"},
    {PDPermReqObjThumbnail, "Thumbnail", PDPermReqOprAny, "Any"},
    {PDPermReqObjAnnot, "Annot", PDPermReqOprAll, "All"},
    {PDPermReqObjAnnot, "Annot", PDPermReqOprCreate, "Create"},
    {PDPermReqObjAnnot, "Annot", PDPermReqOprDelete, "Delete"},
    {PDPermReqObjAnnot, "Annot", PDPermReqOprModify, "Modify"},
    {PDPermReqObjAnnot, "Annot", PDPermReqOprSummarize, "Summarize"},
    {PDPermReqObjAnnot, "Annot", PDPermReqOprImport, "Import"},
    {PDPermReqObjAnnot, "Annot", PDPermReqOprExport, "Export"},
    {PDPermReqObjAnnot, "Annot", PDPermReqOprCopy, "Copy"},
    {PDPermReqObjAnnot, "Annot", PDPermReqOprOnline, "Online"},
    {PDPermReqObjAnnot, "Annot", PDPermReqOprSummaryView, "Summary View"},
    {PDPermReqObjAnnot, "Annot", PDPermReqOprAny, "Any"},
    {PDPermReqObjForm, "Form", PDPermReqOprAll, "All"},
    {PDPermReqObjForm, "Form", PDPermReqOprCreate, "Create"},
    {PDPermReqObjForm, "Form", PDPermReqOprDelete, "Delete"},
    {PDPermReqObjForm, "Form", PDPermReqOprModify, "Modify"},
    {PDPermReqObjForm, "Form", PDPermReqOprFillIn, "Fill In"},
    {PDPermReqObjForm, "Form", PDPermReqOprImport, "Import"},
    {PDPermReqObjForm, "Form", PDPermReqOprExport, "Export"},
    {PDPermReqObjForm, "Form", PDPermReqOprSubmitStandalone, "Submit Standalone"},
    {PDPermReqObjForm, "Form", PDPermReqOprPlaintextBarcode, "Barcode Plain Text"},
    {PDPermReqObjForm, "Form", PDPermReqOprSpawnTemplate, "Spawn Template"},
    {PDPermReqObjForm, "Form", PDPermReqOprOnline, "Online"},
    {PDPermReqObjForm, "Form", PDPermReqOprAny, "Any"},
    {PDPermReqObjSignature, "Signature", PDPermReqOprAll, "All"},
    {PDPermReqObjSignature, "Signature", PDPermReqOprCreate, "Create"},
    {PDPermReqObjSignature, "Signature", PDPermReqOprDelete, "Delete"},
    {PDPermReqObjSignature, "Signature", PDPermReqOprModify, "Modify"},
    {PDPermReqObjSignature, "Signature", PDPermReqOprFillIn, "Fill In"},
    {PDPermReqObjSignature, "Signature", PDPermReqOprAny, "Any"},
    {PDPermReqObjEF, "EmbeddedFlies", PDPermReqOprAll, "All"},
    {PDPermReqObjEF, "EmbeddedFlies", PDPermReqOprCreate, "Create"},
    {PDPermReqObjEF, "EmbeddedFlies", PDPermReqOprDelete, "Delete"},
    {PDPermReqObjEF, "EmbeddedFlies", PDPermReqOprModify, "Modify"},
    {PDPermReqObjEF, "EmbeddedFlies", PDPermReqOprImport, "Import"},
    {PDPermReqObjEF, "EmbeddedFlies", PDPermReqOprExport, "Export"},
    {PDPermReqObjEF, "EmbeddedFlies", PDPermReqOprAny, "Any"},
    {0, nullptr, 0, nullptr},
};

// Static, so it counts on across the tasks of one running program, while
// miNumberOfProcessedDocuments is set to zero by Process for each task.
std::int64_t AcrobatTask::msiWholeNumberOfProcessedDocuments = 0;

namespace {

// The longest host error text that a log line takes.
constexpr std::size_t kLongestHostText = 8191;

// The settings-store code of a number out of range.
constexpr std::int64_t kValueOutOfRange = 1143;

// The newest request version served: this plug-in's own.
constexpr std::uint64_t kMajorVersion = 11;
constexpr std::uint64_t kMinorVersion = 15;

constexpr char kTopicTask[] = "Task";
constexpr char kTopicParameter[] = "Parameter";
constexpr char kTopicPermissions[] = "Permissions";
constexpr char kTopicLog[] = "Log";
constexpr char kReadPermissions[] = "ReadPermissions";
constexpr char kPermSeparators[] = "|;:, \t";
constexpr char kLineEnd[] = "\r\n";
constexpr char kInterrupted[] =
    "The task was accepted but did not end: it was interrupted, or its outcome could not be "
    "written. The outputs it saved in their folders are whole files.";

// One name of the "perm" parameter and the permission bits it grants; a name may stand for several
// bits.
struct PermissionToken {
    const char* name;
    std::uint32_t bits;
};

// The bits of all named tokens are combined, so a wider token makes the narrower ones needless:
// PRINT_HIGH holds the bit of PRINT_LOW, and EDIT_ANY holds those of EDIT_COMMENT and
// EDIT_FILLANDSIGN. StdPermAssemble is the exception, as it comes only with EDIT_INSERT.
const PermissionToken kPermissionTokens[] = {
    {"PRINT_LOW", StdPermPrint},
    {"PRINT_HIGH", StdPermPrint | StdPermPrintHigh},
    {"EDIT_INSERT", StdPermAssemble | StdPermSaveAs},
    {"EDIT_FILLANDSIGN", StdPermFillIn | StdPermSaveAs},
    {"EDIT_COMMENT", StdPermFillIn | StdPermAnnotate | StdPermSaveAs},
    {"EDIT_ANY", StdPermFillIn | StdPermAnnotate | StdPermModify | StdPermSaveAs},
    {"COPY", StdPermCopy},
    {"ACCESSIBILITY", StdPermAccessible},
};

// Closes a host document on every way out; a host error of the close is
// dropped (the document is gone either way).
class DocCloser {
public:
    // Expects an open document: callers test for null before they create the closer.
    explicit DocCloser(PDDoc doc) : mDoc(doc) {}
    ~DocCloser()
    {
        // The destructor may run while another exception unwinds the stack, so a host error must
        // not leave it. The frame has to stand before the host call for the catch below to receive
        // that error.
        try {
            PIExceptionFrame frame;
            PDDocClose(mDoc);
        } catch (const _miExceptionInfo&) {
        }
    }
    // A copy would close the same document a second time.
    DocCloser(const DocCloser&) = delete;
    DocCloser& operator=(const DocCloser&) = delete;

private:
    PDDoc mDoc;
};

// Changes only A to Z; all other bytes, those of multi-byte characters included, stay as they are,
// independent of the locale.
vbs::StringBase<char> ToLower(const vbs::StringBase<char>& text)
{
    vbs::StringBase<char> lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// The keys and topics that a run writes as its outcome; a new request
// starts without them.
const char* const kResultKeys[] = {"Error", "LastError", "NumberOfProcessedDocuments",
                                   "WholeNumberOfProcessedDocuments"};
// Deleted by itself and not with its topic, because "Permissions" may hold other keys that are
// kept.
constexpr char kResultPermissionsKey[] = "DocumentsAreEncryptable";
// The closing blank is part of the prefix: "Permissions /in/a.pdf" is a report topic and matches,
// the plain "Permissions" topic does not. ReadPermissionsOfDocument builds its topics with the
// same text.
constexpr char kReportTopicPrefix[] = "Permissions ";

// The device and inode of the file at `path` (symbolic links followed);
// false when it has no status.
bool IdentityOf(const vbs::StringBase<char>& path, std::pair<dev_t, ino_t>& file)
{
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return false;
    file = std::make_pair(st.st_dev, st.st_ino);
    return true;
}

}  // namespace

AcrobatTask::AcrobatTask(const vbs::FileString& path) : Task(path), miNumberOfProcessedDocuments(0) {}

AcrobatTask::~AcrobatTask() = default;

// ---- Reads and writes ---------------------------------------------------------

void AcrobatTask::SelectTopic(const vbs::StringBase<char>& topic)
{
    // Here and in the calls below, the context takes the key at fault; it is null where the
    // operation concerns a whole topic.
    mCtrlFile.WithErrorContext(nullptr, [&] {
        mCtrlFile.GetSettings().SelectTopic(topic);
    });
}

std::uint64_t AcrobatTask::ReadUInt(const char* key)
{
    return mCtrlFile.WithErrorContext(key, [&] {
        return mCtrlFile.GetSettings().ReadUInt(key);
    });
}

std::uint64_t AcrobatTask::ReadUIntDefault(const vbs::StringBase<char>& key, std::uint64_t defaultValue)
{
    return mCtrlFile.WithErrorContext(key.c_str(), [&] {
        return mCtrlFile.GetSettings().ReadUIntDefault(key, defaultValue);
    });
}

void AcrobatTask::WriteString(const char* key, const vbs::StringBase<char>& value)
{
    mCtrlFile.WithErrorContext(key, [&] {
        mCtrlFile.GetSettings().WriteString(key, value);
    });
}

// Keeps the low 32 bits of the value, read as a signed number: 5 stays 5, and 4294967295 is stored
// as -1.
void AcrobatTask::WriteInt(const char* key, std::int64_t value)
{
    mCtrlFile.WithErrorContext(key, [&] {
        mCtrlFile.GetSettings().WriteInt(key, static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
    });
}

// A missing key gives an empty text and no error, so callers cannot tell it from a key with an
// empty value. Reads from the topic selected last; `location` is the name given to the error scope
// while the read runs.
vbs::StringBase<char> AcrobatTask::ReadOptionalString(const char* location,
                                                      const vbs::StringBase<char>& key)
{
    vbs::ErrorLocation scope(location, false);
    vbs::StringBase<char> value;
    vbs::Profiling& settings = mCtrlFile.GetSettings();
    if (settings.KeyExists(key))
        settings.ReadString(key, value);
    return value;
}

// ---- Execution ------------------------------------------------------------------

void AcrobatTask::Execute()
{
    if (!IsTaskFile(mPath))
        return;
    // A task another host works on is left alone.
    if (!Claim())
        return;
    try {
        PIExceptionFrame frame;
        OpenFile();
        SelectTopic(kTopicTask);
        const vbs::StringBase<char> state = ReadOptionalString("State", "State");
        // Accepted, and no host holds it: the host that accepted it ended
        // before the task did.
        if (state == "Accepted") {
            EndInterrupted();
            return;
        }
        if (state != "Request") {
            FlushFile();
            return;
        }
        // A request that the store would change is answered in its text.
        if (!StoreKeepsFile()) {
            AnswerThatStoreChangesFile(taskerror::kTaskException);
            return;
        }
        ClearEarlierResults();
        CheckRequestVersion();
        SelectTopic(kTopicTask);
        WriteString("State", "Accepted");
        FlushFile();
        Process();
    } catch (const PlimoPdfException& e) {
        Fail(e.GetText(), e.GetCode(), false);
    } catch (const vbs::Exception& e) {
        Fail(e.GetText(), taskerror::kTaskException, false);
    } catch (const std::exception& e) {
        Fail(e.what(), taskerror::kTaskException, true);
    } catch (const _miExceptionInfo&) {
        Fail("Acrobat exception", taskerror::kHostException, true);
    } catch (...) {
        Fail("Unkown", taskerror::kTaskException, true);
    }
}

void AcrobatTask::Fail(const vbs::StringBase<char>& text, std::int64_t code, bool storeLog)
{
    const vbs::StringBase<char> shown = EscapeLogText(text);
    // As the line of the file reads back: without blanks and tabs at either end.
    vbs::StringBase<char> readBack(shown);
    readBack.TrimLeft(" \t").TrimRight(" \t");
    // A file that the store would change can only be answered in its text;
    // otherwise, when nothing reaches the file any more, the failure being
    // handled goes on to the caller instead.
    if (ChangesDropped()) {
        if (!OnlyTextAnswer())
            throw;
        if (!StatedError().empty() && StatedError() == readBack)
            return;
        AnswerAsText(text, code);
        return;
    }
    SelectTopic(kTopicTask);
    // Said once: a file that already holds this error is left as it is (a
    // file whose header does not fit is found again at every scan).
    if (ReadOptionalString("State", "State") == "Error" &&
        ReadOptionalString("Error", "Error") == readBack) {
        DropChanges();
        return;
    }
    WriteString("State", "Error");
    WriteString("Error", shown);
    miLastError = code;
    StoreLastError();
    if (storeLog)
        StoreErrorLog();
    FlushFile();
}

void AcrobatTask::ClearEarlierResults()
{
    vbs::Profiling& settings = mCtrlFile.GetSettings();
    mCtrlFile.WithErrorContext(nullptr, [&] {
        settings.SelectTopic(kTopicTask);
        for (const char* key : kResultKeys)
            settings.DeleteKey(key);
        settings.SelectTopic(kTopicPermissions);
        settings.DeleteKey(kResultPermissionsKey);
        vbs::TextList names;
        settings.GetKeys(names);
        if (settings.TopicExists() && names.empty())
            settings.DeleteTopic();
        settings.SelectTopic(kTopicLog);
        if (settings.TopicExists())
            settings.DeleteTopic();
        // The report topics of every document, in one pass.
        settings.DeleteTopicsStartingWith(kReportTopicPrefix);
    });
}

// Ends the task as an error and does not resume it: some outputs may already be written, and the
// log and outputs stay as they were left.
void AcrobatTask::EndInterrupted()
{
    // A save cut short may have left its temporary file in the output's folder.
    SelectTopic(kTopicParameter);
    const vbs::FileString output = ReadOptionalString("o", "o");
    // Cleaning is a side task: its failure must not keep the outcome below from being written. For
    // an output such as "/out/a.pdf" the folder "/out" is cleaned, for a folder the folder itself.
    try {
        if (!output.empty())
            vbs::AtomicFile::RemoveStale(output.IsFolder() ? output : vbs::FileString::GetDirectory(output));
    } catch (const vbs::Exception&) {
        // No folder to clean: nothing was saved there.
    }
    SelectTopic(kTopicTask);
    WriteString("State", "Error");
    WriteString("Error", kInterrupted);
    miLastError = taskerror::kTaskException;
    StoreLastError();
    FlushFile();
}

// Returns quietly for a version that is served and otherwise throws; the catch in Execute then
// turns the text and code into the task's "Error" and "LastError".
void AcrobatTask::CheckRequestVersion()
{
    SelectTopic(kTopicTask);
    const std::uint64_t major = ReadUInt("MajorVersion");
    const std::uint64_t minor = ReadUInt("MinorVersion");
    if (major < kMajorVersion || (major == kMajorVersion && minor <= kMinorVersion))
        return;
    vbs::StringBase<char> text(
        "Current PlimoPdf Acrobat plugin does not support task requests from a newer "
        "PlimoPdfCmd version.");
    text += " (Plimo DPF Plugin version is ";
    text.AppendNumber(kMajorVersion);
    text += ".";
    text.AppendNumber(kMinorVersion);
    text += ")";
    throw PlimoPdfException(taskerror::kNewerRequest, text, "", "", "");
}

void AcrobatTask::Process()
{
    // The key is read once for all documents of the task, and wiped after.
    PasswordSource::KeyScope keyScope;
    vbs::FileString input;
    vbs::FileString output;
    PropertyMap properties;
    bool ok = ReadParameters(input, output, properties);
    const vbs::StringBase<char> action = mReadPermissions ? kReadPermissions : "";
    miNumberOfProcessedDocuments = 0;

    if (ok) {
        if (action == kReadPermissions) {
            SelectTopic(kTopicPermissions);
            WriteInt("DocumentsAreEncryptable", 1);
        }
        ok = ProcessDocuments(action, properties, input, output);
        FlushFile();
        OpenFile();
    }

    StoreErrorLog();
    if (ok) {
        SelectTopic(kTopicTask);
        WriteString("State", "Finished");
        SelectTopic(kTopicPermissions);
        WriteInt("DocumentsAreEncryptable", 1);
    } else {
        SelectTopic(kTopicPermissions);
        WriteInt("DocumentsAreEncryptable", 0);
        SelectTopic(kTopicTask);
        WriteString("State", "Error");
        StoreLastError();
    }
    StoreNumberOfProcessedDocuments();
    FlushFile();
}

bool AcrobatTask::ReadParameters(vbs::FileString& input, vbs::FileString& output,
                                 PropertyMap& properties)
{
    OpenFile();
    SelectTopic(kTopicParameter);
    Document().CopyToProperties(properties);
    mReadPermissions = false;

    vbs::TextList names;
    mCtrlFile.WithErrorContext(nullptr, [&] { mCtrlFile.GetSettings().GetKeys(names); });

    // Names are compared in lower case and, as the store finds its keys,
    // without blanks before the "="; each value is read under the name as
    // the file spells it.
    bool ok = true;
    for (const vbs::StringBase<char>& name : names) {
        // A comment line is no parameter, even one that holds "=".
        if (vbs::IsCommentKey(name))
            continue;
        const vbs::StringBase<char> lower = ToLower(vbs::NormalizeKey(name));
        if (lower == "comp") {
            const std::uint64_t level = ReadNumberParameter(name, 7);
            if (level > UINT32_MAX) {
                // A level is a 32-bit number; cutting it would change it.
                const vbs::StringBase<char> text = ReadOptionalString("comp", name);
                vbs::Exception e(kValueOutOfRange, name, text, text, "");
                mCtrlFile.AddErrorContext(e, name.c_str());
                throw e;
            }
            properties["AcrobatVersion"].SetUInt32(static_cast<std::uint32_t>(level));
        } else if (lower == "perm") {
            const vbs::StringBase<char> value = ReadOptionalString("perm", name);
            const bool r = ExtractPermissions(properties, value);
            ok = ok && r;
        } else if (lower == "i") {
            input = ReadOptionalString("i", name);
        } else if (lower == "o") {
            output = ReadOptionalString("o", name);
        } else if (lower == "readpermissions") {
            mReadPermissions = ReadNumberParameter(name, 0) == 1;
        } else if (lower == "startacrobat" || lower == "restartacrobatevery") {
        } else {
            mLog << "ERROR " << ErrorCode(taskerror::kUnknownParameter) << " :" << "Unkown parameter: "
                 << EscapeLogText(lower) << kLineEnd;
            miLastError = taskerror::kUnknownParameter;
            ok = false;
        }
    }
    FlushFile();
    return ok;
}

std::uint64_t AcrobatTask::ReadNumberParameter(const vbs::StringBase<char>& name, std::uint64_t defaultValue)
{
    // An empty value, as a tool that writes every key gives it, is no value.
    if (ReadOptionalString(name.c_str(), name).empty())
        return defaultValue;
    return ReadUIntDefault(name, defaultValue);
}

// Turns the "perm" value into one number: "PRINT_HIGH|COPY" gives StdPermPrint, StdPermPrintHigh
// and StdPermCopy combined. A value without tokens gives 0 and true. After an unknown token the
// known bits are still stored, but the answer is false and Process starts no document.
bool AcrobatTask::ExtractPermissions(PropertyMap& properties, const vbs::StringBase<char>& value)
{
    vbs::Tokenizer tokens(value, kPermSeparators);
    std::uint32_t flags = 0;
    bool ok = true;
    while (!tokens.IsEmpty()) {
        const vbs::StringBase<char> token = tokens.NextToken();
        bool known = false;
        for (const PermissionToken& entry : kPermissionTokens) {
            if (token == entry.name) {
                flags |= entry.bits;
                known = true;
                break;
            }
        }
        if (!known) {
            mLog << "ERROR " << ErrorCode(taskerror::kUnknownPermission) << " : Unkown permission: "
                 << EscapeLogText(token) << kLineEnd;
            miLastError = taskerror::kUnknownPermission;
            ok = false;
        }
    }
    properties["Permissions"].SetUInt32(flags);
    return ok;
}

// Handles a wildcard input as a list of documents and any other input as a single file. The answer
// is true only if every document succeeded; an empty list also gives true.
bool AcrobatTask::ProcessDocuments(const vbs::StringBase<char>& action, PropertyMap& properties,
                                   const vbs::FileString& input, const vbs::FileString& output)
{
    if (input.find_first_of("*?") != vbs::StringBase<char>::npos) {
        // Several inputs need a folder to land in. A permission report writes no documents, so it
        // does without one.
        if (!output.IsFolder() && action != kReadPermissions) {
            mLog << "ERROR " << ErrorCode(taskerror::kNotAFolder) << ": Not a folder: " << EscapeLogText(output)
                 << " (For using wildcards in input spec the output spec must be a folder)"
                 << kLineEnd;
            miLastError = taskerror::kNotAFolder;
            return false;
        }
        PdfListBuilder list(input);
        {
            // The scan fills the list through the reference and is destroyed at the closing brace,
            // before the list is used.
            PlimoPdfTreeScan<PdfListBuilder> scan(list);
            scan.Scan();
        }
        // All inputs must be known before the first save; otherwise the output of one document
        // could overwrite an input whose turn comes later.
        RememberInputs(list.GetFiles());
        bool ok = true;
        for (const vbs::FileString& path : list.GetFiles()) {
            // Input "/in/a.pdf" with the output folder "/out/" is saved under its own file name in
            // "/out/". Inputs of equal name from two folders would meet at one output; CheckOutput
            // refuses the second once the first is saved.
            vbs::FileString out(output);
            out.Append(vbs::FileString::GetFileName(path, true));
            // Called before `ok` is looked at, so one failed document does not stop those after
            // it.
            const bool r = ProcessDocument(action, properties, path, out);
            ok = ok && r;
        }
        return ok;
    }
    if (input.IsFile()) {
        RememberInputs(std::vector<vbs::FileString>(1, input));
        return ProcessDocument(action, properties, input, output);
    }
    mLog << "ERROR " << ErrorCode(taskerror::kFileNotFound) << ": File not found: " << EscapeLogText(input)
         << kLineEnd;
    miLastError = taskerror::kFileNotFound;
    return false;
}

bool AcrobatTask::ProcessDocument(const vbs::StringBase<char>& action, PropertyMap& properties,
                                  const vbs::FileString& input, const vbs::FileString& output)
{
    if (action == kReadPermissions)
        return ReadPermissionsOfDocument(properties, input, output);
    return EncryptDocument(properties, input, output);
}

// Null means that the failure is already logged and miLastError set. `hostError` is written only
// when the host raised an error, so callers start it at 0.
PDDoc AcrobatTask::OpenDoc(const vbs::FileString& path, std::int32_t& hostError)
{
    PDDoc doc = nullptr;
    try {
        PIExceptionFrame frame;
        doc = AcrobatHelper::OpenPdfDocument(path);
    } catch (const _miExceptionInfo&) {
        hostError = LogHostError(path);
        return nullptr;
    }
    if (!doc) {
        mLog << "ERROR " << ErrorCode(taskerror::kUnknownParameter) << ": Could not open document: "
             << EscapeLogText(path) << kLineEnd;
        miLastError = taskerror::kUnknownParameter;
    }
    return doc;
}

bool AcrobatTask::EncryptDocument(PropertyMap& properties, const vbs::FileString& input,
                                  const vbs::FileString& output)
{
    mLog << "* Processing file: " << EscapeLogText(input) << kLineEnd;
    if (!CheckOutput(input, output))
        return false;
    std::int32_t hostError = 0;
    PDDoc doc = OpenDoc(input, hostError);
    if (!doc)
        return false;
    ++miNumberOfProcessedDocuments;
    ++msiWholeNumberOfProcessedDocuments;
    DocCloser closer(doc);

    Document document(doc);
    if (!document.CopyFromProperties(properties)) {
        mLog << "ERROR" << ErrorCode(taskerror::kParameterRefused)
             << ": Couldn't set the encryption parameter for this document: "
             << EscapeLogText(document.LastError) << kLineEnd;
        miLastError = taskerror::kParameterRefused;
        return false;
    }

    TaskMessageHandler* handler = new TaskMessageHandler(mLog);
    Packager packager(document, handler);
    bool result = false;
    bool saving = false;
    bool hostFailed = false;
    try {
        // A host error of one document ends only the work on it; the task
        // goes on with the next.
        PIExceptionFrame frame;
        result = packager.CheckForSaving();
        if (result)
            result = packager.Protect();
        if (result) {
            saving = true;
            const ScopedPathName target(output.c_str());
            // The document is closed next: saved as a copy, it is not read back.
            result = packager.Save(target.Get(), true);
        }
    } catch (const _miExceptionInfo&) {
        LogHostError(saving ? output : input);
        hostFailed = true;
        result = false;
    }
    if (handler->GetLastError() != 0)
        miLastError = handler->GetLastError();
    if (hostFailed)
        miLastError = taskerror::kHostError;
    if (result) {
        // Only a file that is written counts as done.
        mLog << "SUCCESS" << kLineEnd;
        std::pair<dev_t, ino_t> saved;
        if (IdentityOf(output, saved))
            mSavedOutputs.insert(saved);
    }
    return result;
}

bool AcrobatTask::CheckOutput(const vbs::FileString& input, const vbs::FileString& output)
{
    const char* why = nullptr;
    struct stat st;
    if (output.empty()) {
        why = "no output is given";
    } else if (::lstat(output.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        why = "it exists and is not a regular file";
    } else if (SameFile(output, input)) {
        why = "it is the input file";
    } else if (SameFile(output, mPath)) {
        why = "it is the task file";
    } else {
        vbs::StringBase<char> keyFile;
        if (PasswordSource::IsKeyFile(output, keyFile))
            why = "it is the password source's key file";
    }
    std::pair<dev_t, ino_t> file;
    const bool exists = IdentityOf(output, file);
    if (!why && exists && mInputFiles.count(file) != 0)
        why = "it is an input file of this task";
    if (!why && exists && mSavedOutputs.count(file) != 0)
        why = "another document of this task was saved to it";
    if (!why)
        return true;
    mLog << "ERROR " << ErrorCode(taskerror::kOutputRefused) << ": Output refused: ";
    if (output.empty())
        mLog << why << kLineEnd;
    else
        mLog << EscapeLogText(output) << " (" << why << ")" << kLineEnd;
    miLastError = taskerror::kOutputRefused;
    return false;
}

void AcrobatTask::RememberInputs(const std::vector<vbs::FileString>& inputs)
{
    mInputFiles.clear();
    for (const vbs::FileString& input : inputs) {
        std::pair<dev_t, ino_t> file;
        if (IdentityOf(input, file))
            mInputFiles.insert(file);
    }
}

// To be called while the host's exception is being handled, as both callers do, since it asks the
// host for the code of that exception. The code is returned for the "AcrobatError" key of a
// report.
ASErrorCode AcrobatTask::LogHostError(const vbs::FileString& path)
{
    const ASErrorCode code = ASGetExceptionErrorCode();
    // Room for a long path in the host's text, so that the cause after it
    // is not cut off.
    const vbs::StringBase<char> text =
        AcrobatHelper::GetAcroErrorCodeAndText(static_cast<ASUns32>(code), kLongestHostText);
    mLog << "ACROBAT ERROR " << EscapeLogText(path) << ErrorCode(taskerror::kHostError) << ": "
         << EscapeLogText(text) << kLineEnd;
    miLastError = taskerror::kHostError;
    return code;
}

// Writes one report topic for each document and answers true only when the host grants changing
// it. A document that cannot be opened still gets its topic, marked as not encryptable.
bool AcrobatTask::ReadPermissionsOfDocument(PropertyMap& properties, const vbs::FileString& input,
                                            const vbs::FileString& output)
{
    std::int32_t hostError = 0;
    PDDoc doc = OpenDoc(input, hostError);
    // The file's name goes into a topic line: line breaks and "]" escaped.
    vbs::StringBase<char> topic = vbs::StringBase<char>("Permissions ") + EscapeLogText(input);
    // A "]" would end the topic line early: "/in/a[1].pdf" becomes "/in/a[1\x5D.pdf".
    topic.ReplaceAll("]", "\\x5D");
    if (!doc) {
        SelectTopic(topic);
        WriteInt("DocumentIsEncryptable", 0);
        // Stays 0 when the document failed to open without a host error.
        WriteInt("AcrobatError", hostError);
        return false;
    }
    ++miNumberOfProcessedDocuments;
    ++msiWholeNumberOfProcessedDocuments;
    DocCloser closer(doc);

    // The right to modify the document decides whether it counts as encryptable. A status other
    // than granted or denied writes no "DocumentIsEncryptable" key and gives false.
    const PDPermReqStatus status = PDDocPermRequest(doc, PDPermReqObjDoc, PDPermReqOprModify, nullptr);
    SelectTopic(topic);
    bool result = false;
    if (status == PDPermReqDenied) {
        WriteInt("DocumentIsEncryptable", 0);
        miLastError = taskerror::kModifyDenied;
    } else if (status == PDPermReqGranted) {
        WriteInt("DocumentIsEncryptable", 1);
        result = true;
    }
    // Writes into the topic selected above, so no other topic may be selected in between.
    LogDetailedPermissions(doc);
    return result;
}

void AcrobatTask::LogDetailedPermissions(PDDoc doc)
{
    for (const PermDataEntry* row = PermData; row->object != 0; ++row) {
        const PDPermReqStatus status = PDDocPermRequest(doc, row->object, row->operation, nullptr);
        const vbs::StringBase<char> key =
            vbs::StringBase<char>(row->objectName) + "." + row->operationName;
        WriteString(key.c_str(), GetPermStringFromStatus(status));
    }
}

// The closing blanks are part of the stored value: "Yes " and "No  " both have four characters. A
// status outside the listed range gives "Unknown".
vbs::StringBase<char> AcrobatTask::GetPermStringFromStatus(std::int64_t status)
{
    switch (status) {
    case -1:
        return "No  ";
    case 0:
        return "Yes ";
    case 1:
        return "Unknown Object";
    case 2:
        return "Unknown Operation";
    case 3:
        return "NA";
    case 4:
        return "Pending";
    default:
        return "Unknown";
    }
}

// Puts the code in parentheses for a log line: 25 gives "(25)".
vbs::StringBase<char> AcrobatTask::ErrorCode(std::int64_t code)
{
    vbs::StringBase<char> text("(");
    text.AppendNumber(code);
    text += ")";
    return text;
}

// ---- Outcome ----------------------------------------------------------------------

void AcrobatTask::StoreLastError()
{
    // Expects the "Task" topic to be selected already, unlike StoreNumberOfProcessedDocuments,
    // which selects it itself.
    WriteInt("LastError", miLastError);
}

// Writes nothing for an empty log. Otherwise "Log" stays selected afterwards, so callers must
// select their topic again.
void AcrobatTask::StoreErrorLog()
{
    const std::string log = mLog.str();
    if (log.empty())
        return;
    SelectTopic(kTopicLog);
    vbs::TextList lines;
    // The whole log goes in as one entry that may span several lines, after LogTopicText has
    // prepared it for a topic.
    lines.push_back(LogTopicText(log));
    mCtrlFile.WithErrorContext(nullptr, [&] {
        // The topic holds this run's log alone, also when it is stored again.
        vbs::Profiling& settings = mCtrlFile.GetSettings();
        if (settings.TopicExists()) {
            settings.DeleteTopic();
            settings.SelectTopic(kTopicLog);
        }
        settings.SetTopicLines(lines);
    });
}

void AcrobatTask::StoreNumberOfProcessedDocuments()
{
    SelectTopic(kTopicTask);
    WriteInt("NumberOfProcessedDocuments", miNumberOfProcessedDocuments);
    WriteInt("WholeNumberOfProcessedDocuments", msiWholeNumberOfProcessedDocuments);
}
