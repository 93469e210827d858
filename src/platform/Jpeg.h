#pragma once

#include "platform/BinaryIO.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

// JPEG pictures through libjpeg: 8-bit RGB pixels, rows top to bottom.
namespace platform {

struct RgbImage {
    int width = 0;
    int height = 0;
    Bytes pixels; // width * height * 3 bytes

    bool operator==(const RgbImage&) const = default;
};

// The JPEG bytes of `image` at the given quality (1..100); nothing when the
// image is empty or its pixel buffer does not match its size.
std::optional<Bytes> EncodeJpeg(const RgbImage& image, int quality = 85);

// The picture of a JPEG file image; nothing when the bytes are not a complete,
// valid JPEG picture or the picture has more than 16,777,216 pixels.
std::optional<RgbImage> DecodeJpeg(std::span<const std::uint8_t> data);

// Where a decoded picture of `width` x `height` pixels goes: its first row,
// the rows `stride` bytes apart (set by the callee); nullptr refuses it.
using PixelRowsFor = std::function<std::uint8_t*(int width, int height, std::size_t& stride)>;

// Decodes a JPEG file image straight into the rows `rowsFor` gives, as 32-bit
// pixels 0xFFRRGGBB in the machine's byte order (the layout of a Qt RGB32
// image), so that a picture is written once, into its final buffer. False as
// DecodeJpeg fails, or when `rowsFor` refuses the picture.
bool DecodeJpegRgb32(std::span<const std::uint8_t> data, const PixelRowsFor& rowsFor);

} // namespace platform
