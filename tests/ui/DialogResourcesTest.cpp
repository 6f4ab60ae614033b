// The compiled-in pictures of the dialogs and the tool button's picture
// beside the plug-in library.
#include "ui/DialogResources.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>

#include <string>

namespace {

TEST(DialogResourcesTest, PicturesLoadInTheirSizes)
{
    int argc = 0;
    QGuiApplication app(argc, nullptr);
    RegisterDialogResources();

    // The window icon holds 16, 32 and 48 px.
    QImageReader icon(QStringLiteral(":/PlimoPdf/res/plimo.ico"));
    QList<QSize> sizes;
    do {
        const QImage image = icon.read();
        ASSERT_FALSE(image.isNull()) << icon.errorString().toStdString();
        sizes << image.size();
    } while (icon.jumpToNextImage());
    EXPECT_EQ(sizes, (QList<QSize>{{16, 16}, {32, 32}, {48, 48}}));

    // The header strip fits the narrowest dialog: the message form's 429 px
    // less its layout's margins.
    const QImage header(QStringLiteral(":/PlimoPdf/res/PliMoNormal.png"));
    ASSERT_FALSE(header.isNull());
    EXPECT_LE(header.width(), 429 - 2 * 11);

    EXPECT_FALSE(QImage(QStringLiteral(":/PlimoPdf/res/VEXALogo.bmp")).isNull());
    const QImage button(QStringLiteral(":/PlimoPdf/res/PliMoSave.png"));
    EXPECT_EQ(button.size(), QSize(24, 24));
    const QImage beside(QStringLiteral(PLIMO_PLUGIN_DIR "/PliMoSave.png"));
    EXPECT_EQ(beside, button);

    UnregisterDialogResources();
    EXPECT_TRUE(QImage(QStringLiteral(":/PlimoPdf/res/PliMoSave.png")).isNull());
    RegisterDialogResources();
}

}  // namespace
