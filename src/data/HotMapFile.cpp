#include "data/HotMapFile.h"

#include "data/AppGlobals.h"
#include "platform/FileBytes.h"

namespace {

// The fewest bytes an area of the spot list takes: the fixed fields and an
// empty polygon (a typed area adds its shape byte).
constexpr std::size_t kMinUntypedAreaSize = 4 + 4 + 4 + 4 + 1 + 4 + 4;

// A count or length of the file that is negative or needs more bytes than are
// left (each item taking at least `itemSize`) makes the reader fail.
bool FitsRest(platform::ByteReader& in, std::int32_t count, std::size_t itemSize) {
    if (count < 0 || static_cast<std::uint64_t>(count) * itemSize > in.remaining()) {
        in.fail();
        return false;
    }
    return true;
}

void ReadShapePoints(platform::ByteReader& in, HotSpot& spot) {
    if (spot.Shape != SpotShape::Polygon) {
        spot.Points.resize(4);
        for (std::int32_t& value : spot.Points)
            value = in.i32();
        return;
    }
    const std::int32_t corners = in.i32();
    if (!FitsRest(in, corners, 8))
        return;
    spot.Points.resize(static_cast<std::size_t>(corners) * 2);
    for (std::int32_t& value : spot.Points)
        value = in.i32();
}

HotSpot ReadArea(platform::ByteReader& in, bool typed) {
    HotSpot spot;
    if (typed) {
        const std::uint8_t shape = in.u8();
        if (shape > static_cast<std::uint8_t>(SpotShape::Ellipse))
            in.fail(); // the size of an unknown shape is unknown
        spot.Shape = static_cast<SpotShape>(shape);
    }
    spot.KeyId = in.i32();
    spot.Kind = in.i32();
    spot.NormalColor = in.u32();
    spot.ShiftColor = in.u32();
    spot.Enabled = in.u8() != 0;
    const std::int32_t hintLength = in.i32();
    if (FitsRest(in, hintLength, 1)) {
        const auto hint = in.take(static_cast<std::size_t>(hintLength));
        spot.Hint.assign(hint.begin(), hint.end());
    }
    ReadShapePoints(in, spot);
    return spot;
}

std::vector<HotSpot> ReadSpotList(platform::ByteReader& in) {
    std::vector<HotSpot> spots;
    std::int32_t count = in.i32();
    const bool typed = count == 0;
    if (typed)
        count = in.i32();
    if (!FitsRest(in, count, kMinUntypedAreaSize + (typed ? 1 : 0)))
        return spots;
    spots.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count && in.ok(); ++i)
        spots.push_back(ReadArea(in, typed));
    return spots;
}

// Each item sets the mask of the area it names (or removes it for an empty
// action set); items naming no area are read and ignored.
void ReadMaskBlock(platform::ByteReader& in, std::vector<HotSpot>& spots) {
    const std::int32_t itemSize = in.i32();
    const std::int32_t count = in.i32();
    if (itemSize < 0 || !FitsRest(in, count, 4)) {
        in.fail();
        return;
    }
    const std::size_t offsetBytes = std::min<std::size_t>(static_cast<std::size_t>(itemSize), 16);
    for (std::int32_t i = 0; i < count && in.ok(); ++i) {
        const std::int32_t index = in.i32();
        if (index < 0)
            continue;
        HotSpotMask mask;
        mask.Actions = in.u8() & 0x03;
        std::uint8_t offsets[16] = {};
        in.readBytes(offsets, offsetBytes);
        in.skip(static_cast<std::size_t>(itemSize) - offsetBytes);
        mask.OverX = platform::GetLE<std::int32_t>(offsets);
        mask.OverY = platform::GetLE<std::int32_t>(offsets + 4);
        mask.DownX = platform::GetLE<std::int32_t>(offsets + 8);
        mask.DownY = platform::GetLE<std::int32_t>(offsets + 12);
        if (!in.ok() || static_cast<std::size_t>(index) >= spots.size())
            continue;
        if (mask.Actions != 0)
            spots[static_cast<std::size_t>(index)].Mask = mask;
        else
            spots[static_cast<std::size_t>(index)].Mask.reset();
    }
}

} // namespace

std::optional<std::vector<HotSpot>> ParseHotMap(std::span<const std::uint8_t> data) {
    platform::ByteReader in(data);
    const std::uint32_t signature = in.u32();
    if (!in.ok() || (signature != kHotMapSignature && signature != kHotMapSignatureAlt))
        return std::nullopt;
    std::vector<HotSpot> spots = ReadSpotList(in);
    if (!in.ok())
        return std::nullopt;
    // The mask block is there only when its signature can be read and matches.
    if (in.remaining() >= 4 && in.u32() == kHotMapMaskSignature) {
        ReadMaskBlock(in, spots);
        if (!in.ok())
            return std::nullopt;
    }
    return spots;
}

std::vector<HotSpot> LoadHotMapFile(const QString& path) {
    const auto bytes = platform::ReadFileBytes(path, kMaxHotMapFileSize);
    if (!bytes)
        return {};
    auto spots = ParseHotMap(*bytes);
    return spots ? std::move(*spots) : std::vector<HotSpot>{};
}

QString HotMapBaseName(std::int32_t modelId) {
    return QStringLiteral("Model") +
           QString::number(static_cast<std::uint32_t>(modelId), 16).toUpper().rightJustified(4, u'0') +
           QStringLiteral(".hmt");
}

QString HotMapFileName(std::int32_t modelId) {
    return AppFilePath(QString(QStringLiteral("data\\") + HotMapBaseName(modelId)));
}
