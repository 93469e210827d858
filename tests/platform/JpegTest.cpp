/*
 * Checks the JPEG encoder and decoders on a synthetic picture. Each test encodes a two-colour
 * image and decodes it back. It then compares colours within a tolerance, since JPEG is lossy. It
 * also feeds malformed input and expects every decoder to refuse it. The 32-bit decoder writes
 * into a buffer that a caller-supplied callback hands back once it knows the picture's size.
 */
#include "platform/Jpeg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace platform;

namespace {

// Two flat halves, red over blue: survives compression within a few levels.
RgbImage RedOverBlue(int width, int height) {
    // Pixels are row-major RGB triplets; green is never set here, and Near later expects it near
    // 0.
    RgbImage image{width, height, Bytes(static_cast<std::size_t>(width * height * 3))};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &image.pixels[static_cast<std::size_t>((y * width + x) * 3)];
            // Rows above height / 2 are red and the rest blue; with 32 rows, rows 0 to 15 are red.
            p[0] = y < height / 2 ? 220 : 20;
            p[2] = y < height / 2 ? 20 : 220;
        }
    return image;
}

bool Near(const std::uint8_t* p, int r, int g, int b) {
    // Each channel may be off by up to 11 levels.
    return std::abs(p[0] - r) < 12 && std::abs(p[1] - g) < 12 && std::abs(p[2] - b) < 12;
}

} // namespace

TEST(Jpeg, EncodesAndDecodesAPicture) {
    const RgbImage original = RedOverBlue(48, 32);
    const auto jpeg = EncodeJpeg(original, 90);
    ASSERT_TRUE(jpeg.has_value());
    // FF D8 is the JPEG start-of-image marker.
    EXPECT_EQ((*jpeg)[0], 0xFF);
    EXPECT_EQ((*jpeg)[1], 0xD8);

    const auto decoded = DecodeJpeg(*jpeg);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->width, 48);
    EXPECT_EQ(decoded->height, 32);
    EXPECT_TRUE(Near(&decoded->pixels[0], 220, 0, 20));
    // The last triplet is the bottom-right pixel, in the blue half.
    EXPECT_TRUE(Near(&decoded->pixels[decoded->pixels.size() - 3], 20, 0, 220));
}

TEST(Jpeg, RejectsBrokenInput) {
    EXPECT_FALSE(EncodeJpeg(RgbImage{}).has_value());
    RgbImage wrongSize = RedOverBlue(8, 8);
    // One byte short of width * height * 3.
    wrongSize.pixels.pop_back();
    EXPECT_FALSE(EncodeJpeg(wrongSize).has_value());

    const Bytes jpeg = EncodeJpeg(RedOverBlue(64, 64)).value();
    EXPECT_FALSE(DecodeJpeg(Bytes{}).has_value());
    EXPECT_FALSE(DecodeJpeg(Bytes{'G', 'I', 'F', '8', '9', 'a'}).has_value());
    // Cuts after 2 bytes, 100 bytes, half the file, and all but the last two bytes, the
    // end-of-image marker; every cut must be refused.
    for (std::size_t keep : {std::size_t{2}, std::size_t{100}, jpeg.size() / 2, jpeg.size() - 2}) {
        const Bytes cut(jpeg.begin(), jpeg.begin() + static_cast<long>(keep));
        EXPECT_FALSE(DecodeJpeg(cut).has_value()) << keep;
    }

    // A frame header that declares 65535 x 65535 pixels is refused before any allocation.
    Bytes huge = jpeg;
    const Bytes sof0{0xFF, 0xC0};
    const auto frame = std::search(huge.begin(), huge.end(), sof0.begin(), sof0.end());
    ASSERT_NE(frame, huge.end());
    // In SOF0, marker (2 bytes), length (2) and precision (1) come first, so frame+5 to frame+8
    // hold height and width, all set to FF.
    std::fill(frame + 5, frame + 9, 0xFF); // height and width follow length and precision
    EXPECT_FALSE(DecodeJpeg(huge).has_value());
}

// The same picture straight into 32-bit rows of the caller's, with a gap at the
// end of each row: every pixel reads 0xFFRRGGBB as the RGB decoding gives it.
TEST(Jpeg, DecodesInto32BitRows) {
    const Bytes jpeg = EncodeJpeg(RedOverBlue(48, 32), 90).value();
    const RgbImage rgb = DecodeJpeg(jpeg).value();
    // 48 pixels of 4 bytes plus 8 spare gives 200 bytes, or 50 words per row, the last two unused.
    constexpr std::size_t kStride = 48 * 4 + 8;
    std::vector<std::uint32_t> rows(kStride / 4 * 32, 0);
    // The callback receives the size, sets the stride and returns where row 0 starts.
    const auto into = [&](int width, int height, std::size_t& stride) {
        EXPECT_EQ(width, 48);
        EXPECT_EQ(height, 32);
        stride = kStride;
        return reinterpret_cast<std::uint8_t*>(rows.data());
    };
    ASSERT_TRUE(DecodeJpegRgb32(jpeg, into));
    for (std::size_t y = 0; y < 32; ++y)
        for (std::size_t x = 0; x < 48; ++x) {
            const std::uint8_t* p = &rgb.pixels[(y * 48 + x) * 3];
            const std::uint32_t expected =
                0xFF000000u | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
            ASSERT_EQ(rows[y * kStride / 4 + x], expected) << x << "," << y;
        }
    // Word 49 is row 0's last spare word.
    EXPECT_EQ(rows[kStride / 4 - 1], 0u); // the gap is left alone

    // A callback that returns null makes decoding fail.
    const auto refuse = [](int, int, std::size_t&) -> std::uint8_t* { return nullptr; };
    EXPECT_FALSE(DecodeJpegRgb32(jpeg, refuse));
    EXPECT_FALSE(DecodeJpegRgb32(Bytes(jpeg.begin(), jpeg.end() - 2), into));
}
