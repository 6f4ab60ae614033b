// The "AcroSupport" table: tables and replacement, error texts; files and
// cabinets come from their own units.
#include "host/core/HostServices.h"

#include "host/core/HostError.h"
#include "host/core/HostTables.h"
#include "host/core/SupportParts.h"

#include <cstring>

namespace acrohost {

namespace {

// Maps a caller's handle to its table and raises for null or unknown handles, so the entries below
// can use the result unchecked.
HostTable& TableOf(HFT hft)
{
    HostTable* table = TableRegistry::Instance().FromHFT(hft);
    if (table == nullptr)
        Raise(kErrBadParameter, "an unknown host function table");
    return *table;
}

// Answers HFT_NO_VERSION for an unknown table instead of raising, unlike the entries that go
// through TableOf.
ASVersion SupportHFTGetVersion(HFT hft)
{
    HostTable* table = TableRegistry::Instance().FromHFT(hft);
    return table != nullptr ? table->Version() : HFT_NO_VERSION;
}

void SupportHFTReplaceEntryEx(HFT hft, ASUns32 sel, HFTEntry newEntry, ASExtension extension, ASUns32 flags)
{
    TableOf(hft).Replace(sel, newEntry, extension, flags);
}

void SupportHFTUnreplaceEntry(HFT hft, ASUns32 sel, HFTEntry oldEntry, ASExtension extension)
{
    TableOf(hft).Unreplace(sel, oldEntry, extension);
}

HFTEntry SupportHFTGetReplacedEntry(HFT hft, ASUns32 sel, HFTEntry entry)
{
    return TableOf(hft).Replaced(sel, entry);
}

const char* SupportGetErrorString(ASErrorCode errorCode, char* buffer, ASTArraySize bufferSize)
{
    if (buffer == nullptr || bufferSize <= 0)
        return buffer;
    std::string text = ErrorText(errorCode);
    // The detail belongs to the error raised last on this thread, so it is added only when that
    // code is the one asked for.
    if (!text.empty() && errorCode == LastError() && !LastErrorDetail().empty())
        text += " (" + LastErrorDetail() + ")";
    // bufferSize includes the ending zero: with a size of 4, "Out of memory" is cut to "Out". A
    // code without a text gives an empty string.
    const size_t n = std::min(text.size(), static_cast<size_t>(bufferSize - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return buffer;
}

}  // namespace

void InstallSupportServices(HostTable& table)
{
    HOST_SET_ENTRY(table, HFTGetVersion, &SupportHFTGetVersion);
    HOST_SET_ENTRY(table, HFTReplaceEntryEx, &SupportHFTReplaceEntryEx);
    HOST_SET_ENTRY(table, HFTUnreplaceEntry, &SupportHFTUnreplaceEntry);
    HOST_SET_ENTRY(table, HFTGetReplacedEntry, &SupportHFTGetReplacedEntry);
    HOST_SET_ENTRY(table, ASGetErrorString, &SupportGetErrorString);
    // These two fill further entries of the same table.
    InstallFileServices(table);
    InstallCabServices(table);
}

}  // namespace acrohost
