// The key picture file: records read within the file whatever its count and
// lengths say, pictures with their transparency as alpha, the program's list
// with its built-in pictures, and the generated default file read back.
#include "app/shared/KeyPictures.h"

#include "DefaultKeyPictures.h"
#include "KeyPictureWriter.h"

#include "platform/BinaryIO.h"
#include "platform/FileBytes.h"
#include "support/TestPaths.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using app::KeyPictureRecord;

// A 3 x 2 bitmap: red, green, blue over white, black, magenta.
platform::Bytes SmallBitmap() {
    // Each of the six pixels has its own colour, so the transparency tests can tell which one
    // turned clear. White sits at the bottom left, (0, 1).
    QImage image(3, 2, QImage::Format_RGB32);
    const QRgb pixels[2][3] = {{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
                               {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(255, 0, 255)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixel(x, y, pixels[y][x]);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return platform::Bytes(bytes.begin(), bytes.end());
}

// The fields go in the order transparent, colour, mode, name, bitmap. Every record carries the
// same small bitmap.
KeyPictureRecord Record(std::string name, bool transparent = false, std::int32_t colour = 0,
                        std::uint8_t mode = 0) {
    return {transparent, colour, mode, std::move(name), SmallBitmap()};
}

platform::Bytes FileOf(const std::vector<KeyPictureRecord>& records) {
    // tools::EncodeKeyPictureFile gives an optional. A failure is flagged, but empty bytes are
    // returned so the calling test still runs to its end.
    auto bytes = tools::EncodeKeyPictureFile(records);
    EXPECT_TRUE(bytes);
    return bytes.value_or(platform::Bytes{});
}

TEST(KeyPictureFile, ReadsOnlyTheRecordsThatFit) {
    const std::vector<KeyPictureRecord> two = {Record("0", true, 0xFF00FF, 1), Record("ABCDEFGH")};
    const platform::Bytes whole = FileOf(two);
    // The offset where the second record starts: the leading 4-byte count, then the first record's
    // 4 + 4 + 1 + 8 header bytes, its 4-byte bitmap length and its bitmap.
    const std::size_t first = 4 + 4 + 4 + 1 + 8 + 4 + two[0].Bitmap.size();
    auto withCount = [&](std::int32_t count) {
        platform::Bytes b = whole;
        // Overwrites the leading little-endian 32-bit record count.
        platform::PutLE(b.data(), count);
        return b;
    };
    auto cut = [&](std::size_t size) {
        return platform::Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(size));
    };
    platform::Bytes negativeLength = whole;
    // Writes -1 into the second record's bitmap length, which sits 17 bytes past that record's
    // start.
    platform::PutLE(negativeLength.data() + first + 4 + 4 + 1 + 8, std::int32_t(-1));

    struct Case {
        const char* what;
        platform::Bytes file;
        std::size_t records;
    };
    // The expected counts show the rules. The parser stops at the first record that does not fit.
    // It reads no more records than the count says, even when more follow. A zero or negative
    // count reads none. Three bytes cannot even hold the count.
    const Case cases[] = {
        {"whole file", whole, 2},
        {"second bitmap cut short", cut(whole.size() - 1), 1},
        {"second header cut short", cut(first + 10), 1},
        {"only the first record", cut(first), 1},
        {"count larger than the records", withCount(5), 2},
        {"count smaller than the records", withCount(1), 1},
        {"negative count", withCount(-2), 0},
        {"zero count", withCount(0), 0},
        {"negative length", negativeLength, 1},
        {"count cut short", cut(3), 0},
        {"empty file", {}, 0},
    };
    for (const Case& c : cases) {
        const auto records = app::ParseKeyPictureFile(c.file);
        ASSERT_EQ(records.size(), c.records) << c.what;
        // Whatever is read must equal the leading records of two, field for field.
        for (std::size_t i = 0; i < records.size(); ++i)
            EXPECT_EQ(records[i], two[i]) << c.what;
    }
}

TEST(KeyPictureFile, TransparencyBecomesAlpha) {
    const QRgb magenta = qRgb(255, 0, 255), white = qRgb(255, 255, 255);
    struct Case {
        const char* what;
        KeyPictureRecord record;
        QRgb clear; // the colour that turns transparent; 0 for none
    };
    // In BGR order, a stored 0xFF0000 is blue. Mode 0 ignores the stored colour and takes the
    // bottom-left pixel. Going by its case name, a colour with its top byte set also falls back to
    // that pixel.
    const Case cases[] = {
        {"opaque", Record("a", false, 0xFF00FF, 1), 0},
        {"stored colour, BGR order", Record("b", true, 0xFF0000, 1), qRgb(0, 0, 255)},
        {"automatic: the bottom-left pixel", Record("c", true, 0xFF0000, 0), white},
        {"system colour: the bottom-left pixel", Record("d", true, std::int32_t(0xFF00000F), 1), white},
        {"stored magenta", Record("e", true, 0xFF00FF, 1), magenta},
    };
    // The reference pixels, decoded straight from the bitmap with no transparency applied.
    const QImage source = QImage::fromData(
        QByteArray(reinterpret_cast<const char*>(SmallBitmap().data()), qsizetype(SmallBitmap().size())),
        "BMP");
    for (const Case& c : cases) {
        const QImage image = app::DecodeKeyPicture(c.record);
        ASSERT_EQ(image.size(), QSize(3, 2)) << c.what;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                const QRgb want = source.pixel(x, y);
                const QRgb got = image.pixel(x, y);
                // Pixels of the clear colour must get alpha 0. Every other pixel must equal the
                // source pixel made fully opaque.
                if (c.clear && (want & RGB_MASK) == (c.clear & RGB_MASK))
                    EXPECT_EQ(qAlpha(got), 0) << c.what << " at " << x << "," << y;
                else
                    EXPECT_EQ(got, want | 0xFF000000u) << c.what << " at " << x << "," << y;
            }
    }
}

TEST(KeyPictureFile, BadBitmapsGiveNoPicture) {
    KeyPictureRecord huge = Record("big");
    // A width of 100000 no longer matches the pixel data, and the decode must give a null image.
    platform::PutLE(huge.Bitmap.data() + 18, std::int32_t(100000)); // width in the BMP header
    KeyPictureRecord garbage = Record("junk");
    // Only the BMP signature and three bytes, too short for a header.
    garbage.Bitmap = {'B', 'M', 1, 2, 3};
    // The default record has an empty bitmap and must decode to nothing as well.
    for (const KeyPictureRecord& r : {huge, garbage, KeyPictureRecord{}})
        EXPECT_TRUE(app::DecodeKeyPicture(r).isNull()) << r.Name;
}

TEST(KeyPictureList, FileReplacesTheBuiltInPictures) {
    QTemporaryDir dir;
    const QString none = dir.filePath("none.img"), empty = dir.filePath("empty.img"),
                  two = dir.filePath("two.img");
    // empty holds a valid file with zero records. none is never written, so it stays missing.
    ASSERT_TRUE(platform::WriteFileBytes(empty, FileOf({})));
    KeyPictureRecord broken = Record("bad");
    // Cutting the bitmap to 10 bytes leaves no full BMP header, so this record cannot decode.
    broken.Bitmap.resize(10);
    ASSERT_TRUE(platform::WriteFileBytes(two, FileOf({Record("D05"), broken, Record("0")})));

    app::KeyPictureList list;
    // Before any file is loaded, the list holds two built-in pictures, named "0" and "1".
    EXPECT_EQ(list.count(), 2);
    EXPECT_TRUE(list.HasKeyPicture("0"));
    EXPECT_TRUE(list.HasKeyPicture("1"));
    EXPECT_FALSE(list.picture("0").isNull());

    EXPECT_FALSE(list.loadFile(none));
    EXPECT_EQ(list.count(), 2); // a missing file keeps the built-in pictures

    // The file replaces the built-in list. The broken record is dropped and the file order is
    // kept, so "0" moves to index 1.
    EXPECT_TRUE(list.loadFile(two));
    ASSERT_EQ(list.count(), 2); // the picture that does not decode is left out
    EXPECT_EQ(list.name(0), "D05");
    EXPECT_EQ(list.name(1), "0");
    EXPECT_EQ(list.indexOf("0"), 1);
    EXPECT_FALSE(list.HasKeyPicture("1"));
    // Name lookup is case-sensitive: "d05" does not match "D05".
    EXPECT_FALSE(list.HasKeyPicture("d05"));
    EXPECT_TRUE(list.picture("1").isNull());

    // An empty but valid file loads with true and leaves the list empty.
    EXPECT_TRUE(list.loadFile(empty));
    EXPECT_EQ(list.count(), 0); // no pictures at all, not even the built-in ones
}

TEST(DefaultKeyPictures, GeneratedFileReadsBackAsDrawn) {
    // The pictures are drawn afresh from the key numbering and compared with the built
    // data/hh.img.
    const auto numbering = tools::ReadKeyNumberList(testsupport::SourcePath("tools/common/keynumbers.txt"));
    ASSERT_TRUE(numbering);
    const auto drawn = tools::DrawDefaultKeyPictures(*numbering);
    ASSERT_EQ(drawn.size(), 44u); // the mark and D00..D42

    app::KeyPictureList list;
    ASSERT_TRUE(list.loadFile(testsupport::BuiltAppDir() + "data/hh.img"));
    ASSERT_EQ(list.count(), int(drawn.size()));
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const QString name = QString::fromStdString(drawn[i].record.Name);
        EXPECT_EQ(list.name(int(i)), name);
        const QImage& want = drawn[i].image;
        const QImage got = list.picture(int(i));
        ASSERT_EQ(got.size(), want.size()) << name.toStdString();
        int clear = 0;
        for (int y = 0; y < want.height(); ++y)
            for (int x = 0; x < want.width(); ++x) {
                // Pixels in the background colour must come back fully transparent. All others
                // must keep their colour with full alpha.
                const QRgb w = want.pixel(x, y) & RGB_MASK;
                if (w == QRgb(tools::kKeyPictureBackground)) {
                    ++clear;
                    EXPECT_EQ(qAlpha(got.pixel(x, y)), 0) << name.toStdString();
                } else {
                    EXPECT_EQ(got.pixel(x, y), w | 0xFF000000u)
                        << name.toStdString() << " at " << x << "," << y;
                }
            }
        EXPECT_GT(clear, 0) << name.toStdString(); // every picture has a see-through background
    }
    // Index 0 holds the mark, so D00 is at index 1 and D42 at index 43.
    EXPECT_EQ(list.name(1), "D00");
    EXPECT_EQ(list.name(43), "D42");
}

} // namespace
