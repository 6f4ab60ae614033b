// The process-wide message catalogue: numbered texts registered while the
// library loads (the English texts of the base library), replaceable by a
// language module's table, with a fallback search of the loaded libraries.
// Also the system language and its module suffix.
#ifndef BASE_MESSAGECATALOGUE_H
#define BASE_MESSAGECATALOGUE_H

#include "base/StringBase.h"

#include <cstdint>
#include <map>

namespace vbs {

class StartUp;

// One text to register: code and text (a null text gives the empty text).
struct MessageEntry {
    MessageEntry(std::int32_t code, const char* text) : mCode(code), mText(text) {}
    std::int32_t mCode;
    StringBase<char> mText;
};

// A table of texts by key, as a language module's "GetStrings" returns it
// (owned by the module). Keys are codes in unsigned 32-bit decimal.
using MessageTable = std::map<StringBase<char>, StringBase<char>>;

// The catalogue key of a code: its low 32 bits in unsigned decimal (1001 ->
// "1001", -1 -> "4294967295").
StringBase<char> MessageKey(std::int64_t code);

// Adds the entry unless the catalogue already has its key (the first
// registration wins); returns whether it was added. `module` is not used.
bool RegisterMessageText(const char* module, const MessageEntry& entry);

// Looks `code` up in the catalogue and, when `searchLibraries` is set and the
// catalogue has none, in the loaded text-providing libraries (".so" files
// exporting "VbsLoadStringFromResource"). Found: assigns `text`, true. Not
// found: false; `text` is cleared when libraries were searched, else left.
bool LoadMessageText(const char* module, std::int32_t code, bool searchLibraries, StringBase<char>& text);

// Writes every entry of `table` into the catalogue, replacing texts already
// there; creates the catalogue when needed. Returns true.
bool RegisterMessageTable(const MessageTable* table);

// LoadMessageText("vbs", low 32 bits of code, true, ...): assigns `text` when
// found, else leaves it. The lookup of exceptions and version texts.
bool GetMessageText(StringBase<char>& text, std::int64_t code);

// ---- System language ------------------------------------------------------

// The identifier of the current locale: the first non-empty of LC_ALL,
// LC_MESSAGES, LANG, without codeset (".x") and modifier ("@x").
StringBase<char> GetLocaleIdentifier();
// The language identifier (Windows numbering) for a locale identifier:
// "C", "POSIX", "en_*" 9; "de_*" 7; "fr_*" 12; "es_*" 10; "zh_CN*" 2052;
// "ja_*" 17; "ru_*" 25; anything else 9.
std::int64_t LanguageFromLocale(const StringBase<char>& localeIdentifier);
// LanguageFromLocale(GetLocaleIdentifier()), worked out on the first call and
// remembered for the life of the process.
std::int64_t GetSystemLanguage();
// The two-letter module suffix of a language identifier ("Us", "De", ...):
// the row for the full identifier, else for its primary language (low 10
// bits); empty when neither has a row.
StringBase<char> LanguageSuffix(std::int64_t language);

// Loads the language module of `startUp` (its module file, or `defaultFile`
// when that is empty, with the extension ".l" + suffix; a relative name is
// taken beside the image that holds the start-up object, never from the
// current folder) and registers its texts. Unloads the previous one first.
// No suffix: nothing happens. Throws vbs::Exception 1131 when the file cannot
// be loaded.
void LoadLanguageModule(StartUp& startUp, const char* defaultFile);

}  // namespace vbs

#endif  // BASE_MESSAGECATALOGUE_H
