// The loaded-library search of the message catalogue and the list of loaded
// libraries, with fixture libraries loaded at the start of the program.
#include "base/MessageCatalogue.h"

#include "base/DynamicLibrary.h"
#include "base/Exception.h"
#include "base/Process.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <memory>
#include <vector>

namespace {

// Loads the fixtures in a fixed order: the one without texts first.
class TextLibraries : public ::testing::Environment {
public:
    // Runs before the first test. The position of a path in this list is the index that Symbol
    // takes: 0 is the library without texts, 1 the one with texts. A failed load ends the loop,
    // leaving handles shorter.
    void SetUp() override
    {
        for (const char* path : {FIXTURE_NOTEXTS, FIXTURE_TEXTS, FIXTURE_UPPER, FIXTURE_BACKUP}) {
            void* handle = dlopen(path, RTLD_NOW | RTLD_GLOBAL);
            ASSERT_NE(handle, nullptr) << dlerror();
            handles.push_back(handle);
        }
    }
    std::vector<void*> handles;
};

// Registered during static initialisation, before the tests run. GoogleTest owns the environment
// and deletes it, so nothing here may do so.
TextLibraries* gLibraries = static_cast<TextLibraries*>(::testing::AddGlobalTestEnvironment(new TextLibraries));

template <typename F>
F Symbol(int index, const char* name)
{
    // If loading stopped early, at() throws for the missing index instead of reading past the end.
    return reinterpret_cast<F>(dlsym(gLibraries->handles.at(static_cast<std::size_t>(index)), name));
}

// Refers to the library's own growing record of buffer sizes. Earlier tests may have added
// entries, so a test must look at the end or remember the size beforehand.
const std::vector<std::uint32_t>& Sizes()
{
    return *Symbol<const std::vector<std::uint32_t>* (*)()>(1, "TextLibraryCallSizes")();
}

int NoneAsked()
{
    return Symbol<int (*)()>(0, "TextLibraryNoneAsked")();
}

TEST(TextLibrarySearch, ShortTextAfterPassingOverALibraryWithout)
{
    const int askedBefore = NoneAsked();
    vbs::StringBase<char> text;
    EXPECT_TRUE(vbs::GetMessageText(text, 70100));
    EXPECT_EQ(text, "short text");
    EXPECT_GE(NoneAsked(), askedBefore + 1);
    EXPECT_EQ(Sizes().back(), 256u);
    // Nothing found in a library goes into the catalogue.
    vbs::StringBase<char> cached("kept");
    EXPECT_FALSE(vbs::LoadMessageText("vbs", 70100, false, cached));
    // This failed call leaves the text alone, whereas the failed search with true in
    // NothingFoundClearsTheText empties it.
    EXPECT_EQ(cached, "kept");
}

TEST(TextLibrarySearch, LongTextIsAskedAgainWithALargerBuffer)
{
    const std::size_t before = Sizes().size();
    vbs::StringBase<char> text;
    EXPECT_TRUE(vbs::GetMessageText(text, 70300));
    EXPECT_EQ(text.size(), 300u);
    EXPECT_EQ(text.back(), '!');
    // Exactly two calls: the first offers 256 characters, too few for 300, and the second offers
    // 301, the length plus one for the terminator.
    ASSERT_EQ(Sizes().size(), before + 2);
    EXPECT_EQ(Sizes()[before], 256u);
    EXPECT_EQ(Sizes()[before + 1], 301u);
}

// The text has exactly 256 characters and fills the first buffer, so its end must come from the
// buffer size and not from a search for a zero byte.
TEST(TextLibrarySearch, BufferWithoutTerminatorIsTakenWhole)
{
    vbs::StringBase<char> text;
    EXPECT_TRUE(vbs::GetMessageText(text, 70256));
    EXPECT_EQ(text, std::string(256, 'y'));
}

TEST(TextLibrarySearch, NothingFoundClearsTheText)
{
    vbs::StringBase<char> text("kept");
    EXPECT_FALSE(vbs::LoadMessageText("vbs", 70777, true, text));
    EXPECT_EQ(text, "");
    // A count with all bits set is no length that can be honoured.
    EXPECT_FALSE(vbs::LoadMessageText("vbs", 70999, true, text));
}

TEST(TextLibrarySearch, ExceptionsUseTheLibraryText)
{
    EXPECT_STREQ(vbs::Exception(70100).what(), "TextLibraryTest: warning 70100 - short text.");
}

TEST(LoadedModules, ListsSharedObjectsByExtension)
{
    // The null entry shows that the call replaces the old content: if it stayed, the null check in
    // the loop would fail.
    std::vector<vbs::DynamicLibrary*> list{nullptr};
    ASSERT_TRUE(vbs::Process::GetCurrent()->GetLoadedModules(list));
    // The caller has to delete the listed objects. Taking them over here, before the checks, frees
    // them even when an ASSERT leaves the test early.
    std::vector<std::unique_ptr<vbs::DynamicLibrary>> owned(list.begin(), list.end());
    bool texts = false, upper = false, backup = false;
    for (const auto& library : owned) {
        ASSERT_NE(library, nullptr);
        EXPECT_TRUE(library->IsLoaded()) << library->GetPath();
        texts = texts || library->GetPath() == FIXTURE_TEXTS;
        upper = upper || library->GetPath() == FIXTURE_UPPER;
        backup = backup || library->GetPath() == FIXTURE_BACKUP;
    }
    EXPECT_TRUE(texts);
    EXPECT_TRUE(upper);
    // This library was loaded in the same way as the others, so only the choice by extension keeps
    // it out.
    EXPECT_FALSE(backup);
}

TEST(LoadedModules, OnlyForTheCurrentRecord)
{
    vbs::Process copy(*vbs::Process::GetCurrent());
    std::vector<vbs::DynamicLibrary*> list;
    // A refused call must not touch the list, so this entry has to survive.
    list.push_back(nullptr);
    EXPECT_FALSE(copy.GetLoadedModules(list));
    EXPECT_EQ(list.size(), 1u);
}

}  // namespace
