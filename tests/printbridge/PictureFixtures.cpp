/*
 * Builds small one-colour picture files in memory: a JPEG through the platform encoder, a BMP
 * through QImage, and a fixed head of a format the bridge does not take.
 */
#include "PictureFixtures.h"

#include "platform/Jpeg.h"

#include <QBuffer>
#include <QImage>

namespace printtest {

platform::Bytes SolidJpeg(int width, int height, QColor color) {
    platform::RgbImage image{width, height, {}};
    // Adds one red, green and blue byte triple per pixel. Encoding uses quality 95, and the result
    // is empty bytes if encoding fails.
    for (int i = 0; i < width * height; ++i)
        image.pixels.insert(image.pixels.end(), {std::uint8_t(color.red()), std::uint8_t(color.green()),
                                                 std::uint8_t(color.blue())});
    return platform::EncodeJpeg(image, 95).value_or(platform::Bytes{});
}

platform::Bytes SolidBmp(int width, int height, QColor color) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The BMP is written into a QByteArray through a QBuffer rather than to a file.
    image.save(&buffer, "BMP");
    return platform::Bytes(bytes.begin(), bytes.end());
}

platform::Bytes GifHead() {
    return {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
}

} // namespace printtest
