/*
 * Turns key picture records into images and keeps them in a list searchable by name.
 * DecodeKeyPicture reads the BMP bytes, refuses oversized pictures by their header before
 * decoding, and applies transparency. KeyPictureList keeps entries in order, starting with two
 * painted built-in pictures that a successful load replaces entirely. ProgramKeyPictures is a
 * function-local static that LoadProgramKeyPictures fills from the data file.
 */
#include "app/shared/KeyPictures.h"

#include "data/AppGlobals.h"
#include "platform/FileBytes.h"
#include "platform/TextCodec.h"
#include "widgets/RemotePictureView.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

namespace app {
namespace {

constexpr int kMaxPictureSide = 1024;
// A key picture file holds small pictures; anything near this size is not one.
constexpr std::uint64_t kMaxFileSize = 64u * 1024 * 1024;
constexpr int kBuiltInSize = 16;

// Clears every pixel whose RGB matches the key, ignoring alpha; a cleared pixel becomes fully
// transparent black. The image must be 32-bit, so that each scan line is an array of QRgb.
void MakeTransparent(QImage& image, QRgb key) {
    key &= RGB_MASK;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & RGB_MASK) == key)
                line[x] = 0;
    }
}

// "0": a green tick; "1": a grey dot.
QImage BuiltInPicture(bool tick) {
    QImage image(kBuiltInSize, kBuiltInSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (tick) {
        painter.setPen(QPen(QColor(0x1B, 0x8A, 0x2F), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF points[] = {{3.0, 8.5}, {6.5, 12.0}, {13.0, 4.0}};
        painter.drawPolyline(points, 3);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x80, 0x80, 0x80));
        painter.drawEllipse(QPointF(8.0, 8.0), 4.0, 4.0);
    }
    return image;
}

} // namespace

QImage DecodeKeyPicture(const KeyPictureRecord& record) {
    QByteArray bytes(reinterpret_cast<const char*>(record.Bitmap.data()), qsizetype(record.Bitmap.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    // size() reads only the header, so a picture declaring a huge size is refused before any
    // pixels are allocated.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || size.width() > kMaxPictureSide ||
        size.height() > kMaxPictureSide)
        return {};
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return {};
    // Converting first gives MakeTransparent the 32-bit layout it assumes, and an alpha channel to
    // clear.
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (record.Transparent) {
        // A value with a high byte names a system colour, not a plain one.
        const bool stored = record.Mode == std::uint8_t(TransparencyMode::Stored) &&
                            (std::uint32_t(record.TransparentColor) >> 24) == 0;
        // Auto mode, or a colour with a high byte, uses the pixel at column 0 of the last row,
        // height() - 1.
        MakeTransparent(image, stored ? ColorOfBgr(std::uint32_t(record.TransparentColor)).rgb()
                                      : image.pixel(0, image.height() - 1));
    }
    return image;
}

KeyPictureList::KeyPictureList() {
    entries_.push_back({QStringLiteral("0"), BuiltInPicture(true)});
    entries_.push_back({QStringLiteral("1"), BuiltInPicture(false)});
}

bool KeyPictureList::loadFile(const QString& path) {
    const auto bytes = platform::ReadFileBytes(path, kMaxFileSize);
    if (!bytes)
        return false;
    setRecords(ParseKeyPictureFile(*bytes));
    return true;
}

void KeyPictureList::setRecords(const std::vector<KeyPictureRecord>& records) {
    // Clearing first drops the built-in pictures as well, so after a load a "0" entry exists only
    // if the file provides one.
    entries_.clear();
    for (const KeyPictureRecord& record : records) {
        QImage image = DecodeKeyPicture(record);
        if (!image.isNull())
            entries_.push_back({platform::FromCp936(record.Name), std::move(image)});
    }
}

QString KeyPictureList::name(int index) const {
    // Any out-of-range index gives an empty name, including -1.
    return index >= 0 && index < count() ? entries_[std::size_t(index)].name : QString();
}

QImage KeyPictureList::picture(int index) const {
    return index >= 0 && index < count() ? entries_[std::size_t(index)].picture : QImage();
}

int KeyPictureList::indexOf(const QString& name) const {
    for (int i = 0; i < count(); ++i)
        if (entries_[std::size_t(i)].name == name)
            return i;
    return -1;
}

// The -1 that indexOf gives for an unknown name fails picture(int)'s range check, which yields a
// null image.
QImage KeyPictureList::picture(const QString& name) const {
    return picture(indexOf(name));
}

KeyPictureList& ProgramKeyPictures() {
    static KeyPictureList pictures;
    return pictures;
}

void LoadProgramKeyPictures() {
    ProgramKeyPictures().loadFile(AppFilePath(u"data\\hh.img"));
}

} // namespace app
