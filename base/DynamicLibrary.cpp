#include "base/DynamicLibrary.h"

#include "base/FileString.h"
#include "base/MessageCatalogue.h"

#include <dlfcn.h>

namespace vbs {

DynamicLibrary::~DynamicLibrary()
{
    if (mpHandle)
        dlclose(mpHandle);
    mpHandle = nullptr;
}

bool DynamicLibrary::Load(const StringBase<char>& path, bool addExtension)
{
    FileString target(path);
    if (addExtension)
        target.SetExtension("so");
    mPath = target;
    // An existing file goes to the loader by its real path; FileString::Resolve
    // throws FileException 1003 when that cannot be found.
    if (!target.empty() && target.IsFile())
        target.Resolve();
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
