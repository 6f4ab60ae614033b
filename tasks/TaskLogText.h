// The text forms of a task's log: quoting outside texts into log lines and
// the form in which the log goes into the task file's "Log" topic.
#ifndef TASKS_TASKLOGTEXT_H
#define TASKS_TASKLOGTEXT_H

#include "base/StringBase.h"

// `text` with every backslash written as "\\", carriage return as "\r", line
// feed as "\n" and every other control byte (below 0x20, and 0x7F) as "\xNN"
// in upper-case hexadecimal, so that a quoted path, host text or reason stays
// on its log line, cannot open a topic or a key of its own in the task file
// and carries no byte that a reader of the log would not see.
vbs::StringBase<char> EscapeLogText(const vbs::StringBase<char>& text);

// The text to hand to the settings store as the "Log" topic's one line. The
// store splits a text of several lines into key lines at their first "=";
// that keeps every line as it stands unless two lines would come to share a
// key with different values (or a line would start with "="), which would
// lose one of them. Only then is every "=" of the log written as "\x3D", so
// that each line is stored whole.
vbs::StringBase<char> LogTopicText(const vbs::StringBase<char>& log);

// The name that begins the plug-in's own messages and its system-log lines.
constexpr char kPlugInModuleName[] = "PlimoPdf";

// `message` (an exception's message) as the reason in a line that names the
// plug-in itself and ends with its own full stop: without the plug-in's
// name in front ("PlimoPdf: ", or "PlimoPdf, " before a location) and
// without one full stop at its end.
vbs::StringBase<char> ReasonText(const vbs::StringBase<char>& message);

#endif  // TASKS_TASKLOGTEXT_H
