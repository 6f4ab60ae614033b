// The plug-in's about box: product line, version with build date, the
// plug-in's file name and the language of the user interface.
// The guard differs from the file's name: uic's ui_AboutDialogQt.h takes UI_ABOUTDIALOGQT_H.
#ifndef PLIMO_UI_ABOUTDIALOGQT_H
#define PLIMO_UI_ABOUTDIALOGQT_H

#include "ui/AboutDialog.h"

#include <QDialog>

#include <memory>

class Ui_FrmAbout;

// Every text is fixed when construction ends. Host main thread only.
class AboutDialogQt : public QDialog, public AboutDialog {
    Q_OBJECT

public:
    // Builds and fills the dialog: "Version 11.15 of" the build date in the
    // default locale's long date format, the English name of the default
    // locale's language, the file name of the loaded plug-in library. Sized
    // 467 x 528, no context-help button, no parent window.
    AboutDialogQt();
    ~AboutDialogQt() override;

    void ShowAboutDialog() override;

private:
    std::unique_ptr<Ui_FrmAbout> mpUi;
};

#endif  // PLIMO_UI_ABOUTDIALOGQT_H
