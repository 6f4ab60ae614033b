/*
 * Checks the conversions that ProfilingImpl adds on top of stored strings, mostly through a
 * ProfilingIni object held in memory. Bytes are stored as hexadecimal text, a version as a padded
 * string that also names a level, and lists as separated numbers. Several output variables start
 * with marker values, so the tests can tell "not set" from "set to zero".
 */
#include "base/settings/ProfilingImpl.h"

#include "base/Exception.h"
#include "base/settings/ProfilingIni.h"

#include "SettingsTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using settingstest::S;
using vbs::StringBase;

TEST(ProfilingImplBytes, HexadecimalRoundTrip)
{
    vbs::ProfilingIni ini;
    const unsigned char bytes[] = {0x00, 0x0F, 0xA5, 0xFF};
    ini.WriteBytes(S("b"), bytes, sizeof bytes);
    StringBase<char> text;
    ini.ReadString(S("b"), text);
    EXPECT_EQ(text, "000FA5FF");

    unsigned char buffer[8] = {};
    std::size_t count = 99;
    ini.ReadBytes(S("b"), buffer, sizeof buffer, &count);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(std::vector<unsigned char>(buffer, buffer + 4), std::vector<unsigned char>(bytes, bytes + 4));

    // No bytes are stored as an empty text, which reads back as a count of 0, not as an error.
    ini.WriteBytes(S("none"), bytes, 0);
    ini.ReadString(S("none"), text);
    EXPECT_EQ(text, "");
    count = 99;
    ini.ReadBytes(S("none"), buffer, sizeof buffer, &count);
    EXPECT_EQ(count, 0u);
}

TEST(ProfilingImplBytes, ReadingCases)
{
    vbs::ProfilingIni ini;
    // The count is the size of the stored value, not the number of bytes copied: 01020304 read
    // into two bytes reports 4. Digits are checked only as far as the buffer reaches, so ABC fails
    // with room for four bytes but gives AB and a count of 1 with room for one.
    const struct {
        const char* name;
        const char* stored;
        std::size_t size;
        std::vector<unsigned char> bytes;
        std::size_t count;
        bool fails;
    } cases[] = {
        {"lower-case digits", "a5ff", 4, {0xA5, 0xFF}, 2, false},
        {"buffer smaller than the value", "01020304", 2, {0x01, 0x02}, 4, false},
        {"odd length", "ABC", 4, {0xAB}, 0, true},
        {"odd length beyond the buffer", "ABC", 1, {0xAB}, 1, false},
        {"not a digit", "01zz02", 4, {0x01}, 0, true},
        {"high byte", "0\xE9", 4, {}, 0, true},
    };
    for (const auto& c : cases) {
        ini.WriteString(S("k"), S(c.stored));
        unsigned char buffer[8] = {};
        std::size_t count = 77;
        std::int64_t code = 0;
        StringBase<char> parameter2;
        try {
            ini.ReadBytes(S("k"), buffer, c.size, &count);
        } catch (const vbs::Exception& e) {
            code = e.GetCode();
            parameter2 = e.GetParameter(2);
            EXPECT_EQ(e.GetParameter(1), "k") << c.name;
        }
        EXPECT_EQ(code, c.fails ? 1142 : 0) << c.name;
        if (c.fails) {
            EXPECT_EQ(count, 77u) << c.name << ": the count is not set";
        } else {
            EXPECT_EQ(count, c.count) << c.name;
        }
        // Bytes converted before the error stay in the buffer, such as 01 from 01zz02.
        EXPECT_EQ(std::vector<unsigned char>(buffer, buffer + c.bytes.size()), c.bytes) << c.name;
    }
}

TEST(ProfilingImplVersion, VersionTexts)
{
    vbs::ProfilingIni ini;
    EXPECT_EQ(ini.GetVersionLevel(), "CurrentVersion");
    EXPECT_EQ(ini.GetVersion(), "");
    ini.SetVersion(1, 5);
    // Both parts are padded to at least two digits; longer ones like 115 are not cut.
    EXPECT_EQ(ini.GetVersion(), "01.05");
    EXPECT_EQ(ini.GetVersionLevel(), "01.05");
    ini.SetVersion(11, 115);
    EXPECT_EQ(ini.GetVersion(), "11.115");
}

TEST(ProfilingImplLists, ParsesListTexts)
{
    // Comma and semicolon both separate. An empty element ends the list, so 1,,2 gives only 1,
    // while an element without digits counts as 0.
    const struct {
        const char* text;
        vbs::Int64List ints;
    } cases[] = {
        {"", {}},
        {"1,2;3", {1, 2, 3}},
        {"1,,2", {1}},
        {",1", {}},
        {"x,-4, 7z", {0, -4, 7}},
        {"1,", {1}},
    };
    for (const auto& c : cases) {
        // The old entry has to disappear, which shows that the list is replaced and not extended.
        vbs::Int64List ints{42};
        vbs::ProfilingImpl::ParseIntList(S(c.text), ints);
        EXPECT_EQ(ints, c.ints) << c.text;
    }
    vbs::UInt64List uints;
    vbs::ProfilingImpl::ParseUIntList(S("18446744073709551615;0"), uints);
    EXPECT_EQ(uints, (vbs::UInt64List{18446744073709551615ull, 0}));
}
