/*
 * Serializes a list of hot-map areas into a file image. EncodeHotMap first checks every area with
 * Writable and gives up on the first one that fails. It then writes the signature, an extra zero
 * word in the typed form, the area count, each area through WriteArea, and, if asked, the mask
 * block from WriteMaskBlock. The check and the writers must both use form.typed: without a shape
 * byte, only polygons, whose point count comes before their points, can be read back.
 */
#include "HotMapWriter.h"

namespace tools {

namespace {

void WriteArea(platform::ByteWriter& out, const HotSpot& spot, bool typed) {
    if (typed)
        out.u8(static_cast<std::uint8_t>(spot.Shape));
    out.i32(spot.KeyId);
    out.i32(spot.Kind);
    out.u32(spot.NormalColor);
    out.u32(spot.ShiftColor);
    out.u8(spot.Enabled ? 1 : 0);
    out.i32(static_cast<std::int32_t>(spot.Hint.size()));
    out.bytes(spot.Hint.data(), spot.Hint.size());
    // Only a polygon stores its point count; every other shape has exactly four values, which
    // Writable requires. Example: points {0,0,10,0,10,10} write a count of 3 and then six values.
    if (spot.Shape == SpotShape::Polygon)
        out.i32(static_cast<std::int32_t>(spot.Points.size() / 2));
    for (std::int32_t value : spot.Points)
        out.i32(value);
}

void WriteMaskBlock(platform::ByteWriter& out, const std::vector<HotSpot>& spots) {
    out.u32(kHotMapMaskSignature);
    out.i32(kHotMapMaskItemSize);
    std::int32_t count = 0;
    for (const HotSpot& spot : spots)
        count += spot.Mask ? 1 : 0;
    out.i32(count);
    for (std::size_t i = 0; i < spots.size(); ++i) {
        if (!spots[i].Mask)
            continue;
        const HotSpotMask& mask = *spots[i].Mask;
        // The index is the area's position in the whole list, not among masked areas only: if area
        // 2 alone is masked, the count is 1 and the item's index is 2.
        out.i32(static_cast<std::int32_t>(i));
        out.u8(mask.Actions);
        out.i32(mask.OverX);
        out.i32(mask.OverY);
        out.i32(mask.DownX);
        out.i32(mask.DownY);
    }
}

bool Writable(const HotSpot& spot, bool typed) {
    if (spot.Shape == SpotShape::Polygon)
        return spot.Points.size() % 2 == 0;
    // A non-polygon needs the shape byte that only the typed form writes, and exactly four values.
    return typed && spot.Points.size() == 4;
}

} // namespace

std::optional<platform::Bytes> EncodeHotMap(const std::vector<HotSpot>& spots, const HotMapForm& form) {
    for (const HotSpot& spot : spots)
        if (!Writable(spot, form.typed))
            return std::nullopt;
    platform::ByteWriter out;
    out.u32(form.altSignature ? kHotMapSignatureAlt : kHotMapSignature);
    if (form.typed)
        out.i32(0);
    out.i32(static_cast<std::int32_t>(spots.size()));
    for (const HotSpot& spot : spots)
        WriteArea(out, spot, form.typed);
    if (form.maskBlock)
        WriteMaskBlock(out, spots);
    return out.take();
}

} // namespace tools
