#include "printbridge/PictureBlock.h"

platform::Bytes EncodePictureBlock(const MemoPicture& picture) {
    platform::ByteWriter out;
    out.u8(static_cast<std::uint8_t>(picture.Kind));
    out.u8(picture.StoredByte);
    const std::size_t endAt = out.size();
    out.i32(0); // patched once the picture's bytes are in
    if (picture.Kind != PictureKind::None)
        out.bytes(picture.Data);
    out.patchLE(endAt, static_cast<std::int32_t>(out.size()));
    return out.take();
}

std::optional<MemoPicture> DecodePictureBlock(std::span<const std::uint8_t> block) {
    platform::ByteReader in(block);
    const std::uint8_t kind = in.u8();
    const std::uint8_t storedByte = in.u8();
    const std::int32_t end = in.i32();
    if (!in.ok())
        return std::nullopt;
    // The end position comes from the file: it must lie between here and the
    // end of the data before anything is copied or skipped by it. Nothing may
    // follow it either, since the block stands alone.
    if (end < static_cast<std::int32_t>(in.position()) || static_cast<std::size_t>(end) != block.size())
        return std::nullopt;
    const auto data = block.subspan(in.position(), static_cast<std::size_t>(end) - in.position());
    const bool known = kind <= static_cast<std::uint8_t>(PictureKind::Jpeg);
    auto picture = MakeMemoPicture(known ? static_cast<PictureKind>(kind) : PictureKind::None, data);
    if (picture)
        picture->StoredByte = storedByte;
    return picture;
}
