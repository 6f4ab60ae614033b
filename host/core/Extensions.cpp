/*
 * Keeps the loaded extensions, the callbacks they created and the one being acted for. Extensions
 * are only added, and their handles are checked by a linear search; callbacks are counted per
 * procedure address. The acting extension is a plain global that scope objects set and put back.
 */
#include "host/core/Extensions.h"

#include "host/core/HostError.h"

#include <map>
#include <memory>
#include <vector>

struct _t_ASExtension {
    acrohost::ExtensionInfo info;
};

namespace acrohost {

namespace {

// Held by pointer so that a handle stays valid when the vector grows.
std::vector<std::unique_ptr<_t_ASExtension>>& AllExtensions()
{
    static std::vector<std::unique_ptr<_t_ASExtension>> extensions;
    return extensions;
}

// One entry per creation, so the same procedure may appear several times, under one or more
// extensions.
std::multimap<void*, ASExtension>& AllCallbacks()
{
    static std::multimap<void*, ASExtension> callbacks;
    return callbacks;
}

}  // namespace

ASExtension NewExtension(const std::string& libraryPath, const std::string& folder)
{
    auto extension = std::make_unique<_t_ASExtension>();
    extension->info.libraryPath = libraryPath;
    extension->info.folder = folder;
    AllExtensions().push_back(std::move(extension));
    return AllExtensions().back().get();
}

ExtensionInfo& ExtensionOf(ASExtension extension)
{
    for (auto& known : AllExtensions()) {
        if (known.get() == extension)
            return known->info;
    }
    Raise(kErrBadParameter, "an unknown extension");
}

ASCallback CreateCallback(ASExtension extension, void* proc)
{
    if (proc == nullptr)
        return nullptr;
    AllCallbacks().emplace(proc, extension);
    return proc;
}

void DestroyCallback(ASCallback callback)
{
    // Erases a single entry: a procedure created twice and destroyed once still counts 1.
    auto it = AllCallbacks().find(callback);
    if (it != AllCallbacks().end())
        AllCallbacks().erase(it);
}

size_t CallbackCount(void* proc)
{
    return AllCallbacks().count(proc);
}

bool IsCallbackOf(void* proc, ASExtension extension)
{
    const auto range = AllCallbacks().equal_range(proc);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == extension)
            return true;
    }
    return false;
}

namespace {

ASExtension gActing = nullptr;

}  // namespace

ASExtension ActingExtension()
{
    return gActing;
}

// Remembers the previous extension, so nested scopes unwind in order.
ScopedActingExtension::ScopedActingExtension(ASExtension extension) : mPrevious(gActing)
{
    gActing = extension;
}

ScopedActingExtension::~ScopedActingExtension()
{
    gActing = mPrevious;
}

}  // namespace acrohost
