/*
 * Checks the picture block codec. A block is a kind byte, a stored byte, a little-endian 32-bit
 * end offset counted from the block's start, and then the picture bytes. Encoding and decoding are
 * checked against each other and against hand-built blocks, including blocks the decoder must
 * refuse.
 */
#include "printbridge/PictureBlock.h"
#include "PictureFixtures.h"

#include <gtest/gtest.h>

using platform::Bytes;

namespace {

// Builds a block field by field with any end value, so a test can write an end that disagrees with
// the data's length.
Bytes Block(std::uint8_t kind, std::uint8_t storedByte, std::int32_t end, const Bytes& data) {
    platform::ByteWriter out;
    out.u8(kind);
    out.u8(storedByte);
    out.i32(end);
    out.bytes(data);
    return out.take();
}

// With no picture the end is 6, the head's own length, and the stored byte is still written and
// read back.
TEST(PictureBlock, ViewWithoutPictureIsTheSixByteBlock) {
    EXPECT_EQ(EncodePictureBlock(MemoPicture{}), (Bytes{0x00, 0x00, 0x06, 0x00, 0x00, 0x00}));
    MemoPicture withByte;
    withByte.StoredByte = 0x5A;
    EXPECT_EQ(EncodePictureBlock(withByte), (Bytes{0x00, 0x5A, 0x06, 0x00, 0x00, 0x00}));

    const auto read = DecodePictureBlock(Bytes{0x00, 0x5A, 0x06, 0x00, 0x00, 0x00});
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->IsEmpty());
    EXPECT_EQ(read->StoredByte, 0x5A);
}

// Bitmap and JPEG pictures come back with their kind, stored byte and the very
// bytes they were saved with, and decode to the picture's pixels.
TEST(PictureBlock, PicturesRoundTripByteIdentical) {
    struct Case {
        PictureKind kind;
        Bytes data;
    };
    const Case cases[] = {{PictureKind::Jpeg, printtest::SolidJpeg(12, 7, QColor(200, 30, 30))},
                          {PictureKind::Bitmap, printtest::SolidBmp(5, 9, QColor(20, 40, 220))}};
    for (const Case& c : cases) {
        auto picture = MakeMemoPicture(c.kind, c.data);
        ASSERT_TRUE(picture);
        picture->StoredByte = 7;
        const Bytes block = EncodePictureBlock(*picture);
        // For data of n bytes the block is 6 + n long, and its end field holds that same total.
        ASSERT_EQ(block.size(), 6 + c.data.size());
        EXPECT_EQ(platform::GetLE<std::int32_t>(block.data() + 2), static_cast<std::int32_t>(block.size()));
        EXPECT_EQ(Bytes(block.begin() + 6, block.end()), c.data);

        const auto read = DecodePictureBlock(block);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, *picture);
        EXPECT_EQ(EncodePictureBlock(*read), block);
        EXPECT_EQ(read->Image.size(), picture->Image.size());
        EXPECT_FALSE(read->IsEmpty());
    }
}

// Kind 5 lies past JPEG (kind 4). The decoder skips to the given end, here 6 plus the JPEG's
// length, and keeps only the stored byte.
TEST(PictureBlock, KindAboveJpegIsSkippedToItsEnd) {
    const Bytes data = printtest::SolidJpeg(4, 4, Qt::green);
    const auto read = DecodePictureBlock(Block(5, 3, static_cast<std::int32_t>(6 + data.size()), data));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->IsEmpty());
    EXPECT_EQ(read->Kind, PictureKind::None);
    EXPECT_EQ(read->StoredByte, 3);
}

// Kept though not drawn here: metafile bytes, and icons that do not decode.
TEST(PictureBlock, MetafileAndIconBytesAreKept) {
    const Bytes data{0xD7, 0xCD, 0xC6, 0x9A, 0x00, 0x00};
    // Kinds 2 and 3 use end 12, six head bytes plus six data bytes. The bytes are not decoded as
    // pictures, and they re-encode to the very same block.
    for (std::uint8_t kind : {2, 3}) {
        const Bytes block = Block(kind, 0, 12, data);
        const auto read = DecodePictureBlock(block);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->Kind, static_cast<PictureKind>(kind));
        EXPECT_EQ(read->Data, data);
        EXPECT_EQ(EncodePictureBlock(*read), block);
    }
}

TEST(PictureBlock, BadBlocksAreRefused) {
    const Bytes jpeg = printtest::SolidJpeg(4, 4, Qt::blue);
    const auto size = static_cast<std::int32_t>(6 + jpeg.size());
    Bytes broken = jpeg;
    broken.resize(broken.size() / 2);
    struct Case {
        const char* what;
        Bytes block;
    };
    // The end must be at least 6 and equal to the block's length, so size + 1, size - 1, -1, 5 and
    // a huge value are each refused. JPEG and bitmap data that do not give an image are refused
    // too.
    const Case cases[] = {
        {"shorter than its head", {0x00, 0x00, 0x06, 0x00, 0x00}},
        {"end beyond the data", Block(4, 0, size + 1, jpeg)},
        {"end far beyond the data", Block(0, 0, 0x7FFFFFFF, {})},
        {"end inside the head", Block(0, 0, 5, {})},
        {"negative end", Block(4, 0, -1, jpeg)},
        {"end before the data's end", Block(4, 0, size - 1, jpeg)},
        {"JPEG that does not decode", Block(4, 0, static_cast<std::int32_t>(6 + broken.size()), broken)},
        {"bitmap that does not decode", Block(1, 0, 10, {'B', 'M', 0x10, 0x00})},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(DecodePictureBlock(c.block)) << c.what;
}

} // namespace
