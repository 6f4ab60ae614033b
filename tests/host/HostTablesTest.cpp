// The host's tables: lookup by name and version, replacement chains, and
// that every described call of the host's own tables has an entry.
#include "host/core/HostTables.h"

#include "host/core/HostCalls.h"
#include "host/core/HostError.h"
#include "host/core/HostServices.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using acrohost::HostTable;
using acrohost::TableRegistry;

// This function and the three after it add different amounts, so the result tells which one ran.
// For x = 1 they give 2, 11, 101 and 1001.
int Own(int x)
{
    return x + 1;
}
int First(int x)
{
    return x + 10;
}
int Second(int x)
{
    return x + 100;
}
int Third(int x)
{
    return x + 1000;
}

typedef int (*IntProc)(int);

// Calls whatever the table holds for the selector at that moment. The entry is cast back to
// IntProc, so this may only be used on selectors filled with functions of that type.
int Call(HostTable& table, ASUns32 sel, int x)
{
    return reinterpret_cast<IntProc>(table.Get(sel))(x);
}

HFTEntry EntryOf(IntProc proc)
{
    return reinterpret_cast<HFTEntry>(proc);
}

// Returns the code of the HostError that f raises, or 0 if it raises nothing. Exceptions of other
// types pass through and fail the test.
ASErrorCode ErrorOf(const std::function<void()>& f)
{
    try {
        acrohost::HostFrame frame;
        f();
    } catch (const acrohost::HostError& e) {
        return e.Code();
    }
    return 0;
}

class HostTablesTest : public ::testing::Test {
protected:
    void SetUp() override { acrohost::InstallHostServices(); }
};

TEST_F(HostTablesTest, LookupAnswersTheNewestTableAtOrAboveTheVersion)
{
    TableRegistry& registry = TableRegistry::Instance();
    HostTable& old = registry.Add("Test", 0x10000, 4);
    HostTable& newer = registry.Add("Test", 0x30000, 4);
    // The version asked for is a minimum, and the highest version wins even when an older table
    // matches exactly. So 0x10000 finds the 0x30000 table, while 0x30001 is above both and finds
    // nothing.
    EXPECT_EQ(&newer, registry.Find("Test", 0x10000));
    EXPECT_EQ(&newer, registry.Find("Test", 0x20000));
    EXPECT_EQ(&newer, registry.Find("Test", 0x30000));
    EXPECT_EQ(nullptr, registry.Find("Test", 0x30001));
    EXPECT_EQ(nullptr, registry.Find("Other", 0));
    // The older table can still be reached from its entry array, although a lookup by name prefers
    // the newer one.
    EXPECT_EQ(&old, registry.FromHFT(old.Entries()));
    EXPECT_EQ(0x10000u, acrohost::call::HFTGetVersion(old.Entries()));
    EXPECT_EQ(HFT_NO_VERSION, acrohost::call::HFTGetVersion(nullptr));

    // Through the "Core" extension manager, by atom.
    const ASAtom name = acrohost::call::ASAtomFromString("Test");
    EXPECT_EQ(newer.Entries(), acrohost::call::ASExtensionMgrGetHFT(name, 0x20000));
    // The registry is a single shared instance, so the tables added here are taken out again. The
    // lookup through the extension manager must then fail as well.
    registry.Remove("Test");
    EXPECT_EQ(nullptr, acrohost::call::ASExtensionMgrGetHFT(name, 0x20000));
}

TEST_F(HostTablesTest, ReplacementsFormAChainThatCanBeUndoneAnywhere)
{
    HostTable& table = TableRegistry::Instance().Add("Chain", 0x10000, 3);
    // The address only serves as an identity for the owner of the replacements. No extension
    // record stands behind it.
    ASExtension ext = reinterpret_cast<ASExtension>(&table);
    table.Set(1, EntryOf(&Own));
    table.Replace(1, EntryOf(&First), ext, 1);
    table.Replace(1, EntryOf(&Second), ext, 1);
    table.Replace(1, EntryOf(&Third), ext, 1);
    // The replacement made last is the one called: 1 + 1000. Replaced gives the entry directly
    // below a given one, so Third leads to Second and First leads to the host's own entry.
    EXPECT_EQ(1001, Call(table, 1, 1));
    EXPECT_EQ(EntryOf(&Second), table.Replaced(1, EntryOf(&Third)));
    EXPECT_EQ(EntryOf(&Own), table.Replaced(1, EntryOf(&First)));

    // Unreplacing the middle link keeps the ones above and below.
    table.Unreplace(1, EntryOf(&Second), ext);
    EXPECT_EQ(1001, Call(table, 1, 1));
    // With Second gone, Third must lead straight to First. Removing Third then makes First the
    // entry called (11), and removing First brings back Own (2).
    EXPECT_EQ(EntryOf(&First), table.Replaced(1, EntryOf(&Third)));
    table.Unreplace(1, EntryOf(&Third), ext);
    EXPECT_EQ(11, Call(table, 1, 1));
    table.Unreplace(1, EntryOf(&First), ext);
    EXPECT_EQ(2, Call(table, 1, 1));

    // A host entry set later stays below the replacements.
    table.Replace(1, EntryOf(&First), ext, 1);
    table.Set(1, EntryOf(&Second));
    // Still First, 1 + 10, although Set came later. The new host entry shows only as what First
    // replaced.
    EXPECT_EQ(11, Call(table, 1, 1));
    EXPECT_EQ(EntryOf(&Second), table.Replaced(1, EntryOf(&First)));
}

TEST_F(HostTablesTest, BadReplacementRequestsRaise)
{
    HostTable& table = TableRegistry::Instance().Add("Chain", 0x10000, 3);
    ASExtension ext = reinterpret_cast<ASExtension>(&table);
    // The address of the local variable, chosen because it differs from the value of ext. It plays
    // a second extension that tries to undo a replacement it did not make.
    ASExtension other = reinterpret_cast<ASExtension>(&ext);
    table.Set(1, EntryOf(&Own));
    table.Replace(1, EntryOf(&First), ext, 1);
    EXPECT_EQ(acrohost::kErrNotReplaced, ErrorOf([&] { table.Unreplace(1, EntryOf(&Second), ext); }));
    EXPECT_EQ(acrohost::kErrNotReplaced, ErrorOf([&] { table.Unreplace(1, EntryOf(&First), other); }));
    // Own is the host's entry at the bottom of the chain, not a replacement, so nothing lies below
    // it.
    EXPECT_EQ(acrohost::kErrNotReplaced, ErrorOf([&] { table.Replaced(1, EntryOf(&Own)); }));
    // A table of size 3 accepts the selectors 1 and 2. Both 3 and 0 are refused.
    EXPECT_EQ(acrohost::kErrBadSelector, ErrorOf([&] { table.Replace(3, EntryOf(&First), ext, 1); }));
    EXPECT_EQ(acrohost::kErrBadSelector, ErrorOf([&] { table.Replace(0, EntryOf(&First), ext, 1); }));
    EXPECT_EQ(acrohost::kErrBadParameter,
              ErrorOf([&] { acrohost::call::HFTReplaceEntryEx(nullptr, 1, EntryOf(&First), ext, 1); }));
    // An entry the host does not offer raises when called.
    EXPECT_EQ(acrohost::kErrNoSuchCall, ErrorOf([&] { reinterpret_cast<void (*)()>(table.Get(2))(); }));
}

TEST_F(HostTablesTest, EveryDescribedCallOfTheHostsTablesHasAnEntry)
{
    struct Described {
        HFTId id;
        const ASUns32* selectors;
        size_t count;
    };
    using namespace hft_layout;
    // The selector lists are paired with their tables by hand, so a further table of the host is
    // checked only once it has a row here.
    const Described tables[] = {
        {HFTId::Core, kCoreSelectors, sizeof(kCoreSelectors) / sizeof(ASUns32)},
        {HFTId::AcroSupport, kAcroSupportSelectors, sizeof(kAcroSupportSelectors) / sizeof(ASUns32)},
        {HFTId::Cos, kCosSelectors, sizeof(kCosSelectors) / sizeof(ASUns32)},
        {HFTId::PDModel, kPDModelSelectors, sizeof(kPDModelSelectors) / sizeof(ASUns32)},
        {HFTId::ASExtra, kASExtraSelectors, sizeof(kASExtraSelectors) / sizeof(ASUns32)},
    };
    for (const Described& d : tables) {
        HostTable* table = TableRegistry::Instance().Standard(d.id);
        ASSERT_NE(nullptr, table);
        EXPECT_EQ(Info(d.id).size, table->Size());
        // The loop begins at 1 and leaves out element 0. The message names the table and the
        // selector, which points directly to the missing entry.
        for (size_t i = 1; i < d.count; ++i)
            EXPECT_TRUE(table->Implemented(d.selectors[i])) << Info(d.id).name << " selector " << d.selectors[i];
    }
    // Goes further than the rows above: each table in kTables must be found by its name and
    // version, even if its calls are not checked one by one.
    for (const TableInfo& info : kTables)
        EXPECT_NE(nullptr, TableRegistry::Instance().Find(info.name, info.version)) << info.name;
}

TEST_F(HostTablesTest, ErrorTextsComeFromTheHostsTable)
{
    char buffer[256];
    acrohost::call::ASGetErrorString(acrohost::kErrNotPDF, buffer, sizeof(buffer));
    EXPECT_STREQ("The file is not a PDF document", buffer);
    // A code without a text gives an empty string, so the text of the call before must not be left
    // in the buffer.
    acrohost::call::ASGetErrorString(0x7FFF1234, buffer, sizeof(buffer));
    EXPECT_STREQ("", buffer);
    char small[8];
    // The text is cut to fit: 8 bytes hold 7 characters and the terminating zero.
    acrohost::call::ASGetErrorString(acrohost::kErrNotPDF, small, sizeof(small));
    EXPECT_STREQ("The fil", small);

    // The error raised last carries its detail.
    ErrorOf([] { acrohost::Raise(acrohost::kErrBadRevision, "revision 9"); });
    // The exception has already been caught by ErrorOf, so the detail must outlive it for the text
    // to contain "revision 9".
    acrohost::call::ASGetErrorString(acrohost::kErrBadRevision, buffer, sizeof(buffer));
    EXPECT_NE(std::string::npos, std::string(buffer).find("revision 9")) << buffer;
}

}  // namespace
