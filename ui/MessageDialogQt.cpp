#include "ui/MessageDialogQt.h"

#include "ui_MessageDialogQt.h"

#include "plugin/Resource.h"
#include "sdk/PIHeaders.h"
#include "ui/DialogResources.h"
#include "ui/FormatMessageQt.h"
#include "ui/GuardedCall.h"
#include "ui/ModalHandler.h"

#include <QChar>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QString>

namespace {

constexpr int kWidth = 490;
constexpr int kHeight = 295;

// A line may break after it; it takes no room.
const QChar kBreak(0x200B);

// After `c` a path may break.
bool EndsPathPart(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// `run` with a break allowed after every character, except inside a
// character that takes two code units or before a combining mark.
QString BreakAnywhere(const QString& run)
{
    QString out;
    for (int i = 0; i < run.size(); ++i) {
        out += run[i];
        const bool last = i + 1 == run.size();
        if (!last && !run[i].isHighSurrogate() && !run[i + 1].isMark())
            out += kBreak;
    }
    return out;
}

// `word` (no white space in it), which is wider than `width`: breaks are
// allowed after each slash and backslash, and anywhere inside a part that is
// still too wide.
QString BreakWord(const QString& word, const QFontMetrics& metrics, int width)
{
    QString out;
    QString part;
    auto flush = [&] {
        out += metrics.horizontalAdvance(part) > width ? BreakAnywhere(part) : part;
        part.clear();
    };
    for (const QChar c : word) {
        part += c;
        if (EndsPathPart(c)) {
            flush();
            out += kBreak;
        }
    }
    flush();
    return out;
}

// The text as shown: a word wider than a line (a long path, as a rule) gets
// places where the line may break, since word wrap breaks only at white
// space. Every other word stays as it is.
QString WithLineBreaks(const QString& text, const QFontMetrics& metrics, int width)
{
    QString out;
    QString word;
    auto flush = [&] {
        out += metrics.horizontalAdvance(word) > width ? BreakWord(word, metrics, width) : word;
        word.clear();
    };
    for (const QChar c : text) {
        if (c.isSpace()) {
            flush();
            out += c;
        } else {
            word += c;
        }
    }
    flush();
    return out;
}

}  // namespace

MessageDialogQt::MessageDialogQt() : QDialog(nullptr), mpUi(new Ui_FrmMessage)
{
    mpUi->setupUi(this);
    SpanHeaderStrip(*mpUi->lblHeader);
    resize(kWidth, kHeight);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

MessageDialogQt::~MessageDialogQt() = default;

void MessageDialogQt::DisplayMessage(const vbs::StringBase<char>& text, bool useQt)
{
    if (useQt) {
        DisplayMessage(QString::fromUtf8(text.c_str(), static_cast<int>(text.size())));
        return;
    }
    AVAlert(ALERT_STOP, text.c_str(), "OK", nullptr, nullptr, ASFalse);
}

void MessageDialogQt::DisplayMessage(long long id)
{
    // RunModal guards the modal run itself; this guard is for the lookup and translation before
    // it.
    CallGuarded("message dialog", [&] {
        QString text;
        FormatMessageQt(text, static_cast<unsigned long long>(id));
        // The QString argument selects the overload that shows the text, so this is no recursion.
        DisplayMessage(text);
    });
}

void MessageDialogQt::ShowMsgEncrypting(const vbs::StringBase<char>& reason)
{
    DisplayWithReason(msgid::kEncrypting, reason);
}

void MessageDialogQt::ShowMsgViewPassword(const vbs::StringBase<char>& reason)
{
    DisplayWithReason(msgid::kViewPassword, reason);
}

void MessageDialogQt::ShowMsgModifySettings(const vbs::StringBase<char>& reason)
{
    DisplayWithReason(msgid::kModifySettings, reason);
}

int MessageDialogQt::ShowMsgOpenDoc(Document&, const vbs::StringBase<char>& reason)
{
    DisplayWithReason(msgid::kOpenDocument, reason);
    return 0;
}

void MessageDialogQt::CreatedWithNewerVersion(Document&)
{
    DisplayMessage(msgid::kNewerVersion);
}

void MessageDialogQt::DisplayMessage(const QString& text)
{
    // The text wraps within the dialog's width; a long text makes it taller.
    const QMargins margins = layout()->contentsMargins();
    const int lineWidth = width() - margins.left() - margins.right() -
                          2 * (mpUi->message->margin() + mpUi->message->frameWidth());
    mpUi->message->setText(WithLineBreaks(text, mpUi->message->fontMetrics(), lineWidth));
    resize(width(), qMax(height(), heightForWidth(width())));
    RunModal(*this);
}

void MessageDialogQt::DisplayWithReason(unsigned long long id, const vbs::StringBase<char>& reason)
{
    CallGuarded("message dialog", [&] {
        QString text;
        FormatMessageQt(text, id);
        // Added after translation, because the reason is free text and not part of the catalogue's
        // message.
        AppendReason(text, reason);
        DisplayMessage(text);
    });
}
