/*
 * Serialises key-picture records into one byte buffer: a 32-bit record count, then for each record
 * its transparency flag, colour, mode byte, name padded with zeros to kKeyPictureNameSize, and
 * finally the bitmap's length and bytes.
 */
#include "KeyPictureWriter.h"

#include <limits>

namespace tools {

std::optional<platform::Bytes> EncodeKeyPictureFile(const std::vector<app::KeyPictureRecord>& records) {
    // The count and every bitmap length are written as signed 32-bit values, so anything larger
    // rejects the whole file.
    if (records.size() > std::size_t(std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    platform::ByteWriter out;
    out.i32(std::int32_t(records.size()));
    for (const app::KeyPictureRecord& record : records) {
        if (record.Name.size() > app::kKeyPictureNameSize ||
            record.Bitmap.size() > std::size_t(std::numeric_limits<std::int32_t>::max()))
            return std::nullopt;
        out.i32(record.Transparent ? 1 : 0);
        out.i32(record.TransparentColor);
        out.u8(record.Mode);
        out.bytes(record.Name.data(), record.Name.size());
        // The name field has a fixed width; a name that fills it exactly gets no zero byte after
        // it.
        out.zeros(app::kKeyPictureNameSize - record.Name.size());
        out.i32(std::int32_t(record.Bitmap.size()));
        out.bytes(record.Bitmap);
    }
    return out.take();
}

} // namespace tools
