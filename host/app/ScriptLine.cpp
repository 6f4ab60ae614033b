/*
 * Cuts a script line into words in one pass over its characters. Two flags hold the state:
 * inQuotes for being inside a quoted part, and inWord for having begun a word, even one without
 * characters yet.
 */
#include "host/app/ScriptLine.h"

namespace acrohost {

bool SplitScriptLine(const std::string& text, std::vector<std::string>& words, std::string& error)
{
    words.clear();
    std::string word;
    bool inWord = false;
    bool inQuotes = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inQuotes) {
            // Looks one character ahead; a backslash before anything else is kept as it stands, as
            // are those outside quotes.
            if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
                word += text[++i];
            } else if (c == '"') {
                inQuotes = false;
            } else {
                word += c;
            }
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else if (c == '#' && !inWord) {
            break;
        } else if (c == '"') {
            inQuotes = true;
            // Marks a word even if the quotes are empty, so "" gives an empty word. In the same
            // way a"b c"d gives the one word ab cd.
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inQuotes) {
        error = "a quoted word is not closed";
        return false;
    }
    if (inWord)
        words.push_back(word);
    return true;
}

}  // namespace acrohost
