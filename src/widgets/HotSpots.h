#pragma once

#include "data/HotMapFile.h"

#include <array>
#include <cstdint>
#include <vector>

// The areas of a remote picture: their shapes in picture pixels, hit testing
// and the tick marks of the keys that hold a code. Runs without a window.

struct SpotRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0; // exclusive
    std::int32_t Bottom = 0;

    // Taken in 64 bits: the edges may be any values a file holds.
    std::int64_t Width() const { return std::int64_t{Right} - Left; }
    std::int64_t Height() const { return std::int64_t{Bottom} - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool operator==(const SpotRect&) const = default;
};

// Whether the pixel (x, y) lies in the area: a rectangle holds Left <= x < Right
// and Top <= y < Bottom; an ellipse the pixels whose centres lie in the ellipse
// of its rectangle; a polygon the pixels whose centres it covers by the
// even-odd rule.
bool SpotContains(const HotSpot& spot, std::int32_t x, std::int32_t y);

// The stored rectangle of a rectangle or an ellipse; for a polygon the box of
// its corners with right and bottom increased by 1 (up to the largest Int32),
// or all zeros when the polygon covers nothing.
SpotRect SpotBounds(const HotSpot& spot);

class HotSpotList {
public:
    HotSpotList() = default;
    explicit HotSpotList(std::vector<HotSpot> spots);

    int Count() const { return static_cast<int>(spots_.size()); }
    bool IsEmpty() const { return spots_.empty(); }
    const HotSpot& operator[](int index) const { return spots_[static_cast<std::size_t>(index)]; }
    const std::vector<HotSpot>& Spots() const { return spots_; }
    void Clear();

    // The first enabled area that holds the picture pixel, or -1.
    int IndexAt(std::int32_t x, std::int32_t y) const;
    // The first area with that key id, or -1.
    int IndexOfKey(std::int32_t keyId) const;
    // The first area of the shift kind, or -1.
    int ShiftIndex() const;

    // The mark of an area on a layer; non-zero draws a tick.
    std::uint8_t Mark(int index, bool shiftLayer) const;
    // Sets the mark of the first area with that key id and of the first other
    // area with the same id; nothing when no area has it.
    void SetKeyMark(std::int32_t keyId, bool shiftLayer, std::uint8_t value);
    void ClearKeyMarks();
    // The first area after or before `index` in list order with the same key
    // id as it, or -1.
    int TwinOf(int index) const;

private:
    std::vector<HotSpot> spots_;
    std::vector<std::array<std::uint8_t, 2>> marks_; // normal, shift layer
};
