// The objects behind the viewer's handles (AVMenu, AVMenuItem, AVToolButton,
// AVIcon, AVCursor, AVDoc, AVCommand). The viewer owns them all and frees
// them only when it ends, so a stale handle is recognised, never reused.
#ifndef HOST_AV_VIEWEROBJECTS_H
#define HOST_AV_VIEWEROBJECTS_H

#include "sdk/AVTypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace acrohost {

struct MenuObject;
struct IconObject;

struct MenuItemObject {
    std::string name;              // language-independent name
    std::string title;             // UTF-8
    MenuObject* submenu = nullptr;
    bool longMenusOnly = false;
    char shortcut = 0;
    AVFlagBits16 flags = 0;
    IconObject* icon = nullptr;
    ASExtension owner = nullptr;   // null for the host's own items
    ASExtension creator = nullptr; // the extension whose step made it; null: the host
    AVExecuteProc execute = nullptr;
    void* executeData = nullptr;
    AVComputeEnabledProc computeEnabled = nullptr;
    void* computeEnabledData = nullptr;
    MenuObject* parent = nullptr;  // the menu that holds it
    int refs = 0;                  // references handed out and not released
};

struct MenuObject {
    std::string name;
    std::string title;
    std::vector<MenuItemObject*> items;
    int refs = 0;
};

struct ToolButtonObject {
    ASAtom nameAtom = ASAtomNull;
    std::string name;
    IconObject* icon = nullptr;
    bool longOnly = false;
    bool separator = false;
    std::string helpText;          // UTF-8
    AVExecuteProc execute = nullptr;
    void* executeData = nullptr;
    AVComputeEnabledProc computeEnabled = nullptr;
    void* computeEnabledData = nullptr;
    bool inToolBar = false;
    ASExtension creator = nullptr; // the extension whose step made it; null: the host
};

struct IconObject {
    AVIconDataFormat dataFormat = 0;
    AVIconColorFormat colorFormat = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    std::string bytes;             // the PNG file
};

struct CursorObject {
    ASInt32 id = 0;                // the standard cursor's number; 0 the arrow
};

struct ViewObject {
    PDDoc doc = nullptr;
    std::string path;              // the document's file when the view opened
    bool open = true;
    bool closing = false;          // its did-close notification is under way
};

struct CommandHandlerObject;

struct CommandObject {
    ASAtom name = ASAtomNull;
    CommandHandlerObject* handler = nullptr;
    ASCab ownParams = nullptr;     // kept when the handler has no parameter procedures
    std::map<std::string, ASCab> cabs;
    PDDoc doc = nullptr;           // during a batch run
    ViewObject* view = nullptr;
    bool inRun = false;
    AVCommandUIPolicy uiPolicy = kAVCommandUIInteractive;
    bool global = false;
    bool destroyed = false;
};

struct CommandHandlerObject {
    ASAtom name = ASAtomNull;
    AVCommandHandlerRec rec{};     // a copy of the registered record
    bool active = true;            // false after terminate
    ASExtension creator = nullptr; // the extension whose step registered it
};

// Reads width and height of a PNG file (signature and IHDR). Answers false
// when the bytes are no PNG file.
bool ReadPngSize(const std::string& bytes, uint32_t& width, uint32_t& height);

// The position at which an index puts a new entry into a list of `count`
// entries: below 0 or past the end appends.
size_t InsertPosition(long index, size_t count);

}  // namespace acrohost

#endif  // HOST_AV_VIEWEROBJECTS_H
