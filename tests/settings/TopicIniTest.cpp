/*
 * Exercises topic handles, which read and write one section of an ini backend by name, apart from
 * the section selected in the backend itself. Each test writes a file, loads it, works through a
 * handle and in most cases flushes and compares the whole file text. The handle finds its section
 * by name, so it outlives deletion and reloading of that section.
 */
#include "base/settings/TopicIni.h"

#include "base/Exception.h"
#include "base/settings/ProfilingIni.h"

#include "SettingsTestHelpers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;
using settingstest::CodeOf;
using settingstest::S;
using vbs::StringBase;
using vbs::TextList;

namespace {

class TopicIniFile : public ::testing::Test {
protected:
    void Load(const std::string& content)
    {
        WriteFile(mPath, content);
        mIni.SetFile(S(mPath));
    }

    // The directory must be declared before the path made from it, and the backend last, so that
    // it is destroyed while the directory still exists.
    TempDir mDir;
    std::string mPath = mDir.File("t.ini");
    vbs::ProfilingIni mIni;
};

}  // namespace

TEST_F(TopicIniFile, ReadsAndWritesItsTopic)
{
    Load("[Main]\nname=  Plimo\nblank=   \nbare\nn=12x\nlist=1;2,3\n");
    // Topic names match without regard to case: MAIN finds [Main], and the file keeps its own
    // spelling.
    TopicIni* topic = mIni.OpenTopic(S("MAIN"));
    EXPECT_FALSE(mIni.TopicExists()) << "opening a handle selects nothing";

    StringBase<char> text("kept");
    topic->ReadString(S("blank"), text);
    EXPECT_EQ(text, "kept") << "a blank value leaves the text";
    topic->ReadString(S("missing"), text);
    EXPECT_EQ(text, "kept");
    topic->ReadString(S("bare"), text);
    EXPECT_EQ(text, "kept");
    topic->ReadString(S("name"), text);
    EXPECT_EQ(text, "Plimo");
    EXPECT_EQ(CodeOf([&] { topic->ReadUInt(S("n")); }), 1142) << "12x is no number";
    EXPECT_EQ(CodeOf([&] { topic->ReadUInt(S("missing")); }), 1147);
    vbs::UInt64List values;
    // Semicolon and comma both separate numbers on reading. Writing uses commas, as u=4,5 below
    // shows, while the untouched list line keeps its semicolon.
    topic->ReadUIntList(S("list"), values);
    EXPECT_EQ(values, (vbs::UInt64List{1, 2, 3}));

    topic->WriteUInt(S("n"), 7);
    topic->WriteUIntList(S("u"), {4, 5});
    StringBase<char> given("dflt");
    topic->ReadStringDefault(S("d"), given);
    EXPECT_EQ(given, "dflt");
    // A line break would split the ini line, so the write is refused, and no x appears in the
    // file.
    EXPECT_THROW(topic->WriteString(S("x"), S("a\nb")), vbs::Exception);
    mIni.Flush();
    // Untouched lines keep their form, such as the two spaces before Plimo and the bare key
    // without an equals sign. Only the blank value loses its spaces.
    EXPECT_EQ(ReadFile(mPath), "[Main]\nname=  Plimo\nblank=\nbare\nn=7\nlist=1;2,3\nu=4,5\nd=dflt\n\n");
}

TEST_F(TopicIniFile, DeleteKeyLeavesAnEmptyName)
{
    Load("[A]\nk=1\nj=2\n");
    TopicIni* topic = mIni.OpenTopic(S("A"));
    topic->DeleteKey(S("k"));
    EXPECT_FALSE(topic->KeyExists(S("k")));
    TextList keys;
    topic->GetKeys(keys);
    // The deleted key keeps its place in the list as an empty name, so code that walks the keys
    // must expect one. Flush leaves it out.
    EXPECT_EQ(keys, (TextList{S(""), S("j")}));
    mIni.Flush();
    EXPECT_EQ(ReadFile(mPath), "[A]\nj=2\n\n");
}

TEST_F(TopicIniFile, ReadStringList)
{
    // Numbering starts at 1 and stops at the first key that is absent: Item4 is missing, so Item5
    // is not reached. Item2 exists and counts. The old list content is dropped.
    Load("[A]\nItem1=a\nItem2=\nItem3=c\nItem5=e\n");
    TextList texts{S("stale")};
    mIni.OpenTopic(S("A"))->ReadStringList(S("Item"), texts);
    EXPECT_EQ(texts, (TextList{S("a"), S(""), S("c")})) << "an empty value gives an empty text";
}

TEST_F(TopicIniFile, SubTopicsThroughTheBackend)
{
    Load("[P]\np=1\n[P\\C]\nc=1\n[P\\C\\G]\ng=1\n");
    TopicIni* parent = mIni.OpenTopic(S("P"));
    EXPECT_TRUE(parent->SubTopicExists(S("C")));
    EXPECT_FALSE(parent->SubTopicExists(S("X")));
    // Looking up sub-topics through the handle has left the backend's own selection alone.
    EXPECT_EQ(std::string(mIni.GetTopicName()), "General");
    TopicIni* child = parent->OpenSubTopic(S("New"));
    EXPECT_EQ(std::string(child->GetName()), "P\\New");
    child->WriteString(S("n"), S("1"));
    // Deletion takes the whole branch: P\C and the deeper P\C\G both vanish from the file, while
    // the sibling P\New stays.
    parent->DeleteSubTopic(S("C"));
    mIni.Flush();
    EXPECT_EQ(ReadFile(mPath), "[P]\np=1\n\n[P\\New]\nn=1\n\n");
}

TEST_F(TopicIniFile, HandleSurvivesDeletionAndReload)
{
    Load("[A]\nk=1\n[B]\nb=1\n");
    TopicIni* topic = mIni.OpenTopic(S("A"));
    // DeleteTopic acts on the selected topic, so the selection has to come first; opening the
    // handle did not make it.
    mIni.SelectTopic(S("A"));
    mIni.DeleteTopic();
    StringBase<char> text("none");
    topic->ReadString(S("k"), text);
    EXPECT_EQ(text, "none");
    EXPECT_FALSE(topic->KeyExists(S("k")));
    TextList keys{S("stale")};
    topic->GetKeys(keys);
    EXPECT_TRUE(keys.empty());

    // A load replaces every table; the handle finds its topic in the new one.
    WriteFile(mPath, "[a]\nk=2\n");
    mIni.SetFile(S(mPath));
    topic->ReadString(S("k"), text);
    EXPECT_EQ(text, "2");

    mIni.SelectTopic(S("A"));
    mIni.DeleteTopic();
    topic->WriteString(S("k"), S("3"));
    mIni.Flush();
    EXPECT_EQ(ReadFile(mPath), "[A]\nk=3\n\n") << "a write recreates the topic";
}
