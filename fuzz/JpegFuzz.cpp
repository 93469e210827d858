// JPEG pictures; a decoded picture encodes and decodes again to the same size.
#include "FuzzSupport.h"

#include "platform/Jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto image = platform::DecodeJpeg(fuzz::Input(data, size));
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
