// The document map: entries made by Insert and by subscript, removal, the
// recursive lock, and the entries that the host's did-open and did-close
// notifications make and remove (a viewer of the stand-in host in this
// process, with the plug-in's notifications registered).
#include "plugin/DocumentMap.h"

#include "plugin/PlugIn.h"
#include "plugin/PlugInImpl.h"

#include "host/av/Viewer.h"
#include "host/core/HostObjects.h"

#include "HostDocuments.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <sstream>
#include <thread>

namespace {

// Makes a map key out of a number. No document stands behind it, so it must never reach a host
// call.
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
    // The second Insert finds the entry and returns the same object, so 6 and 0x804 are not set
    // back to the starting values.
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
    // Unlike Insert, the subscript leaves Version at 0 and PdDoc null for a new key, and a later
    // Insert does not fill them in.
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
    // 6 differs from the 4 that Insert starts with, so an entry surviving its removal would show
    // in the version check below.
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
        // A lock that its holder could not take again would hang here.
        vbs::CriticalSectionLock inner(map.Lock());
        map.Insert(Handle(0x60));
        EXPECT_TRUE(map.Exists(Handle(0x60)));
        EXPECT_TRUE(map.Remove(Handle(0x60)));
    }

    std::atomic<bool> inserted{false};
    // Declared outside the locked scope so that join runs after the lock is released. Joining
    // inside would deadlock, with the thread waiting in Insert for a lock that the joining thread
    // holds.
    std::thread other;
    {
        vbs::CriticalSectionLock held(map.Lock());
        other = std::thread([&] {
            map.Insert(Handle(0x70));
            inserted = true;
        });
        // Gives the thread time to reach Insert. One that starts late leaves the flag false as
        // well, so slow scheduling cannot fail the check.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(inserted.load());
    }
    other.join();
    EXPECT_TRUE(inserted.load());
    EXPECT_TRUE(map.Exists(Handle(0x70)));
}

TEST(DocumentMapTest, HostNotificationsEnterAndRemoveTheDocumentsTheViewerOpens)
{
    testhost::Install();
    std::ostringstream events;
    auto viewer = std::make_unique<acrohost::Viewer>(acrohost::ViewerConfig(), events);
    viewer->Install();
    // Has to come before the opens, since the entries expected below are made by the did-open
    // notification.
    PlugIn::msPlugIn.RegisterNotifications();
    testsupport::TempDir dir;
    testhost::WriteSamplePdf(dir.File("a.pdf"), "first");
    testhost::WriteSamplePdf(dir.File("b.pdf"), "second");
    // This is the plug-in's own map, not a local one as in the other tests.
    DocumentMap& map = PlugIn::msPlugIn.GetImpl().GetAuthorizer().GetDocumentMap();

    auto open = [](const std::string& path) {
        ASPathName name = acrohost::NewPathName(path);
        AVDoc view = AVDocOpenFromFileWithParams(name, nullptr, nullptr, nullptr);
        ASFileSysReleasePath(nullptr, name);
        return view;
    };
    AVDoc first = open(dir.File("a.pdf"));
    AVDoc second = open(dir.File("b.pdf"));
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    PDDoc firstDoc = AVDocGetPDDoc(first);
    PDDoc secondDoc = AVDocGetPDDoc(second);
    // Exists is asserted before any subscript, because map[firstDoc] would itself create a missing
    // entry.
    ASSERT_TRUE(map.Exists(firstDoc));
    ASSERT_TRUE(map.Exists(secondDoc));
    EXPECT_EQ(firstDoc, map[firstDoc].PdDoc);
    // Version 4 together with the filled PdDoc matches an entry made by Insert; one made by
    // subscript would have 0 and null.
    EXPECT_EQ(4u, map[firstDoc].Version);

    EXPECT_TRUE(AVDocClose(first, ASTrue));
    // After the close the handle serves only as a key. The second document's entry must outlast
    // the first one's removal.
    EXPECT_FALSE(map.Exists(firstDoc));
    EXPECT_TRUE(map.Exists(secondDoc));
    EXPECT_TRUE(AVDocClose(second, ASTrue));
    EXPECT_FALSE(map.Exists(secondDoc));
    viewer.reset();
}
