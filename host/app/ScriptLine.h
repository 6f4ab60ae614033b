// Splitting one line of an acrohost script into words.
#ifndef HOST_APP_SCRIPTLINE_H
#define HOST_APP_SCRIPTLINE_H

#include <string>
#include <vector>

namespace acrohost {

// Splits `text` into words. Blanks and tabs separate words; a double-quoted
// part belongs to the word it stands in, so "a b" is one word, and inside it
// \" and \\ stand for " and \. Outside quotes, "#" at the start of a word
// begins a comment that runs to the end of the line.
// Answers false with `error` set when a quote is left open; `words` is then
// unspecified. A word may be a secret (the text of dialog-type): the words
// held in `words` before are wiped, and splitting leaves no other copy of a
// word in memory; the caller wipes `words` (WipeText) when done.
bool SplitScriptLine(const std::string& text, std::vector<std::string>& words, std::string& error);

}  // namespace acrohost

#endif  // HOST_APP_SCRIPTLINE_H
