/*
 * Checks the two sides of answering a task file: what the settings store would change if it wrote
 * a text back, and the edit that turns a request into an error answer in the text itself. The
 * first test runs each text through the store's loader for the verdict and through
 * WhatStoreChanges for the reason, so the two must agree. The others call AnswerWithError with
 * texts it must edit and texts it must refuse. Everything works on strings in memory; no test
 * writes a file.
 */
#include "tasks/TaskFileText.h"

#include "base/settings/IniText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using taskfiletext::AnswerWithError;
using taskfiletext::WhatStoreChanges;

// Whether the settings store, loading the text, says that writing it back
// gives back every line (in its place with `inPlace`).
bool StoreKeepsLines(const std::string& text, bool inPlace)
{
    vbs::IniTables tables;
    // Filled while the text is loaded. The parsed tables are not looked at: the question is only
    // whether the lines survive, not what they mean.
    vbs::IniReadBack readBack;
    vbs::LoadIniText(vbs::StringBase<char>(text), tables, &readBack);
    // In place is the stricter question. "; note\n[A]\nk=v\n" is kept when inPlace is false, but
    // not when it is true, because the note would move below [A].
    return readBack.Kept(inPlace);
}

TEST(TaskFileTextTest, StoreKeepsOrChangesLines)
{
    // A case that is kept, or that asks about lines in place, leaves `what` empty, since no reason
    // is compared for it.
    struct Case {
        const char* name;
        std::string text;
        bool inPlace;
        bool kept;
        const char* what;  // when not kept (and not in place)
    };
    // The zero byte case gives its length, 8: four bytes for "[A]\n", then "k", "=", the zero byte
    // and "\n". Built from the bare literal, the string would end before the zero byte and test
    // something else.
    const std::vector<Case> cases = {
        {"plain", "[A]\nk=v\n[B]\nx=1\n", true, true, ""},
        {"crlf and blanks", "[A]\r\n  k = v \r\n\r\n[B]\r\nx=1", true, true, ""},
        {"empty topic in the middle", "[A]\n[B]\nx=1\n", true, true, ""},
        {"trailing empty topics allowed", "[A]\nk=v\n[Log]\n[Tool]\n", false, true, ""},
        {"trailing empty topic in place", "[A]\nk=v\n[Log]\n", true, false, ""},
        // The store would drop the text with the topic.
        {"text after a trailing empty topic", "[A]\nk=v\n[Log]\n[Tool] extra", false, false,
         "text follows the topic name [Tool]"},
        {"text after an earlier trailing empty topic", "[A]\nk=v\n[Log] x\n[Tool]\n", false, false,
         "text follows the topic name [Log]"},
        {"trailing empty topic without \"]\"", "[A]\nk=v\n[Tool\n", false, false,
         "the topic line [Tool has no \"]\""},
        // Written below the topic line: kept, but not in its place.
        {"comment before the first topic", "; note\n[A]\nk=v\n", false, true, ""},
        {"comment before the first topic in place", "; note\n[A]\nk=v\n", true, false, ""},
        {"lines before a first topic without keys", "\r\n; note\r\nk=1\r\n[A]\r\n[B]\r\nj=2\r\n", false, true, ""},
        {"lines before a last topic", "; note\nk=1\n[A]\n", false, true, ""},
        {"lines and no topic", "; note\nk=1\n", false, false, "lines of it would be changed"},
        {"key before the first topic and in it", "k=1\n[A]\nk=2\n", false, false,
         "the key \"k\" is given twice in topic [A]"},
        {"key before the first topic and in it, same value", "k=1\n[A]\nk=1\n", false, true, ""},
        {"key twice", "[A]\nk=1\nk=2\n", false, false, "the key \"k\" is given twice in topic [A]"},
        {"key twice, trailing blank", "[A]\nk=1\nk =2\n", false, false, "the key \"k\" is given twice in topic [A]"},
        {"key twice, same value", "[A]\nk=1\nj=0\nk =1\n", true, true, ""},
        {"comment twice", "[A]\n;c\n;c\nk=1\n", true, true, ""},
        {"key without a name", "[A]\n=1\n", false, false, "a key in topic [A] has no name"},
        {"text after a topic name", "[A] x\nk=1\n", false, false, "text follows the topic name [A]"},
        {"topic twice", "[A]\nk=1\n[a]\nj=2\n", false, false, "the topic [a] is given twice"},
        {"topic without a name", "[A]\nk=1\n[]\nj=2\n[B]\nx=1\n", false, false, "a topic has no name"},
        {"zero byte", std::string("[A]\nk=\0\n", 8), false, false, "it holds a zero byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StoreKeepsLines(c.text, c.inPlace), c.kept);
        // WhatStoreChanges takes no inPlace flag, so a text that fails only the in-place question
        // has no reason to compare.
        if (!c.kept && !c.inPlace) {
            EXPECT_EQ(WhatStoreChanges(c.text), c.what);
        }
    }
}

TEST(TaskFileTextTest, AnswerChangesOnlyTheStateAndAddsTheError)
{
    struct Case {
        const char* name;
        std::string text;
        std::string answered;
    };
    // New lines take the line ending of the text and follow the last State line; Error and
    // LastError lines already there are overwritten where they stand. Blanks around the key and
    // value stay. A last line without an end gets one only when lines must be added after it.
    const std::vector<Case> cases = {
        {"lf", "[Task]\nState=Request\nMajorVersion=11\n[P]\no=1\no=2\n",
         "[Task]\nState=Error\nError=why\nLastError=3500\nMajorVersion=11\n[P]\no=1\no=2\n"},
        {"crlf with a mark", "\xEF\xBB\xBF[Task]\r\n  State = Request  \r\n[P]\r\no=1\r\no=2\r\n",
         "\xEF\xBB\xBF[Task]\r\n  State = Error  \r\nError=why\r\nLastError=3500\r\n[P]\r\no=1\r\no=2\r\n"},
        {"last line without an end", "[P]\no=1\no=2\n[Task]\nState=Request",
         "[P]\no=1\no=2\n[Task]\nState=Error\nError=why\nLastError=3500\n"},
        {"last line without an end, nothing to add", "[Task]\nError=old\nLastError=1\nState=Request",
         "[Task]\nError=why\nLastError=3500\nState=Error"},
        {"earlier results", "[Task]\nLastError=3502\nState=Request\nError=old\n",
         "[Task]\nLastError=3500\nState=Error\nError=why\n"},
        {"line before the first topic", "State=Request\n[Task]\nMajorVersion=11\n",
         "State=Error\nError=why\nLastError=3500\n[Task]\nMajorVersion=11\n"},
        {"task twice: every state line", "[Task]\nState=Finished\n[task]\nState=Request\n",
         "[Task]\nState=Error\n[task]\nState=Error\nError=why\nLastError=3500\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string edited;
        // An assertion, because `edited` holds no answer to compare after a refusal. It leaves the
        // whole test, so later cases do not run.
        ASSERT_TRUE(AnswerWithError(c.text, "why", 3500, edited));
        EXPECT_EQ(edited, c.answered);
    }
}

TEST(TaskFileTextTest, NoAnswerWhereTheTextIsNoRequest)
{
    // A little-endian UTF-16 text: the mark FF FE, then each ASCII character followed by a zero
    // byte.
    std::string utf16 = "\xFF\xFE";
    for (const char c : std::string("[Task]\nState=Request\n")) {
        utf16.push_back(c);
        utf16.push_back('\0');
    }
    // The value is matched with its case, so "request" is refused. The last State line decides:
    // Request followed by Accepted is refused, while Finished followed by Request is answered in
    // the test above. A State line before any topic counts only when a [Task] line follows.
    const std::vector<std::string> texts = {
        "[Task]\nState=Finished\n",
        "[Task]\nState=request\n",
        "[Task]\nState=Request\nState=Accepted\n",
        "[Other]\nState=Request\n",
        "[Task]\nMajorVersion=11\n",
        "State=Request\n",
        utf16,
    };
    for (const std::string& text : texts) {
        // Filled beforehand, so that a refusal which still cleared or wrote the output would show.
        std::string edited = "unchanged";
        EXPECT_FALSE(AnswerWithError(text, "why", 3500, edited)) << text;
        EXPECT_EQ(edited, "unchanged");
    }
    std::string edited;
    // The text is a request, but the reason holds a line break, which would put a line of its own
    // into the file.
    EXPECT_FALSE(AnswerWithError("[Task]\nState=Request\n", "two\nlines", 3500, edited));
}

}  // namespace
