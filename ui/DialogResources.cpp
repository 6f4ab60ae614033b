#include "ui/DialogResources.h"

#include <QBrush>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QtGlobal>

// Q_INIT_RESOURCE declares the generated function; it must be used outside
// of any namespace.
void RegisterDialogResources()
{
    Q_INIT_RESOURCE(PlimoPdf);
}

void UnregisterDialogResources()
{
    Q_CLEANUP_RESOURCE(PlimoPdf);
}

void SpanHeaderStrip(QLabel& header)
{
    const QPixmap picture = header.pixmap(Qt::ReturnByValue);
    if (picture.isNull())
        return;
    // The rightmost column of the picture, tiled across the label from its
    // top left corner: each row continues in its own edge colour.
    const QPixmap edge = picture.copy(picture.width() - 1, 0, 1, picture.height());
    QPalette palette = header.palette();
    palette.setBrush(QPalette::Window, QBrush(edge));
    header.setPalette(palette);
    header.setBackgroundRole(QPalette::Window);
    header.setAutoFillBackground(true);
    header.setAlignment(Qt::AlignLeft | Qt::AlignTop);
}
