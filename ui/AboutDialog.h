// The plug-in's about box.
#ifndef UI_ABOUTDIALOG_H
#define UI_ABOUTDIALOG_H

// Created by DialogFactory::CreateAboutDialog for one ShowAboutDialog call;
// the caller deletes it through this interface.
class AboutDialog {
public:
    AboutDialog() = default;
    virtual ~AboutDialog() = default;
    AboutDialog(const AboutDialog&) = delete;
    AboutDialog& operator=(const AboutDialog&) = delete;

    // Shows the about box modally; returns when the author closes it.
    virtual void ShowAboutDialog() = 0;
};

#endif  // UI_ABOUTDIALOG_H
