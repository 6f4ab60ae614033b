/*
 * Builds the surroundings of a dialog test in a fixed order: pictures and host, the viewer that
 * prints into mHostOutput, the default locale, and last the factory, which picks its catalogues by
 * that locale. The destructor takes the factory down before the viewer.
 */
#include "DialogFixture.h"

#include "ui/DialogResources.h"

#include "InProcessHost.h"

#include <QApplication>
#include <QLocale>
#include <QWidget>

namespace uitest {

DialogFixture::DialogFixture(const char* locale, bool withFactory)
{
    RegisterDialogResources();
    EXPECT_TRUE(plugintest::SetUpInProcessHost());
    mpViewer.reset(new acrohost::Viewer(acrohost::ViewerConfig(), mHostOutput));
    mpViewer->Install();
    QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
    if (withFactory)
        mpFactory.reset(new DialogFactory());
}

DialogFixture::~DialogFixture()
{
    mpFactory.reset();
    mpViewer.reset();
    QLocale::setDefault(QLocale::c());
}

std::string DialogFixture::TakeHostOutput()
{
    // Copied before the stream is emptied, so a call returns just what was printed since the one
    // before.
    const std::string text = mHostOutput.str();
    mHostOutput.str(std::string());
    return text;
}

int CountTopLevel(const char* name)
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String(name))
            ++count;
    return count;
}

}  // namespace uitest
