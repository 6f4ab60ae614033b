#include "base/MessageCatalogue.h"

#include "base/DynamicLibrary.h"
#include "base/Exception.h"
#include "base/FileString.h"
#include "base/Process.h"
#include "base/StartUp.h"

#include <dlfcn.h>

namespace vbs {

namespace {

// The folder (with a closing "/") of the image that holds `address`: the
// plug-in's library for its module object, the program for a program's.
// Empty when neither can be found (never the current folder).
StringBase<char> ImageFolderOf(const void* address)
{
    Dl_info info{};
    const StringBase<char> image = dladdr(address, &info) != 0 && info.dli_fname && info.dli_fname[0] == '/'
                                       ? StringBase<char>(info.dli_fname)
                                       : StringBase<char>(GetProgramName());
    if (image.empty() || image[0] != '/')
        return StringBase<char>();
    return FileString::GetDirectory(image) + "/";
}

}  // namespace

void LoadLanguageModule(StartUp& startUp, const char* defaultFile)
{
    DynamicLibrary& library = startUp.GetLanguageLibrary();
    if (library.IsLoaded())
        library.Unload();

    StringBase<char> suffix;
    startUp.GetLanguageSuffix(suffix);
    if (suffix.empty())
        return;

    FileString file = startUp.GetModuleFile();
    if (file.empty())
        file = FileString(defaultFile);
    // A relative module file is taken beside the module's own image, never
    // from the current folder: task files arrive there, and whoever can write
    // there must not get code run.
    const StringBase<char>& empty = StringBase<char>::GetEmptyString();
    if (!file.empty() && file[0] != '/' && file[0] != '~') {
        const StringBase<char> folder = ImageFolderOf(&startUp);
        if (folder.empty())
            throw Exception(1131, empty, empty, empty, empty);
        file = FileString(folder + file);
    }
    file.SetExtension("l" + suffix);

    if (!library.Load(file.GetAbsolute(), false))
        throw Exception(1131, empty, empty, empty, empty);
    library.LoadStrings();
}

}  // namespace vbs
