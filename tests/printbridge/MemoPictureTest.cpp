/*
 * Tests LoadMemoPicture, which replaces a memo picture's kind, bytes and decoded image when it is
 * given BMP or JPEG bytes that decode. Each case starts from the same current picture, a 3 by 2
 * bitmap with StoredByte set to 9. That lets the tests show that a successful load keeps
 * StoredByte and that a failed load leaves the whole picture as it was.
 */
#include "printbridge/MemoPicture.h"
#include "PictureFixtures.h"

#include <gtest/gtest.h>

using platform::Bytes;

namespace {

MemoPicture CurrentPicture() {
    auto picture = MakeMemoPicture(PictureKind::Bitmap, printtest::SolidBmp(3, 2, Qt::yellow));
    EXPECT_TRUE(picture);
    // A StoredByte that differs from the default lets the tests see that loading never resets it.
    picture->StoredByte = 9;
    return *picture;
}

TEST(LoadMemoPicture, TakesBitmapAndJpegBytes) {
    struct Case {
        Bytes data;
        PictureKind kind;
        QSize size;
    };
    const Case cases[] = {{printtest::SolidBmp(6, 4, Qt::red), PictureKind::Bitmap, {6, 4}},
                          {printtest::SolidJpeg(10, 3, Qt::blue), PictureKind::Jpeg, {10, 3}}};
    for (const Case& c : cases) {
        MemoPicture picture = CurrentPicture();
        EXPECT_TRUE(LoadMemoPicture(picture, c.data));
        EXPECT_EQ(picture.Kind, c.kind);
        EXPECT_EQ(picture.Data, c.data);
        EXPECT_EQ(picture.Image.size(), c.size);
        EXPECT_EQ(picture.StoredByte, 9);
    }
}

// Whatever is not a BMP or JPEG picture that decodes leaves the picture alone.
TEST(LoadMemoPicture, IgnoresOtherBytes) {
    Bytes truncatedJpeg = printtest::SolidJpeg(8, 8, Qt::red);
    // Keeps only the first 20 bytes, so the JPEG's start is there but the image cannot decode.
    truncatedJpeg.resize(20);
    struct Case {
        const char* what;
        Bytes data;
    };
    const Case cases[] = {
        {"GIF", printtest::GifHead()},
        {"PNG", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}},
        {"nothing", {}},
        {"one byte", {'B'}},
        {"bitmap signature only", {'B', 'M'}},
        {"JPEG cut short", truncatedJpeg},
        {"bitmap signature late", {0x00, 'B', 'M'}},
    };
    for (const Case& c : cases) {
        MemoPicture picture = CurrentPicture();
        const MemoPicture before = picture;
        EXPECT_FALSE(LoadMemoPicture(picture, c.data)) << c.what;
        // A failed load must leave kind, bytes and image all equal to what they were, so the old
        // image can still be drawn.
        EXPECT_EQ(picture, before) << c.what;
        EXPECT_FALSE(picture.Image.isNull()) << c.what;
    }
}

} // namespace
