/*
 * Builds the bytes a remote holding a built image hands over when read, for family 0 and family 1,
 * and marks where the key code area begins. Append pads any read past the image with FF, so short
 * or inconsistent images still give a stream of full length. Offsets and lengths come from
 * little-endian 16-bit words inside the image itself.
 */
#include "ReadBackLayout.h"

#include "data/DeviceChecksums.h"
#include "image/ClassicImage.h"
#include "image/DownloadImage.h"

#include <span>

namespace fuzz {

namespace {

constexpr std::size_t kMemoryBeforeImage = 8; // memory 8 to 15 comes first
constexpr std::size_t kIdentityWordSize = 4;

// `count` image bytes from `at`, FF past its end.
void Append(const platform::Bytes& image, std::size_t at, std::size_t count, platform::Bytes& out) {
    for (std::size_t i = at; i < at + count; ++i)
        out.push_back(i < image.size() ? image[i] : 0xFF);
}

std::size_t WordAt(const platform::Bytes& bytes, std::size_t at) {
    // Reads a little-endian 16-bit word. A word that runs past the end gives 0.
    return at + 1 < bytes.size() ? bytes[at] | std::size_t{bytes[at + 1]} << 8 : 0;
}

std::size_t Words(std::size_t bytes) {
    // Rounds a byte count up to whole words: (5 + 3) / 4 = 2.
    return (bytes + 3) / 4;
}

} // namespace

ReadBackData ClassicReadBack(const platform::Bytes& image) {
    ReadBackData read;
    read.bytes.assign(kMemoryBeforeImage, 0xFF);
    Append(image, 0, kClassicHeadSize, read.bytes);
    read.bytes.insert(read.bytes.end(), kIdentityWordSize, 0xFF);
    const std::size_t protocols = image.size() > kHeadProtocolCountAt ? image[kHeadProtocolCountAt] : 0;
    const std::size_t textLength = image.size() > kHeadTextLengthAt ? image[kHeadTextLengthAt] : 0;
    // Reads the text plus two bytes per protocol, in whole words. A text of 5 with 3 protocols
    // reads 4 * Words(11) = 12 bytes.
    Append(image, WordAt(image, kHeadTextAt), 4 * Words(textLength + 2 * protocols), read.bytes);
    const std::size_t codeEnd = WordAt(image, kHeadCodeEndAt);
    // Requiring codeEnd above the head keeps the subtraction below from wrapping and leaves out an
    // empty key code area.
    if (protocols > 0 && codeEnd > kClassicHeadSize) {
        read.secondAreaOffset = read.bytes.size();
        Append(image, kClassicHeadSize, 4 * Words(codeEnd - kClassicHeadSize), read.bytes);
    }
    return read;
}

ReadBackData UsbReadBack(const platform::Bytes& image, bool keyArea) {
    ReadBackData read;
    if (image.size() < kImagePrefixSize + kImageTrailerSize)
        return read;
    const platform::Bytes block(image.begin() + kImagePrefixSize, image.end());
    // The block's trailer serves as the head. Its words at 2 and 4 give the first and last byte of
    // the range that is read.
    const platform::Bytes head(block.end() - kImageTrailerSize, block.end());
    const std::size_t from = WordAt(head, 2);
    const std::size_t to = WordAt(head, 4);
    read.bytes = head;
    // The range is inclusive, so to == from reads one byte, and a reversed range reads nothing.
    if (to >= from)
        Append(block, from, to - from + 1, read.bytes);
    // The slot block at `from` counts protocols only when it fits in the block, passes Check47 and
    // holds a nonzero format count.
    const bool counted =
        from + kSlotBlockSize <= block.size() &&
        Check47(std::span<const std::uint8_t, kSlotBlockSize>(&block[from], kSlotBlockSize)) &&
        block[from + kSlotFormatCountAt] > 0;
    if (keyArea && counted) {
        read.secondAreaOffset = read.bytes.size();
        Append(block, 0, from, read.bytes);
    }
    return read;
}

} // namespace fuzz
