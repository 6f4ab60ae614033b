/*
 * Maps message codes to texts and works out which language the user's environment asks for. A
 * static object fills the map with the English texts during start-up; a language module's table
 * can later overwrite them entry by entry. Lookups go from GetMessageText through LoadMessageText
 * to the map, and on a miss to a function exported by loaded shared libraries. The language half
 * is a chain of its own: locale variables give an identifier, the identifier a number, and the
 * number the suffix for a module's file extension.
 */
#include "base/MessageCatalogue.h"

#include "base/ByteBuffer.h"
#include "base/DynamicLibrary.h"
#include "base/Process.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace vbs {

namespace {

// Created on first use and kept until the process ends.
MessageTable* gpCatalogue = nullptr;

// Creating the map on demand lets static objects in other source files register texts before this
// file's own objects are constructed. Since the map is not deleted, destructors that run at exit
// can still look texts up.
MessageTable& Catalogue()
{
    if (!gpCatalogue)
        gpCatalogue = new MessageTable;
    return *gpCatalogue;
}

// The English texts of the base library, registered in this order while the
// library loads.
const MessageEntry kEnglishTexts[] = {
    {55296, "Undocumented/internal (%1)"}, // 0xD800
    {55297, "error"}, // 0xD801
    {55298, "warning"}, // 0xD802
    {55299, "fatal error"}, // 0xD803
    {55328, "Copyright (c) %1"}, // 0xD820, one year (VersionInfo)
    {55329, "Copyright (c) %1-%2"}, // 0xD821, first and last year (VersionInfo)
    {55330, "What's This?"}, // 0xD822
    {55312, "JanFebMarAprMayJunJulAugSepOctNovDec"}, // 0xD810
    {55313, "SuMoTuWeThFrSa"}, // 0xD811
    {55314, "Version %1 of %2"}, // 0xD812
    {55315, "Level"}, // 0xD813
    {55316, "Concept"}, // 0xD814
    {55317, "Alpha"}, // 0xD815
    {55318, "Beta"}, // 0xD816
    {55319, "Gamma"}, // 0xD817
    {55320, "Build"}, // 0xD818
    {55321, "%2/%3/%1"}, // 0xD819
    {55336, "file \"%1\""}, // 0xD828
    {55344, "\"%1\" service (%2)"}, // 0xD830
    {55345, "\"%1\" driver (%2)"}, // 0xD831
    {55360, "file \"%1\", topic [%2]"}, // 0xD840
    {55361, "file \"%1\", topic [%2], value \"%3\""}, // 0xD841
    {55376, "%1: aborted by user"}, // 0xD850
    {55377, "[Press any key to continue]"}, // 0xD851
    {55378, "undocumented"}, // 0xD852
    {1001, "file %1 not found"},
    {1002, "folder not found: %1"},
    {1003, "file %1 cannot be opened"},
    {1004, "file %1 cannot be created"},
    {1005, "file %1 cannot be closed"},
    {1006, "temporary file cannot be created"},
    {1007, "temporary file cannot be renamed to %1"},
    {1008, "file %1 cannot be deleted for update"},
    {1009, "cannot read from file %1"},
    {1010, "cannot write to file %1"},
    {1011, "disk %1 is full"},
    {1012, "too many opened files"},
    {1013, "access to %1 denied"},
    {1014, "no more RAM available"},
    {1015, "invalid drive: %1"},
    {1016, "bad file/folder: %1"},
    {1017, "disk %1 is write-protected"},
    {1018, "disk %1 cannot be selected"},
    {1019, "data on disk %1 cannot be seeked"},
    {1020, "disk %1 has invalid format"},
    {1021, "invalid disk change in %1"},
    {1022, "file %1 is locked"},
    {1024, "no setting of environment variable %1"},
    {1025, "bad specification in environment variable %1: %2"},
    {1029, "file %1 already exists"},
    {1030, "line too long"},
    {1031, "file is corrupt%1"},
    {1033, "bad contents in text file%1"},
    {1034, "file has bad header%1"},
    {1035, "file has wrong CRC value%1"},
    {1036, "file has wrong file type%1"},
    {1037, "file is packed"},
    {1038, "remote computer access not suported"},
    {1039, "folder %1 cannot be created"},
    {1040, "folder %1 cannot be removed"},
    {1100, "too many relocation entries in file"},
    {1101, "file is DOS-high-load program"},
    {1102, "file is no valid executable file"},
    {1103, "file is OS/2 or Windows program"},
    {1104, "file structure is too complex"},
    {1105, "file is OS/2 or Windows map"},
    {1113, "file has version %1. Needed version is %2 or higher"},
    {1114, "file has bad version %1"},
    {1115, "file not initialized"},
    {1116, "%1: no access to service manager (system error %2)"},
    {1117, "%1 is not installed"},
    {1118, "no access to %1 (system error %2)"},
    {1119, "%1 is busy (system error %2)"},
    {1120, "%1 cannot be installed (system error %2)"},
    {1121, "%1 cannot be removed (system error %2)"},
    {1122, "%1 cannot be started (system error %2)"},
    {1123, "%1 cannot be stopped (system error %2)"},
    {1124, "registry for %1 cannot be accessed (system error %2)"},
    {1125, "registry parameter setting for %1 cannot be accessed (system error %2)"},
    {1126, "\"%3\" in registry for %1 cannot be changed (system error %2)"},
    {1127, "version of %1 is unknown"},
    {1128, "%1 has wrong version %3"},
    {1129, "%1 needs client version %3"},
    {1130, "no user rights to manage %1 (system error %2)"},
    {1131, "language module contains invalid version information"},
    {1132, "language module contains %1 as internal name"},
    {1133, "language module has wrong version %1 (%2 required)"},
    {1134, "event log for %1 cannot be accessed (system error %2)"},
    {1135, "%1 cannot be paused (system error %2)"},
    {1136, "%1 cannot be continued (system error %2)"},
    {1137, "%1 is not started"},
    {1138, "%1 cannot be installed: file %3 not found"},
    {1139, "%1 is busy (status change pending)"},
    {1140, "no access to \"%1\" in registration (%2)"},
    {1141, "\"%1\" in registration not found (%2)"},
    {1142, "\"%1\" in registration has bad data (%2)"},
    {1143, "\"%1\" in registration is out of range (%2)"},
    {1144, "\"%1\" in registration not found"},
    {1145, "item cannot be accessed (system error %1)"},
    {1146, "item contains bad data \"%1\""},
    {1147, "item not found"},
    {1150, "type of install file differs from installed file"},
    {1151, "language of install file differs from installed file"},
    {1152, "installed file is newer than install file"},
    {1215, "file has no valid segment table"},
    {1216, "file has no valid symbol table"},
    {1305, "no network system available"},
    {1306, "network server not found: %1"},
    {1308, "network not ready"},
    {1309, "network communication error (%1)"},
    {1312, "System error %1%2"},
    {1313, "Invalid date/time: %1"},
    {2001, "invalid option"},
    {2002, "bad argument in option"},
    {2003, "missing argument in option"},
    {2005, "value %1 out of range"},
    {2006, "no end of string %1"},
    {2007, "string too long"},
    {2010, "symbol %1 undefined"},
    {2011, "symbol %1 in different segments defined"},
    {2012, "symbol %1 has invalid type"},
    {2013, "value may not be a symbol: %1"},
    {2015, "data specification too long"},
    {2019, "file specification expected: %1"},
    {2020, "decimal number expected: %1"},
    {2021, "number expected: %1"},
    {2022, "end of input line expected: %1"},
    {2023, "bad specification: %1"},
    {2024, "missing specification"},
    {2025, "specification is ambiguous: %1"},
    {2026, "multiple specification: %1"},
    {2027, "invalid option for %1 mode"},
    {2100, "disk only permitted in first file specification: %1"},
    {2101, "folder only permitted in first file specification: %1"},
    {2102, "options only permitted after first file specification: %1"},
    {4003, "file has EXE header"},
    {4004, "file is packed"},
    {57088, "Language Module %1"}, // 0xDF00
    {57089, "Module ignored. Embedded English language is used."}, // 0xDF01
};

// Does its work in the constructor, so defining one static object is enough to register the table.
// A code that was registered earlier keeps its earlier text.
struct EnglishTexts {
    EnglishTexts()
    {
        for (const MessageEntry& entry : kEnglishTexts)
            RegisterMessageText("vbs", entry);
    }
};

// Must stay below kEnglishTexts: objects in one source file are constructed in order of
// definition, and the entries hold strings that have to exist before the loop reads them.
const EnglishTexts gEnglishTexts;

using LoadStringFunction = std::uint32_t (*)(std::int32_t code, std::uint32_t size, char* buffer);

// The text in `buffer`, up to its first NUL or its end.
StringBase<char> TextOfBuffer(const ByteBuffer& buffer)
{
    const char* bytes = reinterpret_cast<const char*>(buffer.GetData());
    const std::size_t size = buffer.GetLength();
    // A buffer without storage must not reach memchr.
    if (!bytes)
        return StringBase<char>();
    // The search is bounded by the buffer's length, so a missing terminator yields the whole
    // buffer and no read beyond it.
    const void* nul = std::memchr(bytes, 0, size);
    return StringBase<char>(bytes, nul ? static_cast<const char*>(nul) - bytes : size);
}

// Asks each loaded library in turn and stops at the first that has a text for the code. When none
// has one, the result is false and `text` is left as it was.
bool SearchLoadedLibraries(std::int32_t code, StringBase<char>& text)
{
    std::vector<DynamicLibrary*> libraries;
    Process::GetCurrent()->GetLoadedModules(libraries);
    // GetLoadedModules allocates the objects and leaves them to its caller. The smart pointers
    // delete them on return, so symbols taken from a library may be used only within this
    // function.
    std::vector<std::unique_ptr<DynamicLibrary>> owned;
    for (DynamicLibrary* library : libraries)
        owned.emplace_back(library);

    for (const auto& library : owned) {
        void* symbol = library->GetSymbol("VbsLoadStringFromResource");
        if (!symbol)
            continue;
        const LoadStringFunction load = reinterpret_cast<LoadStringFunction>(symbol);
        ByteBuffer buffer(0);
        buffer.Resize(256);
        // The first try offers 256 bytes. A result of 0 means that this library has no such text.
        // A result up to 255 fits together with its terminator, while a larger one is taken as the
        // length needed: 300 leads to a buffer of 301 bytes and a second call with size 301.
        const std::uint32_t n = load(code, 256, reinterpret_cast<char*>(buffer.GetData()));
        if (n == 0)
            continue;
        if (n >= 256) {
            // A count with all 32 bits set leaves no room for the terminator.
            if (n == 0xFFFFFFFFu)
                continue;
            // Widened before adding, so the sum is formed in 64 bits; the count excluded above is
            // the one for which the 32-bit n + 1 in the next call would wrap to 0.
            buffer.Resize(static_cast<std::uint64_t>(n) + 1);
            load(code, n + 1, reinterpret_cast<char*>(buffer.GetData()));
        }
        text = TextOfBuffer(buffer);
        return true;
    }
    return false;
}

// Pairs a language number with its suffix. The number is either a full identifier or just a
// primary language, and LanguageSuffix tries both readings.
struct SuffixRow {
    std::int64_t id;
    const char* suffix;
};

// The two Chinese rows need full identifiers: 2052 and 1028 both have 4 in their low 10 bits, so a
// row for 4 could not tell them apart.
const SuffixRow kSuffixes[] = {
    {9, "Us"},  {1, "Sa"},  {2052, "Cn"}, {6, "Dk"},  {19, "Nl"}, {12, "Fr"},
    {7, "De"},  {8, "Gr"},  {16, "It"},   {14, "Hu"}, {17, "Jp"}, {18, "Ko"},
    {22, "Br"}, {10, "Es"}, {29, "Se"},   {1028, "Tw"}, {25, "Ru"},
};

// A text shorter than the prefix simply compares unequal, so "de" does not start with "de_".
bool StartsWith(const StringBase<char>& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

}  // namespace

StringBase<char> MessageKey(std::int64_t code)
{
    StringBase<char> key;
    // The cast drops the upper half and the sign, so a code gets the same key whether it arrives
    // as a signed 32-bit or a wider value. For example, 4294968297 (2^32 + 1001) gives "1001".
    key.AppendNumber(static_cast<std::uint32_t>(code));
    return key;
}

bool RegisterMessageText(const char* /*module*/, const MessageEntry& entry)
{
    // emplace leaves an existing entry alone and reports false, unlike the assignment in
    // RegisterMessageTable.
    return Catalogue().emplace(MessageKey(entry.mCode), entry.mText).second;
}

bool LoadMessageText(const char* /*module*/, std::int32_t code, bool searchLibraries, StringBase<char>& text)
{
    const MessageTable& catalogue = Catalogue();
    const auto it = catalogue.find(MessageKey(code));
    if (it != catalogue.end()) {
        text = it->second;
        return true;
    }
    // Callers that pass false keep whatever `text` held, which allows a preset default.
    if (!searchLibraries)
        return false;
    // The catalogue had no entry. Texts found in libraries are not added to it, so the next
    // request for the same code searches again.
    StringBase<char> found;
    if (SearchLoadedLibraries(code, found)) {
        text = found;
        return true;
    }
    text.clear();
    return false;
}

bool RegisterMessageTable(const MessageTable* table)
{
    // A module without a table counts as success and changes nothing.
    if (!table)
        return true;
    MessageTable& catalogue = Catalogue();
    // Codes absent from the table keep their present text, so a partial translation falls back to
    // English. The table's keys must have the form MessageKey produces, or lookups will not find
    // them.
    for (const auto& entry : *table)
        catalogue[entry.first] = entry.second;
    return true;
}

bool GetMessageText(StringBase<char>& text, std::int64_t code)
{
    // LoadMessageText clears its output after a failed library search. The local string takes
    // that, so the caller's text survives a miss.
    StringBase<char> found;
    if (!LoadMessageText("vbs", static_cast<std::int32_t>(static_cast<std::uint32_t>(code)), true, found))
        return false;
    text = found;
    return true;
}

StringBase<char> GetLocaleIdentifier()
{
    StringBase<char> identifier;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty is passed over like an unset one. If all three are, the
        // identifier stays empty and LanguageFromLocale answers 9.
        if (value && *value) {
            identifier = value;
            break;
        }
    }
    // Cuts at whichever mark comes first: "de_DE.UTF-8@euro" and "de_DE@euro" both become "de_DE".
    const std::size_t cut = identifier.find_first_of(".@");
    if (cut != std::string::npos)
        identifier.erase(cut);
    return identifier;
}

// Expects an identifier already cut by GetLocaleIdentifier: "C.UTF-8" would miss the first test,
// though it still ends at 9. Chinese is matched with its country, so "zh_TW" gives 9 and not 1028.
std::int64_t LanguageFromLocale(const StringBase<char>& id)
{
    // Asked in this order; anything else is English.
    static const struct {
        const char* prefix;
        std::int64_t language;
    } kLocales[] = {{"en_", 9}, {"de_", 7}, {"fr_", 12}, {"es_", 10}, {"zh_CN", 2052}, {"ja_", 17}, {"ru_", 25}};
    if (id == "C" || id == "POSIX")
        return 9;
    for (const auto& row : kLocales) {
        if (StartsWith(id, row.prefix))
            return row.language;
    }
    return 9;
}

std::int64_t GetSystemLanguage()
{
    // The language guarantees that one thread initialises this while others wait. Changes to the
    // locale variables after the first call have no effect.
    static const std::int64_t language = LanguageFromLocale(GetLocaleIdentifier());
    return language;
}

StringBase<char> LanguageSuffix(std::int64_t language)
{
    // The full identifier goes first, since masking alone would turn 2052 into 4, which has no
    // row.
    for (const SuffixRow& row : kSuffixes) {
        if (row.id == language)
            return row.suffix;
    }
    for (const SuffixRow& row : kSuffixes) {
        // Regional variants share the primary row: 1031 is 1024 + 7, so it finds 7 and gives "De".
        // 3076 is 3072 + 4 and finds nothing, and with an empty suffix LoadLanguageModule loads no
        // module.
        if (row.id == (language & 0x3FF))
            return row.suffix;
    }
    return StringBase<char>();
}

}  // namespace vbs
