// The document map: entries made by Insert and by subscript, removal, and
// the recursive lock.
#include "plugin/DocumentMap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

PDDoc Handle(std::uintptr_t value)
{
    return reinterpret_cast<PDDoc>(value);
}

}  // namespace

TEST(DocumentMapTest, InsertMakesOneEntryPerHandleAndKeepsItsChanges)
{
    DocumentMap map;
    Document& first = map.Insert(Handle(0x10));
    EXPECT_EQ(Handle(0x10), first.PdDoc);
    EXPECT_EQ(4u, first.Version);
    EXPECT_EQ(7u, first.AcrobatVersion);

    first.Version = 6;
    first.Permissions = 0x804;
    Document& again = map.Insert(Handle(0x10));
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(6u, again.Version);
    EXPECT_EQ(0x804u, again.Permissions);
    EXPECT_TRUE(map.Exists(Handle(0x10)));
    EXPECT_FALSE(map.Exists(Handle(0x20)));
    EXPECT_EQ(1u, map.size());
}

TEST(DocumentMapTest, SubscriptMakesADefaultEntryThatInsertLeavesAlone)
{
    DocumentMap map;
    Document& made = map[Handle(0x30)];
    EXPECT_EQ(0u, made.Version);
    EXPECT_EQ(nullptr, made.PdDoc);
    Document& inserted = map.Insert(Handle(0x30));
    EXPECT_EQ(&made, &inserted);
    EXPECT_EQ(0u, inserted.Version);
    EXPECT_EQ(nullptr, inserted.PdDoc);
}

TEST(DocumentMapTest, RemoveAndClearDestroyEntries)
{
    DocumentMap map;
    EXPECT_FALSE(map.Remove(Handle(0x40)));
    map.Insert(Handle(0x40)).Version = 6;
    map.Insert(Handle(0x50));
    EXPECT_TRUE(map.Remove(Handle(0x40)));
    EXPECT_FALSE(map.Exists(Handle(0x40)));
    EXPECT_FALSE(map.Remove(Handle(0x40)));
    // The same handle value later starts from a fresh entry.
    EXPECT_EQ(4u, map.Insert(Handle(0x40)).Version);
    map.Clear();
    EXPECT_TRUE(map.empty());
}

TEST(DocumentMapTest, TheLockIsRecursiveForItsHolderAndKeepsOthersOut)
{
    DocumentMap map;
    {
        vbs::CriticalSectionLock outer(map.Lock());
        vbs::CriticalSectionLock inner(map.Lock());
        map.Insert(Handle(0x60));
        EXPECT_TRUE(map.Exists(Handle(0x60)));
        EXPECT_TRUE(map.Remove(Handle(0x60)));
    }

    std::atomic<bool> inserted{false};
    std::thread other;
    {
        vbs::CriticalSectionLock held(map.Lock());
        other = std::thread([&] {
            map.Insert(Handle(0x70));
            inserted = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(inserted.load());
    }
    other.join();
    EXPECT_TRUE(inserted.load());
    EXPECT_TRUE(map.Exists(Handle(0x70)));
}
