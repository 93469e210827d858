#include "platform/Jpeg.h"

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace platform {

namespace {

constexpr std::uint64_t kMaxDecodedPixels = std::uint64_t{1} << 24;

// libjpeg reports fatal errors through error_exit, which must not return; it
// jumps back to the setjmp of the call below. The functions that set the jump
// point hold no object with a destructor, so the jump skips no clean-up.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void JumpOnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void IgnoreMessage(j_common_ptr) {}

void InstallErrorManager(jpeg_common_struct& info, ErrorManager& errors) {
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JumpOnError;
    errors.base.output_message = IgnoreMessage;
}

// Compresses `rgb` into a buffer that libjpeg allocates; the caller frees it.
bool CompressRgb(const std::uint8_t* rgb, int width, int height, int quality, unsigned char** out,
                 unsigned long* outSize) {
    jpeg_compress_struct info;
    ErrorManager errors;
    InstallErrorManager(*reinterpret_cast<jpeg_common_struct*>(&info), errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, outSize);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb + info.next_scanline * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// Decompresses into the rows `rowsFor` gives once the header is known, in the
// colour space `space`; a premature end of the data counts as an error.
bool Decompress(const std::uint8_t* data, std::size_t size, J_COLOR_SPACE space,
                const PixelRowsFor& rowsFor) {
    jpeg_decompress_struct info;
    ErrorManager errors;
    InstallErrorManager(*reinterpret_cast<jpeg_common_struct*>(&info), errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // A few header bytes can declare a picture of gigabytes; such a picture is refused.
    if (static_cast<std::uint64_t>(info.image_width) * info.image_height > kMaxDecodedPixels) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = space;
    jpeg_start_decompress(&info);
    std::size_t stride = 0;
    std::uint8_t* pixels =
        rowsFor(static_cast<int>(info.output_width), static_cast<int>(info.output_height), stride);
    if (!pixels) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + info.output_scanline * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    const bool complete = errors.base.num_warnings == 0;
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return complete;
}

} // namespace

std::optional<Bytes> EncodeJpeg(const RgbImage& image, int quality) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3)
        return std::nullopt;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok = CompressRgb(image.pixels.data(), image.width, image.height, quality, &buffer, &size);
    std::optional<Bytes> result;
    if (ok)
        result.emplace(buffer, buffer + size);
    std::free(buffer);
    return result;
}

std::optional<RgbImage> DecodeJpeg(std::span<const std::uint8_t> data) {
    if (data.empty())
        return std::nullopt;
    RgbImage image;
    const auto rows = [&image](int width, int height, std::size_t& stride) {
        image.width = width;
        image.height = height;
        stride = static_cast<std::size_t>(width) * 3;
        image.pixels.assign(stride * static_cast<std::size_t>(height), 0);
        return image.pixels.data();
    };
    if (!Decompress(data.data(), data.size(), JCS_RGB, rows))
        return std::nullopt;
    return image;
}

bool DecodeJpegRgb32(std::span<const std::uint8_t> data, const PixelRowsFor& rowsFor) {
    // Bytes in memory order, so that every pixel reads as 0xFFRRGGBB.
    constexpr J_COLOR_SPACE kSpace = std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    return !data.empty() && Decompress(data.data(), data.size(), kSpace, rowsFor);
}

} // namespace platform
