/*
 * Puts the in-memory INI backend through loading, topic replacement, refused input and flushing,
 * comparing the complete resulting text at each stage. Two helpers fetch that text and single
 * values. Reads and replacements act on the selected topic, so the order of the SelectTopic calls
 * matters.
 */
#include "base/settings/ProfilingIniMemBuff.h"

#include "base/Exception.h"

#include "SettingsTestHelpers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using vbs::ProfilingIniMemBuff;
using settingstest::S;
using vbs::StringBase;
using vbs::TextList;

namespace {

std::string Whole(ProfilingIniMemBuff& mem)
{
    StringBase<char> text;
    mem.GetTopicText(text, '\n');
    return text;
}

std::string Read(ProfilingIniMemBuff& mem, const std::string& key)
{
    StringBase<char> text;
    mem.ReadString(S(key), text);
    return text;
}

}  // namespace

TEST(ProfilingIniMemBuff, LoadsFromMemoryAndGivesTheTextBack)
{
    ProfilingIniMemBuff mem;
    const std::string text = "[A]\r\n;c\r\nk=v\r\n";
    EXPECT_TRUE(mem.LoadFromMemory(text.data(), text.size()));
    EXPECT_EQ(Whole(mem), text) << "unchanged tables leave the text as loaded";
    mem.SelectTopic(S("A"));
    EXPECT_EQ(Read(mem, "k"), "v");

    // The length is given because the literal holds NUL bytes: 2 for the mark plus 7 units of 2
    // make 16. The digit is spelled \x31 since \01 would be read as one octal escape.
    const std::string utf16("\xFF\xFE[\0B\0]\0\n\0x\0=\0\x31\0", 16);
    mem.LoadFromMemory(utf16.data(), utf16.size());
    EXPECT_EQ(Whole(mem), "[B]\nx=1");

    mem.SelectTopic(S("B"));
    mem.WriteString(S("y"), S("2"));
    EXPECT_EQ(Whole(mem), "[B]\nx=1\ny=2\n\n") << "after a write: the written form";
}

TEST(ProfilingIniMemBuff, SetTopicLinesKeepsUnflushedWritesAndReplacesTheBlock)
{
    ProfilingIniMemBuff mem;
    const std::string text = "[T]\nold=1\n[U]\nu=1\n";
    mem.LoadFromMemory(text.data(), text.size());
    mem.SelectTopic(S("U"));
    // This write lives in the tables alone; rebuilding them from the loaded text while replacing
    // [T] would lose it.
    mem.WriteString(S("unflushed"), S("kept"));
    mem.SelectTopic(S("T"));
    mem.SetTopicLines({S("a=1"), S("path=/x=y")});
    EXPECT_EQ(Whole(mem), "[T]\na=1\npath=/x=y\n\n[U]\nu=1\nunflushed=kept\n\n");
    mem.SetTopicLines({S("b=2")});
    EXPECT_EQ(Whole(mem), "[T]\nb=2\n\n[U]\nu=1\nunflushed=kept\n\n") << "one block per topic";
    EXPECT_FALSE(mem.IsChanged());
}

TEST(ProfilingIniMemBuff, SetTopicTextForms)
{
    ProfilingIniMemBuff mem;
    mem.SetTopicText(S("[X]\nx=1\n"), '\n');
    EXPECT_EQ(Whole(mem), "[X]\nx=1\n") << "a text beginning with [ is the whole text";

    mem.SelectTopic(S("Y"));
    mem.SetTopicText(S("k=v\n;c\n"), '\n');
    EXPECT_EQ(Whole(mem), "[X]\nx=1\n\n[Y]\nk=v\n;c\n\n");

    mem.SelectTopic(S("Y"));
    // The second text indents its bracket, so the check has to look past leading blanks.
    for (const auto& bad : {std::string("k=v\n[Z]\nz=1"), std::string("k=v\n  [Z]")})
        EXPECT_THROW(mem.SetTopicText(S(bad), '\n'), vbs::Exception) << bad;
    EXPECT_THROW(mem.SetTopicLines({S("[Z]"), S("z=1")}), vbs::Exception);
    EXPECT_THROW(mem.SetTopicLines({S("ok\n[Z]")}), vbs::Exception);
    EXPECT_EQ(Whole(mem), "[X]\nx=1\n\n[Y]\nk=v\n;c\n\n") << "refused texts change nothing";

    StringBase<char> pairs;
    // Without a separator argument this backend uses a blank: one ends k=v, a second ends the
    // list. The comment line is left out.
    mem.GetTopicText(pairs);
    EXPECT_EQ(pairs, "k=v  ") << "blank-separated pairs of the current topic";
}

TEST(ProfilingIniMemBuff, NeverTouchesAFile)
{
    testsupport::TempDir dir;
    const std::string path = dir.File("m.ini");
    testsupport::WriteFile(path, "[F]\nf=1\n");
    ProfilingIniMemBuff mem;
    // The name is accepted, but nothing is loaded from the existing file, hence the empty topic
    // list below.
    mem.SetFile(S(path));
    TextList topics;
    mem.GetRootTopics(topics);
    EXPECT_TRUE(topics.empty());
    mem.WriteString(S("k"), S("v"));
    EXPECT_TRUE(mem.Flush());
    EXPECT_EQ(testsupport::ReadFile(path), "[F]\nf=1\n");
    EXPECT_EQ(Whole(mem), "[General]\nk=v\n\n");

    ProfilingIniMemBuff noName;
    noName.WriteString(S("k"), S("v"));
    EXPECT_NO_THROW(noName.Flush());
}
