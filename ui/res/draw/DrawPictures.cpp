// Draws the pictures of the dialogs and the tool button into a folder:
//
//   draw_pictures FOLDER
//
// plimo.ico (16, 32 and 48 px), PliMoNormal.png (the header strip of the
// dialogs), VEXALogo.bmp (the maker's logo of the about box) and
// PliMoSave.png (the 24 x 24 tool button). The pictures in ui/res/ were made
// with this program (target draw_pictures) and are committed with it.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QString>
#include <QtEndian>

#include <cstdio>
#include <vector>

namespace {

// The palette shared by all the pictures. These are built before main runs, which is fine for
// QColor because it needs no application object, unlike the fonts used further down.
const QColor kNavy(0x12, 0x2f, 0x5c);
const QColor kTeal(0x1f, 0x8a, 0x9e);
const QColor kGold(0xf2, 0xb1, 0x34);

// A padlock filling the rectangle: shackle above, body below.
void DrawPadlock(QPainter& p, const QRectF& r, const QColor& body, const QColor& shackle)
{
    const qreal w = r.width();
    const qreal h = r.height();
    // The body takes the lower 58 % of the rectangle, and the shackle's legs end on its top edge.
    const QRectF bodyRect(r.left(), r.top() + h * 0.42, w, h * 0.58);
    QPen pen(shackle, w * 0.16, Qt::SolidLine, Qt::FlatCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The top offset of 0.08 w is half the pen width of 0.16 w, so the outer edge of the stroke
    // just touches the top of the rectangle. The height of this rectangle only sets where the
    // straight legs stop, through its centre.
    const QRectF arc(r.left() + w * 0.2, r.top() + w * 0.08, w * 0.6, h * 0.62);
    QPainterPath path;
    path.moveTo(arc.left(), bodyRect.top());
    path.lineTo(arc.left(), arc.center().y());
    // Width is passed for both dimensions to get a true half circle whatever the proportions of
    // the rectangle. It starts at the left (180 degrees) and sweeps clockwise over the top; arcTo
    // adds a short line where the leg ends below the start of the arc.
    path.arcTo(arc.left(), arc.top(), arc.width(), arc.width(), 180, -180);
    path.lineTo(arc.right(), bodyRect.top());
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawRoundedRect(bodyRect, w * 0.12, w * 0.12);
}

// The plug-in's mark: a page with a folded corner and a padlock on it.
QImage DrawMark(int size)
{
    // A new QImage has undefined pixels, so it is cleared first. The alpha of 0 left outside the
    // page is also what IconFile turns into mask bits.
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // All coordinates are fractions of the size, so one drawing serves the icon sizes and the
    // header strip.
    const qreal fold = s * 0.28;
    QPainterPath page;
    page.moveTo(s * 0.12, s * 0.03);
    page.lineTo(s * 0.88 - fold, s * 0.03);
    page.lineTo(s * 0.88, s * 0.03 + fold);
    page.lineTo(s * 0.88, s * 0.97);
    page.lineTo(s * 0.12, s * 0.97);
    page.closeSubpath();
    // The outline never gets thinner than one pixel: size 16 would give 0.67 and is raised to 1,
    // size 48 gives 2.
    p.setPen(QPen(kNavy, qMax(1.0, s / 24.0)));
    p.setBrush(Qt::white);
    p.drawPath(page);
    QPainterPath corner;
    corner.moveTo(s * 0.88 - fold, s * 0.03);
    corner.lineTo(s * 0.88 - fold, s * 0.03 + fold);
    corner.lineTo(s * 0.88, s * 0.03 + fold);
    corner.closeSubpath();
    p.setBrush(QColor(0xc8, 0xd6, 0xe8));
    p.drawPath(corner);
    DrawPadlock(p, QRectF(s * 0.26, s * 0.36, s * 0.48, s * 0.52), kNavy, kTeal);
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    // The keyhole goes on last, over the padlock's body, which spans about 0.58 to 0.88 of the
    // height.
    const qreal hole = s * 0.09;
    p.drawEllipse(QPointF(s * 0.5, s * 0.72), hole, hole);
    return image;
}

// One ICO file holding each image as a 32-bit DIB with its alpha channel and
// an AND mask (set where a pixel is fully transparent).
QByteArray IconFile(const std::vector<QImage>& images)
{
    QByteArray directory;
    QByteArray data;
    // Both helpers convert to little-endian, the byte order of ICO and DIB fields, before copying
    // the raw bytes, so the file is the same on any host.
    auto put16 = [](QByteArray& out, quint16 v) {
        const quint16 le = qToLittleEndian(v);
        out.append(reinterpret_cast<const char*>(&le), 2);
    };
    auto put32 = [](QByteArray& out, quint32 v) {
        const quint32 le = qToLittleEndian(v);
        out.append(reinterpret_cast<const char*>(&le), 4);
    };
    put16(directory, 0);
    put16(directory, 1);
    put16(directory, static_cast<quint16>(images.size()));
    // Image data starts behind the 6-byte header and one 16-byte entry per image: 54 for three
    // images.
    const quint32 headerSize = 6 + 16 * static_cast<quint32>(images.size());
    for (const QImage& source : images) {
        // Guarantees 32-bit pixels with alpha that is not premultiplied, which the QRgb reads
        // below rely on.
        const QImage image = source.convertToFormat(QImage::Format_ARGB32);
        const int w = image.width();
        const int h = image.height();
        // Mask rows hold one bit per pixel, padded to 4 bytes: widths 16 and 32 give 4, width 48
        // gives 8.
        const int maskStride = ((w + 31) / 32) * 4;
        QByteArray dib;
        put32(dib, 40);
        put32(dib, static_cast<quint32>(w));
        // The height in an icon's DIB header counts the colour rows and the mask rows together,
        // hence twice the real height.
        put32(dib, static_cast<quint32>(2 * h));
        put16(dib, 1);
        put16(dib, 32);
        put32(dib, 0);
        put32(dib, static_cast<quint32>(w * h * 4 + maskStride * h));
        for (int i = 0; i < 4; ++i)
            put32(dib, 0);
        // DIB rows run from the bottom up, and each pixel is stored as blue, green, red, alpha.
        for (int y = h - 1; y >= 0; --y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                dib.append(static_cast<char>(qBlue(line[x])));
                dib.append(static_cast<char>(qGreen(line[x])));
                dib.append(static_cast<char>(qRed(line[x])));
                dib.append(static_cast<char>(qAlpha(line[x])));
            }
        }
        for (int y = h - 1; y >= 0; --y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            QByteArray row(maskStride, '\0');
            // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
            for (int x = 0; x < w; ++x)
                if (qAlpha(line[x]) == 0)
                    row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
            dib.append(row);
        }
        // The size fields are single bytes in which 0 means 256.
        directory.append(static_cast<char>(w < 256 ? w : 0));
        directory.append(static_cast<char>(h < 256 ? h : 0));
        directory.append('\0');
        directory.append('\0');
        put16(directory, 1);
        put16(directory, 32);
        put32(directory, static_cast<quint32>(dib.size()));
        // The offset must be taken before this DIB is appended. A 16-pixel image takes 40 + 1024 +
        // 64 = 1128 bytes, so with three images the offsets begin 54, 1182.
        put32(directory, headerSize + static_cast<quint32>(data.size()));
        data.append(dib);
    }
    return directory + data;
}

// The header strip: 400 x 56, narrower than every dialog's client area. The
// dialogs continue each row in the colour of its rightmost pixel, so the
// gradient ends in a plain band on the right. It holds only the mark and the
// product's name: a text drawn into a picture cannot be translated.
QImage DrawHeader()
{
    QImage image(400, 56, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient gradient(0, 0, image.width() - 40, 0);
    gradient.setColorAt(0, kNavy);
    gradient.setColorAt(1, kTeal);
    p.fillRect(image.rect(), gradient);
    p.fillRect(QRect(0, image.height() - 3, image.width(), 3), kGold);
    p.drawImage(QPoint(10, 5), DrawMark(44));
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(24);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(64, 4, 320, 46), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Carobel PDF"));
    return image;
}

// The maker's logo: a chevron and the letters VEXA on white.
QImage DrawLogo()
{
    QImage image(132, 44, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QPainterPath chevron;
    chevron.moveTo(4, 6);
    chevron.lineTo(14, 6);
    chevron.lineTo(22, 28);
    chevron.lineTo(30, 6);
    chevron.lineTo(40, 6);
    chevron.lineTo(27, 38);
    chevron.lineTo(17, 38);
    chevron.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kTeal);
    p.drawPath(chevron);
    p.setBrush(kGold);
    p.drawRect(QRectF(4, 40, 124, 2));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(26);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    p.setFont(font);
    p.setPen(kNavy);
    // The chevron, which ends at x = 40, stands for the V, so only the remaining letters are drawn
    // as text.
    p.drawText(QRect(44, 2, 88, 38), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("EXA"));
    return image;
}

// The tool button: an arrow down into a tray, with the padlock beside it.
QImage DrawSaveButton()
{
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kNavy, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath tray;
    tray.moveTo(2, 15);
    tray.lineTo(2, 21);
    tray.lineTo(16, 21);
    tray.lineTo(16, 15);
    p.drawPath(tray);
    p.setPen(QPen(kTeal, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(9, 2), QPointF(9, 15));
    p.drawLine(QPointF(5, 11), QPointF(9, 15));
    p.drawLine(QPointF(13, 11), QPointF(9, 15));
    // Drawn last so that the padlock's body covers the upper end of the tray's right wall at x =
    // 16.
    DrawPadlock(p, QRectF(15, 8, 8, 10), kGold, kNavy);
    return image;
}

// Reports its own failure, so main only has to carry the result on.
bool Save(const QImage& image, const QString& path, const char* format)
{
    if (image.save(path, format))
        return true;
    std::fprintf(stderr, "draw_pictures: cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    // Must exist before any text is drawn, since Qt's font handling depends on it. It also removes
    // Qt's own options from argc and argv, so the count is checked afterwards.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_pictures FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // The first failure stops the chain: later pictures are neither drawn nor written, and the
    // icon is skipped too.
    bool ok = Save(DrawHeader(), folder.filePath(QStringLiteral("PliMoNormal.png")), "PNG") &&
              Save(DrawLogo(), folder.filePath(QStringLiteral("VEXALogo.bmp")), "BMP") &&
              Save(DrawSaveButton(), folder.filePath(QStringLiteral("PliMoSave.png")), "PNG");
    const QString iconPath = folder.filePath(QStringLiteral("plimo.ico"));
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed run
    // leaves an existing icon as it was.
    QSaveFile icon(iconPath);
    if (ok && (!icon.open(QIODevice::WriteOnly) ||
               icon.write(IconFile({DrawMark(16), DrawMark(32), DrawMark(48)})) < 0 ||
               !icon.commit())) {
        std::fprintf(stderr, "draw_pictures: cannot write %s\n", qPrintable(iconPath));
        ok = false;
    }
    return ok ? 0 : 1;
}
