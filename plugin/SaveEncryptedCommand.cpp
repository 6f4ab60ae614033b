#include "plugin/SaveEncryptedCommand.h"

#include "base/FileDescriptor.h"
#include "plugin/AcrobatHelper.h"
#include "plugin/Atoms.h"
#include "plugin/HostFrame.h"
#include "plugin/PlugIn.h"
#include "plugin/Resource.h"
#include "sdk/PIHeaders.h"

#include <cstddef>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Position of the item in a File menu without "Organizer": the end.
constexpr AVMenuIndex kEndOfMenu = 10000;

// Releases a host stream and memory on every way out.
struct HostResources {
    ASStm stream = nullptr;
    char* bytes = nullptr;
    ~HostResources()
    {
        if (stream)
            ASStmClose(stream);
        if (bytes)
            ASfree(bytes);
    }
};

// Reads the whole regular file at `path` into `held.bytes` (host memory) and
// answers its length; 0 when it cannot be opened, is no regular file (a FIFO
// or a device would block or never end), is empty or cannot be read
// completely. The open does not wait for a writer.
ASTArraySize ReadWholeFile(const char* path, HostResources& held)
{
    const vbs::FileDescriptor file(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat st;
    if (!file.IsOpen() || ::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    if (st.st_size <= 0 || st.st_size >= std::numeric_limits<ASTArraySize>::max())
        return 0;
    const auto size = static_cast<std::size_t>(st.st_size);
    held.bytes = static_cast<char*>(ASmalloc(static_cast<ASSize_t>(size) + 1));
    if (!held.bytes || vbs::ReadUpTo(file.Get(), held.bytes, size) != static_cast<ssize_t>(size))
        return 0;
    return static_cast<ASTArraySize>(size);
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
        HostResources held;
        const ASTArraySize length = ReadWholeFile(picture.c_str(), held);
        if (length == 0)
            return nullptr;
        held.stream = ASMemStmRdOpen(held.bytes, static_cast<ASUns32>(length));
        AVIconDataRec record{held.stream, kAVIconColorFormatRGBA};
        return AVAppCreateIconBundle(kAVIconDataFormatPNG, &record, 1);
    });
}
