/*
 * Tests whether a picture pixel lies in an area and gives each area's bounding box, following its
 * shape. Points holds x, y pairs: the first four numbers are the rectangle of a rectangle or an
 * ellipse, and all the pairs are the corners of a polygon. HotSpotList finds areas by pixel or by
 * key id. Beside each area it keeps two marks, one for the normal layer and one for the shift
 * layer, and gives the same mark to an area and its twin with the same key id.
 */
#include "widgets/HotSpots.h"

#include <algorithm>
#include <limits>

namespace {

// Coordinates are doubled so that pixel centres (2x + 1) and corners (even)
// never coincide; products are taken in double, exact for any picture size.
bool PolygonContains(const std::vector<std::int32_t>& points, std::int32_t x, std::int32_t y) {
    const std::size_t corners = points.size() / 2;
    // Two numbers per corner, so an odd trailing number is ignored. Fewer than three corners cover
    // nothing.
    if (corners < 3)
        return false;
    const double px = 2.0 * x + 1;
    const double py = 2.0 * y + 1;
    bool inside = false;
    for (std::size_t i = 0, j = corners - 1; i < corners; j = i++) {
        const double xi = 2.0 * points[2 * i], yi = 2.0 * points[2 * i + 1];
        const double xj = 2.0 * points[2 * j], yj = 2.0 * points[2 * j + 1];
        // The test skips edges lying wholly above or below the centre, horizontal ones included,
        // so yj - yi below is never zero. The odd py never equals an even corner row.
        if ((yi > py) == (yj > py))
            continue;
        // The edge crosses the row of the centre; count it when the crossing lies right of it.
        const double crossX = xi + (py - yi) * (xj - xi) / (yj - yi);
        // Example: the square (0,0), (2,0), (2,2), (0,2) doubled has corners at 0 and 4. For pixel
        // (1,1) the centre is (3,3), and only the edge at x = 4 lies to its right, so one crossing
        // makes it inside.
        if (px < crossX)
            inside = !inside;
    }
    return inside;
}

bool EllipseContains(const SpotRect& r, std::int32_t x, std::int32_t y) {
    // An empty rectangle would make a or b zero, which would divide by zero below.
    if (r.IsEmpty())
        return false;
    const double a = static_cast<double>(r.Right) - r.Left; // doubled semi-axes
    const double b = static_cast<double>(r.Bottom) - r.Top;
    const double dx = (2.0 * x + 1) - (static_cast<double>(r.Left) + r.Right);
    const double dy = (2.0 * y + 1) - (static_cast<double>(r.Top) + r.Bottom);
    // Example: rectangle (0,0)-(4,2) gives a = 4 and b = 2. Pixel (0,0) has its centre at (1,1),
    // so dx = -3 and dy = -1, and 9/16 + 1/4 = 0.8125 is inside.
    return (dx * dx) / (a * a) + (dy * dy) / (b * b) <= 1.0;
}

SpotRect StoredRect(const HotSpot& spot) {
    // An area with fewer than four numbers gets the all-zero rectangle, which holds no pixel.
    if (spot.Points.size() < 4)
        return {};
    return {spot.Points[0], spot.Points[1], spot.Points[2], spot.Points[3]};
}

// Whether the corners enclose any area: not all of them lie on one line.
// Exact for any Int32 corners (taken relative to the first corner, in 128 bits).
bool PolygonHasArea(const std::vector<std::int32_t>& points) {
    const std::size_t corners = points.size() / 2;
    const auto x = [&](std::size_t i) { return std::int64_t{points[2 * i]} - points[0]; };
    const auto y = [&](std::size_t i) { return std::int64_t{points[2 * i + 1]} - points[1]; };
    // A corner equal to the first gives no direction, so the search skips over such corners. If
    // every corner coincides, the loop below does not run and the answer is false.
    std::size_t direction = 1; // the first corner apart from the first one
    while (direction < corners && x(direction) == 0 && y(direction) == 0)
        ++direction;
    for (std::size_t i = direction + 1; i < corners; ++i)
        if (static_cast<__int128>(x(direction)) * y(i) != static_cast<__int128>(x(i)) * y(direction))
            return true;
    return false;
}

} // namespace

bool SpotContains(const HotSpot& spot, std::int32_t x, std::int32_t y) {
    switch (spot.Shape) {
    case SpotShape::Rectangle: {
        const SpotRect r = StoredRect(spot);
        return r.Left <= x && x < r.Right && r.Top <= y && y < r.Bottom;
    }
    case SpotShape::Ellipse:
        return EllipseContains(StoredRect(spot), x, y);
    case SpotShape::Polygon:
        return PolygonContains(spot.Points, x, y);
    }
    return false;
}

SpotRect SpotBounds(const HotSpot& spot) {
    if (spot.Shape != SpotShape::Polygon)
        return StoredRect(spot);
    // Fewer than six numbers means fewer than three corners.
    if (spot.Points.size() < 6 || !PolygonHasArea(spot.Points))
        return {};
    SpotRect box{spot.Points[0], spot.Points[1], spot.Points[0], spot.Points[1]};
    for (std::size_t i = 0; i + 1 < spot.Points.size(); i += 2) {
        box.Left = std::min(box.Left, spot.Points[i]);
        box.Right = std::max(box.Right, spot.Points[i]);
        box.Top = std::min(box.Top, spot.Points[i + 1]);
        box.Bottom = std::max(box.Bottom, spot.Points[i + 1]);
    }
    constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max();
    // Right and Bottom are exclusive edges, so the box grows by 1. Example: corners (0,0), (4,0),
    // (0,3) give (0,0)-(5,4). At the largest Int32 the edge stays put instead of overflowing.
    box.Right += box.Right < kLargest ? 1 : 0;
    box.Bottom += box.Bottom < kLargest ? 1 : 0;
    return box;
}

// spots_ is declared before marks_, so spots_.size() here is already the size of the moved-in list
// and each area gets a {0, 0} mark pair.
HotSpotList::HotSpotList(std::vector<HotSpot> spots) : spots_(std::move(spots)), marks_(spots_.size()) {}

void HotSpotList::Clear() {
    spots_.clear();
    // Both vectors are cleared together, which keeps one mark pair for each area.
    marks_.clear();
}

int HotSpotList::IndexAt(std::int32_t x, std::int32_t y) const {
    // With overlapping areas, the earlier one in the list wins. Disabled areas are skipped, so a
    // pixel under them can reach an area further down the list.
    for (int i = 0; i < Count(); ++i)
        if ((*this)[i].Enabled && SpotContains((*this)[i], x, y))
            return i;
    return -1;
}

int HotSpotList::IndexOfKey(std::int32_t keyId) const {
    for (int i = 0; i < Count(); ++i)
        if ((*this)[i].KeyId == keyId)
            return i;
    return -1;
}

int HotSpotList::ShiftIndex() const {
    for (int i = 0; i < Count(); ++i)
        if ((*this)[i].Kind == kSpotKindShift)
            return i;
    return -1;
}

int HotSpotList::TwinOf(int index) const {
    if (index < 0 || index >= Count())
        return -1;
    // The scan starts at the beginning of the list, so a twin may come before index.
    for (int i = 0; i < Count(); ++i)
        if (i != index && (*this)[i].KeyId == (*this)[index].KeyId)
            return i;
    return -1;
}

std::uint8_t HotSpotList::Mark(int index, bool shiftLayer) const {
    if (index < 0 || index >= Count())
        return 0;
    return marks_[static_cast<std::size_t>(index)][shiftLayer ? 1 : 0];
}

void HotSpotList::SetKeyMark(std::int32_t keyId, bool shiftLayer, std::uint8_t value) {
    const int first = IndexOfKey(keyId);
    if (first < 0)
        return;
    marks_[static_cast<std::size_t>(first)][shiftLayer ? 1 : 0] = value;
    const int twin = TwinOf(first);
    // A third area with the same key id keeps its old mark.
    if (twin >= 0)
        marks_[static_cast<std::size_t>(twin)][shiftLayer ? 1 : 0] = value;
}

void HotSpotList::ClearKeyMarks() {
    for (auto& marks : marks_)
        marks = {0, 0};
}
