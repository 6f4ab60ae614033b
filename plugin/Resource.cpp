#include "plugin/Resource.h"

#include <QCoreApplication>
#include <QString>

#include <cstdint>

namespace {

struct MessageText {
    unsigned long long id;
    const char* text;
};

// English source texts; they are also the keys of the translation catalogues.
const MessageText kMessages[] = {
    {1, QT_TRANSLATE_NOOP("Resource",
                          "The document was not protected because its passwords could not be "
                          "produced.")},
    {3, QT_TRANSLATE_NOOP("Resource", "Save encrypted document")},
    {4, QT_TRANSLATE_NOOP("Resource", "Save Carobel protected PDF document")},
    {5, QT_TRANSLATE_NOOP("Resource", "Carobel")},
    {6, QT_TRANSLATE_NOOP("Resource", "Encrypt multiple files")},
    {7, QT_TRANSLATE_NOOP("Resource", "VEXAMONT Carobel PDF")},
    {23, QT_TRANSLATE_NOOP("Resource",
                           "\nThe password cannot be shown because it could not be produced.")},
    {24, QT_TRANSLATE_NOOP("Resource",
                           "The security settings of this protected document cannot be changed "
                           "because its passwords could not be produced.")},
    {31, QT_TRANSLATE_NOOP("Resource", "English")},
    {1801, QT_TRANSLATE_NOOP("Resource",
                             "The protected document cannot be opened because its password "
                             "could not be produced.")},
    {1805, QT_TRANSLATE_NOOP("Resource",
                             "This document was encrypted with a newer version of the Carobel PDF "
                             "plugin!\nYou can download the latest software updates from the "
                             "VEXA homepage https://www.vexamont.example/")},
};

const char kUnknown[] = "<Unkown>";

// Scans the table from the top, so with a duplicate id the first entry would win. The result is
// never null and points to static storage, so callers need not free it.
const char* EnglishText(unsigned long long id)
{
    for (const MessageText& message : kMessages)
        if (message.id == id)
            return message.text;
    return kUnknown;
}

QString Translated(unsigned long long id)
{
    // The context has to match the one in the table's QT_TRANSLATE_NOOP marks, or Qt finds no
    // translation.
    return QCoreApplication::translate("Resource", EnglishText(id));
}

// Whether `text` holds a placeholder that QString::arg fills: a percent sign,
// an optional "L", then a digit.
bool HasPlaceholder(const QString& text)
{
    const int length = text.size();
    for (int i = 0; i < length; ++i) {
        if (text[i] != QLatin1Char('%'))
            continue;
        int next = i + 1;
        if (next < length && text[next] == QLatin1Char('L'))
            ++next;
        if (next < length && text[next].isDigit())
            return true;
    }
    return false;
}

void AssignUtf8(vbs::StringBase<char>& out, const QString& text)
{
    // The named array keeps the pointer from constData valid throughout the Assign call.
    const QByteArray utf8 = text.toUtf8();
    out.Assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

}  // namespace

Resource::~Resource() = default;

void Resource::GetString(vbs::StringBase<char>& out, unsigned long long id)
{
    out.Assign(EnglishText(id));
}

vbs::StringBase<char> Resource::GetString(unsigned long long id)
{
    return vbs::StringBase<char>(EnglishText(id));
}

void Resource::GetStringForAdobe(vbs::StringBase<char>& out, unsigned long long id)
{
    AssignUtf8(out, Translated(id));
}

void FillPlaceholder(QString& text, const QString& value)
{
    if (HasPlaceholder(text))
        text = text.arg(value);
}

void FillPlaceholder(QString& text, unsigned int value)
{
    if (HasPlaceholder(text))
        text = text.arg(value);
}

void FormatMessage(vbs::StringBase<char>& out, unsigned long long id, unsigned int number,
                   const char* text)
{
    QString message = Translated(id);
    FillPlaceholder(message, number);
    if (text)
        FillPlaceholder(message, QString::fromLatin1(text));
    AssignUtf8(out, message);
}

void FormatMessage(vbs::StringBase<char>& out, unsigned long long id, unsigned int number1,
                   unsigned int number2, const char* text)
{
    QString message = Translated(id);
    FillPlaceholder(message, number1);
    FillPlaceholder(message, number2);
    if (text)
        FillPlaceholder(message, QString::fromLatin1(text));
    AssignUtf8(out, message);
}

vbs::StringBase<char> IntegerToString(unsigned int number)
{
    vbs::StringBase<char> text;
    text.AppendNumber(static_cast<std::uint32_t>(number));
    return text;
}
