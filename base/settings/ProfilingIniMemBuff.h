// The ini backend that keeps its whole ini text in memory instead of a file:
// text comes in through LoadFromMemory, SetTopicText and SetTopicLines and
// goes out through GetTopicText with a separator; Flush writes the tables
// into the memory text. No operation touches a file.
#ifndef BASE_SETTINGS_PROFILINGINIMEMBUFF_H
#define BASE_SETTINGS_PROFILINGINIMEMBUFF_H

#include "base/settings/ProfilingIni.h"

namespace vbs {

class ProfilingIniMemBuff : public ProfilingIni {
public:
    ProfilingIniMemBuff();
    ~ProfilingIniMemBuff() override;

    // Decodes the bytes, makes them the memory text and loads it. Returns
    // true.
    bool LoadFromMemory(const char* bytes, std::size_t length) override;
    // A text that begins with "[" becomes the whole memory text, which is
    // then loaded. Otherwise the text holds lines of the current topic
    // (up to its first zero byte; lines end at CR or LF): the current
    // topic's keys are replaced by those lines, in the topic's place, and the
    // memory text is written anew from the tables, so writes that were not
    // flushed yet are kept. With no current topic the text becomes
    // the whole memory text. A line that would open a topic is refused with
    // vbs::Exception 1146 before anything changes.
    void SetTopicText(const StringBase<char>& text, char separator) override;
    // The lines, each followed by LF, as one SetTopicText.
    void SetTopicLines(const TextList& lines) override;
    // Flush, then the whole memory text; the separator is not used.
    void GetTopicText(StringBase<char>& text, char separator) override;
    // The current topic's pairs separated by blanks (ProfilingIni's
    // GetTopicText with " ").
    void GetTopicText(StringBase<char>& text) override;

    // The memory text; false when it is empty.
    bool ReadAllText(StringBase<char>& text) override;
    // The memory text becomes the text.
    bool WriteAllText(const StringBase<char>& text) override;

    const StringBase<char>& GetMemoryText() const { return mMemoryText; }

private:
    StringBase<char> mMemoryText;
};

}  // namespace vbs

#endif  // BASE_SETTINGS_PROFILINGINIMEMBUFF_H
