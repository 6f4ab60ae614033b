#include "plugin/SaveEncryptedCommand.h"

#include "plugin/AcrobatHelper.h"
#include "plugin/Atoms.h"
#include "plugin/HostFrame.h"
#include "plugin/PlugIn.h"
#include "plugin/Resource.h"
#include "plugin/ScopedPathName.h"
#include "sdk/ASFiles.h"
#include "sdk/PIHeaders.h"

#include <limits>

namespace {

// Position of the item in a File menu without "Organizer": the end.
constexpr AVMenuIndex kEndOfMenu = 10000;

// Releases a host file, stream and memory on every way out.
struct HostResources {
    ASFile file = nullptr;
    ASStm stream = nullptr;
    char* bytes = nullptr;
    ~HostResources()
    {
        if (stream)
            ASStmClose(stream);
        if (file)
            ASFileClose(file);
        if (bytes)
            ASfree(bytes);
    }
};

// Reads the whole file at `path` into `held.bytes` (host memory) and answers
// its length; 0 when it cannot be opened, is empty or cannot be read
// completely.
ASTArraySize ReadWholeFile(ASPathName path, HostResources& held)
{
    if (ASFileSysOpenFile(nullptr, path, ASFILE_READ, &held.file) != 0 || !held.file) {
        held.file = nullptr;
        return 0;
    }
    const ASFilePos size = ASFileGetEOF(held.file);
    if (size <= 0 || size == std::numeric_limits<ASTArraySize>::max())
        return 0;
    held.bytes = static_cast<char*>(ASmalloc(static_cast<ASSize_t>(size) + 1));
    if (!held.bytes || ASFileRead(held.file, held.bytes, size) != size)
        return 0;
    return size;
}

}  // namespace

SaveEncryptedCommand::SaveEncryptedCommand(PlugIn& plugIn, AVMenubar& menubar, AVToolBar& toolbar)
    : mPlugIn(plugIn)
{
    if (AVMenu fileMenu = GetFileMenu(menubar)) {
        AVMenuItem organizer = AVMenubarAcquireMenuItemByName(menubar, "Organizer");
        const AVMenuIndex organizerIndex = AVMenuGetMenuItemIndex(fileMenu, organizer);

        Resource::GetStringForAdobe(gTitleText, 3);
        AVMenuItem item = AVMenuItemNew(gTitleText.c_str(), "VEXA:SaveEncPDF", nullptr, ASFalse, 0, 0,
                                        GetButton(), gExtensionID);
        ASText title = ASTextNew();
        ASTextSetUnicodeFormatted(title, reinterpret_cast<const ASUns8*>(gTitleText.c_str()), kUTF8, -1);
        AVMenuItemSetTitleAsASText(item, title);
        ASTextDestroy(title);
        InstallMenuItem(item);
        AVMenuAddMenuItem(fileMenu, item, organizerIndex == -1 ? kEndOfMenu : organizerIndex + 1);

        AVMenuRelease(fileMenu);
        if (organizer)
            AVMenuItemRelease(organizer);
    }

    AVToolButton endDialogGroup = AVToolBarGetButtonByName(toolbar, ASAtomFromString("endDialogGroup"));
    AVToolButton button = AVToolButtonNew(Atoms::VEXAPlimoPDF_save, GetButton(), ASTrue, ASFalse);
    AVToolBarAddButton(toolbar, button, ASTrue, endDialogGroup);
    InstallToolButton(button);
    Resource::GetStringForAdobe(gTitleText, 4);
    AVToolButtonSetHelpText(button, gTitleText.c_str());
}

void SaveEncryptedCommand::Execute()
{
    mPlugIn.SaveEncrypted();
}

ASBool SaveEncryptedCommand::IsEnabled()
{
    return AVAppGetActiveDoc() != nullptr ? ASTrue : ASFalse;
}

AVIcon SaveEncryptedCommand::GetButton()
{
    const vbs::StringBase<char> picture = AcrobatHelper::GetPluginBundlePath() + "PliMoSave.png";
    // Init has no host exception frame of its own: a picture that is missing,
    // unreadable or no picture at all must not refuse the whole plug-in.
    return CallInHostFrame<AVIcon>(nullptr, [&]() -> AVIcon {
        const ScopedPathName path(picture.c_str());
        HostResources held;
        const ASTArraySize length = ReadWholeFile(path.Get(), held);
        if (length == 0)
            return nullptr;
        held.stream = ASMemStmRdOpen(held.bytes, static_cast<ASUns32>(length));
        AVIconDataRec record{held.stream, kAVIconColorFormatRGBA};
        return AVAppCreateIconBundle(kAVIconDataFormatPNG, &record, 1);
    });
}
