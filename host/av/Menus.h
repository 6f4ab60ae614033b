// The host's menubar, toolbar and icons: the menus with their items, the tool
// buttons, and the procedures behind them.
#ifndef HOST_AV_MENUS_H
#define HOST_AV_MENUS_H

#include "host/av/ViewerObjects.h"
#include "sdk/AVTypes.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace acrohost {

class Menus {
public:
    // An empty menubar and toolbar; the host adds its own entries with the
    // Add... calls below.
    Menus();
    ~Menus();
    Menus(const Menus&) = delete;
    Menus& operator=(const Menus&) = delete;

    AVMenubar Menubar();
    AVToolBar ToolBar();

    // ---- Handles: each raises kErrAVBadHandle for one the host does not know.
    MenuObject& Menu(AVMenu menu);
    MenuItemObject& Item(AVMenuItem item);
    ToolButtonObject& Button(AVToolButton button);
    // Null for a null icon.
    IconObject* Icon(AVIcon icon);
    void CheckMenubar(AVMenubar menubar);
    void CheckToolBar(AVToolBar toolBar);

    // ---- The host's own menus, items and buttons (set-up).
    MenuObject& AddMenu(const std::string& name, const std::string& title);
    MenuItemObject& AddHostItem(MenuObject& menu, const std::string& name, const std::string& title,
                                AVExecuteProc execute, AVComputeEnabledProc computeEnabled, void* data);
    ToolButtonObject& AddHostButton(const std::string& name, bool separator, AVExecuteProc execute,
                                    AVComputeEnabledProc computeEnabled, void* data);

    // ---- Menus and items.
    // Null when there is no menu (or item, in any menu) of that name;
    // otherwise the caller holds one more reference.
    AVMenu AcquireMenu(const char* name);
    AVMenuItem AcquireItem(const char* name);
    void ReleaseMenu(AVMenu menu);
    void ReleaseItem(AVMenuItem item);
    AVMenuIndex IndexOf(AVMenu menu, AVMenuItem item);
    AVMenuItem AcquireItemAt(AVMenu menu, AVMenuIndex index);
    // Puts the item into the menu at the index (see InsertPosition); an item
    // in another menu moves.
    void AddItem(AVMenu menu, AVMenuItem item, AVMenuIndex index);
    void RemoveItem(AVMenuItem item);
    AVMenuItem NewItem(const char* title, const char* name, AVMenu submenu, bool longMenusOnly, char shortcut,
                       AVFlagBits16 flags, AVIcon icon, ASExtension owner);

    // For a menu item or a tool button: the compute-enabled procedure's
    // answer, true without one.
    template <typename Entry>
    static bool IsEnabled(const Entry& entry)
    {
        return entry.computeEnabled == nullptr || entry.computeEnabled(entry.computeEnabledData) != ASFalse;
    }
    // Calls the execute procedure when there is one and the entry is
    // enabled; answers whether it ran.
    template <typename Entry>
    static bool Execute(const Entry& entry)
    {
        if (!entry.execute || !IsEnabled(entry))
            return false;
        entry.execute(entry.executeData);
        return true;
    }

    // ---- Tool buttons.
    AVToolButton ButtonByName(ASAtom name);
    // Before or after the other button; without it in the toolbar, at the
    // start (before) or the end (after).
    void AddButton(AVToolButton button, bool before, AVToolButton other);
    void RemoveButton(AVToolButton button);
    AVToolButton NewButton(ASAtom name, AVIcon icon, bool longOnly, bool separator);

    // ---- Taking out a refused plug-in: its menu items (owned or made by it)
    // leave their menus and its tool buttons the toolbar. Answers how many
    // items and buttons went.
    size_t RemoveItemsOf(ASExtension extension);
    size_t RemoveButtonsOf(ASExtension extension);

    // ---- Icons: a PNG picture; raises kErrAVBadIcon for another format or
    // bytes that are no PNG file.
    AVIcon NewIcon(AVIconDataFormat format, AVIconColorFormat colorFormat, const std::string& bytes);

    // ---- For the script: lookups by name in the menus (with submenus) and
    // the toolbar; null when there is none.
    MenuItemObject* FindItem(const std::string& name);
    ToolButtonObject* FindButton(const std::string& name);
    // One line a menu and one an item ("menu NAME "TITLE"", "  item NAME
    // "TITLE" enabled|disabled ..."), and one line a tool button.
    void PrintMenus(std::ostream& out) const;
    void PrintToolBar(std::ostream& out) const;

private:
    void PrintMenu(std::ostream& out, const MenuObject& menu, int depth) const;
    MenuItemObject* FindItemIn(const MenuObject& menu, const std::string& name, int depth);
    void TakeOutOfMenu(MenuItemObject& item);

    std::vector<std::unique_ptr<MenuObject>> mMenuStore;
    std::vector<std::unique_ptr<MenuItemObject>> mItemStore;
    std::vector<std::unique_ptr<ToolButtonObject>> mButtonStore;
    std::vector<std::unique_ptr<IconObject>> mIconStore;
    std::vector<MenuObject*> mMenubar;        // top-level menus in order
    std::vector<ToolButtonObject*> mToolBar;  // buttons in order
    int mMenubarTag = 0;                      // the menubar's and toolbar's handles point here
    int mToolBarTag = 0;
};

}  // namespace acrohost

#endif  // HOST_AV_MENUS_H
