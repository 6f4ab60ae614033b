/*
 * Records the first module object as the global instance and gives the library one entry each for
 * start-up and shut-down.
 */
#include "base/StartUp.h"

#include "base/AutoInit.h"
#include "base/Exception.h"
#include "base/MessageCatalogue.h"
#include "base/Process.h"
#include "base/Singleton.h"

namespace vbs {

namespace {

StartUp* gpInstance = nullptr;

}  // namespace

StartUp::StartUp(const char* shortCode, const char* name) : mpName(new StringBase<char>(name))
{
    if (!gpInstance)
        gpInstance = this;
    Exception::SetMessagePrefix(shortCode);
}

StartUp::~StartUp()
{
    mpName.reset();
    if (gpInstance == this)
        gpInstance = nullptr;
}

void StartUp::GetLanguageSuffix(StringBase<char>& suffix) const
{
    suffix = LanguageSuffix(GetSystemLanguage());
}

StartUp* StartUp::GetInstance()
{
    return gpInstance;
}

bool StartUp::RunAutoInits()
{
    AutoInitBase::InitAll();
    return true;
}

void StartUp::ShutDown()
{
    // Exit calls come first, while the singletons they may use still exist; the process record
    // goes last.
    AutoInitBase::ExitAll();
    Singleton::DeleteAll();
    Process::ReleaseCurrent();
}

}  // namespace vbs
