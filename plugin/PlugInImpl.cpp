#include "plugin/PlugInImpl.h"

PlugInImpl::PlugInImpl() = default;

PlugInImpl::~PlugInImpl() = default;

void PlugInImpl::Start() {}

void PlugInImpl::Stop()
{
    // The product settings object is deleted here once it exists.
}

void PlugInImpl::DidOpen(PDDoc document)
{
    // Enters the document into the document map (to come).
}

void PlugInImpl::DidClose(PDDoc document)
{
    // Removes the document's entry from the document map (to come).
}

void PlugInImpl::Idle()
{
    // Runs the task-folder poll (to come).
}

void PlugInImpl::SaveEncrypted()
{
    // Protects and saves the active document (to come).
}
