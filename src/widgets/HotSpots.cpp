#include "widgets/HotSpots.h"

#include <algorithm>

namespace {

// Coordinates are doubled so that pixel centres (2x + 1) and corners (even)
// never coincide; products are taken in double, exact for any picture size.
bool PolygonContains(const std::vector<std::int32_t>& points, std::int32_t x, std::int32_t y) {
    const std::size_t corners = points.size() / 2;
    if (corners < 3)
        return false;
    const double px = 2.0 * x + 1;
    const double py = 2.0 * y + 1;
    bool inside = false;
    for (std::size_t i = 0, j = corners - 1; i < corners; j = i++) {
        const double xi = 2.0 * points[2 * i], yi = 2.0 * points[2 * i + 1];
        const double xj = 2.0 * points[2 * j], yj = 2.0 * points[2 * j + 1];
        if ((yi > py) == (yj > py))
            continue;
        // The edge crosses the row of the centre; count it when the crossing lies right of it.
        const double crossX = xi + (py - yi) * (xj - xi) / (yj - yi);
        if (px < crossX)
            inside = !inside;
    }
    return inside;
}

bool EllipseContains(const SpotRect& r, std::int32_t x, std::int32_t y) {
    if (r.IsEmpty())
        return false;
    const double a = static_cast<double>(r.Right) - r.Left; // doubled semi-axes
    const double b = static_cast<double>(r.Bottom) - r.Top;
    const double dx = (2.0 * x + 1) - (static_cast<double>(r.Left) + r.Right);
    const double dy = (2.0 * y + 1) - (static_cast<double>(r.Top) + r.Bottom);
    return (dx * dx) / (a * a) + (dy * dy) / (b * b) <= 1.0;
}

SpotRect StoredRect(const HotSpot& spot) {
    if (spot.Points.size() < 4)
        return {};
    return {spot.Points[0], spot.Points[1], spot.Points[2], spot.Points[3]};
}

double PolygonArea2(const std::vector<std::int32_t>& points) {
    const std::size_t corners = points.size() / 2;
    double sum = 0;
    for (std::size_t i = 0, j = corners - 1; i < corners; j = i++)
        sum += static_cast<double>(points[2 * j]) * points[2 * i + 1] -
               static_cast<double>(points[2 * i]) * points[2 * j + 1];
    return sum;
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
    if (spot.Points.size() < 6 || PolygonArea2(spot.Points) == 0)
        return {};
    SpotRect box{spot.Points[0], spot.Points[1], spot.Points[0], spot.Points[1]};
    for (std::size_t i = 0; i + 1 < spot.Points.size(); i += 2) {
        box.Left = std::min(box.Left, spot.Points[i]);
        box.Right = std::max(box.Right, spot.Points[i]);
        box.Top = std::min(box.Top, spot.Points[i + 1]);
        box.Bottom = std::max(box.Bottom, spot.Points[i + 1]);
    }
    ++box.Right;
    ++box.Bottom;
    return box;
}

HotSpotList::HotSpotList(std::vector<HotSpot> spots) : spots_(std::move(spots)), marks_(spots_.size()) {}

void HotSpotList::Clear() {
    spots_.clear();
    marks_.clear();
}

int HotSpotList::IndexAt(std::int32_t x, std::int32_t y) const {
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
    if (twin >= 0)
        marks_[static_cast<std::size_t>(twin)][shiftLayer ? 1 : 0] = value;
}

void HotSpotList::ClearKeyMarks() {
    for (auto& marks : marks_)
        marks = {0, 0};
}
