/*
 * Ties one module object to the life of the process: its constructor makes it current,
 * StartUpGuard initialises it, and an exit handler calls OnExit on the module that is current by
 * then.
 */
#include "base/StartUp.h"

#include "base/AutoInit.h"
#include "base/FileString.h"

#include <cstdlib>

namespace vbs {

namespace {

Module* gpCurrentModule = nullptr;
bool gExitHookRegistered = false;

// Runs at process exit before the module's destructor (registered after it).
void RunExitHook()
{
    if (Module* module = Module::GetCurrent())
        module->OnExit();
}

}  // namespace

Module::Module(const char* shortCode, const char* name) : StartUp(shortCode, name)
{
    gpCurrentModule = this;
}

Module::~Module()
{
    // A module constructed later may have taken over and must stay current.
    if (gpCurrentModule == this)
        gpCurrentModule = nullptr;
}

FileString Module::GetModuleFile() const
{
    return FileString("vbs");
}

bool Module::OnInit()
{
    return RunAutoInits();
}

bool Module::OnExit()
{
    ShutDown();
    return true;
}

Module* Module::GetCurrent()
{
    return gpCurrentModule;
}

StartUpGuard::StartUpGuard(StartUp& module)
{
    AutoInitBase::InitAll();
    if (!module.OnInit())
        module.OnExit();
    // Further guards share one handler, so OnExit is not called once per guard at exit.
    if (!gExitHookRegistered) {
        gExitHookRegistered = true;
        std::atexit(&RunExitHook);
    }
}

}  // namespace vbs
