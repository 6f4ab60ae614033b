// The "Core" table: atoms, callbacks, the extension manager, exception
// frames and memory.
#include "host/core/HostServices.h"

#include "host/core/Atoms.h"
#include "host/core/Extensions.h"
#include "host/core/HostError.h"
#include "host/core/HostTables.h"

#include <cstdlib>

namespace acrohost {

namespace {

ASAtom CoreAtomFromString(const char* nameStr)
{
    return AtomFromString(nameStr);
}

ASBool CoreAtomExistsForString(const char* nameStr)
{
    return AtomIfExists(nameStr) != ASAtomNull ? ASTrue : ASFalse;
}

// The text belongs to the atom table and is not for the caller to free.
const char* CoreAtomGetString(ASAtom atom)
{
    return AtomText(atom);
}

ASCallback CoreCallbackCreate(ASExtension extension, void* proc)
{
    return CreateCallback(extension, proc);
}

void CoreCallbackDestroy(ASCallback callback)
{
    DestroyCallback(callback);
}

// Looks a table up by the text of its name and its version, and returns its entry array, or null
// when the registry finds no match. An unknown atom is looked up as an empty name.
HFT CoreExtensionMgrGetHFT(ASAtom name, ASVersion version)
{
    HostTable* table = TableRegistry::Instance().Find(AtomText(name), version);
    return table != nullptr ? table->Entries() : nullptr;
}

void CorePushExceptionFrame(ASExceptionFrame* frame, ASExceptionRestoreProc restoreProc)
{
    PushFrame(frame, restoreProc);
}

void CorePopExceptionFrame()
{
    PopFrame();
}

ASErrorCode CoreGetExceptionErrorCode()
{
    return LastError();
}

void CoreRaise(ASErrorCode error)
{
    Raise(error);
}

// A request for 0 bytes allocates 1, since malloc(0) may return null and would then look like a
// failure. The result is therefore never null; failure raises.
void* CoreMalloc(ASSize_t nBytes)
{
    void* p = std::malloc(nBytes != 0 ? nBytes : 1);
    if (p == nullptr)
        Raise(kErrNoMemory, std::to_string(nBytes) + " bytes");
    return p;
}

// A null ptr acts as a fresh allocation. A size of 0 becomes 1, so the call does not free the
// block. When it fails, the old block is untouched and still the caller's.
void* CoreRealloc(void* ptr, ASSize_t newNBytes)
{
    void* p = std::realloc(ptr, newNBytes != 0 ? newNBytes : 1);
    if (p == nullptr)
        Raise(kErrNoMemory, std::to_string(newNBytes) + " bytes");
    return p;
}

// Matches the std::malloc used above; null is allowed.
void CoreFree(void* ptr)
{
    std::free(ptr);
}

}  // namespace

// Puts the functions above into the slots through which plug-ins call them.
void InstallCoreServices(HostTable& table)
{
    HOST_SET_ENTRY(table, ASAtomFromString, &CoreAtomFromString);
    HOST_SET_ENTRY(table, ASAtomExistsForString, &CoreAtomExistsForString);
    HOST_SET_ENTRY(table, ASAtomGetString, &CoreAtomGetString);
    HOST_SET_ENTRY(table, ASCallbackCreate, &CoreCallbackCreate);
    HOST_SET_ENTRY(table, ASCallbackDestroy, &CoreCallbackDestroy);
    HOST_SET_ENTRY(table, ASExtensionMgrGetHFT, &CoreExtensionMgrGetHFT);
    HOST_SET_ENTRY(table, ASPushExceptionFrame, &CorePushExceptionFrame);
    HOST_SET_ENTRY(table, ASPopExceptionFrame, &CorePopExceptionFrame);
    HOST_SET_ENTRY(table, ASGetExceptionErrorCode, &CoreGetExceptionErrorCode);
    HOST_SET_ENTRY(table, ASRaise, &CoreRaise);
    HOST_SET_ENTRY(table, ASmalloc, &CoreMalloc);
    HOST_SET_ENTRY(table, ASrealloc, &CoreRealloc);
    HOST_SET_ENTRY(table, ASfree, &CoreFree);
}

}  // namespace acrohost
