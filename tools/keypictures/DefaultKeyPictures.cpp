/*
 * Draws the default key pictures with QPainter and turns them into key-picture records.
 * DrawDefaultKeyPictures makes a check-mark picture and one labelled key cap for each normal-layer
 * key the numbering names. Each picture is paired with a record whose transparency fields are
 * already set. EncodeKeyPictures then saves each image as BMP into its record's Bitmap. All
 * pictures are drawn on the magenta background that the records treat as transparent.
 */
#include "DefaultKeyPictures.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <cstdio>

namespace tools {
namespace {

constexpr int kNormalKeys = 43; // key numbers 0..42
constexpr int kMarkSize = 16;
constexpr int kCapWidth = 44;
constexpr int kCapHeight = 16;

QColor Background() {
    // This value matches kKeyPictureBackground, the colour the mark's record stores as
    // transparent.
    return QColor::fromRgb(QRgb(0xFF00FF));
}

QImage EmptyPicture(int width, int height) {
    // RGB32 has no usable alpha, so "empty" is the solid background colour, not transparency.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Background());
    return image;
}

// No antialiasing anywhere: a blended edge would take on the background colour,
// which turns transparent only where it is exact.
QImage DrawMark() {
    QImage image = EmptyPicture(kMarkSize, kMarkSize);
    QPainter painter(&image);
    painter.setPen(QPen(QColor(0x1B, 0x8A, 0x2F), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // Three points form the tick: down-right from (3,8) to (6,11), then up to (12,4).
    const QPoint points[] = {{3, 8}, {6, 11}, {12, 4}};
    painter.drawPolyline(points, 3);
    return image;
}

QFont CapFont(int pixelSize) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    // Glyph smoothing is switched off too, so text edges do not blend into the magenta.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QImage DrawKeyCap(const QString& label) {
    QImage image = EmptyPicture(kCapWidth, kCapHeight);
    QPainter painter(&image);
    const QRect cap(0, 0, kCapWidth - 1, kCapHeight - 1);
    painter.setPen(QColor(0x30, 0x34, 0x3A));
    painter.setBrush(QColor(0x59, 0x5F, 0x69));
    // The left edge is moved in by one pixel, so column 0, and with it the bottom-left pixel the
    // key caps take their transparent colour from, keeps the background.
    painter.drawRect(cap.adjusted(1, 0, -1, 0));
    // The font shrinks from 10 pixels until the label fits the cap width minus 4, but never below
    // 6, even if the label is still too wide.
    int size = 10;
    while (size > 6 && QFontMetrics(CapFont(size)).horizontalAdvance(label) > cap.width() - 4)
        --size;
    painter.setFont(CapFont(size));
    painter.setPen(Qt::white);
    painter.drawText(cap, Qt::AlignCenter, label);
    return image;
}

} // namespace

std::vector<DrawnKeyPicture> DrawDefaultKeyPictures(const KeyNumberList& numbering) {
    std::vector<DrawnKeyPicture> pictures;
    DrawnKeyPicture mark;
    mark.record.Transparent = true;
    mark.record.TransparentColor = kKeyPictureBackground;
    mark.record.Mode = std::uint8_t(app::TransparencyMode::Stored);
    mark.record.Name = std::to_string(0); // not = "0", on which gcc 12 warns wrongly at -O3
    mark.image = DrawMark();
    pictures.push_back(std::move(mark));
    // The map runs in ascending key order, so the loop can stop at the first shift-layer number.
    for (const auto& [number, name] : numbering.nameOf) {
        if (number >= kNormalKeys)
            break;
        char picture[16]; // room for "D" and any int
        // "%02d" pads to two digits: key 5 gives "D05" and key 42 gives "D42".
        std::snprintf(picture, sizeof picture, "D%02d", number);
        DrawnKeyPicture cap;
        cap.record.Transparent = true;
        // In Auto mode the colour is taken from the picture itself, so no colour is stored here.
        cap.record.TransparentColor = 0;
        cap.record.Mode = std::uint8_t(app::TransparencyMode::Auto);
        cap.record.Name = picture;
        cap.image = DrawKeyCap(QString::fromStdString(name));
        pictures.push_back(std::move(cap));
    }
    return pictures;
}

std::optional<std::vector<app::KeyPictureRecord>>
EncodeKeyPictures(const std::vector<DrawnKeyPicture>& pictures) {
    std::vector<app::KeyPictureRecord> records;
    for (const DrawnKeyPicture& picture : pictures) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // Each image is encoded into an in-memory buffer. One failed save drops all the records,
        // not just that one.
        if (!picture.image.save(&buffer, "BMP"))
            return std::nullopt;
        app::KeyPictureRecord record = picture.record;
        record.Bitmap.assign(bytes.begin(), bytes.end());
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace tools
