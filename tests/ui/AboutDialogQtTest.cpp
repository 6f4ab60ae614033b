// The about box in English, German and an untranslated language: version
// line with the locale's long date, language, the library's file name.
#include "ui/AboutDialogQt.h"

#include "DialogFixture.h"
#include "ModalDriver.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include <memory>
#include <string>

#include <limits.h>
#include <unistd.h>

namespace {

// The locale is the input; the texts after it are what the dialog must show under that locale.
struct AboutCase {
    const char* name;
    const char* locale;
    std::string version;
    std::string language;
    std::string product;
    std::string filenameCaption;
};

class AboutDialogQtTest : public ::testing::TestWithParam<AboutCase> {};

// The file name of this program, which holds the plug-in core.
std::string OwnFileName()
{
    char path[PATH_MAX] = {};
    // readlink writes no closing zero, so the length it returns sets the end of the name. On
    // failure it returns -1, and the name stays empty.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    const std::string full(path, length > 0 ? static_cast<size_t>(length) : 0);
    // Without a "/", rfind gives npos, and adding 1 wraps to 0, so the whole text is kept.
    return full.substr(full.rfind('/') + 1);
}

TEST_P(AboutDialogQtTest, ShowsVersionDateLanguageAndFileName)
{
    const AboutCase& c = GetParam();
    // Declared before the dialog, so it is destroyed after it: the dialog comes from the fixture's
    // factory.
    uitest::DialogFixture fixture(c.locale);
    std::unique_ptr<AboutDialog> dialog(fixture.Factory().CreateAboutDialog());

    std::string objectName, title, version, language, filename, product, caption;
    // These three flags start with the opposite of what is expected, so a check that never ran
    // cannot pass.
    bool contextHelp = true;
    bool editsEnabled = true;
    bool pictures = false;
    int width = 0, height = 0;
    // Set up before ShowAboutDialog, which does not return while the box is open. The function
    // runs on the open window and copies what it finds into the locals above, so the later checks
    // do not need the window.
    uitest::ModalAnswer answer([&](QWidget& window) {
        objectName = window.objectName().toStdString();
        title = window.windowTitle().toStdString();
        version = uitest::TextOf(window, "version").toStdString();
        language = uitest::TextOf(window, "currentLanguage").toStdString();
        filename = uitest::TextOf(window, "filename").toStdString();
        product = uitest::TextOf(window, "labelVersion").toStdString();
        caption = uitest::TextOf(window, "label_3").toStdString();
        contextHelp = window.windowFlags().testFlag(Qt::WindowContextHelpButtonHint);
        // Cleared here, then set again by any enabled edit: one is enough to fail the test.
        editsEnabled = false;
        for (QLineEdit* edit : window.findChildren<QLineEdit*>()) {
            editsEnabled = editsEnabled || edit->isEnabled();
            // The text is in view from its start.
            EXPECT_EQ(edit->cursorPosition(), 0) << edit->objectName().toStdString();
        }
        auto* header = window.findChild<QLabel*>(QStringLiteral("lblHeader"));
        auto* logo = window.findChild<QLabel*>(QStringLiteral("vexa"));
        // The labels are tested for null first, since findChild returns null when no child has
        // that name and type.
        pictures = header && logo && !header->pixmap(Qt::ReturnByValue).isNull() &&
                   !logo->pixmap(Qt::ReturnByValue).isNull();
        width = window.width();
        height = window.height();
        uitest::ExpectHeaderSpans(window);
        // Closes the box, so that ShowAboutDialog can return.
        uitest::ClickButton(window, QDialogButtonBox::Ok);
    });
    dialog->ShowAboutDialog();
    // Without an answer the copied values are only their starting values, so the test stops here.
    ASSERT_TRUE(answer.Answered());

    EXPECT_EQ(objectName, "FrmAbout");
    EXPECT_EQ(title, "VEXAMONT Carobel PDF");
    EXPECT_EQ(version, c.version);
    EXPECT_EQ(language, c.language);
    EXPECT_EQ(product, c.product);
    EXPECT_EQ(caption, c.filenameCaption);
    EXPECT_EQ(filename, OwnFileName());
    EXPECT_FALSE(contextHelp);
    EXPECT_FALSE(editsEnabled);
    EXPECT_TRUE(pictures);
    // The same size is expected in every locale, so longer German texts must not widen the box.
    EXPECT_EQ(width, 467);
    EXPECT_EQ(height, 528);
}

// The case name becomes the end of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Locales, AboutDialogQtTest,
    ::testing::Values(
        AboutCase{"English", "en_US", "Version 11.15 of Thursday, June 25, 2015", "English",
                  "Carobel PDF Author Plug-in", "Plug-in filename:"},
        AboutCase{"German", "de_DE", "Version 11.15 vom Donnerstag, 25. Juni 2015", "German",
                  "Carobel-PDF-Autoren-Plug-in", "Plug-in-Datei:"},
        // No catalogue for French: English texts, yet the French date and
        // the locale's language.
        AboutCase{"French", "fr_FR", "Version 11.15 of jeudi 25 juin 2015", "French",
                  "Carobel PDF Author Plug-in", "Plug-in filename:"}),
    [](const ::testing::TestParamInfo<AboutCase>& info) { return info.param.name; });

}  // namespace
