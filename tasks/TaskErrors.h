// The error codes of tasks: the LastError values written into a task file
// and the codes in its log lines.
#ifndef TASKS_TASKERRORS_H
#define TASKS_TASKERRORS_H

#include <cstdint>

namespace taskerror {

constexpr std::int64_t kTaskException = 3500;         // an exception ended the task
constexpr std::int64_t kFileNotFound = 3502;          // an input file does not exist
constexpr std::int64_t kNotAFolder = 3503;            // a wildcard input's output is no folder
constexpr std::int64_t kParameterRefused = 3504;      // the document's security cannot be set
constexpr std::int64_t kEncryptingFailed = 3505;      // protecting refused (the password source's reason follows)
constexpr std::int64_t kModifySettingsRefused = 3506; // the document's settings may not change
constexpr std::int64_t kUnknownPermission = 3507;     // a permission token nobody knows
constexpr std::int64_t kUnknownParameter = 3508;      // an unknown parameter name; a document that does not open
constexpr std::int64_t kNewerRequest = 3509;          // written by a newer tool
constexpr std::int64_t kModifyDenied = 3510;          // a permission report: the document may not be protected
constexpr std::int64_t kOutputRefused = 3511;         // an output would overwrite what must live
constexpr std::int64_t kHostException = 3600;         // a host exception ended the task
constexpr std::int64_t kHostError = 3601;             // a host call failed (its text follows)

}  // namespace taskerror

#endif  // TASKS_TASKERRORS_H
