#pragma once

#include "platform/BinaryIO.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The hot-map file of a remote model, "data\Model" + the model id in four
// upper-case hexadecimal digits + ".hmt": the areas of the model's picture
// that stand for its keys.
//
// Layout, little-endian: the signature "HMAP" or "HMAp", the spot list, then
// optionally "MASK" and the mask block. The spot list is either typed (Int32 0,
// Int32 count, every area starting with its shape byte) or untyped (Int32
// count, all areas polygons without a shape byte). An area is: [shape byte],
// Int32 key id, Int32 kind, UInt32 normal-layer colour, UInt32 shift-layer
// colour, UInt8 enabled, Int32 hint length and the hint bytes, then for a
// rectangle or an ellipse Int32 Left, Top, Right, Bottom, for a polygon Int32
// corner count and X, Y of every corner. The mask block is Int32 item size
// (16), Int32 item count, and per item Int32 area index and, for an index of
// 0 or more, UInt8 action set and the item-size bytes of offsets.

inline constexpr std::uint32_t kHotMapSignature = 0x50414D48;     // "HMAP"
inline constexpr std::uint32_t kHotMapSignatureAlt = 0x70414D48;  // "HMAp"
inline constexpr std::uint32_t kHotMapMaskSignature = 0x4B53414D; // "MASK"
inline constexpr std::int32_t kHotMapMaskItemSize = 16;
// Hot-map files are small; a larger file is not read.
inline constexpr std::uint64_t kMaxHotMapFileSize = 16 * 1024 * 1024;

enum class SpotShape : std::uint8_t { Polygon = 0, Rectangle = 1, Ellipse = 2 };

// What clicking an area does.
enum SpotKind : std::int32_t {
    kSpotKindKey = 0,   // selects a key
    kSpotKindShift = 1, // switches between the normal and the shift layer
    kSpotKindMacro = 2, // selects a macro key
    kSpotKindOther = 3, // shows the hand cursor but cannot be selected
};

// Colours are stored as 0x00BBGGRR.
inline constexpr std::uint32_t kSpotNormalColor = 0x0000FF00; // lime
inline constexpr std::uint32_t kSpotShiftColor = 0x00FF00FF;  // fuchsia

// The point of a mask picture drawn at the area's top-left corner while the
// mouse is over the area (action bit 0) or pressed on it (action bit 1).
struct HotSpotMask {
    std::uint8_t Actions = 0;
    std::int32_t OverX = 0;
    std::int32_t OverY = 0;
    std::int32_t DownX = 0;
    std::int32_t DownY = 0;

    bool operator==(const HotSpotMask&) const = default;
};

struct HotSpot {
    SpotShape Shape = SpotShape::Polygon;
    // A polygon: X and Y of each corner in turn; a rectangle or an ellipse:
    // Left, Top, Right, Bottom with the right and bottom edges exclusive.
    // Picture pixels.
    std::vector<std::int32_t> Points;
    std::int32_t KeyId = 0; // the model's 1-based key number the area stands for
    std::int32_t Kind = kSpotKindKey;
    std::uint32_t NormalColor = kSpotNormalColor;
    std::uint32_t ShiftColor = kSpotShiftColor;
    bool Enabled = true; // a disabled area is never hit
    std::string Hint;    // stored, not shown
    std::optional<HotSpotMask> Mask;

    bool operator==(const HotSpot&) const = default;
};

// The areas of a hot-map file image; nothing when the signature is wrong, the
// file ends inside a record, a count or length is negative or larger than the
// rest of the file could hold, or an area has an unknown shape.
std::optional<std::vector<HotSpot>> ParseHotMap(std::span<const std::uint8_t> data);

// The areas of the hot-map file at `path`; an empty list when the file is
// missing, unreadable or not a valid hot-map file.
std::vector<HotSpot> LoadHotMapFile(const QString& path);

// AppPath + "data\Model" + the id as four upper-case hexadecimal digits + ".hmt".
QString HotMapFileName(std::int32_t modelId);
// "Model" + the id as four upper-case hexadecimal digits + ".hmt".
QString HotMapBaseName(std::int32_t modelId);
