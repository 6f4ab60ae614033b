#include "ui/Mnemonics.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QList>
#include <QString>
#include <QTabBar>
#include <QWidget>

#include <set>

namespace {

// The key of the text's mnemonic (as Qt binds it), or 0 without one.
int MnemonicKey(const QString& text)
{
    const QKeySequence key = QKeySequence::mnemonic(text);
    return key.isEmpty() ? 0 : key[0];
}

// The text without its mnemonic mark; "&&" (a plain "&") stays.
QString WithoutMark(const QString& text)
{
    QString plain;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size() && text[i + 1] != QLatin1Char('&'))
            continue;
        plain += text[i];
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            plain += text[++i];
    }
    return plain;
}

// The mnemonic keys of the dialog's own controls, standard buttons of `box`
// left out.
std::set<int> TakenKeys(QWidget& dialog, QDialogButtonBox& box)
{
    std::set<int> taken;
    auto add = [&](const QString& text) {
        if (const int key = MnemonicKey(text))
            taken.insert(key);
    };
    for (QWidget* widget : dialog.findChildren<QWidget*>()) {
        if (widget->window() != &dialog)
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            if (box.standardButton(button) == QDialogButtonBox::NoButton)
                add(button->text());
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (label->buddy())
                add(label->text());
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            add(group->title());
        } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs->tabText(i));
        }
    }
    return taken;
}

}  // namespace

void KeepStandardButtonMnemonicsApart(QWidget& dialog, QDialogButtonBox& box)
{
    std::set<int> taken = TakenKeys(dialog, box);
    for (QAbstractButton* button : box.buttons()) {
        const QString text = button->text();
        const int key = MnemonicKey(text);
        if (key == 0)
            continue;
        if (taken.insert(key).second)
            continue;
        // Escaped as a label text: a "&" of its own is "&&".
        const QString plain = WithoutMark(text);
        QString marked = plain;
        for (int i = 0; i < plain.size(); ++i) {
            if (plain[i] == QLatin1Char('&')) {
                ++i;
                continue;
            }
            if (!plain[i].isLetterOrNumber())
                continue;
            QString candidate = plain;
            candidate.insert(i, QLatin1Char('&'));
            if (taken.insert(MnemonicKey(candidate)).second) {
                marked = candidate;
                break;
            }
        }
        button->setText(marked);
    }
}
