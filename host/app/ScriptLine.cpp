#include "host/app/ScriptLine.h"

#include "host/core/WipeText.h"

namespace acrohost {

bool SplitScriptLine(const std::string& text, std::vector<std::string>& words, std::string& error)
{
    // A line may hold a text that dialog-type types: no word leaves a copy
    // of itself in memory given back (words.reserve keeps the words where
    // they are made).
    for (std::string& w : words)
        WipeText(w);
    words.clear();
    words.reserve(text.size() / 2 + 1);
    SecretText held;
    std::string& word = held.text;
    bool inWord = false;
    bool inQuotes = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inQuotes) {
            if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
                AppendSecret(word, text[++i]);
            } else if (c == '"') {
                inQuotes = false;
            } else {
                AppendSecret(word, c);
            }
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (inWord)
                words.push_back(word);
            WipeText(word);
            inWord = false;
        } else if (c == '#' && !inWord) {
            break;
        } else if (c == '"') {
            inQuotes = true;
            inWord = true;
        } else {
            AppendSecret(word, c);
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
