/*
 * Reads key picture records one after another from a ByteReader. Each name is copied up to its
 * first zero byte, and each bitmap is copied at its stated length.
 */
#include "app/shared/KeyPictureFile.h"

#include <algorithm>

namespace app {

std::vector<KeyPictureRecord> ParseKeyPictureFile(std::span<const std::uint8_t> data) {
    std::vector<KeyPictureRecord> records;
    platform::ByteReader in(data);
    const std::int32_t count = in.i32();
    if (!in.ok() || count <= 0)
        return records;
    for (std::int32_t i = 0; i < count; ++i) {
        KeyPictureRecord record;
        record.Transparent = in.i32() != 0;
        record.TransparentColor = in.i32();
        record.Mode = in.u8();
        const auto name = in.take(kKeyPictureNameSize);
        const std::int32_t length = in.i32();
        // Checking the length against what remains stops an oversized length from being read, and
        // the partial record is dropped.
        if (!in.ok() || length < 0 || std::size_t(length) > in.remaining())
            break;
        const auto end = std::find(name.begin(), name.end(), std::uint8_t(0));
        record.Name.assign(name.begin(), end);
        const auto bitmap = in.take(std::size_t(length));
        record.Bitmap.assign(bitmap.begin(), bitmap.end());
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace app
