#include "tasks/TaskFileText.h"

#include "base/Exception.h"
#include "base/settings/IniText.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string_view>
#include <vector>

namespace taskfiletext {

namespace {

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr std::size_t kUtf8MarkLength = 3;

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// One line of a text: where its content (blanks and tabs at both ends left
// out) begins and ends, and where its line end ends (CR LF counts as one).
struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t next = 0;
};

std::vector<Line> SplitLines(std::string_view text, std::size_t from)
{
    std::vector<Line> lines;
    std::size_t pos = from;
    while (pos < text.size()) {
        std::size_t stop = text.find_first_of("\r\n", pos);
        Line line;
        if (stop == std::string_view::npos) {
            stop = text.size();
            line.next = stop;
        } else {
            line.next = stop + 1;
            if (text[stop] == '\r' && line.next < text.size() && text[line.next] == '\n')
                ++line.next;
        }
        std::size_t begin = pos;
        std::size_t end = stop;
        while (end > begin && IsBlankOrTab(text[end - 1]))
            --end;
        while (begin < end && IsBlankOrTab(text[begin]))
            ++begin;
        line.begin = begin;
        line.end = end;
        lines.push_back(line);
        pos = line.next;
    }
    return lines;
}

// The lines that carry content, trimmed.
std::vector<std::string_view> ContentLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    for (const Line& line : SplitLines(text, 0))
        if (line.end > line.begin)
            lines.push_back(text.substr(line.begin, line.end - line.begin));
    return lines;
}

vbs::StringBase<char> Str(std::string_view text) { return vbs::StringBase<char>(std::string(text)); }

// A key line of the text.
struct KeyLine {
    Line line;
    std::string key;          // the name as the store looks it up
    std::size_t value = 0;    // offset of the value (after "=" and blanks), npos without "="
};

// The key lines of the topic `topic` as the store assigns them: lines
// before the first topic, and those of a topic without a name, belong to
// the next topic with a name; lines of no later topic belong to none.
std::vector<KeyLine> KeyLinesOf(std::string_view text, const std::vector<Line>& lines, const char* topic)
{
    std::vector<KeyLine> found;
    std::vector<KeyLine> pending;
    std::string pendingName;
    const auto settle = [&] {
        if (pendingName.empty())
            return;
        if (vbs::CompareTopicNames(Str(pendingName), topic) == 0)
            found.insert(found.end(), pending.begin(), pending.end());
        pending.clear();
    };
    for (const Line& line : lines) {
        if (line.end == line.begin || text[line.begin] == '\0')
            continue;
        const std::string_view content = text.substr(line.begin, line.end - line.begin);
        if (content[0] == '[') {
            settle();
            const std::size_t close = content.find(']');
            pendingName = std::string(close == std::string_view::npos ? content.substr(1) : content.substr(1, close - 1));
            continue;
        }
        KeyLine key;
        key.line = line;
        const std::size_t eq = content.find('=');
        key.value = eq;
        if (eq != std::string_view::npos) {
            // The store reads a value without the blanks after the "=".
            const std::size_t start = content.find_first_not_of(' ', eq + 1);
            key.value = line.begin + (start == std::string_view::npos ? content.size() : start);
        }
        key.key = std::string(vbs::NormalizeKey(Str(content.substr(0, eq))));
        pending.push_back(key);
    }
    settle();
    return found;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

std::string WhatStoreChanges(const std::string& text)
{
    if (text.find('\0') != std::string::npos)
        return "it holds a zero byte";
    std::set<vbs::StringBase<char>, vbs::TopicNameLess> topics;
    // The stored value of each key of the topic (comment lines as keys too:
    // the store keeps one value per name).
    std::map<std::string, std::string> values;
    std::string topic;
    for (const std::string_view line : ContentLines(text)) {
        if (line[0] == '[') {
            const std::size_t close = line.find(']');
            if (close == std::string_view::npos)
                return "the topic line " + std::string(line) + " has no \"]\"";
            topic = std::string(line.substr(1, close - 1));
            if (close + 1 < line.size())
                return "text follows the topic name [" + topic + "]";
            if (topic.empty())
                return "a topic has no name";
            if (!topics.insert(Str(topic)).second)
                return "the topic [" + topic + "] is given twice";
            // The lines before the first topic are keys of it.
            if (topics.size() > 1)
                values.clear();
            continue;
        }
        // Lines before the first topic belong to it; they come back below
        // its topic line.
        const std::size_t eq = line.find('=');
        const std::string key(vbs::NormalizeKey(Str(line.substr(0, eq))));
        if (key.empty())
            return "a key in topic [" + topic + "] has no name";
        const std::string value(eq == std::string_view::npos ? std::string_view() : line.substr(eq));
        const auto known = values.emplace(key, value);
        if (!known.second && known.first->second != value) {
            if (topics.empty())
                return "the key " + Quoted(key) + " is given twice before the first topic";
            return "the key " + Quoted(key) + " is given twice in topic [" + topic + "]";
        }
    }
    return "lines of it would be changed";
}

bool AnswerWithError(const std::string& bytes, const std::string& error, std::int64_t code,
                     std::string& edited)
{
    if (error.find_first_of("\r\n") != std::string::npos)
        return false;
    // Only text that the store reads byte for byte is edited here.
    const std::size_t from =
        bytes.compare(0, kUtf8MarkLength, kUtf8Mark) == 0 ? kUtf8MarkLength : 0;
    const vbs::StringBase<char> decoded = vbs::DecodeIniBytes(bytes.data(), bytes.size());
    if (decoded.size() != bytes.size() - from ||
        std::memcmp(decoded.data(), bytes.data() + from, decoded.size()) != 0)
        return false;

    const std::string_view text(bytes);
    const std::vector<Line> lines = SplitLines(text, from);
    const std::vector<KeyLine> task = KeyLinesOf(text, lines, "Task");
    const KeyLine* lastState = nullptr;
    bool hasError = false;
    bool hasLastError = false;
    for (const KeyLine& key : task) {
        if (key.key == "State")
            lastState = &key;
        hasError = hasError || key.key == "Error";
        hasLastError = hasLastError || key.key == "LastError";
    }
    if (!lastState || lastState->value == std::string::npos ||
        text.substr(lastState->value, lastState->line.end - lastState->value) != "Request")
        return false;

    struct Edit {
        std::size_t at;
        std::size_t length;
        std::string with;
    };
    std::vector<Edit> edits;
    const std::string codeText = std::to_string(code);
    for (const KeyLine& key : task) {
        std::string with;
        if (key.key == "State")
            with = "Error";
        else if (key.key == "Error")
            with = error;
        else if (key.key == "LastError")
            with = codeText;
        else
            continue;
        if (key.value == std::string::npos)
            edits.push_back({key.line.end, 0, "=" + with});
        else
            edits.push_back({key.value, key.line.end - key.value, with});
    }
    // New lines after the last "State" line, ended as it is.
    const Line& state = lastState->line;
    std::string lineEnd(text.substr(state.end, state.next - state.end));
    lineEnd.erase(0, lineEnd.find_first_of("\r\n"));
    // A last line without an end gets one only when lines follow it.
    const bool stateEnded = !lineEnd.empty();
    if (!stateEnded)
        lineEnd = "\n";
    std::string added;
    if (!hasError)
        added += "Error=" + error + lineEnd;
    if (!hasLastError)
        added += "LastError=" + codeText + lineEnd;
    if (!added.empty())
        edits.push_back({state.next, 0, stateEnded ? added : lineEnd + added});
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at < b.at; });

    std::string out;
    out.reserve(bytes.size() + added.size() + error.size());
    std::size_t pos = 0;
    for (const Edit& edit : edits) {
        out.append(bytes, pos, edit.at - pos);
        out += edit.with;
        pos = edit.at + edit.length;
    }
    out.append(bytes, pos, std::string::npos);
    edited.swap(out);
    return true;
}

}  // namespace taskfiletext
