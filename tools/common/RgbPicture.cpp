/*
 * Converts a Qt image into packed 8-bit RGB rows for the platform JPEG encoder, and writes the
 * encoded picture to a file.
 */
#include "RgbPicture.h"

#include "platform/FileBytes.h"

#include <cstring>
#include <iostream>

namespace tools {

platform::RgbImage RgbPicture(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    platform::RgbImage out{rgb.width(), rgb.height(),
                           platform::Bytes(static_cast<std::size_t>(rgb.width() * rgb.height() * 3))};
    // QImage pads each scan line to a multiple of 4 bytes, so rows are copied one at a time at
    // width*3 bytes. For example, width 5 gives 15 packed bytes per row, while the source line is
    // 16.
    const std::size_t stride = static_cast<std::size_t>(rgb.width()) * 3;
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(out.pixels.data() + static_cast<std::size_t>(y) * stride, rgb.constScanLine(y), stride);
    return out;
}

bool WriteJpegPicture(const QImage& picture, const QString& path, int quality) {
    // An encoding failure and a write failure give the same message.
    const auto jpeg = platform::EncodeJpeg(RgbPicture(picture), quality);
    if (jpeg && platform::WriteFileBytes(path, *jpeg))
        return true;
    std::cerr << path.toStdString() << ": cannot be written\n";
    return false;
}

} // namespace tools
