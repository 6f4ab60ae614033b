// Cabinets: values, ownership, building from an entry list, merging.
#include "host/core/HostCalls.h"
#include "host/core/HostError.h"
#include "host/core/HostServices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace acrohost::call;

// A global because the destroy callback receives just the stored pointer and has no other way to
// report back to a test.
int gDestroyed = 0;
void CountDestroy(void*)
{
    ++gDestroyed;
}

// Puts the text, with its terminating null, into ASmalloc memory, because ASCabPutString takes
// over the string it is given. A literal or a stack buffer must not be passed there directly, and
// the tests must not free the result.
char* Copy(const char* text)
{
    char* copy = static_cast<char*>(ASmalloc(std::strlen(text) + 1));
    std::strcpy(copy, text);
    return copy;
}

class CabServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before each test, so installing the services repeatedly in one process has to work.
        acrohost::InstallHostServices();
        gDestroyed = 0;
    }
};

TEST_F(CabServicesTest, ValuesKeepTheirTypesAndDefaults)
{
    ASCab cab = ASCabNew();
    ASCabPutInt(cab, "Permissions", 0x804);
    ASCabPutBool(cab, "Flag", ASTrue);
    ASCabPutString(cab, "Name", Copy("text"));
    int target = 0;
    // The cabinet stores just the address. With a null destroy callback nothing is called on
    // removal, which is why a local variable can be used.
    ASCabPutPointer(cab, "AVCursor", "AVCursor", &target, nullptr);
    EXPECT_EQ(4, ASCabNumEntries(cab));
    EXPECT_EQ(0x804, ASCabGetInt(cab, "Permissions", 0));
    // The key was never put, so the caller's default of 7 comes back.
    EXPECT_EQ(7, ASCabGetInt(cab, "AcrobatVersion", 7));
    EXPECT_TRUE(ASCabGetBool(cab, "Flag", ASFalse));
    EXPECT_STREQ("text", ASCabGetString(cab, "Name"));
    // A value of another type reads as null; the integer is not converted to text.
    EXPECT_EQ(nullptr, ASCabGetString(cab, "Permissions"));
    EXPECT_EQ(&target, ASCabGetPointer(cab, "AVCursor", "AVCursor"));
    // The type name must match as well as the key.
    EXPECT_EQ(nullptr, ASCabGetPointer(cab, "AVCursor", "Other"));
    EXPECT_TRUE(ASCabKnown(cab, "Flag"));
    EXPECT_FALSE(ASCabKnown(cab, "Missing"));
    EXPECT_EQ(kASValueString, ASCabGetType(cab, "Name"));
    ASCabRemove(cab, "AVCursor");
    EXPECT_EQ(3, ASCabNumEntries(cab));
    ASCabPutString(cab, "Name", nullptr);  // removes
    EXPECT_FALSE(ASCabKnown(cab, "Name"));
    ASCabDestroy(cab);
}

TEST_F(CabServicesTest, PointersAreDestroyedOnceByTheirLastCabinet)
{
    int target = 0;
    ASCab cab = ASCabNew();
    ASCabPutPointer(cab, "p", "int", &target, &CountDestroy);
    ASCab copy = ASCabDup(cab);
    // Both cabinets now hold the same pointer, so destroying the first must leave the count at 0.
    ASCabDestroy(cab);
    EXPECT_EQ(0, gDestroyed);
    EXPECT_EQ(&target, ASCabGetPointer(copy, "p", "int"));
    ASCabPutInt(copy, "p", 1);  // replacing lets go of it
    EXPECT_EQ(1, gDestroyed);
    ASCabDestroy(copy);
    // The entry is an integer by now, so destroying the cabinet adds nothing to the count.
    EXPECT_EQ(1, gDestroyed);
}

TEST_F(CabServicesTest, EntryListsBuildCabinetsAndMergingCopiesEntries)
{
    // The entry with the null key ends the list; no length is passed, so leaving it out would let
    // the reader run past the array.
    const ASCabEntryRec entries[] = {
        {"Permissions", kASValueInteger, 0, nullptr},
        {"AcrobatVersion", kASValueInteger, 7, nullptr},
        {nullptr, 0, 0, nullptr},
    };
    ASCab defaults = ASCabFromEntryList(entries);
    EXPECT_EQ(2, ASCabNumEntries(defaults));
    EXPECT_EQ(7, ASCabGetInt(defaults, "AcrobatVersion", 0));

    ASCab params = ASCabNew();
    ASCabPutInt(params, "Permissions", 0x14);
    ASCab nested = ASCabNew();
    ASCabPutInt(nested, "inner", 5);
    ASCabPutCab(params, "Nested", nested);
    // Copying overwrites Permissions (0 becomes 0x14), leaves AcrobatVersion and adds Nested: 2
    // entries become 3.
    ASCabMunge(defaults, params, kASCabMungeCopy);
    EXPECT_EQ(3, ASCabNumEntries(defaults));
    EXPECT_EQ(0x14, ASCabGetInt(defaults, "Permissions", 0));
    ASCab copiedNested = ASCabGetCab(defaults, "Nested");
    ASSERT_NE(nullptr, copiedNested);
    EXPECT_NE(nested, copiedNested) << "a copy, owned by its new cabinet";
    EXPECT_EQ(5, ASCabGetInt(copiedNested, "inner", 0));

    // Removes the keys that params holds, Permissions and Nested, leaving AcrobatVersion.
    // copiedNested belonged to defaults and must not be used after this.
    ASCabMunge(defaults, params, kASCabMungeRemove);
    EXPECT_EQ(1, ASCabNumEntries(defaults));
    ASCabMakeEmpty(params);
    EXPECT_EQ(0, ASCabNumEntries(params));
    ASCabDestroy(params);
    ASCabDestroy(defaults);

    const ASCabEntryRec bad[] = {{"x", kASValuePointer, 0, nullptr}, {nullptr, 0, 0, nullptr}};
    try {
        acrohost::HostFrame frame;
        ASCabFromEntryList(bad);
        ADD_FAILURE() << "a pointer entry was accepted";
    } catch (const acrohost::HostError& e) {
        EXPECT_EQ(acrohost::kErrBadParameter, e.Code());
    }
}

// The host knows a text as long as it lives; a destroyed one raises.
bool TextIsAlive(ASText text)
{
    // Only whether the call raises matters; its result is ignored.
    try {
        acrohost::HostFrame frame;
        ASTextIsEmpty(text);
        return true;
    } catch (const acrohost::HostError&) {
        return false;
    }
}

std::string Utf8(ASText text)
{
    // The copy belongs to the caller, so it is freed once the std::string holds its own bytes.
    ASUns8* bytes = ASTextGetUnicodeCopy(text, kUTF8);
    const std::string utf8(reinterpret_cast<const char*>(bytes));
    ASfree(bytes);
    return utf8;
}

TEST_F(CabServicesTest, TextsBelongToTheirCabinetAndDuplicatesCopyThem)
{
    ASCab cab = ASCabNew();
    ASText title = ASTextFromEncoded("Title", kASHostEncodingUTF8);
    ASCabPutText(cab, "Title", title);
    EXPECT_EQ(kASValueText, ASCabGetType(cab, "Title"));
    EXPECT_EQ(title, ASCabGetText(cab, "Title"));
    EXPECT_EQ(nullptr, ASCabGetText(cab, "Other"));

    ASCab copy = ASCabDup(cab);
    ASText copied = ASCabGetText(copy, "Title");
    EXPECT_NE(title, copied);
    EXPECT_EQ("Title", Utf8(copied));

    // Replaced or removed, the cabinet's text is destroyed; the copy's stays.
    ASCabPutText(cab, "Title", ASTextFromEncoded("Other", kASHostEncodingUTF8));
    EXPECT_FALSE(TextIsAlive(title));
    // Fetched before the removal, since afterwards the cabinet can no longer hand out the handle
    // to probe.
    ASText other = ASCabGetText(cab, "Title");
    ASCabPutText(cab, "Title", nullptr);
    EXPECT_FALSE(ASCabKnown(cab, "Title"));
    EXPECT_FALSE(TextIsAlive(other));
    ASCabDestroy(cab);
    EXPECT_TRUE(TextIsAlive(copied));
    ASCabDestroy(copy);
    EXPECT_FALSE(TextIsAlive(copied));
}

}  // namespace
