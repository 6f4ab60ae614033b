// Message texts of the plug-in as Qt texts: translated in the context
// "Resource", with placeholders filled by QString::arg (each argument takes
// the lowest-numbered placeholder still present) and the reason suffix.
#ifndef UI_FORMATMESSAGEQT_H
#define UI_FORMATMESSAGEQT_H

#include "base/StringBase.h"

class QString;

// The translated text of message `id`.
void FormatMessageQt(QString& out, unsigned long long id);
// The translated text with `first` and then `second` (Latin-1) in its
// placeholders; a null text counts as empty.
void FormatMessageQt(QString& out, unsigned long long id, const char* first, const char* second);
// The translated text with `number` (decimal) and, when `text` is not null,
// `text` (Latin-1) in its placeholders; then the reason suffix.
void FormatMessageQt(QString& out, const vbs::StringBase<char>& reason, unsigned long long id,
                     unsigned int number, const char* text);
// The same with two numbers before the text.
void FormatMessageQt(QString& out, const vbs::StringBase<char>& reason, unsigned long long id,
                     unsigned int number1, unsigned int number2, const char* text);

// The reason suffix: nothing for an empty reason, otherwise an empty line and
// the reason (UTF-8) in parentheses, appended to `out`.
void AppendReason(QString& out, const vbs::StringBase<char>& reason);

#endif  // UI_FORMATMESSAGEQT_H
