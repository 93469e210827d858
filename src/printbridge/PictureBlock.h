#pragma once

#include "platform/BinaryIO.h"
#include "printbridge/MemoPicture.h"

#include <optional>
#include <span>

// The stored form of a memo view's picture, little-endian:
//   0  1 byte   picture kind (0 none, 1 bitmap, 2 metafile, 3 icon, 4 JPEG)
//   1  1 byte   the stored byte
//   2  4 bytes  signed: the end of the block, counted from its first byte
//   6  ...      the picture file's bytes, absent for kind 0
// A view without a picture is the six bytes 00 00 06 00 00 00.

inline constexpr std::size_t kPictureBlockHeadSize = 6;

// The block of `picture`; its bytes are written as they are held.
platform::Bytes EncodePictureBlock(const MemoPicture& picture);

// The picture of a block that spans exactly `block`. Nothing when the block is
// shorter than its head, when its end position lies before the picture bytes
// or does not fall on the end of `block`, or when bitmap or JPEG bytes do not
// decode. A kind above 4 loads as no picture (with its stored byte).
std::optional<MemoPicture> DecodePictureBlock(std::span<const std::uint8_t> block);
