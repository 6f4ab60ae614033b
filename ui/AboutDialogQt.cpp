/*
 * Fills the generated form completely in the constructor, so that showing the box later only has
 * to run the modal loop.
 */
#include "ui/AboutDialogQt.h"

#include "ui_AboutDialogQt.h"

#include "plugin/AcrobatHelper.h"
#include "ui/DialogResources.h"
#include "ui/ModalHandler.h"

#include <QDate>
#include <QLineEdit>
#include <QLocale>
#include <QString>

namespace {

constexpr int kWidth = 467;
constexpr int kHeight = 528;

constexpr int kVersionMajor = 11;
constexpr int kVersionMinor = 15;
const QDate kBuildDate(2015, 6, 25);

}  // namespace

AboutDialogQt::AboutDialogQt() : QDialog(nullptr), mpUi(new Ui_FrmAbout)
{
    mpUi->setupUi(this);
    // The form's widgets exist only once setupUi has run, so everything that reaches through mpUi
    // has to follow it.
    SpanHeaderStrip(*mpUi->lblHeader);
    setWindowTitle(tr("VEXAMONT Carobel PDF"));

    const QLocale locale;
    // The minor number is padded to two digits: 11 and 15 give "11.15", while 11 and 5 would give
    // "11.05".
    const QString version = QString::asprintf("%d.%02d", kVersionMajor, kVersionMinor);
    mpUi->version->setText(
        tr("Version %1 of %2").arg(version, locale.toString(kBuildDate, QLocale::LongFormat)));
    mpUi->currentLanguage->setText(QLocale::languageToString(locale.language()));
    const vbs::FileString library = AcrobatHelper::GetPluginLibraryPath();
    mpUi->filename->setText(QString::fromLocal8Bit(vbs::FileString::GetFileName(library, true).c_str()));

    // Each line shows from its start, not scrolled to its end.
    for (QLineEdit* line : {mpUi->version, mpUi->filename, mpUi->currentLanguage})
        line->setCursorPosition(0);

    resize(kWidth, kHeight);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

// Defined here, where Ui_FrmAbout is a complete type, because unique_ptr needs that to delete the
// form.
AboutDialogQt::~AboutDialogQt() = default;

void AboutDialogQt::ShowAboutDialog()
{
    RunModal(*this);
}
