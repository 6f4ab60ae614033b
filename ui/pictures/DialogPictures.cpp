// Draws a picture of every dialog in every shipped language, for people who
// want to see the dialogs without running the host:
//
//   dialog_pictures PLUGIN_FOLDER OUTPUT_FOLDER
//
// Each dialog is opened as the plug-in opens it, through the dialog factory,
// with the catalogues of PLUGIN_FOLDER (PlimoPdf_xx.qm, qt_xx.qm), the Fusion
// style and the DejaVu Sans font; the picture, with a drawn title bar, goes
// to OUTPUT_FOLDER/<dialog>_<language>.png. A new dialog is one more row of
// kDialogs.
#include "ui/AboutDialog.h"
#include "ui/DialogFactory.h"
#include "ui/DialogResources.h"
#include "ui/MessageDialog.h"
#include "ui/ReaderMessageDialog.h"

#include "plugin/Document.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QStyleFactory>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <cstdio>
#include <memory>

namespace {

// A reason as the password source gives one.
const char kReason[] = "The key file /home/author/.config/PlimoPdf/password.key cannot be read";

struct DialogPicture {
    const char* name;
    // Opens the dialog modally through the factory; returns when it closes.
    void (*open)(const DialogFactory& factory);
};

Document gDocument;

const DialogPicture kDialogs[] = {
    {"message_encrypting",
     [](const DialogFactory& f) {
         std::unique_ptr<MessageDialog>(f.CreateMessageDialog())->ShowMsgEncrypting(kReason);
     }},
    {"message_modify_settings",
     [](const DialogFactory& f) {
         std::unique_ptr<MessageDialog>(f.CreateMessageDialog())->ShowMsgModifySettings("");
     }},
    {"message_open_document",
     [](const DialogFactory& f) {
         std::unique_ptr<ReaderMessageDialog>(f.CreateReaderMessageDialog(gDocument))
             ->ShowMsgOpenDoc(gDocument, kReason);
     }},
    {"message_newer_version",
     [](const DialogFactory& f) {
         std::unique_ptr<ReaderMessageDialog>(f.CreateReaderMessageDialog(gDocument))
             ->CreatedWithNewerVersion(gDocument);
     }},
    {"about",
     [](const DialogFactory& f) {
         std::unique_ptr<AboutDialog>(f.CreateAboutDialog())->ShowAboutDialog();
     }},
};

struct Language {
    const char* code;    // the catalogues' suffix
    const char* locale;  // Qt's default locale while drawing
};

const Language kLanguages[] = {{"en", "en_US"}, {"de", "de_DE"}};

constexpr int kTitleHeight = 26;

// The window as a person sees it: a title bar with icon and title above the
// dialog's client area.
QImage Framed(QWidget& window)
{
    const QPixmap client = window.grab();
    QImage image(client.width() + 2, client.height() + kTitleHeight + 1, QImage::Format_RGB32);
    image.fill(QColor(0x5a, 0x5a, 0x5a));
    QPainter p(&image);
    p.fillRect(QRect(1, 1, client.width(), kTitleHeight - 1), QColor(0xe4, 0xe4, 0xe4));
    const QPixmap icon = window.windowIcon().pixmap(16, 16);
    p.drawPixmap(6, (kTitleHeight - 16) / 2, icon);
    QFont font = QApplication::font();
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0x20, 0x20, 0x20));
    p.drawText(QRect(28, 1, client.width() - 56, kTitleHeight - 1), Qt::AlignCenter,
               window.windowTitle());
    p.drawPixmap(1, kTitleHeight, client);
    return image;
}

// Opens the dialog and saves its picture; false when no dialog showed or the
// picture could not be written.
bool Draw(const DialogPicture& dialog, const DialogFactory& factory, const QString& path)
{
    bool saved = false;
    bool shown = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* window = QApplication::activeModalWidget();
        if (!window)
            return;
        poll.stop();
        shown = true;
        saved = Framed(*window).save(path, "PNG");
        window->close();
    });
    poll.start(10);
    dialog.open(factory);
    if (!shown)
        std::fprintf(stderr, "dialog_pictures: %s showed no dialog\n", dialog.name);
    else if (!saved)
        std::fprintf(stderr, "dialog_pictures: cannot write %s\n", qPrintable(path));
    return saved;
}

// Installs a catalogue of the plug-in folder (on top of the factory's).
void Install(const QDir& folder, const QString& file)
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(folder.filePath(file)))
        std::fprintf(stderr, "dialog_pictures: no catalogue %s\n", qPrintable(folder.filePath(file)));
    QCoreApplication::installTranslator(translator);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: dialog_pictures PLUGIN_FOLDER OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir plugins(QString::fromLocal8Bit(argv[1]));
    const QDir output(QString::fromLocal8Bit(argv[2]));
    if (!QDir().mkpath(output.path())) {
        std::fprintf(stderr, "dialog_pictures: cannot create %s\n", argv[2]);
        return 1;
    }
    RegisterDialogResources();
    bool ok = true;
    for (const Language& language : kLanguages) {
        QLocale::setDefault(QLocale(QString::fromLatin1(language.locale)));
        DialogFactory factory;
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        if (!QFontDatabase().families().contains(QStringLiteral("DejaVu Sans")))
            std::fprintf(stderr, "dialog_pictures: the font DejaVu Sans is missing\n");
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        const QString code = QString::fromLatin1(language.code);
        if (code != QLatin1String("en")) {
            Install(plugins, QStringLiteral("qt_%1.qm").arg(code));
            Install(plugins, QStringLiteral("PlimoPdf_%1.qm").arg(code));
        }
        for (const DialogPicture& dialog : kDialogs) {
            const QString file = QStringLiteral("%1_%2.png").arg(QString::fromLatin1(dialog.name), code);
            ok = Draw(dialog, factory, output.filePath(file)) && ok;
        }
    }
    return ok ? 0 : 1;
}
