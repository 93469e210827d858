// JPEG pictures; a decoded picture encodes and decodes again to the same size,
// and decodes into 32-bit rows to the same pixels.
#include "FuzzSupport.h"

#include "platform/Jpeg.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace {

// The picture decoded straight into 32-bit rows: it decodes when the RGB
// decoding does, to the same pixels.
void Require32BitRowsAgree(std::span<const std::uint8_t> input,
                           const std::optional<platform::RgbImage>& image) {
    std::vector<std::uint32_t> rows;
    const auto into = [&rows](int width, int height, std::size_t& stride) {
        stride = static_cast<std::size_t>(width) * 4;
        rows.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        return reinterpret_cast<std::uint8_t*>(rows.data());
    };
    const bool decoded = platform::DecodeJpegRgb32(input, into);
    fuzz::Require(decoded == image.has_value(), "both decodings agree whether the picture decodes");
    if (!decoded)
        return;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::uint8_t* p = &image->pixels[i * 3];
        fuzz::Require(rows[i] == (0xFF000000u | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]),
                      "the 32-bit pixel is the RGB pixel");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = fuzz::Input(data, size);
    const auto image = platform::DecodeJpeg(input);
    Require32BitRowsAgree(input, image);
    if (!image)
        return 0;
    fuzz::Require(image->pixels.size() == static_cast<std::size_t>(image->width) * image->height * 3,
                  "three bytes a pixel");
    // Re-encoding very large pictures only slows the run.
    if (image->pixels.size() > 1u << 20)
        return 0;
    const auto encoded = platform::EncodeJpeg(*image);
    fuzz::Require(encoded.has_value(), "a decoded picture encodes");
    const auto again = platform::DecodeJpeg(*encoded);
    fuzz::Require(again && again->width == image->width && again->height == image->height,
                  "the re-encoded picture decodes to the same size");
    return 0;
}
