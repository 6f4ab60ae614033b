/*
 * Rebuilds the registry of tables from the layout list and lets each installer fill its table,
 * after which host code reaches the entry arrays through CoreHFT and StandardEntries.
 */
#include "host/core/HostServices.h"

#include "host/core/HostCalls.h"
#include "host/core/HostError.h"
#include "host/core/HostTables.h"

namespace acrohost {

void InstallHostServices()
{
    TableRegistry& registry = TableRegistry::Instance();
    // Destroys the old tables, so entry arrays obtained before this call must not be used
    // afterwards.
    registry.Clear();
    for (const hft_layout::TableInfo& info : hft_layout::kTables)
        registry.Add(info.name, info.version, info.size);
    // Standard finds these tables only because the loop above has added them.
    InstallCoreServices(*registry.Standard(HFTId::Core));
    InstallSupportServices(*registry.Standard(HFTId::AcroSupport));
    InstallCosServices(*registry.Standard(HFTId::Cos));
    InstallPDModelServices(*registry.Standard(HFTId::PDModel));
    InstallExtraServices(*registry.Standard(HFTId::ASExtra));
}

HFT CoreHFT()
{
    HostTable* core = TableRegistry::Instance().Standard(HFTId::Core);
    return core != nullptr ? core->Entries() : nullptr;
}

HFT StandardEntries(HFTId id)
{
    HostTable* table = TableRegistry::Instance().Standard(id);
    if (table == nullptr)
        Raise(kErrNoSuchCall, std::string("the host runs without the table \"") + hft_layout::Info(id).name + "\"");
    return table->Entries();
}

}  // namespace acrohost
