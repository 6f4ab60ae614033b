// The text of a task file as the tool wrote it: why the settings store
// cannot write it back with all of its lines (whether it can, the store
// tells as it loads: vbs::IniReadBack), and an answer written into the text
// itself where it cannot.
#ifndef TASKS_TASKFILETEXT_H
#define TASKS_TASKFILETEXT_H

#include <cstdint>
#include <string>

namespace taskfiletext {

// What of `text` the store would lose or change, in words ("the key "o" is
// given twice in topic [Parameter]"); a general phrase when no single line
// can be named. Topics without keys that end the text count as kept: the
// store drops them, and nothing of them is lost.
std::string WhatStoreChanges(const std::string& text);

// Answers the request held in `bytes` (the file's bytes, 8-bit or UTF-8
// with or without a byte-order mark) without the store: the value of every
// "State" key line of the topic "Task" becomes "Error", the values of its
// "Error" and "LastError" lines (added after the last "State" line, with its
// line end, where there are none) become `error` and `code`; every other
// byte stays. False, and `edited` unchanged, when the text is UTF-16, when
// the topic "Task" has no "State" or `error` holds a line break, or when the
// state that the store reads is not "Request".
bool AnswerWithError(const std::string& bytes, const std::string& error, std::int64_t code,
                     std::string& edited);

}  // namespace taskfiletext

#endif  // TASKS_TASKFILETEXT_H
