#include "plugin/ThisModule.h"

#include "base/Exception.h"
#include "base/FileString.h"
#include "base/MessageCatalogue.h"

ThisModule::ThisModule() : vbs::Module("VX", "PlimoPdf") {}

ThisModule::~ThisModule() = default;

bool ThisModule::OnInit()
{
    try {
        vbs::LoadLanguageModule(*this, GetModuleFile().c_str());
    } catch (const vbs::Exception&) {
        // No language module for the system language: the built-in texts stay.
    }
    return true;
}

bool ThisModule::OnExit()
{
    return true;
}
