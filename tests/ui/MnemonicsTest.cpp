// The mnemonics of every dialog in English and German: no two controls of
// one dialog answer the same Alt+letter, except the two labels whose English
// texts the form gives ("&Compatibility:" and "&Changes Allowed:"). Under the
// offscreen platform the standard buttons have no mnemonics; under a desktop
// theme that gives them some (the run with PLIMO_THEME_MNEMONICS=1, on an X
// server of its own) each carries one, clear of the forms' own. Also the
// helper that keeps the standard buttons clear, on a small dialog.
#include "ui/AboutDialog.h"
#include "ui/MessageDialog.h"
#include "ui/Mnemonics.h"
#include "ui/PermissionsDialog.h"
#include "ui/SecurityDialog.h"

#include "DialogFixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTabBar>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

bool ThemeGivesMnemonics()
{
    const char* value = std::getenv("PLIMO_THEME_MNEMONICS");
    return value && std::strcmp(value, "1") == 0;
}

// The letter that Alt takes for `text` ("&" before it; "&&" is a plain
// "&"), upper case; a null character without one.
QChar MnemonicOf(const QString& text)
{
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return text[i + 1].toUpper();
        ++i;
    }
    return QChar();
}

struct Control {
    std::string name;
    QString text;
    QDialogButtonBox::StandardButton standard = QDialogButtonBox::NoButton;
};

// The text that the platform's theme gives the standard button `which`.
QString ThemeText(QDialogButtonBox::StandardButton which)
{
    QDialogButtonBox box(which);
    return box.button(which)->text();
}

// The controls of `dialog` whose texts can carry a mnemonic.
std::vector<Control> ControlsOf(QWidget& dialog)
{
    std::vector<Control> controls;
    for (QWidget* widget : dialog.findChildren<QWidget*>()) {
        if (widget->window() != &dialog)
            continue;
        const std::string name = widget->objectName().toStdString();
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            auto* box = qobject_cast<QDialogButtonBox*>(button->parentWidget());
            const QDialogButtonBox::StandardButton standard =
                box ? box->standardButton(button) : QDialogButtonBox::NoButton;
            controls.push_back({standard != QDialogButtonBox::NoButton
                                    ? "standard button " + button->text().toStdString()
                                    : name,
                                button->text(), standard});
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (label->buddy())
                controls.push_back({name, label->text()});
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            controls.push_back({name, group->title()});
        } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                controls.push_back({"tab " + std::to_string(i), tabs->tabText(i)});
        }
    }
    return controls;
}

// The two English label texts of the permissions form that share "C".
bool IsSharedEnglishText(const QString& text)
{
    return text == QLatin1String("&Compatibility:") || text == QLatin1String("&Changes Allowed:");
}

bool SharedByTheForm(const QString& a, const QString& b)
{
    return a != b && IsSharedEnglishText(a) && IsSharedEnglishText(b);
}

// True when one of the form's shared English texts takes `key`.
bool TakenByTheSharedTexts(const std::vector<Control>& controls, QChar key)
{
    for (const Control& c : controls)
        if (IsSharedEnglishText(c.text) && MnemonicOf(c.text) == key)
            return true;
    return false;
}

void ExpectMnemonicsApart(QWidget& dialog)
{
    const std::vector<Control> controls = ControlsOf(dialog);
    EXPECT_FALSE(controls.empty());
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const Control& a = controls[i];
        if (a.standard != QDialogButtonBox::NoButton) {
            EXPECT_EQ(!MnemonicOf(a.text).isNull(), ThemeGivesMnemonics())
                << a.name << ": the theme's standard buttons "
                << (ThemeGivesMnemonics() ? "carry" : "carry no") << " mnemonics";
            // The catalogue's own mnemonics leave the theme's letters free:
            // only the form's shared English texts make a button move.
            const QString theme = ThemeText(a.standard);
            if (a.text != theme) {
                EXPECT_TRUE(TakenByTheSharedTexts(controls, MnemonicOf(theme)))
                    << a.name << " moved from the theme's \"" << theme.toStdString() << "\"";
            }
        }
        const QChar key = MnemonicOf(a.text);
        if (key.isNull())
            continue;
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const Control& b = controls[j];
            if (MnemonicOf(b.text) == key && !SharedByTheForm(a.text, b.text))
                ADD_FAILURE() << "Alt+" << QString(key).toStdString() << " for " << a.name << " \""
                              << a.text.toStdString() << "\" and " << b.name << " \""
                              << b.text.toStdString() << "\"";
        }
    }
}

struct DialogCase {
    const char* name;
    std::function<QWidget*(DialogFactory&)> create;  // the caller owns it
};

const DialogCase kDialogs[] = {
    {"security", [](DialogFactory& f) { return dynamic_cast<QWidget*>(f.CreateSecurityDialog()); }},
    {"permissions",
     [](DialogFactory& f) { return dynamic_cast<QWidget*>(f.CreatePermissionsDialog()); }},
    {"message", [](DialogFactory& f) { return dynamic_cast<QWidget*>(f.CreateMessageDialog()); }},
    {"about", [](DialogFactory& f) { return dynamic_cast<QWidget*>(f.CreateAboutDialog()); }},
};

TEST(MnemonicsTest, NoTwoControlsOfADialogShareOneInEitherLanguage)
{
    for (const char* locale : {"en_US", "de_DE"}) {
        SCOPED_TRACE(locale);
        uitest::DialogFixture fixture(locale);
        for (const DialogCase& c : kDialogs) {
            SCOPED_TRACE(c.name);
            std::unique_ptr<QWidget> dialog(c.create(fixture.Factory()));
            ASSERT_NE(dialog, nullptr);
            ExpectMnemonicsApart(*dialog);
        }
    }
}

// ---- The helper on a dialog of the test's own -------------------------------

TEST(MnemonicsTest, StandardButtonsMoveTheirMarkToAFreeLetterOrDropIt)
{
    struct Case {
        const char* name;
        std::vector<const char*> labels;  // buddied labels of the dialog
        const char* ok;                   // the standard buttons' texts before
        const char* cancel;
        const char* okAfter;
        const char* cancelAfter;
    };
    const std::vector<Case> cases = {
        {"clear already", {"&Printing:"}, "&OK", "&Cancel", "&OK", "&Cancel"},
        {"taken by a label", {"&Compatibility:"}, "&OK", "&Cancel", "&OK", "C&ancel"},
        {"taken by a button before", {}, "&OK", "&Off", "&OK", "O&ff"},
        {"every letter taken", {"&O:", "&K:"}, "&OK", "&Cancel", "OK", "&Cancel"},
        {"a plain ampersand kept", {"&Save:"}, "&OK", "&S&&A", "&OK", "S&&&A"},
        {"no marks, no change", {"&Compatibility:"}, "OK", "Cancel", "OK", "Cancel"},
    };
    uitest::DialogFixture fixture("en_US");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDialog dialog;
        auto* layout = new QHBoxLayout(&dialog);
        for (const char* text : c.labels) {
            auto* label = new QLabel(QString::fromUtf8(text), &dialog);
            auto* field = new QLineEdit(&dialog);
            label->setBuddy(field);
            layout->addWidget(label);
            layout->addWidget(field);
        }
        auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        layout->addWidget(box);
        box->button(QDialogButtonBox::Ok)->setText(QString::fromUtf8(c.ok));
        box->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8(c.cancel));
        KeepStandardButtonMnemonicsApart(dialog, *box);
        EXPECT_EQ(box->button(QDialogButtonBox::Ok)->text().toStdString(), c.okAfter);
        EXPECT_EQ(box->button(QDialogButtonBox::Cancel)->text().toStdString(), c.cancelAfter);
    }
}

}  // namespace
