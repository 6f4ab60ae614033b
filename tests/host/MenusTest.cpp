/*
 * Exercises the menus, tool bar and icons of Menus, with each test starting from a Menus of its
 * own. Order is checked as text: two helpers turn a menu or the printed tool bar into one string
 * of names, so an expectation such as "A N B" states contents and order at once. The placement
 * tests run over tables of positions; the others cover moving an item, unknown names and handles,
 * disabled entries and PNG icons. The tests share one piece of state, a run counter, which its
 * user sets to zero first.
 */
#include "host/av/Menus.h"

#include "host/core/Atoms.h"
#include "host/core/HostError.h"

#include <gtest/gtest.h>

#include <sstream>

namespace acrohost {
namespace {

std::string Names(Menus& menus, AVMenu menu)
{
    std::string names;
    for (const MenuItemObject* item : menus.Menu(menu).items)
        names += (names.empty() ? "" : " ") + item->name;
    return names;
}

// Reads the order back from the printed form: the second word of each line is taken as the
// button's name. A change of that line format therefore breaks the placement tests even when the
// placement is right.
std::string ToolBarNames(Menus& menus)
{
    std::ostringstream out;
    menus.PrintToolBar(out);
    std::string names, line;
    std::istringstream lines(out.str());
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word, name;
        words >> word >> name;
        names += (names.empty() ? "" : " ") + name;
    }
    return names;
}

struct IndexCase {
    AVMenuIndex index;
    const char* order;
};

// GoogleTest finds this overload by argument-dependent lookup and uses its text to show the
// parameter.
void PrintTo(const IndexCase& c, std::ostream* os)
{
    *os << "index " << c.index;
}

class MenuIndex : public testing::TestWithParam<IndexCase> {};

TEST_P(MenuIndex, NewItemGoesWhereItsIndexSays)
{
    Menus menus;
    MenuObject& file = menus.AddMenu("File", "File");
    menus.AddHostItem(file, "A", "A", nullptr, nullptr, nullptr);
    menus.AddHostItem(file, "B", "B", nullptr, nullptr, nullptr);
    AVMenu menu = menus.AcquireMenu("File");
    AVMenuItem item = menus.NewItem("New", "N", nullptr, false, 0, 0, nullptr, nullptr);
    menus.AddItem(menu, item, GetParam().index);
    EXPECT_EQ(Names(menus, menu), GetParam().order);
    // Each name is one letter followed by a space, so text offset p is item p / 2: in "A N B" the
    // N is at offset 2, index 1. Longer names in the table would break this.
    EXPECT_EQ(menus.IndexOf(menu, item), static_cast<AVMenuIndex>(std::string(GetParam().order).find('N') / 2));
}

// An index past the end and a negative one both append: 10000 and -1 give the same order as 2, the
// number of items already there.
INSTANTIATE_TEST_SUITE_P(Indexes, MenuIndex,
                         testing::Values(IndexCase{0, "N A B"}, IndexCase{1, "A N B"}, IndexCase{2, "A B N"},
                                         IndexCase{10000, "A B N"}, IndexCase{-1, "A B N"}),
                         ([](const auto& info) {
                             static const char* const kNames[] = {"First", "Middle", "Last", "PastEnd",
                                 "Negative"};
                             // The names run parallel to the values above; a value added without
                             // one still gets a unique name from its number.
                             return info.index < std::size(kNames) ? std::string(kNames[info.index])
                                                                    : "Case" + std::to_string(info.index);
                         }));

TEST(Menus, AddingAnItemAgainMovesIt)
{
    Menus menus;
    MenuObject& file = menus.AddMenu("File", "File");
    MenuObject& other = menus.AddMenu("Other", "Other");
    menus.AddHostItem(file, "A", "A", nullptr, nullptr, nullptr);
    AVMenu fileMenu = menus.AcquireMenu("File");
    AVMenu otherMenu = menus.AcquireMenu("Other");
    AVMenuItem item = menus.NewItem("X", "X", nullptr, false, 0, 0, nullptr, nullptr);
    menus.AddItem(fileMenu, item, 0);
    menus.AddItem(otherMenu, item, 0);
    EXPECT_EQ(Names(menus, fileMenu), "A");
    EXPECT_EQ(Names(menus, otherMenu), "X");
    // Compares addresses, so a move that made a copy of the item would fail.
    EXPECT_EQ(&menus.Item(menus.AcquireItem("X")), &menus.Item(item));
    EXPECT_EQ(menus.IndexOf(fileMenu, item), -1);
    (void)other;
}

TEST(Menus, UnknownNamesAndHandles)
{
    Menus menus;
    menus.AddMenu("File", "File");
    EXPECT_EQ(menus.AcquireMenu("Edit"), nullptr);
    EXPECT_EQ(menus.AcquireItem("Nothing"), nullptr);
    // The address of a local variable is a handle that Menus did not give out. Such a handle
    // raises HostError, while an unknown name just answers null.
    int stranger = 0;
    EXPECT_THROW(menus.Menu(reinterpret_cast<AVMenu>(&stranger)), HostError);
    EXPECT_THROW(menus.Item(reinterpret_cast<AVMenuItem>(&stranger)), HostError);
    EXPECT_THROW(menus.CheckMenubar(reinterpret_cast<AVMenubar>(&stranger)), HostError);
}

struct ButtonCase {
    bool before;
    const char* reference;  // null: no reference button
    const char* order;
};

void PrintTo(const ButtonCase& c, std::ostream* os)
{
    *os << (c.before ? "before " : "after ") << (c.reference ? c.reference : "nothing");
}

class ToolBarPlace : public testing::TestWithParam<ButtonCase> {};

TEST_P(ToolBarPlace, NewButtonGoesBeforeOrAfterItsReference)
{
    Menus menus;
    menus.AddHostButton("Open", false, nullptr, nullptr, nullptr);
    menus.AddHostButton("endDialogGroup", true, nullptr, nullptr, nullptr);
    menus.AddHostButton("Find", false, nullptr, nullptr, nullptr);
    const ButtonCase& c = GetParam();
    // Without a reference, before means the start of the bar and after means its end, as the last
    // two cases show.
    AVToolButton reference = c.reference ? menus.ButtonByName(AtomFromString(c.reference)) : nullptr;
    AVToolButton button = menus.NewButton(AtomFromString("New"), nullptr, true, false);
    menus.AddButton(button, c.before, reference);
    EXPECT_EQ(ToolBarNames(menus), c.order);
}

INSTANTIATE_TEST_SUITE_P(Places, ToolBarPlace,
                         testing::Values(ButtonCase{true, "endDialogGroup", "Open New endDialogGroup Find"},
                                         ButtonCase{false, "endDialogGroup", "Open endDialogGroup New Find"},
                                         ButtonCase{false, "Find", "Open endDialogGroup Find New"},
                                         ButtonCase{true, nullptr, "New Open endDialogGroup Find"},
                                         ButtonCase{false, nullptr, "Open endDialogGroup Find New"}),
                         ([](const auto& info) {
                             static const char* const kNames[] = {"BeforeGroup", "AfterGroup", "AfterFind",
                                 "AtStart", "AtEnd"};
                             return info.index < std::size(kNames) ? std::string(kNames[info.index])
                                                                    : "Case" + std::to_string(info.index);
                         }));

ASBool Never(void*)
{
    return ASFalse;
}

// Count is a plain function without state of its own, so it counts here.
int gRuns = 0;
void Count(void*)
{
    ++gRuns;
}

TEST(Menus, DisabledEntriesDoNotRun)
{
    Menus menus;
    MenuObject& file = menus.AddMenu("File", "File");
    MenuItemObject& off = menus.AddHostItem(file, "Off", "Off", &Count, &Never, nullptr);
    MenuItemObject& on = menus.AddHostItem(file, "On", "On", &Count, nullptr, nullptr);
    gRuns = 0;
    EXPECT_FALSE(Menus::IsEnabled(off));
    // A refused entry answers false and its procedure is not called, so the single run counted at
    // the end belongs to the other entry, which has no enable procedure and counts as enabled.
    EXPECT_FALSE(Menus::Execute(off));
    EXPECT_TRUE(Menus::IsEnabled(on));
    EXPECT_TRUE(Menus::Execute(on));
    EXPECT_EQ(gRuns, 1);
}

TEST(Menus, IconsArePngPictures)
{
    Menus menus;
    // The start of a PNG file: signature, IHDR length and type, then width 0x18 = 24 and height
    // 0x10 = 16 as big-endian numbers. The explicit length 24 is needed because a plain C string
    // would end at the first zero byte.
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x18\0\0\0\x10", 24);
    AVIcon icon = menus.NewIcon(kAVIconDataFormatPNG, 0, png);
    ASSERT_NE(menus.Icon(icon), nullptr);
    EXPECT_EQ(menus.Icon(icon)->width, 24u);
    EXPECT_EQ(menus.Icon(icon)->height, 16u);
    // This text is longer than 24 bytes, so the refusal rests on the signature and not on the
    // length.
    EXPECT_THROW(menus.NewIcon(kAVIconDataFormatPNG, 0, "GIF89a and more bytes than that"), HostError);
    EXPECT_THROW(menus.NewIcon(1, 0, png), HostError);
    // Twenty bytes hold the width but end before the height.
    EXPECT_THROW(menus.NewIcon(kAVIconDataFormatPNG, 0, png.substr(0, 20)), HostError);
}

}  // namespace
}  // namespace acrohost
