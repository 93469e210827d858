#pragma once

#include "platform/BinaryIO.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The key picture file "data\hh.img": a count, then per picture its
// transparency, an 8-byte name and a bitmap in the BMP file format.
namespace app {

inline constexpr std::size_t kKeyPictureNameSize = 8;

// How the transparent colour of a picture is chosen.
enum class TransparencyMode : std::uint8_t {
    Auto = 0,   // the colour of the picture's bottom-left pixel
    Stored = 1, // the colour stored with the picture
};

struct KeyPictureRecord {
    bool Transparent = false;          // stored as a non-zero Int32
    std::int32_t TransparentColor = 0; // a colour value 0x00BBGGRR
    std::uint8_t Mode = 0;             // a TransparencyMode; other values are kept as read
    std::string Name;                  // at most 8 bytes, code page 936
    platform::Bytes Bitmap;            // the BMP file image

    bool operator==(const KeyPictureRecord&) const = default;
};

// The records of a key picture file in file order. The file's count and
// lengths are not trusted: reading stops at the first record that does not
// fit in what is left of the file, keeping the complete records before it; a
// negative count gives none.
std::vector<KeyPictureRecord> ParseKeyPictureFile(std::span<const std::uint8_t> data);

} // namespace app
