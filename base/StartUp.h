// Module objects and their start-up. Every program or plug-in built on the
// library has one static object of a class derived from vbs::Module, and a
// static vbs::StartUpGuard constructed right after it:
//
//     static MyModule ThisModule;                 // Module("VX", "PlimoPdf")
//     static vbs::StartUpGuard ThisGuard(ThisModule);
//
// The guard runs the auto-init objects registered so far and the module's
// OnInit, and arranges OnExit of the current module at process exit.
#ifndef BASE_STARTUP_H
#define BASE_STARTUP_H

#include "base/DynamicLibrary.h"
#include "base/StringBase.h"

#include <memory>

namespace vbs {

class FileString;

class StartUp {
public:
    // Copies the name; the first StartUp constructed becomes the global
    // instance. Passes the short code to Exception::SetMessagePrefix (so the
    // last one constructed sets the prefix).
    StartUp(const char* shortCode, const char* name);
    // Clears the global instance when it is this object; closes the language
    // library.
    virtual ~StartUp();
    StartUp(const StartUp&) = delete;
    StartUp& operator=(const StartUp&) = delete;

    // The base file name of the module's language modules.
    virtual FileString GetModuleFile() const = 0;
    // The two-letter suffix of the system language ("Us", "De", ...), or
    // empty when the language has none.
    virtual void GetLanguageSuffix(StringBase<char>& suffix) const;
    // The module's own start-up; false asks for an immediate OnExit.
    virtual bool OnInit() = 0;
    // The module's own shut-down.
    virtual bool OnExit() = 0;

    // The global start-up instance, or null.
    static StartUp* GetInstance();
    // The name given to the constructor.
    const StringBase<char>& GetName() const { return *mpName; }
    // The module's loaded language module (empty until one is loaded).
    DynamicLibrary& GetLanguageLibrary() { return mLanguageLibrary; }

    // Init of every registered auto-init object, in order; returns true.
    static bool RunAutoInits();
    // Exit and deletion of every auto-init object (last registered first),
    // then deletion of every singleton (last created first), then release of
    // the current process record.
    static void ShutDown();

private:
    std::unique_ptr<StringBase<char>> mpName;
    DynamicLibrary mLanguageLibrary;
};

// The usual module base: module file "vbs", OnInit runs the auto-init
// objects, OnExit shuts the library down. Becomes the current module.
class Module : public StartUp {
public:
    Module(const char* shortCode, const char* name);
    // Clears the current-module record (when it is this object).
    ~Module() override;

    FileString GetModuleFile() const override;
    bool OnInit() override;
    bool OnExit() override;

    // The current module (the last constructed and not yet destroyed), or
    // null.
    static Module* GetCurrent();
};

// Starts `module` on construction: Init of every auto-init object
// registered so far, then module.OnInit(), and module.OnExit() at once when
// that answers false. Registers an exit hook that calls OnExit of the
// current module at process exit (before the module's destructor, which was
// registered earlier). Catches nothing.
class StartUpGuard {
public:
    explicit StartUpGuard(StartUp& module);
    StartUpGuard(const StartUpGuard&) = delete;
    StartUpGuard& operator=(const StartUpGuard&) = delete;
};

}  // namespace vbs

#endif  // BASE_STARTUP_H
