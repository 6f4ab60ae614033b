// The plug-in's numbered message texts: English source texts, their Qt
// translations in the context "Resource", and placeholder filling.
#ifndef PLUGIN_RESOURCE_H
#define PLUGIN_RESOURCE_H

#include "base/StringBase.h"

class QString;

// The table of message texts. All operations are static; the plug-in object
// owns the one instance. Used on the host's main thread only.
class Resource {
public:
    Resource() = default;
    virtual ~Resource();
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    // The English text of message `id`; an id outside the table gives
    // "<Unkown>".
    static void GetString(vbs::StringBase<char>& out, unsigned long long id);
    static vbs::StringBase<char> GetString(unsigned long long id);

    // The text of message `id` translated in the context "Resource" through
    // the installed Qt catalogues, as UTF-8. Without a catalogue entry the
    // English text comes back. For texts handed to the host (menu and tool
    // titles, batch command titles).
    static void GetStringForAdobe(vbs::StringBase<char>& out, unsigned long long id);
};

// The translated text of message `id` with its placeholders filled by Qt's
// argument substitution: first `number` (decimal), then `text` when it is not
// null (taken as Latin-1). Each argument replaces the lowest-numbered
// placeholder still present; an argument without a placeholder is dropped, a
// placeholder without an argument stays. The result is UTF-8.
void FormatMessage(vbs::StringBase<char>& out, unsigned long long id, unsigned int number,
                   const char* text);
// The same with two numbers before the text.
void FormatMessage(vbs::StringBase<char>& out, unsigned long long id, unsigned int number1,
                   unsigned int number2, const char* text);

// Qt's argument substitution for one argument: replaces every occurrence of
// the lowest-numbered placeholder ("%1".."%99", also "%L1") of `text` with
// `value`. A text without a placeholder stays as it is (QString::arg would
// warn that an argument is missing).
void FillPlaceholder(QString& text, const QString& value);
void FillPlaceholder(QString& text, unsigned int value);

// Ids of the messages that several reporters show.
namespace msgid {
constexpr unsigned long long kEncrypting = 1;        // protecting failed: no password
constexpr unsigned long long kViewPassword = 23;     // a password was not made visible
constexpr unsigned long long kModifySettings = 24;   // a protected document's settings are fixed
constexpr unsigned long long kOpenDocument = 1801;   // opening failed: no password
constexpr unsigned long long kNewerVersion = 1805;   // settings of a newer version
}  // namespace msgid

// The decimal text of `number`.
vbs::StringBase<char> IntegerToString(unsigned int number);

#endif  // PLUGIN_RESOURCE_H
