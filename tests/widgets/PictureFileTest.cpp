/*
 * Checks reading picture files from disk and decoding their bytes. LoadPictureFile picks a kind
 * from the file extension and reads the raw bytes up to a size limit, or reports why it did not.
 * DecodePictureBytes then turns bytes of a given kind into a QImage, or a null image when it
 * cannot. Filled gives bytes that are no picture, so the loading checks test only the name and the
 * size. Saved and Square make real PNG and BMP data through Qt.
 */
#include "widgets/PictureFile.h"

#include "platform/FileBytes.h"
#include "platform/Jpeg.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

platform::Bytes Filled(std::size_t size) {
    platform::Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    return bytes;
}

platform::Bytes Saved(const QImage& image, const char* format) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // The save result is not checked here; the later non-empty assertions catch a failed encode.
    image.save(&buffer, format);
    return platform::Bytes(data.begin(), data.end());
}

QImage Square(QColor color) {
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

} // namespace

TEST(PictureFile, ReadsByExtensionWithinTheLimit) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto path = [&](const char* name) { return QDir(dir.path()).filePath(name); };
    const platform::Bytes small = Filled(100);
    // Extensions match without regard to case, and only the last one counts. So f.png.txt is
    // unknown, as are gif and a name with no extension.
    for (const char* name : {"a.JPEG", "b.jpg", "c.Png", "d.bmp", "e.gif", "noextension", "f.png.txt"})
        ASSERT_TRUE(platform::WriteFileBytes(path(name), small));
    ASSERT_TRUE(platform::WriteFileBytes(path("big.jpg"), Filled(400000)));
    // A file of exactly the limit passed to LoadPictureFile below is still read; big.jpg exceeds
    // that limit.
    ASSERT_TRUE(platform::WriteFileBytes(path("full.png"), Filled(302400)));
    // A folder with a picture name exists but cannot be read as a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.png"));

    struct Case {
        const char* name;
        PictureFileStatus status;
        PictureKind kind;
        std::size_t size;
    };
    const Case cases[] = {
        {"a.JPEG", PictureFileStatus::Read, PictureKind::Jpeg, 100},
        {"b.jpg", PictureFileStatus::Read, PictureKind::Jpeg, 100},
        {"c.Png", PictureFileStatus::Read, PictureKind::Png, 100},
        {"d.bmp", PictureFileStatus::Read, PictureKind::Bmp, 100},
        {"full.png", PictureFileStatus::Read, PictureKind::Png, 302400},
        {"big.jpg", PictureFileStatus::TooLarge, PictureKind::Jpeg, 0},
        {"e.gif", PictureFileStatus::UnknownKind, PictureKind::Jpeg, 0},
        {"noextension", PictureFileStatus::UnknownKind, PictureKind::Jpeg, 0},
        {"f.png.txt", PictureFileStatus::UnknownKind, PictureKind::Jpeg, 0},
        {"missing.png", PictureFileStatus::Missing, PictureKind::Jpeg, 0},
        {"folder.png", PictureFileStatus::Unreadable, PictureKind::Png, 0},
    };
    for (const Case& c : cases) {
        const PictureFile file = LoadPictureFile(path(c.name), 302400);
        EXPECT_EQ(file.Status, c.status) << c.name;
        // Kind is compared only when the extension was accepted and the size checked; the Png
        // listed for the Unreadable case is not compared.
        if (c.status == PictureFileStatus::Read || c.status == PictureFileStatus::TooLarge) {
            EXPECT_EQ(file.Kind, c.kind) << c.name;
        }
        // Data stays empty for every status except Read.
        EXPECT_EQ(file.Data.size(), c.size) << c.name;
    }
    EXPECT_EQ(LoadPictureFile(path("b.jpg"), 302400).Data, small);
}

TEST(PictureFile, DecodesJpegAndPngOnly) {
    const platform::RgbImage rgb{6, 4, platform::Bytes(6 * 4 * 3, 0x80)};
    const auto jpeg = platform::EncodeJpeg(rgb);
    ASSERT_TRUE(jpeg);
    const platform::Bytes png = Saved(Square(Qt::red), "PNG");
    const platform::Bytes bmp = Saved(Square(Qt::red), "BMP");
    ASSERT_FALSE(png.empty());
    ASSERT_FALSE(bmp.empty());

    // JPEG is lossy, so only the size is checked, not the grey pixels.
    EXPECT_EQ(DecodePictureBytes(*jpeg, PictureKind::Jpeg).size(), QSize(6, 4));
    const QImage fromPng = DecodePictureBytes(png, PictureKind::Png);
    ASSERT_EQ(fromPng.size(), QSize(6, 4));
    EXPECT_EQ(fromPng.pixelColor(5, 3), QColor(Qt::red));

    // A bitmap is read from disk but never shown; bytes of another kind or cut
    // short give no picture.
    EXPECT_TRUE(DecodePictureBytes(bmp, PictureKind::Bmp).isNull());
    EXPECT_TRUE(DecodePictureBytes(png, PictureKind::Jpeg).isNull());
    EXPECT_TRUE(DecodePictureBytes(*jpeg, PictureKind::Png).isNull());
    // The first half of a valid PNG is rejected rather than decoded in part.
    EXPECT_TRUE(DecodePictureBytes(std::span(png).first(png.size() / 2), PictureKind::Png).isNull());
    EXPECT_TRUE(DecodePictureBytes({}, PictureKind::Png).isNull());
}
