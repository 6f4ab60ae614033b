/*
 * Holds the menus, menu items, tool buttons and icons of the host and of extensions, and places
 * them in one menubar and one toolbar. The stores own the objects, while the menubar, the item
 * lists and the toolbar refer to them by plain pointers. Handles are the objects' addresses, and
 * those passed in are looked up in the stores before use. Removing takes an object out of its
 * place but keeps it stored, so its handle stays valid and it can be added again. Reference counts
 * go up and down, but reaching zero deletes nothing.
 */
#include "host/av/Menus.h"

#include "host/av/ViewerErrors.h"
#include "host/core/Atoms.h"
#include "host/core/Extensions.h"
#include "host/core/HostError.h"

#include <algorithm>
#include <ostream>

namespace acrohost {

namespace {

// Compares addresses without following the handle, so even a stale or foreign pointer can be
// tested. The store of the expected type decides, which also turns away a handle of another kind.
template <typename T>
T* FindIn(const std::vector<std::unique_ptr<T>>& store, const void* handle)
{
    for (const auto& p : store) {
        if (p.get() == handle)
            return p.get();
    }
    return nullptr;
}

// Puts a backslash before quotes and backslashes, so a"b becomes "a\"b". Other characters, line
// breaks included, pass unchanged.
std::string Quoted(const std::string& text)
{
    std::string q = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            q += '\\';
        q += c;
    }
    return q + "\"";
}

// Submenus deeper than this are not searched or shown (a menu that holds
// itself would otherwise never end).
constexpr int kMaxMenuDepth = 8;

}  // namespace

Menus::Menus() = default;
Menus::~Menus() = default;

AVMenubar Menus::Menubar()
{
    // The address of a member serves as the handle: it is unique to this object and is compared,
    // not followed.
    return reinterpret_cast<AVMenubar>(&mMenubarTag);
}

AVToolBar Menus::ToolBar()
{
    return reinterpret_cast<AVToolBar>(&mToolBarTag);
}

void Menus::CheckMenubar(AVMenubar menubar)
{
    if (menubar != Menubar())
        Raise(kErrAVBadHandle, "menubar");
}

void Menus::CheckToolBar(AVToolBar toolBar)
{
    if (toolBar != ToolBar())
        Raise(kErrAVBadHandle, "toolbar");
}

MenuObject& Menus::Menu(AVMenu menu)
{
    MenuObject* m = FindIn(mMenuStore, menu);
    if (!m)
        Raise(kErrAVBadHandle, "menu");
    return *m;
}

MenuItemObject& Menus::Item(AVMenuItem item)
{
    MenuItemObject* i = FindIn(mItemStore, item);
    if (!i)
        Raise(kErrAVBadHandle, "menu item");
    return *i;
}

ToolButtonObject& Menus::Button(AVToolButton button)
{
    ToolButtonObject* b = FindIn(mButtonStore, button);
    if (!b)
        Raise(kErrAVBadHandle, "tool button");
    return *b;
}

// A null icon is accepted and means no picture; a non-null handle that is not in the store raises.
IconObject* Menus::Icon(AVIcon icon)
{
    if (!icon)
        return nullptr;
    IconObject* i = FindIn(mIconStore, icon);
    if (!i)
        Raise(kErrAVBadHandle, "icon");
    return i;
}

// The returned reference stays valid when the store grows, because the vector moves the owning
// pointers and not the menus themselves.
MenuObject& Menus::AddMenu(const std::string& name, const std::string& title)
{
    mMenuStore.push_back(std::make_unique<MenuObject>());
    MenuObject& menu = *mMenuStore.back();
    menu.name = name;
    menu.title = title;
    mMenubar.push_back(&menu);
    return menu;
}

// Appends the item and sets both links, the menu's list and the item's parent, which TakeOutOfMenu
// relies on. The same data pointer goes to both procedures.
MenuItemObject& Menus::AddHostItem(MenuObject& menu, const std::string& name, const std::string& title,
                                   AVExecuteProc execute, AVComputeEnabledProc computeEnabled, void* data)
{
    mItemStore.push_back(std::make_unique<MenuItemObject>());
    MenuItemObject& item = *mItemStore.back();
    item.name = name;
    item.title = title;
    item.execute = execute;
    item.executeData = data;
    item.computeEnabled = computeEnabled;
    item.computeEnabledData = data;
    item.parent = &menu;
    menu.items.push_back(&item);
    return item;
}

ToolButtonObject& Menus::AddHostButton(const std::string& name, bool separator, AVExecuteProc execute,
                                       AVComputeEnabledProc computeEnabled, void* data)
{
    mButtonStore.push_back(std::make_unique<ToolButtonObject>());
    ToolButtonObject& button = *mButtonStore.back();
    // Both forms of the name are needed: ButtonByName compares atoms, FindButton compares text.
    button.nameAtom = AtomFromString(name.c_str());
    button.name = name;
    button.separator = separator;
    button.execute = execute;
    button.executeData = data;
    button.computeEnabled = computeEnabled;
    button.computeEnabledData = data;
    button.inToolBar = true;
    mToolBar.push_back(&button);
    return button;
}

// Searches just the top level of the menubar, so a menu that hangs only under an item as its
// submenu is not found. Of two menus with one name, the first wins.
AVMenu Menus::AcquireMenu(const char* name)
{
    if (!name)
        Raise(kErrBadParameter, "menu name");
    for (MenuObject* m : mMenubar) {
        if (m->name == name) {
            ++m->refs;
            return reinterpret_cast<AVMenu>(m);
        }
    }
    return nullptr;
}

// Depth first: an item is tested before its submenu, and that submenu before the item's later
// siblings. Menus in the bar have depth 0 and depth 8 is still searched, so nine levels are
// covered.
MenuItemObject* Menus::FindItemIn(const MenuObject& menu, const std::string& name, int depth)
{
    if (depth > kMaxMenuDepth)
        return nullptr;
    for (MenuItemObject* item : menu.items) {
        if (item->name == name)
            return item;
        if (item->submenu) {
            if (MenuItemObject* found = FindItemIn(*item->submenu, name, depth + 1))
                return found;
        }
    }
    return nullptr;
}

MenuItemObject* Menus::FindItem(const std::string& name)
{
    for (MenuObject* m : mMenubar) {
        if (MenuItemObject* found = FindItemIn(*m, name, 0))
            return found;
    }
    return nullptr;
}

AVMenuItem Menus::AcquireItem(const char* name)
{
    if (!name)
        Raise(kErrBadParameter, "menu item name");
    MenuItemObject* item = FindItem(name);
    if (!item)
        return nullptr;
    ++item->refs;
    return reinterpret_cast<AVMenuItem>(item);
}

void Menus::ReleaseMenu(AVMenu menu)
{
    MenuObject& m = Menu(menu);
    // The count stops at zero, so surplus releases do no harm to it.
    if (m.refs > 0)
        --m.refs;
}

void Menus::ReleaseItem(AVMenuItem item)
{
    MenuItemObject& i = Item(item);
    if (i.refs > 0)
        --i.refs;
}

// Answers -1 for a null item and for one that is not directly in this menu; items of submenus do
// not count. The menu handle is checked first, so a bad one raises even when the item is null.
AVMenuIndex Menus::IndexOf(AVMenu menu, AVMenuItem item)
{
    MenuObject& m = Menu(menu);
    if (!item)
        return -1;
    MenuItemObject& i = Item(item);
    auto it = std::find(m.items.begin(), m.items.end(), &i);
    return it == m.items.end() ? -1 : static_cast<AVMenuIndex>(it - m.items.begin());
}

AVMenuItem Menus::AcquireItemAt(AVMenu menu, AVMenuIndex index)
{
    MenuObject& m = Menu(menu);
    if (index < 0 || static_cast<size_t>(index) >= m.items.size())
        return nullptr;
    MenuItemObject* item = m.items[static_cast<size_t>(index)];
    ++item->refs;
    return reinterpret_cast<AVMenuItem>(item);
}

// Clears both sides of the link between item and menu. An item that is in no menu is left as it
// is, so callers need not check first.
void Menus::TakeOutOfMenu(MenuItemObject& item)
{
    if (!item.parent)
        return;
    auto& items = item.parent->items;
    items.erase(std::remove(items.begin(), items.end(), &item), items.end());
    item.parent = nullptr;
}

void Menus::AddItem(AVMenu menu, AVMenuItem item, AVMenuIndex index)
{
    MenuObject& m = Menu(menu);
    MenuItemObject& i = Item(item);
    // An item sits in at most one menu, so adding it elsewhere moves it. Both handles are already
    // checked, so a bad one leaves the item where it was. The position is worked out after the
    // removal: moving an item within a menu of three reckons with the two that remain.
    TakeOutOfMenu(i);
    const size_t at = InsertPosition(index, m.items.size());
    m.items.insert(m.items.begin() + static_cast<long>(at), &i);
    i.parent = &m;
}

void Menus::RemoveItem(AVMenuItem item)
{
    TakeOutOfMenu(Item(item));
}

AVMenuItem Menus::NewItem(const char* title, const char* name, AVMenu submenu, bool longMenusOnly, char shortcut,
                          AVFlagBits16 flags, AVIcon icon, ASExtension owner)
{
    if (!name || !*name)
        Raise(kErrBadParameter, "a menu item needs a name");
    // The handles are resolved before anything is stored, so a bad one leaves no half-made item
    // behind.
    MenuObject* sub = submenu ? &Menu(submenu) : nullptr;
    IconObject* iconObject = Icon(icon);
    mItemStore.push_back(std::make_unique<MenuItemObject>());
    MenuItemObject& item = *mItemStore.back();
    item.name = name;
    item.title = title ? title : "";
    item.submenu = sub;
    item.longMenusOnly = longMenusOnly;
    item.shortcut = shortcut;
    item.flags = flags;
    item.icon = iconObject;
    item.owner = owner;
    // The owner is what the caller names, the creator is the extension acting at this moment;
    // RemoveItemsOf matches either one.
    item.creator = ActingExtension();
    // The caller holds the first reference. The item appears in no menu until AddItem places it.
    item.refs = 1;
    return reinterpret_cast<AVMenuItem>(&item);
}

// Looks through the toolbar and not the store, so a button that was made but not yet placed, or
// was removed, is not found.
AVToolButton Menus::ButtonByName(ASAtom name)
{
    for (ToolButtonObject* b : mToolBar) {
        if (b->nameAtom == name)
            return reinterpret_cast<AVToolButton>(b);
    }
    return nullptr;
}

ToolButtonObject* Menus::FindButton(const std::string& name)
{
    for (ToolButtonObject* b : mToolBar) {
        if (b->name == name)
            return b;
    }
    return nullptr;
}

void Menus::AddButton(AVToolButton button, bool before, AVToolButton other)
{
    ToolButtonObject& b = Button(button);
    ToolButtonObject* o = other ? &Button(other) : nullptr;
    // A button placed next to itself stays put. Without this test the removal below would lose the
    // reference point and the button would jump to one end of the bar.
    if (o == &b)
        return;
    // Taken out first, so a move leaves no second entry and the position found next is not upset
    // by the removal. With A B C, putting A after C leaves B C, then gives B C A.
    mToolBar.erase(std::remove(mToolBar.begin(), mToolBar.end(), &b), mToolBar.end());
    auto at = std::find(mToolBar.begin(), mToolBar.end(), o);
    // With no other button, or one that is not in the bar, the new place is the front for before
    // and the end for after.
    if (!o || at == mToolBar.end())
        at = before ? mToolBar.begin() : mToolBar.end();
    else if (!before)
        ++at;
    mToolBar.insert(at, &b);
    b.inToolBar = true;
}

void Menus::RemoveButton(AVToolButton button)
{
    ToolButtonObject& b = Button(button);
    mToolBar.erase(std::remove(mToolBar.begin(), mToolBar.end(), &b), mToolBar.end());
    b.inToolBar = false;
}

AVToolButton Menus::NewButton(ASAtom name, AVIcon icon, bool longOnly, bool separator)
{
    if (name == ASAtomNull)
        Raise(kErrBadParameter, "a tool button needs a name");
    IconObject* iconObject = Icon(icon);
    mButtonStore.push_back(std::make_unique<ToolButtonObject>());
    ToolButtonObject& b = *mButtonStore.back();
    b.nameAtom = name;
    b.name = AtomText(name);
    b.icon = iconObject;
    b.longOnly = longOnly;
    b.separator = separator;
    b.creator = ActingExtension();
    return reinterpret_cast<AVToolButton>(&b);
}

size_t Menus::RemoveItemsOf(ASExtension extension)
{
    size_t removed = 0;
    // Walks the store rather than the menus, so taking items out of their menus does not disturb
    // the loop. Items that are in no menu are not counted.
    for (auto& item : mItemStore) {
        if (item->parent && (item->owner == extension || item->creator == extension)) {
            TakeOutOfMenu(*item);
            ++removed;
        }
    }
    return removed;
}

size_t Menus::RemoveButtonsOf(ASExtension extension)
{
    size_t removed = 0;
    for (auto& button : mButtonStore) {
        // Buttons record no owner, so the creator alone decides.
        if (button->inToolBar && button->creator == extension) {
            RemoveButton(reinterpret_cast<AVToolButton>(button.get()));
            ++removed;
        }
    }
    return removed;
}

AVIcon Menus::NewIcon(AVIconDataFormat format, AVIconColorFormat colorFormat, const std::string& bytes)
{
    if (format != kAVIconDataFormatPNG)
        Raise(kErrAVBadIcon, "data format " + std::to_string(format) + " is not PNG (3)");
    auto icon = std::make_unique<IconObject>();
    // The size is read before the icon enters the store, so refused data leaves nothing there.
    if (!ReadPngSize(bytes, icon->width, icon->height))
        Raise(kErrAVBadIcon, "the data is no PNG picture");
    icon->dataFormat = format;
    icon->colorFormat = colorFormat;
    icon->bytes = bytes;
    mIconStore.push_back(std::move(icon));
    return reinterpret_cast<AVIcon>(mIconStore.back().get());
}

void Menus::PrintMenu(std::ostream& out, const MenuObject& menu, int depth) const
{
    // Two blanks for items of a menu in the bar, four for the next level, and so on.
    const std::string indent(static_cast<size_t>(2 * (depth + 1)), ' ');
    for (const MenuItemObject* item : menu.items) {
        out << indent << "item " << item->name << " " << Quoted(item->title) << " "
            << (IsEnabled(*item) ? "enabled" : "disabled");
        if (item->icon)
            out << " icon " << item->icon->width << "x" << item->icon->height;
        if (item->submenu)
            out << " submenu " << item->submenu->name;
        out << "\n";
        // At the depth limit the submenu's name is still printed above, but not its items. This
        // covers the same levels as FindItemIn and ends the output for a menu that contains
        // itself.
        if (item->submenu && depth < kMaxMenuDepth)
            PrintMenu(out, *item->submenu, depth + 1);
    }
}

void Menus::PrintMenus(std::ostream& out) const
{
    for (const MenuObject* menu : mMenubar) {
        out << "menu " << menu->name << " " << Quoted(menu->title) << "\n";
        PrintMenu(out, *menu, 0);
    }
}

void Menus::PrintToolBar(std::ostream& out) const
{
    for (const ToolButtonObject* b : mToolBar) {
        out << "button " << b->name;
        // A separator shows this word in place of an enabled state, which is not computed for it.
        if (b->separator)
            out << " separator";
        else
            out << " " << (IsEnabled(*b) ? "enabled" : "disabled");
        if (b->icon)
            out << " icon " << b->icon->width << "x" << b->icon->height;
        if (!b->helpText.empty())
            out << " help " << Quoted(b->helpText);
        out << "\n";
    }
}

}  // namespace acrohost
