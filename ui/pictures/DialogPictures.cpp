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
//
// The security dialog's passwords page is drawn once with its passwords
// shown: they come from the password source with a test key, written for
// this run into a temporary configuration, and from a sample document with
// a fixed identifier, opened by the stand-in host inside this program. No
// real key is ever read.
#include "base/ByteBuffer.h"
#include "ui/AboutDialog.h"
#include "ui/DialogFactory.h"
#include "ui/DialogResources.h"
#include "ui/MessageDialog.h"
#include "ui/PermissionsDialog.h"
#include "ui/ReaderMessageDialog.h"
#include "ui/SecurityDialog.h"

#include "plugin/AcrobatHelper.h"
#include "plugin/Document.h"
#include "plugin/HostFrame.h"
#include "plugin/PasswordSource.h"

#include "InProcessHost.h"

#include <QAbstractButton>

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QFile>
#include <QLineEdit>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// A reason as the password source gives it, in the dialogs' language: the
// key file of an author who has none.
vbs::StringBase<char> Reason(const char* keyFile)
{
    SecureByteBuffer key;
    vbs::StringBase<char> reason;
    PasswordSource::LoadKey(keyFile, false, key, reason);
    return reason;
}

const char kKeyFile[] = "/home/author/.config/PlimoPdf/password.key";
// A key file in a folder of a very long name.
const char kLongKeyFile[] =
    "/home/author/projects/"
    "a-folder-whose-name-is-far-too-long-for-one-line-of-the-message-box-because-someone-"
    "kept-adding-words-to-it-while-sorting-the-documents-of-many-years-into-ever-more-"
    "precise-groups-until-nobody-could-read-it-at-a-glance/password.key";

struct DialogPicture {
    const char* name;
    // Opens the dialog modally through the factory; returns when it closes.
    void (*open)(const DialogFactory& factory);
    // When given: brings the open dialog into the state to draw, as a person
    // would; false when it cannot.
    bool (*prepare)(QWidget& dialog) = nullptr;
};

Document gDocument;
// The sample document of the stand-in host (see SetUpSample).
Document gSample;

// The security dialog on the sample, as "Save encrypted document" shows it.
void OpenSecurity(const DialogFactory& f)
{
    Document document = gSample;
    std::unique_ptr<SecurityDialog>(f.CreateSecurityDialog())->Show(&document, true, true);
}

// The permissions dialog at a compatibility level, with printing in high
// resolution and copying allowed.
template <std::uint32_t level>
void OpenPermissions(const DialogFactory& f)
{
    Document document;
    document.AcrobatVersion = level;
    document.Permissions = StdPermPrint | StdPermPrintHigh | StdPermCopy | StdPermAccessible;
    std::unique_ptr<PermissionsDialog>(f.CreatePermissionsDialog())->Show(&document, true);
}

// The permissions dialog with the longest entries chosen: printing in low
// resolution; commenting, filling in forms and signing.
void OpenPermissionsLongEntries(const DialogFactory& f)
{
    Document document;
    document.AcrobatVersion = 7;
    document.Permissions = StdPermPrint | StdPermFillIn | StdPermAnnotate | StdPermSaveAs;
    std::unique_ptr<PermissionsDialog>(f.CreatePermissionsDialog())->Show(&document, true);
}

bool ShowPasswordsPage(QWidget& dialog)
{
    auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("tabWidget"));
    if (!tabs)
        return false;
    tabs->setCurrentIndex(1);
    return true;
}

// The passwords page with both passwords shown (the test key's).
bool ShowPasswords(QWidget& dialog)
{
    if (!ShowPasswordsPage(dialog))
        return false;
    for (const char* name : {"viewUser", "viewOwner"}) {
        auto* button = dialog.findChild<QAbstractButton*>(QString::fromLatin1(name));
        if (!button)
            return false;
        button->click();
    }
    for (const char* name : {"userPassword", "ownerPassword"}) {
        auto* field = dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
        if (!field || field->echoMode() != QLineEdit::Normal)
            return false;
    }
    return true;
}

const DialogPicture kDialogs[] = {
    {"message_encrypting",
     [](const DialogFactory& f) {
         std::unique_ptr<MessageDialog>(f.CreateMessageDialog())->ShowMsgEncrypting(Reason(kKeyFile));
     }},
    {"message_long_path",
     [](const DialogFactory& f) {
         std::unique_ptr<MessageDialog>(f.CreateMessageDialog())->ShowMsgEncrypting(Reason(kLongKeyFile));
     }},
    {"message_modify_settings",
     [](const DialogFactory& f) {
         std::unique_ptr<MessageDialog>(f.CreateMessageDialog())->ShowMsgModifySettings("");
     }},
    {"message_open_document",
     [](const DialogFactory& f) {
         std::unique_ptr<ReaderMessageDialog>(f.CreateReaderMessageDialog(gDocument))
             ->ShowMsgOpenDoc(gDocument, Reason(kKeyFile));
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
    {"security_encryption", &OpenSecurity},
    {"security_passwords_hidden", &OpenSecurity, &ShowPasswordsPage},
    {"security_passwords_shown", &OpenSecurity, &ShowPasswords},
    {"permissions_level6", &OpenPermissions<6>},
    {"permissions_level7", &OpenPermissions<7>},
    // A level that no entry holds (a batch sequence's parameter), kept as it is.
    {"permissions_level5", &OpenPermissions<5>},
    {"permissions_long_entries", &OpenPermissionsLongEntries},
};

// A test key, for the pictures only.
const char kTestKey[] = "74657374206b657920666f72207069637475726573206f6e6c7921212121210a";

// Writes `bytes` to `path`; false when it cannot.
bool WriteFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
           file.setPermissions(permissions);
}

// A one-page PDF file with the identifier 00112233445566778899AABBCCDDEEFF.
QByteArray SamplePdf()
{
    const char* objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
    };
    QByteArray pdf("%PDF-1.4\n");
    QByteArray xref("xref\n0 4\n0000000000 65535 f \n");
    int number = 1;
    for (const char* object : objects) {
        xref += QByteArray::number(pdf.size()).rightJustified(10, '0') + " 00000 n \n";
        pdf += QByteArray::number(number++) + " 0 obj\n" + object + "\nendobj\n";
    }
    const QByteArray start = QByteArray::number(pdf.size());
    pdf += xref;
    pdf += "trailer\n<< /Size 4 /Root 1 0 R /ID [<00112233445566778899AABBCCDDEEFF> "
           "<00112233445566778899AABBCCDDEEFF>] >>\nstartxref\n" + start + "\n%%EOF\n";
    return pdf;
}

// The stand-in host in this program, the test key in a temporary
// configuration (XDG_CONFIG_HOME) and the sample document in gSample.
bool SetUpSample(const QTemporaryDir& folder)
{
    const QDir root(folder.path());
    if (!root.mkpath(QStringLiteral("PlimoPdf")) ||
        !WriteFile(root.filePath(QStringLiteral("PlimoPdf/password.key")),
                   QByteArray(kTestKey) + "\n", QFile::ReadOwner | QFile::WriteOwner) ||
        !WriteFile(root.filePath(QStringLiteral("sample.pdf")), SamplePdf(),
                   QFile::ReadOwner | QFile::WriteOwner))
        return false;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.path()));
    if (!plugintest::SetUpInProcessHost())
        return false;
    const vbs::FileString path(QFile::encodeName(root.filePath(QStringLiteral("sample.pdf"))).constData());
    gSample.PdDoc = CallInHostFrame<PDDoc>(nullptr, [&] { return AcrobatHelper::OpenPdfDocument(path); });
    return gSample.PdDoc != nullptr;
}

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
        if (dialog.prepare && !dialog.prepare(*window))
            std::fprintf(stderr, "dialog_pictures: %s cannot be prepared\n", dialog.name);
        else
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
    QTemporaryDir configuration;
    if (!configuration.isValid() || !SetUpSample(configuration)) {
        std::fprintf(stderr, "dialog_pictures: cannot set up the sample document\n");
        return 1;
    }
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
