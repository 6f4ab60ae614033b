/*
 * Runs the ini backend on a text held in memory by overriding the two text access methods, so the
 * inherited Parse and Flush load from and write to mMemoryText. New text either replaces
 * everything and is parsed, or replaces the lines of the current topic in the tables, after which
 * Flush renders the memory text again. Edits live in the tables until a Flush, which is why
 * reading the whole text flushes first.
 */
#include "base/settings/ProfilingIniMemBuff.h"

#include "base/Exception.h"

#include <utility>

namespace vbs {

namespace {

// Refuses a text whose lines would open a topic.
void CheckTopicLinesText(const StringBase<char>& text)
{
    ForEachLine(text, [](std::string_view line) {
        const std::size_t first = line.find_first_not_of(" \t");
        if (first != std::string_view::npos && line[first] == '[')
            throw Exception(1146, StringBase<char>(line.data(), line.size()));
    });
}

}  // namespace

ProfilingIniMemBuff::ProfilingIniMemBuff() = default;

ProfilingIniMemBuff::~ProfilingIniMemBuff()
{
    mMemoryText.clear();
    mMemoryText.shrink_to_fit();
}

bool ProfilingIniMemBuff::LoadFromMemory(const char* bytes, std::size_t length)
{
    mMemoryText = DecodeText(bytes, length);
    Parse();
    return true;
}

void ProfilingIniMemBuff::SetTopicText(const StringBase<char>& text, char separator)
{
    // On this path and the next, Parse rebuilds the tables from the new text, so writes not
    // flushed yet are dropped.
    if (!text.empty() && text[0] == '[') {
        mMemoryText = text;
        Parse();
        return;
    }
    if (mCurrentTopic.empty()) {
        mMemoryText = text;
        Parse();
        return;
    }
    CheckTopicName(mCurrentTopic);
    const StringBase<char> lines(text.substr(0, text.find('\0')));
    CheckTopicLinesText(lines);

    // The lines as the loader reads them, under the current topic.
    IniTables block;
    StringBase<char> blockText("[");
    blockText.append(mCurrentTopic).append("]").append(StringBase<char>::GetNewLine()).append(lines);
    ParseIniText(blockText, block);

    // Ensure leaves a topic that is already there in its place; only its content is exchanged.
    IniTopic& topic = mTables.Ensure(mCurrentTopic);
    if (block.topics.empty())
        topic = IniTopic();
    else
        topic = std::move(block.topics.begin()->second);
    // The memory text is written anew from the tables, so writes that were
    // not flushed yet are kept.
    mChanged = true;
    // Does nothing unless mChanged is set, hence the line before it.
    Flush();
}

void ProfilingIniMemBuff::SetTopicLines(const TextList& lines)
{
    StringBase<char> text;
    for (const auto& line : lines)
        text.append(line).append(StringBase<char>::GetNewLine());
    // Needed before the call, since SetTopicText would take a text starting with "[" as the whole
    // memory text.
    CheckTopicLinesText(text);
    SetTopicText(text, '\n');
}

void ProfilingIniMemBuff::GetTopicText(StringBase<char>& text, char separator)
{
    Flush();
    text = mMemoryText;
}

void ProfilingIniMemBuff::GetTopicText(StringBase<char>& text)
{
    SelectDefaultTopicIfNone();
    // The qualified call avoids the override above, which would return the whole memory text.
    ProfilingIni::GetTopicText(text, ' ');
}

bool ProfilingIniMemBuff::ReadAllText(StringBase<char>& text)
{
    text = mMemoryText;
    return !text.empty();
}

bool ProfilingIniMemBuff::WriteAllText(const StringBase<char>& text)
{
    mMemoryText = text;
    return true;
}

}  // namespace vbs
