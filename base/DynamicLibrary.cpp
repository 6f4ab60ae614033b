#include "base/DynamicLibrary.h"

#include "base/Exception.h"
#include "base/MessageCatalogue.h"
#include "base/ProgramName.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>

namespace vbs {

DynamicLibrary::~DynamicLibrary()
{
    if (mpHandle)
        dlclose(mpHandle);
    mpHandle = nullptr;
}

bool DynamicLibrary::Load(const StringBase<char>& path, bool addExtension)
{
    mPath = addExtension ? ReplaceExtensionOfPath(path, "so") : path;
    StringBase<char> target = mPath;
    struct stat info;
    if (!target.empty() && stat(target.c_str(), &info) == 0 &&
        (S_ISREG(info.st_mode) || S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))) {
        char* real = realpath(target.c_str(), nullptr);
        if (!real)
            throw Exception(1003, target);
        target = real;
        std::free(real);
    }
    mpHandle = dlopen(target.empty() ? nullptr : target.c_str(), RTLD_LAZY | RTLD_GLOBAL);
    if (target.empty() && mpHandle) {
        // An empty path would open the main program; that is no library.
        dlclose(mpHandle);
        mpHandle = nullptr;
    }
    return mpHandle != nullptr;
}

void DynamicLibrary::Unload()
{
    if (mpHandle && dlclose(mpHandle) == 0)
        mpHandle = nullptr;
}

void* DynamicLibrary::GetSymbol(const StringBase<char>& name) const
{
    if (!mpHandle)
        return nullptr;
    return dlsym(mpHandle, name.c_str());
}

void DynamicLibrary::LoadStrings()
{
    using GetStringsFunction = const MessageTable* (*)();
    void* symbol = GetSymbol("GetStrings");
    if (!symbol)
        return;
    const MessageTable* table = reinterpret_cast<GetStringsFunction>(symbol)();
    if (table)
        RegisterMessageTable(table);
}

}  // namespace vbs
