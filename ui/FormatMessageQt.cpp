/*
 * Builds each message in a fixed order: the translated template first, then its placeholders, then
 * the reason in parentheses.
 */
#include "ui/FormatMessageQt.h"

#include "plugin/Resource.h"

#include <QCoreApplication>
#include <QString>

void FormatMessageQt(QString& out, unsigned long long id)
{
    // The resource text is itself the lookup key, so without a matching catalogue entry it comes
    // back untranslated.
    out = QCoreApplication::translate("Resource", Resource::GetString(id).c_str());
}

void FormatMessageQt(QString& out, unsigned long long id, const char* first, const char* second)
{
    FormatMessageQt(out, id);
    FillPlaceholder(out, QString::fromLatin1(first ? first : ""));
    FillPlaceholder(out, QString::fromLatin1(second ? second : ""));
}

void FormatMessageQt(QString& out, const vbs::StringBase<char>& reason, unsigned long long id,
                     unsigned int number, const char* text)
{
    FormatMessageQt(out, id);
    FillPlaceholder(out, number);
    // Null skips the fill, while an empty string still uses up a placeholder.
    if (text)
        FillPlaceholder(out, QString::fromLatin1(text));
    AppendReason(out, reason);
}

void FormatMessageQt(QString& out, const vbs::StringBase<char>& reason, unsigned long long id,
                     unsigned int number1, unsigned int number2, const char* text)
{
    FormatMessageQt(out, id);
    FillPlaceholder(out, number1);
    FillPlaceholder(out, number2);
    if (text)
        FillPlaceholder(out, QString::fromLatin1(text));
    // Appended last, so that a sequence such as "%1" inside the reason is never taken for a
    // placeholder.
    AppendReason(out, reason);
}

void AppendReason(QString& out, const vbs::StringBase<char>& reason)
{
    if (reason.empty())
        return;
    out += QLatin1String("\n\n(");
    out += QString::fromUtf8(reason.c_str(), static_cast<int>(reason.size()));
    out += QLatin1Char(')');
}
