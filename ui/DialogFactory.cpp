#include "ui/DialogFactory.h"

#include "plugin/AcrobatHelper.h"
#include "sdk/ASTypes.h"
#include "ui/AboutDialogQt.h"
#include "ui/FileDialog.h"
#include "ui/MessageDialogQt.h"
#include "ui/PermissionsDialogQt.h"
#include "ui/SecurityDialogQt.h"

#include <QApplication>
#include <QLocale>
#include <QString>
#include <QTranslator>

#include <syslog.h>

AS_EXPORT QApplication* pqApp = nullptr;
AS_EXPORT QTranslator* pTranslator = nullptr;

namespace {

// QApplication keeps a reference to its argument count for its whole life.
int sArgumentCount = 0;

// Loads exactly `path` (empty, not null, directory, delimiters and suffix: no
// fallback names are tried) and installs the translator; the load result is
// not looked at.
QTranslator* InstallCatalogue(const vbs::StringBase<char>& path)
{
    QTranslator* translator = new QTranslator();
    const QString empty(QLatin1String(""));
    translator->load(QString::fromLocal8Bit(path.c_str()), empty, empty, empty);
    QCoreApplication::installTranslator(translator);
    return translator;
}

}  // namespace

DialogFactory::DialogFactory()
{
    // Qt runs inside another application's process.
    QCoreApplication::setAttribute(Qt::AA_PluginApplication, true);
    pqApp = new QApplication(sArgumentCount, nullptr);
    syslog(LOG_ERR, "%s", "Initializing Qt for Plimo PDF plugin");

    const QByteArray language = QLocale().name().left(2).toLocal8Bit();
    const vbs::StringBase<char> folder = AcrobatHelper::GetPluginBundlePath();
    pTranslator = InstallCatalogue(folder + "PlimoPdf_" + language.constData() + ".qm");
    InstallCatalogue(folder + "qt_" + language.constData() + ".qm");
}

DialogFactory::~DialogFactory()
{
    if (pqApp) {
        QCoreApplication::quit();
        delete pqApp;
        pqApp = nullptr;
    }
}

SecurityDialog* DialogFactory::CreateSecurityDialog() const
{
    return new SecurityDialogQt();
}

PermissionsDialog* DialogFactory::CreatePermissionsDialog() const
{
    return new PermissionsDialogQt();
}

MessageDialog* DialogFactory::CreateMessageDialog() const
{
    return new MessageDialogQt();
}

ReaderMessageDialog* DialogFactory::CreateReaderMessageDialog(Document&) const
{
    return new MessageDialogQt();
}

FileDialog* DialogFactory::CreateFileDialog() const
{
    return new FileDialog();
}

AboutDialog* DialogFactory::CreateAboutDialog() const
{
    return new AboutDialogQt();
}
