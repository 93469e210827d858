/*
 * Checks the geometry of hot spot areas and the list that hit-tests them, marks them and plans the
 * overlay drawn over a remote picture. Area builds one HotSpot from a shape, a flat point list, a
 * key number, an enabled flag and a kind. Each test then probes SpotContains and SpotBounds
 * directly, or puts areas into a HotSpotList. Marks set on the list through SetKeyMark feed
 * PlanPictureOverlay, and PaintPictureOverlay draws that plan into an image, so the overlay tests
 * set marks first, plan second and paint last.
 */
#include "widgets/HotSpots.h"
#include "widgets/RemotePictureView.h"

#include <QImage>

#include <gtest/gtest.h>

#include <limits>

namespace {

// By default the area is an enabled key area with key number 1. For rectangles and ellipses the
// points are left, top, right and bottom; for polygons they are x,y pairs.
HotSpot Area(SpotShape shape, std::vector<std::int32_t> points, std::int32_t keyId = 1, bool enabled = true,
             std::int32_t kind = kSpotKindKey) {
    HotSpot s;
    s.Shape = shape;
    s.Points = std::move(points);
    s.KeyId = keyId;
    s.Enabled = enabled;
    s.Kind = kind;
    return s;
}

} // namespace

TEST(HotSpots, ContainsPixelsByShape) {
    // The right and bottom edges are excluded, so 29,39 is inside while 30,25 and 15,40 fall just
    // outside.
    const HotSpot rect = Area(SpotShape::Rectangle, {10, 20, 30, 40});
    // An ellipse in the box 0,0 to 20,10, centred on 10,5. Its top point 10,0 and left point 0,5
    // count as inside; its bottom point 10,10 and the box corners do not.
    const HotSpot ellipse = Area(SpotShape::Ellipse, {0, 0, 20, 10});
    // A square with a square hole: the even-odd rule leaves the hole out.
    const HotSpot ring =
        Area(SpotShape::Polygon, {0, 0, 10, 0, 10, 10, 0, 10, 0, 0, 3, 3, 3, 7, 7, 7, 7, 3, 3, 3});
    // A right triangle with legs of 10. The point 5,5 lies on the hypotenuse and is outside, while
    // 4,4 is just inside.
    const HotSpot triangle = Area(SpotShape::Polygon, {0, 0, 10, 0, 0, 10});
    struct Case {
        const HotSpot* spot;
        int x, y;
        bool inside;
    };
    const Case cases[] = {
        {&rect, 10, 20, true},     {&rect, 29, 39, true},   {&rect, 30, 25, false},   {&rect, 15, 40, false},
        {&rect, 9, 25, false},     {&rect, 15, 19, false},  {&ellipse, 10, 5, true},  {&ellipse, 0, 5, true},
        {&ellipse, 19, 4, true},   {&ellipse, 0, 0, false}, {&ellipse, 19, 9, false}, {&ellipse, 10, 0, true},
        {&ellipse, 10, 10, false}, {&ring, 1, 1, true},     {&ring, 5, 5, false},     {&ring, 8, 5, true},
        {&ring, 10, 5, false},     {&triangle, 1, 1, true}, {&triangle, 5, 5, false}, {&triangle, 4, 4, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpotContains(*c.spot, c.x, c.y), c.inside)
            << "shape " << int(c.spot->Shape) << " at " << c.x << "," << c.y;

    // Degenerate areas hold nothing.
    EXPECT_FALSE(SpotContains(Area(SpotShape::Rectangle, {5, 5, 5, 9}), 5, 6));
    // An ellipse of zero width holds no pixel, not even one on its own edge.
    EXPECT_FALSE(SpotContains(Area(SpotShape::Ellipse, {5, 5, 5, 9}), 5, 6));
    // Two points make only a line, which encloses nothing.
    EXPECT_FALSE(SpotContains(Area(SpotShape::Polygon, {0, 0, 9, 9}), 1, 1));
    // An empty point list holds nothing either.
    EXPECT_FALSE(SpotContains(Area(SpotShape::Rectangle, {}), 0, 0));
}

// Polygon bounds run from the smallest coordinates to one past the largest. For example, x from 2
// to 10 and y from 3 to 12 give right 11 and bottom 13.
TEST(HotSpots, BoundsOfShapes) {
    EXPECT_EQ(SpotBounds(Area(SpotShape::Ellipse, {1, 2, 3, 4})), (SpotRect{1, 2, 3, 4}));
    EXPECT_EQ(SpotBounds(Area(SpotShape::Polygon, {2, 8, 10, 3, 6, 12})), (SpotRect{2, 3, 11, 13}));
    // Three points on one line enclose no area, so the bounds are empty.
    EXPECT_EQ(SpotBounds(Area(SpotShape::Polygon, {0, 0, 5, 5, 9, 9})), SpotRect{});
    // Four equal points also give empty bounds.
    EXPECT_EQ(SpotBounds(Area(SpotShape::Polygon, {3, 3, 3, 3, 3, 3, 3, 3})), SpotRect{});
    // A crossed polygon encloses area though its signed area is zero.
    EXPECT_EQ(SpotBounds(Area(SpotShape::Polygon, {0, 0, 10, 10, 10, 0, 0, 10})), (SpotRect{0, 0, 11, 11}));
    EXPECT_EQ(SpotBounds(Area(SpotShape::Polygon, {})), SpotRect{});
}

// IndexAt walks the areas in list order and returns the first enabled area that contains the
// point, or -1 if none does.
TEST(HotSpots, HitTestTakesTheFirstEnabledArea) {
    const HotSpotList list({
        Area(SpotShape::Rectangle, {0, 0, 10, 10}, 1, false), // disabled, never hit
        Area(SpotShape::Rectangle, {5, 5, 20, 20}, 2),
        Area(SpotShape::Rectangle, {0, 0, 30, 30}, 3),
    });
    // The point 2,2 lies in the disabled first area and in the third area; the disabled one is
    // skipped.
    EXPECT_EQ(list.IndexAt(2, 2), 2);
    // The point 6,6 is in both enabled areas, so the earlier one wins.
    EXPECT_EQ(list.IndexAt(6, 6), 1);
    EXPECT_EQ(list.IndexAt(25, 25), 2);
    // The point 30,30 sits on the excluded right and bottom edges of the largest area.
    EXPECT_EQ(list.IndexAt(30, 30), -1);
    EXPECT_EQ(list.IndexOfKey(3), 2);
    EXPECT_EQ(list.IndexOfKey(4), -1);
    // No area has the shift kind, so there is no shift index.
    EXPECT_EQ(list.ShiftIndex(), -1);
}

// SetKeyMark sets a mark on the first two areas that carry the key, whether they are disabled or
// not. The boolean picks which of two marks Mark reads back.
TEST(HotSpots, MarksReachTheFirstTwoAreasOfAKey) {
    HotSpotList list({
        Area(SpotShape::Rectangle, {0, 0, 1, 1}, 7),
        Area(SpotShape::Rectangle, {0, 0, 1, 1}, 8),
        Area(SpotShape::Rectangle, {0, 0, 1, 1}, 7, false),
        Area(SpotShape::Rectangle, {0, 0, 1, 1}, 7),
    });
    list.SetKeyMark(7, true, 1);
    list.SetKeyMark(9, false, 1); // no such key
    EXPECT_EQ(list.Mark(0, true), 1);
    EXPECT_EQ(list.Mark(2, true), 1); // a disabled twin is marked too
    EXPECT_EQ(list.Mark(3, true), 0);
    // The mark set with true leaves the false mark of the same area at 0.
    EXPECT_EQ(list.Mark(0, false), 0);
    EXPECT_EQ(list.Mark(1, true), 0);
    // ClearKeyMarks removes the marks set above, including the one on the disabled area.
    list.ClearKeyMarks();
    EXPECT_EQ(list.Mark(0, true), 0);
    EXPECT_EQ(list.Mark(2, true), 0);
}

// The list holds: area 0 with key 1; areas 1 and 4, enabled twins of key 5; area 3, a disabled
// twin of key 5; and area 2, the shift-kind area with key 0.
TEST(HotSpots, OverlayHighlightsTheSelectionAndItsTwinAndTicksMarkedKeys) {
    HotSpot twinA = Area(SpotShape::Rectangle, {0, 0, 4, 4}, 5);
    twinA.NormalColor = 0x010101;
    twinA.ShiftColor = 0x020202;
    HotSpot twinB = twinA;
    twinB.Enabled = false;
    HotSpotList list({
        Area(SpotShape::Rectangle, {0, 0, 4, 4}, 1),
        twinA,
        Area(SpotShape::Rectangle, {0, 0, 4, 4}, 0, true, kSpotKindShift),
        twinB,
        twinA,
    });
    // Key 1 is marked with false, the mark that gives normal-layer ticks. Key 5 is marked with
    // true, the mark that gives shift-layer ticks.
    list.SetKeyMark(1, false, 1);
    list.SetKeyMark(5, true, 1);

    // Normal layer: the selected area and its first twin in normal colours; fuchsia ticks.
    PictureOverlay normal = PlanPictureOverlay(list, 3, false, 2);
    // The selected area 3 comes first, then area 1, the first other area of key 5; area 4 gets no
    // highlight. Both use the normal colour, even though area 3 is disabled.
    EXPECT_EQ(normal.Highlights, (std::vector<SpotHighlight>{{3, 0x010101}, {1, 0x010101}}));
    EXPECT_EQ(normal.Ticks, (std::vector<SpotTick>{{0, kNormalLayerTick}}));

    // Shift layer: shift colours, the shift area in red, lime ticks of the shift marks.
    PictureOverlay shift = PlanPictureOverlay(list, 1, true, 2);
    EXPECT_EQ(shift.Highlights,
              (std::vector<SpotHighlight>{{1, 0x020202}, {3, 0x020202}, {2, kShiftSpotHighlight}}));
    // The shift marks reached only areas 1 and 3, the first two areas of key 5.
    EXPECT_EQ(shift.Ticks, (std::vector<SpotTick>{{1, kShiftLayerTick}, {3, kShiftLayerTick}}));

    // No valid selection: nothing highlighted; the shift area never gets a tick.
    list.SetKeyMark(0, false, 1);
    // Index 9 is past the five areas.
    PictureOverlay none = PlanPictureOverlay(list, 9, false, 2);
    EXPECT_TRUE(none.Highlights.empty());
    // Marking key 0 with false reaches the shift-kind area, yet area 0 is still the only area with
    // a tick.
    EXPECT_EQ(none.Ticks, (std::vector<SpotTick>{{0, kNormalLayerTick}}));
}

// Edges anywhere in the Int32 range, as a file may hold them, neither overflow
// in the bounds nor in the highlight and tick of the overlay.
TEST(HotSpots, ExtremeEdgesStayInRange) {
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const HotSpot wide = Area(SpotShape::Rectangle, {kMin, kMin, kMax, kMax});
    // The span from the Int32 minimum to the maximum is 4294967295, which is compared as a long
    // long because it exceeds Int32.
    EXPECT_EQ(SpotBounds(wide).Width(), 0xFFFFFFFFll);
    const HotSpot corner = Area(SpotShape::Polygon, {kMax, kMax, kMax - 5, kMax, kMax, kMax - 5}, 2);
    // The right and bottom edges would be one past kMax, but they stop at kMax instead.
    EXPECT_EQ(SpotBounds(corner), (SpotRect{kMax - 5, kMax - 5, kMax, kMax}));
    EXPECT_TRUE(SpotContains(wide, 0, 0));
    EXPECT_TRUE(SpotContains(Area(SpotShape::Ellipse, {kMin, kMin, kMax, kMax}), 0, 0));

    HotSpotList list({wide, corner});
    // Both areas get a normal-layer mark, so the plan holds ticks for areas that reach far outside
    // the 8 by 8 image.
    list.SetKeyMark(1, false, 1);
    list.SetKeyMark(2, false, 1);
    QImage back(8, 8, QImage::Format_RGB32);
    back.fill(Qt::white);
    // The plan selects the wide area, and painting takes its highlight and the far corner's tick
    // straight into the small image.
    PaintPictureOverlay(back, list, PlanPictureOverlay(list, 0, false, -1));
    EXPECT_EQ(back.pixel(3, 3), qRgb(0, 255, 0)); // the wide area's highlight covers the image
}
