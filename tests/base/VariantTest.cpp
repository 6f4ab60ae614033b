/*
 * Checks that a value holder reports its current type as a numeric tag, refuses reads of another
 * type with code 1000, and keeps text in storage of its own. The tests drive a holder through its
 * setters and read it back. Reads that should be refused mostly go through a helper that turns the
 * thrown exception into a number, so they fit an ordinary comparison.
 */
#include "base/Variant.h"

#include <gtest/gtest.h>

using vbs::Variant;

namespace {

// Returns 0 when the read does not throw, so 0 means success; an exception of another type passes
// through to the test.
int CodeOf(const std::function<void()>& read)
{
    try {
        read();
    } catch (const vbs::Exception& e) {
        return static_cast<int>(e.GetCode());
    }
    return 0;
}

TEST(Variant, StartsEmptyAndChecksTypes)
{
    Variant v;
    EXPECT_EQ(v.GetTag(), 0u);
    EXPECT_EQ(CodeOf([&] { v.GetUInt32(); }), 1000);
    v.SetBool(true);
    EXPECT_EQ(v.GetTag(), 1u);
    EXPECT_TRUE(v.GetBool());
    EXPECT_EQ(CodeOf([&] { v.GetUInt32(); }), 1000);
    EXPECT_EQ(CodeOf([&] { v.GetString(); }), 1000);
    // The failed read left the value as it was.
    EXPECT_TRUE(v.GetBool());
    v.SetUInt32(0xFFFFFFFFu);
    EXPECT_EQ(v.GetTag(), 8u);
    EXPECT_EQ(v.GetUInt32(), 0xFFFFFFFFu);
}

TEST(Variant, TypeErrorHasEmptyTexts)
{
    Variant v;
    try {
        v.GetBool();
        FAIL();
    } catch (const vbs::Exception& e) {
        EXPECT_EQ(e.GetParameter(1), "");
        EXPECT_EQ(e.GetParameter(2), "");
        EXPECT_EQ(e.GetParameter(3), "");
        EXPECT_EQ(e.GetLocation(), "");
    }
}

TEST(Variant, TextsAreOwnedAndReused)
{
    Variant v;
    v.SetString("one");
    // Keeps the address of the text object: the same address after the second SetString shows that
    // the object was reused.
    const vbs::StringBase<char>* owned = &v.GetString();
    v.SetString("two");
    EXPECT_EQ(&v.GetString(), owned);
    EXPECT_EQ(v.GetString(), "two");
    v.SetBool(false);
    EXPECT_EQ(v.GetTag(), 1u);
    EXPECT_FALSE(v.GetBool());
}

TEST(Variant, ClearedTextCanBeReadAndStoredAgain)
{
    Variant v;
    v.SetString("secret");
    v.Clear();
    // Clear leaves the text tag in place with an empty text, so the read that follows does not
    // throw.
    EXPECT_EQ(v.GetTag(), 10u);
    EXPECT_EQ(v.GetString(), "");
    v.SetString("again");
    EXPECT_EQ(v.GetString(), "again");
    Variant copy(v);
    v.Clear();
    Variant copyOfCleared(v);
    EXPECT_EQ(copyOfCleared.GetString(), "");
    EXPECT_EQ(copy.GetString(), "again");
}

TEST(Variant, CopiesOwnTheirText)
{
    Variant a;
    a.SetString("text");
    Variant b(a);
    Variant c;
    c.SetUInt32(5);
    c = a;
    a.SetString("changed");
    EXPECT_EQ(b.GetString(), "text");
    EXPECT_EQ(c.GetString(), "text");
    EXPECT_NE(&b.GetString(), &a.GetString());
    // Self-assignment must leave the text intact, which a release of the old text before the copy
    // would break.
    c = c;
    EXPECT_EQ(c.GetString(), "text");
}

TEST(Variant, HoldsADateTime)
{
    vbs::DateTimeFields f;
    f.mYear = 2011;
    f.mMonth = 3;
    f.mDay = 5;
    Variant v;
    v.SetDateTime(vbs::DateTime(f, 0));
    EXPECT_EQ(v.GetTag(), 13u);
    vbs::DateTime read = v.GetDateTime();
    EXPECT_EQ(read.GetFields().mDay, 5);
    Variant copy(v);
    EXPECT_EQ(copy.GetDateTime().GetTicks(), read.GetTicks());
}

}  // namespace
