/*
 * Reads a picture file into memory after three checks in order: that it exists, that its extension
 * names a known kind, and that it fits the size limit. It also turns JPEG or PNG bytes into an
 * image. The first failing check sets the status. Kind is set before the size check, so a file
 * that is too large still reports its kind.
 */
#include "widgets/PictureFile.h"

#include "platform/FileBytes.h"
#include "widgets/RemotePictureView.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

std::optional<PictureKind> KindOfSuffix(const QString& suffix) {
    const QString s = suffix.toLower();
    if (s == QLatin1String("jpg") || s == QLatin1String("jpeg"))
        return PictureKind::Jpeg;
    if (s == QLatin1String("png"))
        return PictureKind::Png;
    if (s == QLatin1String("bmp"))
        return PictureKind::Bmp;
    return std::nullopt;
}

} // namespace

PictureFile LoadPictureFile(const QString& path, std::int64_t maxSize) {
    PictureFile result;
    const QFileInfo info(path);
    if (!info.exists())
        return result;
    const auto kind = KindOfSuffix(info.suffix());
    if (!kind) {
        result.Status = PictureFileStatus::UnknownKind;
        return result;
    }
    result.Kind = *kind;
    if (info.size() > maxSize) {
        result.Status = PictureFileStatus::TooLarge;
        return result;
    }
    // A negative limit is passed on as 0 bytes.
    auto bytes =
        platform::ReadFileBytes(path, static_cast<std::uint64_t>(std::max<std::int64_t>(maxSize, 0)));
    if (!bytes) {
        // A file that grew past the limit since it was looked at is too large as well.
        result.Status =
            QFileInfo(path).size() > maxSize ? PictureFileStatus::TooLarge : PictureFileStatus::Unreadable;
        return result;
    }
    result.Status = PictureFileStatus::Read;
    result.Data = std::move(*bytes);
    return result;
}

QImage DecodePictureBytes(std::span<const std::uint8_t> data, PictureKind kind) {
    switch (kind) {
    case PictureKind::Jpeg:
        return DecodeJpegPicture(data);
    case PictureKind::Png: {
        QImage image;
        // loadFromData takes an int length, so longer input is refused rather than cut short.
        if (data.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
            return {};
        if (!image.loadFromData(data.data(), static_cast<int>(data.size()), "PNG"))
            return {};
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    // BMP files pass LoadPictureFile but are not decoded; they give a null image.
    case PictureKind::Bmp:
        break;
    }
    return {};
}
