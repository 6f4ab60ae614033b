// The plug-in's way to its dialogs, and the owner of the Qt application
// object that the dialogs need inside the host's process.
#ifndef UI_DIALOGFACTORY_H
#define UI_DIALOGFACTORY_H

class AboutDialog;
class Document;
class FileDialog;
class MessageDialog;
class PermissionsDialog;
class QApplication;
class QTranslator;
class ReaderMessageDialog;
class SecurityDialog;

// The Qt application object created by the factory, or null. Owned by the
// factory.
extern QApplication* pqApp;
// The first of the two translators installed by the factory (the plug-in's
// own catalogue). Translators are installed for good and never deleted.
extern QTranslator* pTranslator;

// Created once at init and deleted at unload (or at process exit when the
// host never unloads). Its products are created for one use and deleted by
// the caller through their interface.
class DialogFactory {
public:
    // Marks Qt as running inside a plug-in, creates the Qt application object
    // (no arguments) into pqApp, writes "Initializing Qt for Plimo PDF plugin"
    // to the system log at priority 3, and installs two translators for the
    // default locale's two-letter language xx: the plug-in folder's
    // "PlimoPdf_xx.qm" and "qt_xx.qm". A missing or unreadable catalogue is
    // ignored. Failures to create the application are not caught.
    DialogFactory();
    // Tells the application to quit, deletes it and clears pqApp. The
    // translators stay installed.
    virtual ~DialogFactory();
    DialogFactory(const DialogFactory&) = delete;
    DialogFactory& operator=(const DialogFactory&) = delete;

    // ---- Dialogs -----------------------------------------------------------
    // Each makes a new dialog for one use; the caller owns it and deletes it
    // through the interface. A constructor's exception passes on. Only while
    // the factory exists, on the host's main thread.
    // The security settings dialog (SecurityDialogQt).
    virtual SecurityDialog* CreateSecurityDialog() const;
    // The permissions and compatibility dialog (PermissionsDialogQt); the
    // security dialog makes its own and nothing else asks for one.
    virtual PermissionsDialog* CreatePermissionsDialog() const;
    virtual MessageDialog* CreateMessageDialog() const;
    // The same kind of dialog as CreateMessageDialog, whatever the document.
    virtual ReaderMessageDialog* CreateReaderMessageDialog(Document& document) const;
    // The host's save dialog (no Qt dialog).
    virtual FileDialog* CreateFileDialog() const;
    virtual AboutDialog* CreateAboutDialog() const;
};

#endif  // UI_DIALOGFACTORY_H
