/*
 * Turns picture file bytes into a MemoPicture: MakeMemoPicture keeps the bytes and decodes them by
 * kind, rejecting bitmaps and JPEGs that fail to decode. LoadMemoPicture first finds the kind from
 * the leading bytes, then replaces a view's picture while keeping its stored byte.
 */
#include "printbridge/MemoPicture.h"

#include "platform/Jpeg.h"

#include <QByteArray>

#include <algorithm>

namespace {

// Bytes of a picture file are handed to Qt's readers without a copy.
QByteArray RawBytes(std::span<const std::uint8_t> data) {
    // The array refers to the memory of `data`, so it is only used inside the decode call that
    // receives it.
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()),
                                   static_cast<qsizetype>(data.size()));
}

QImage DecodeJpegImage(std::span<const std::uint8_t> data) {
    const auto rgb = platform::DecodeJpeg(data);
    if (!rgb)
        return {};
    // Rows are read as packed, three bytes a pixel, so a 10-pixel-wide picture has 30-byte rows.
    const QImage view(rgb->pixels.data(), rgb->width, rgb->height, rgb->width * 3, QImage::Format_RGB888);
    return view.copy(); // the pixels belong to `rgb`
}

QImage DecodeImage(PictureKind kind, std::span<const std::uint8_t> data) {
    switch (kind) {
    case PictureKind::Bitmap:
        return QImage::fromData(RawBytes(data), "BMP");
    case PictureKind::Jpeg:
        return DecodeJpegImage(data);
    case PictureKind::Icon:
        return QImage::fromData(RawBytes(data), "ICO");
    case PictureKind::Metafile: // no metafile player here: kept, not drawn
    case PictureKind::None:
        break;
    }
    return {};
}

// The kind that the first bytes of the host's data announce.
PictureKind SniffHostPicture(std::span<const std::uint8_t> data) {
    // Only the first two of at most eight bytes are tested; the min keeps the count within the
    // span, as first requires.
    const auto head = data.first(std::min<std::size_t>(data.size(), 8));
    if (head.size() >= 2 && head[0] == 'B' && head[1] == 'M')
        return PictureKind::Bitmap;
    if (head.size() >= 2 && head[0] == 0xFF && head[1] == 0xD8)
        return PictureKind::Jpeg;
    return PictureKind::None;
}

} // namespace

std::optional<MemoPicture> MakeMemoPicture(PictureKind kind, std::span<const std::uint8_t> data) {
    MemoPicture picture;
    picture.Kind = kind;
    if (kind == PictureKind::None || data.empty())
        return picture;
    picture.Data.assign(data.begin(), data.end());
    picture.Image = DecodeImage(kind, data);
    const bool mustDecode = kind == PictureKind::Bitmap || kind == PictureKind::Jpeg;
    if (mustDecode && picture.Image.isNull())
        return std::nullopt;
    return picture;
}

bool LoadMemoPicture(MemoPicture& picture, std::span<const std::uint8_t> data) {
    const PictureKind kind = SniffHostPicture(data);
    if (kind == PictureKind::None)
        return false;
    auto loaded = MakeMemoPicture(kind, data);
    if (!loaded)
        return false;
    // Taken over before the move, which replaces the whole picture.
    loaded->StoredByte = picture.StoredByte;
    picture = std::move(*loaded);
    return true;
}
