/*
 * Checks the store that sits in front of up to two INI backends, one for the user and one for the
 * machine. The mode decides which are created: 2 gives the machine backend, 3 the user backend and
 * 1 both, with the user's values read first. The backend kind has to be chosen before the mode,
 * and the file set after it. The tests then work through the store and compare the files of both
 * scopes.
 */
#include "base/settings/Profiling.h"

#include "base/Exception.h"
#include "base/settings/IniFile.h"
#include "base/settings/ProfilingIni.h"
#include "base/settings/ProfilingIniMemBuff.h"
#include "base/settings/TopicIni.h"

#include "SettingsTestHelpers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;
using vbs::Profiling;
using settingstest::CodeOf;
using settingstest::Read;
using settingstest::S;
using vbs::StringBase;
using vbs::TextList;

namespace {

// A store with placeholders, as an owner would fill them.
class PlaceholderStore : public Profiling {
public:
    void Add(const std::string& placeholder, const std::string& value)
    {
        Placeholders()[S(placeholder)] = S(value);
    }
};

// The user scope in XDG_CONFIG_HOME and the machine scope in a folder of
// their own, both temporary.
class ProfilingScopes : public ::testing::Test {
protected:
    ProfilingScopes() { vbs::SetMachineConfigFolder(S(mMachine.Path())); }
    // This body runs before the members are destroyed, so the process-wide setting is changed
    // while the folder of mMachine still exists.
    ~ProfilingScopes() override { vbs::SetMachineConfigFolder(S("")); }

    std::string UserFile() const { return mUser.File("com.vexa.Acme.Tool.ini"); }
    std::string MachineFile() const { return mMachine.File("com.vexa.Acme.Tool.ini"); }
    // The order matters: SetMode creates backends of the kind set before it, the company becomes
    // part of the name, and SetFileName comes last because it loads the file. A test must
    // therefore write its files before calling this.
    void Open(Profiling& store, std::int32_t mode)
    {
        store.SetBackendKind(3);
        store.SetMode(mode);
        store.SetCompany(S("Acme"));
        store.SetFileName(S("Tool"));
    }

    TempDir mUser;
    TempDir mMachine;
    // Declared after mUser, whose path it needs during initialization.
    testsupport::ScopedEnv mXdg{"XDG_CONFIG_HOME", mUser.Path().c_str()};
};

}  // namespace

TEST(ProfilingBackends, KindsAndInvalidKinds)
{
    for (const std::int32_t kind : {0, 5}) {
        auto backend = Profiling::CreateBackend(kind);
        auto* ini = dynamic_cast<vbs::ProfilingIni*>(backend.get());
        ASSERT_NE(ini, nullptr) << kind;
        // The second cast rules out the in-memory variant, which the first cast alone might not.
        EXPECT_EQ(dynamic_cast<vbs::ProfilingIniMemBuff*>(backend.get()), nullptr) << kind;
    }
    EXPECT_NE(dynamic_cast<vbs::ProfilingIniMemBuff*>(Profiling::CreateBackend(4).get()), nullptr);
    EXPECT_NE(dynamic_cast<vbs::ProfilingIni*>(Profiling::CreateBackend(3).get()), nullptr);

    for (const std::int32_t kind : {1, 2, 6, 100, -1}) {
        // Stays empty when nothing is thrown, so the comparison after the catch also reports a
        // kind that was wrongly accepted.
        std::string text;
        try {
            Profiling::CreateBackend(kind);
        } catch (const vbs::Exception& e) {
            EXPECT_EQ(e.GetCode(), 1000) << kind;
            text = e.GetParameter(1);
        }
        EXPECT_EQ(text, "Invalid profiling mode!") << kind;
    }
}

TEST(ProfilingBackends, StoreWithoutBackendDoesNothing)
{
    // Mode 0, and mode 3 after its backend could not be created.
    Profiling fresh;
    Profiling broken;
    // The setter accepts any kind; the failure shows in SetMode, which has already stored mode 3
    // by then. The store is left with a mode but no backend.
    broken.SetBackendKind(1);
    EXPECT_EQ(CodeOf([&] { broken.SetMode(3); }), 1000);
    EXPECT_EQ(broken.GetMode(), 3);
    EXPECT_EQ(broken.GetUserBackend(), nullptr);

    for (Profiling* store : {&fresh, &broken}) {
        EXPECT_FALSE(store->TopicExists());
        EXPECT_FALSE(store->KeyExists(S("k")));
        EXPECT_FALSE(store->SubTopicExists(S("k")));
        // A plain read has no value to return and throws as for an absent key, while the reads
        // with a default hand that default back.
        EXPECT_EQ(CodeOf([&] { store->ReadUInt(S("k")); }), 1147);
        EXPECT_EQ(store->ReadUIntDefault(S("k"), 7), 7u);
        EXPECT_EQ(Read(*store, "k"), "unchanged");
        StringBase<char> text("given");
        store->ReadStringDefault(S("k"), text);
        EXPECT_EQ(text, "given");
        store->WriteString(S("k"), S("v"));
        store->WriteUInt(S("k"), 1);
        store->WriteInt(S("k"), -1);
        store->SelectTopic(S("T"));
        store->SelectVersionLevel(1);
        store->SetTopicLines({S("a=1")});
        TextList lines{S("stale")};
        store->GetTopicLines(lines);
        EXPECT_TRUE(lines.empty());
        store->GetKeys(lines);
        store->SetCompany(S("c"));
        store->SetFileName(S("f"));
        EXPECT_EQ(CodeOf([&] { store->Flush(); }), 0);
        EXPECT_TRUE(store->GetTopicName().empty());
        // Writes can be ignored without a backend, but this call has to return a topic handle, so
        // it throws.
        EXPECT_EQ(CodeOf([&] { store->OpenSubTopic(S("S")); }), 1000);
    }
    // SetFile needs a backend and tries to create one, so the invalid kind surfaces here as well.
    EXPECT_EQ(CodeOf([&] { broken.SetFile(S("/nonexistent/x.ini")); }), 1000);
    EXPECT_EQ(broken.GetMachineBackend(), nullptr);
}

TEST(ProfilingFile, SetFileOnAFreshStoreUsesTheMachineBackend)
{
    TempDir dir;
    const std::string path = dir.File("p.ini");
    WriteFile(path, "[General]\nn=5\n");
    Profiling store;
    // With mode 0, SetFile switches to mode 2 itself before loading.
    store.SetFile(S(path));
    EXPECT_EQ(store.GetMode(), 2);
    ASSERT_NE(store.GetMachineBackend(), nullptr);
    EXPECT_EQ(store.GetUserBackend(), nullptr);
    store.SelectTopic(S(""));
    EXPECT_EQ(std::string(store.GetTopicName()), "General");
    EXPECT_EQ(store.ReadUInt(S("n")), 5u);

    {
        // The variable is needed only while SetMode creates the user backend; the folder is kept
        // after the guard is gone.
        testsupport::ScopedEnv xdg("XDG_CONFIG_HOME", dir.Path().c_str());
        store.SetMode(3);
    }
    ASSERT_NE(store.GetUserBackend(), nullptr);
    EXPECT_EQ(std::string(store.GetUserBackend()->GetFile()), dir.Path() + "/") << "no file until SetFile";
    // The key exists in the machine's file, but mode 3 consults the user backend alone.
    EXPECT_FALSE(store.KeyExists(S("n")));
}

TEST(ProfilingFile, DefaultsAreWrittenBackWhenAsked)
{
    TempDir dir;
    const std::string path = dir.File("p.ini");
    for (const bool writeBack : {true, false}) {
        WriteFile(path, "[T]\nhave=3\n");
        Profiling store;
        store.SetWriteBack(writeBack);
        store.SetMode(2);
        store.SetFile(S(path));
        store.SelectTopic(S("T"));
        // An existing value wins over the default and is not replaced, so "have" stays 3 in both
        // passes.
        EXPECT_EQ(store.ReadUIntDefault(S("have"), 9), 3u);
        EXPECT_EQ(store.ReadUIntDefault(S("n"), 12), 12u);
        StringBase<char> text("given");
        store.ReadStringDefault(S("s"), text);
        EXPECT_EQ(text, "given");
        store.Flush();
        // Without write-back the defaults leave no change behind, so the file is not even
        // reformatted.
        EXPECT_EQ(ReadFile(path), writeBack ? "[T]\nhave=3\nn=12\ns=given\n\n" : "[T]\nhave=3\n") << writeBack;
    }
}

TEST(ProfilingFile, AValueThatIsThereButNoNumberIsAnErrorNotTheDefault)
{
    TempDir dir;
    const std::string path = dir.File("p.ini");
    // The last value is 2^32 + 7; cut to 32 bits it would read as 7 without any error.
    WriteFile(path, "[T]\nword=abc\nempty=\nhex=0x0b\nwide=4294967303\n");
    Profiling store;
    store.SetFile(S(path));
    store.SelectTopic(S("T"));
    EXPECT_EQ(CodeOf([&] { store.ReadUIntDefault(S("word"), 7); }), 1142);
    EXPECT_EQ(CodeOf([&] { store.ReadUIntDefault(S("empty"), 7); }), 1142);
    EXPECT_EQ(CodeOf([&] { store.ReadUInt(S("hex")); }), 1142);
    EXPECT_EQ(store.ReadUInt(S("wide")), 4294967303u) << "64 bits are kept";
}

TEST(ProfilingFile, KeysAndTopicsAreDeletedInTheFile)
{
    TempDir dir;
    const std::string path = dir.File("p.ini");
    WriteFile(path, "[A]\nk=1\nj=2\nk=3\n[B]\nx=1\n[B\\Sub]\ny=2\n[C]\nz=3\n");
    Profiling store;
    store.SetFile(S(path));
    TextList roots;
    store.GetRootTopics(roots);
    EXPECT_EQ(roots, (TextList{S("A"), S("B"), S("C")}));
    store.SelectTopic(S("a"));
    // The key stands twice in [A], and both lines have to go. Deleting topic B below likewise
    // takes [B\Sub] with it.
    store.DeleteKey(S("k"));
    store.DeleteKey(S("missing"));
    store.SelectTopic(S("B"));
    store.DeleteTopic();
    EXPECT_EQ(std::string(store.GetTopicName()), "");
    store.Flush();
    EXPECT_EQ(ReadFile(path), "[A]\nj=2\n\n[C]\nz=3\n\n");

    // Without a backend nothing happens.
    Profiling none;
    none.DeleteKey(S("k"));
    none.DeleteTopic();
    none.GetRootTopics(roots);
    EXPECT_TRUE(roots.empty());
}

TEST(ProfilingFile, PlaceholdersAreSubstitutedAndTurnedBack)
{
    TempDir dir;
    const std::string path = dir.File("p.ini");
    WriteFile(path, "[T]\npath=%H%/a:%H%/b\n");
    PlaceholderStore store;
    store.Add("%H%", "/home/x");
    store.Add("%E%", "");
    store.SetFile(S(path));
    store.SelectTopic(S("T"));
    // Substitution covers every occurrence in the value, here two.
    EXPECT_EQ(Read(store, "path"), "/home/x/a:/home/x/b");
    EXPECT_EQ(Read(store, "missing"), "");
    // Values are turned back on writing, so /home/x/c is stored as %H%/c and follows the
    // placeholder if its value changes.
    store.WriteString(S("w"), S("/home/x/c"));
    StringBase<char> text("/home/x/d");
    // The missing key is added with the default in placeholder form, while the caller's text stays
    // expanded. Write-back was not requested here, so it is on from the start.
    store.ReadStringDefault(S("d"), text);
    EXPECT_EQ(text, "/home/x/d");
    store.Flush();
    EXPECT_EQ(ReadFile(path), "[T]\npath=%H%/a:%H%/b\nw=%H%/c\nd=%H%/d\n\n");
}

TEST(ProfilingFile, ModeOneNeverFlushesTwoBackendsOntoOneFile)
{
    TempDir dir;
    const std::string path = dir.File("shared.ini");
    WriteFile(path, "[T]\nold=1\n");
    Profiling store;
    store.SetMode(1);
    store.SetFile(S(path));
    store.SelectTopic(S("T"));
    store.WriteString(S("user"), S("1"));
    TopicIni* topic = store.OpenSubTopic(S("Sub"));  // a handle of the machine backend
    topic->WriteString(S("machine"), S("1"));
    // Both backends hold their own copy of the same file, so writing both would let the later one
    // wipe out the other's change. The user's key is kept, and [Sub] is not written.
    store.Flush();
    EXPECT_EQ(ReadFile(path), "[T]\nold=1\nuser=1\n\n");
}

TEST(ProfilingFile, SelectVersionLevel)
{
    Profiling store;
    // The in-memory kind lets the test run without a file.
    store.SetBackendKind(4);
    store.SetMode(2);
    vbs::ProfilingImpl* backend = store.GetMachineBackend();
    backend->SetVersion(2, 7);
    store.SelectVersionLevel(0);
    EXPECT_EQ(backend->GetVersionLevel(), "CurrentVersion");
    // Level 1 pads both version parts to two digits, so 2 and 7 give "02.07". Levels 2 and 3 give
    // an empty text.
    store.SelectVersionLevel(1);
    EXPECT_EQ(backend->GetVersionLevel(), "02.07");
    store.SelectVersionLevel(2);
    EXPECT_EQ(backend->GetVersionLevel(), "");
    store.SelectVersionLevel(3);
    EXPECT_EQ(backend->GetVersionLevel(), "");
}

TEST_F(ProfilingScopes, UserThenMachine)
{
    const std::string machineText = "[T]\nm=1\nshared=machine\n[T\\MSub]\nx=1\n";
    WriteFile(MachineFile(), machineText);
    WriteFile(UserFile(), "[T]\nshared=user\n[T\\USub]\nx=1\n");
    Profiling store;
    Open(store, 1);
    EXPECT_EQ(std::string(store.GetUserBackend()->GetFile()), UserFile());
    EXPECT_EQ(std::string(store.GetMachineBackend()->GetFile()), MachineFile());

    store.SelectTopic(S("T"));
    EXPECT_TRUE(store.TopicExists());
    EXPECT_TRUE(store.KeyExists(S("m")));
    EXPECT_EQ(store.ReadUInt(S("m")), 1u);
    EXPECT_EQ(Read(store, "m"), "1");
    EXPECT_EQ(Read(store, "shared"), "user");
    // The machine's value is found before the default is considered, so 5 is neither returned nor
    // written to the user's file.
    EXPECT_EQ(store.ReadUIntDefault(S("m"), 5), 1u);
    EXPECT_EQ(CodeOf([&] { store.ReadUInt(S("none")); }), 1147);

    TextList keys;
    store.GetKeys(keys);
    EXPECT_EQ(keys, TextList{S("shared")}) << "the user backend alone";
    // Sub-topics are looked up in the user backend with exact case, although SelectTopic ignores
    // case.
    EXPECT_TRUE(store.SubTopicExists(S("USub")));
    EXPECT_FALSE(store.SubTopicExists(S("MSub")));
    EXPECT_FALSE(store.SubTopicExists(S("usub")));

    // Writes go to the user backend, even for a key that so far exists only in the machine's file.
    // The new 2 then hides the machine's 1.
    store.WriteUInt(S("m"), 2);
    store.Flush();
    EXPECT_EQ(ReadFile(UserFile()), "[T]\nshared=user\nm=2\n\n[T\\USub]\nx=1\n\n");
    EXPECT_EQ(ReadFile(MachineFile()), machineText) << "unchanged, not rewritten";

    // Setting the mode again, even the same one, discards the chosen file; SetFileName would have
    // to follow to get it back.
    store.SetMode(1);
    EXPECT_EQ(std::string(store.GetUserBackend()->GetFile()), mUser.Path() + "/")
        << "mode 1 gives the scopes again";
}

TEST_F(ProfilingScopes, EachModeUsesItsScope)
{
    for (const std::int32_t mode : {2, 3}) {
        Profiling store;
        Open(store, mode);
        store.SelectTopic(S("T"));
        // The value names its mode, so a write that reached the wrong scope would show up in the
        // other file.
        store.WriteInt(S("mode"), mode);
        store.Flush();
    }
    EXPECT_EQ(ReadFile(MachineFile()), "[T]\nmode=2\n\n");
    EXPECT_EQ(ReadFile(UserFile()), "[T]\nmode=3\n\n");
}
