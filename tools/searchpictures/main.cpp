// Draws the default pictures of the code searches into the data folder:
//   backdefault.png  the outline of a remote behind the twenty search keys
//   defaultbtn.png   the cap drawn for every key
//   left.bmp         the glyph of the browser's code search button while the panel is open
//   right.bmp        the same while it is closed
// The program loads neither PNG picture when it is larger than its limit, so
// the drawing fails when a file comes out larger.
//   gen_search_pictures <output folder>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <iostream>

namespace {

// The search picture is 300 pixels wide; twenty keys in rows 38 pixels apart
// from 37 on make it 227 high.
constexpr int kBackWidth = 300;
constexpr int kBackHeight = 227;
// A key cap fits between the grid's columns (72 pixels apart) and rows.
constexpr int kCapWidth = 62;
constexpr int kCapHeight = 34;

constexpr qint64 kBackLimit = 302400;
constexpr qint64 kCapLimit = 10240;
// The glyphs of the code search button.
constexpr int kGlyphSize = 16;

QImage DrawBackground() {
    QImage image(kBackWidth, kBackHeight, QImage::Format_ARGB32);
    image.fill(QColor(0xF0, 0xF0, 0xF0));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(3.5, 3.5, kBackWidth - 7, kBackHeight - 7);
    QLinearGradient face(body.topLeft(), body.topRight());
    face.setColorAt(0, QColor(0xB0, 0xBE, 0xC5));
    face.setColorAt(0.5, QColor(0xEC, 0xEF, 0xF1));
    face.setColorAt(1, QColor(0xB0, 0xBE, 0xC5));
    p.setPen(QPen(QColor(0x45, 0x5A, 0x64), 2));
    p.setBrush(face);
    p.drawRoundedRect(body, 22, 22);
    // The inner edge of the case and the window of the infrared diode.
    p.setPen(QPen(QColor(0x90, 0xA4, 0xAE), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(body.adjusted(6, 6, -6, -6), 17, 17);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x26, 0x32, 0x38));
    p.drawRoundedRect(QRectF(kBackWidth / 2.0 - 18, 7, 36, 8), 4, 4);
    p.setBrush(QColor(0xC6, 0x28, 0x28));
    p.drawEllipse(QPointF(kBackWidth / 2.0, 11), 2.5, 2.5);
    return image;
}

QImage DrawKeyCap() {
    QImage image(kCapWidth, kCapHeight, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF cap(1, 1, kCapWidth - 2, kCapHeight - 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70)); // the shadow under the cap
    p.drawRoundedRect(cap.translated(0, 1.5), 9, 9);
    QLinearGradient face(cap.topLeft(), cap.bottomLeft());
    face.setColorAt(0, QColor(0x54, 0x6E, 0x7A));
    face.setColorAt(1, QColor(0x26, 0x32, 0x38));
    p.setPen(QPen(QColor(0x1C, 0x25, 0x29), 1));
    p.setBrush(face);
    p.drawRoundedRect(cap, 9, 9);
    p.setPen(QPen(QColor(0x78, 0x90, 0x9C), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(cap.adjusted(2, 2, -2, -2), 7, 7);
    return image;
}

// An arrow on the button's face pointing left or right, on the grey that the
// button shows through.
QImage DrawArrow(bool left) {
    QImage image(kGlyphSize, kGlyphSize, QImage::Format_RGB32);
    image.fill(QColor(0xF0, 0xF0, 0xF0));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x0D, 0x47, 0xA1), 1));
    p.setBrush(QColor(0x19, 0x76, 0xD2));
    const double tip = left ? 3 : kGlyphSize - 3;
    const double back = left ? kGlyphSize - 4 : 4;
    const QPointF arrow[] = {{tip, kGlyphSize / 2.0}, {back, 3}, {back, kGlyphSize - 3.0}};
    p.drawPolygon(arrow, 3);
    return image;
}

// Fails for a picture larger than `limit` bytes when one is given.
bool SavePicture(const QImage& image, const QString& path, const char* format, qint64 limit = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format)) {
        std::cerr << path.toStdString() << ": cannot be encoded\n";
        return false;
    }
    if (limit >= 0 && bytes.size() > limit) {
        std::cerr << path.toStdString() << ": " << bytes.size() << " bytes, more than the " << limit
                  << " the program loads\n";
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        std::cerr << path.toStdString() << ": cannot be written\n";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: gen_search_pictures <output folder>\n";
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    const bool saved =
        SavePicture(DrawBackground(), out.filePath(QStringLiteral("backdefault.png")), "PNG", kBackLimit) &&
        SavePicture(DrawKeyCap(), out.filePath(QStringLiteral("defaultbtn.png")), "PNG", kCapLimit) &&
        SavePicture(DrawArrow(true), out.filePath(QStringLiteral("left.bmp")), "BMP") &&
        SavePicture(DrawArrow(false), out.filePath(QStringLiteral("right.bmp")), "BMP");
    return saved ? 0 : 1;
}
