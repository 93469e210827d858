#include "widgets/WaveGeometry.h"
#include "widgets/WaveModel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

TEST(WaveGeometryTest, TimeAndPixelRoundHalvesToEven) {
    struct Case {
        int zoom, position;
        std::int64_t time;
        int x;
    };
    const Case cases[] = {
        {0, 0, 0, 4},       {0, 0, 1000, 1004}, {0, 10, 1000, 994}, // one pixel per tenth
        {2, 0, 5, 6},       {2, 0, 15, 12},                         // 2.5 -> 2, 7.5 -> 8
        {29, 0, 90240, 94}, {35, 0, 30, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        const WaveViewport viewport{c.position, c.zoom};
        EXPECT_EQ(viewport.TimeToX(c.time), c.x);
    }
    const WaveViewport half{0, 2};
    EXPECT_EQ(half.XToTime(4), 0);
    EXPECT_EQ(half.XToTime(5), 2);
    EXPECT_EQ(half.XToTime(3), -2);
}

TEST(WaveGeometryTest, LevelUnderATimeBelongsToTheEarlierLevelOnABoundary) {
    const std::vector<std::int32_t> levels = {100, -200, 300};
    const std::pair<std::int64_t, int> cases[] = {{-1, -1}, {0, 0},   {100, 0}, {101, 1},
                                                  {300, 1}, {301, 2}, {600, 2}, {601, -1}};
    for (const auto& [time, index] : cases)
        EXPECT_EQ(LevelIndexAt(levels, time), index) << time;
    EXPECT_EQ(LevelIndexAt({}, 0), -1);

    // With A at 0 the count between the cursors starts before the first level.
    WaveModel model;
    for (std::int32_t level : levels)
        model.AddLevel(level / 10);
    for (int k = 0; k < 3; ++k) {
        model.CursorA = 0;
        model.CursorB = LevelBoundaries(model.Levels())[static_cast<std::size_t>(k + 1)];
        EXPECT_EQ(model.LevelsBetweenCursors(), k + 1);
    }
}

TEST(WaveGeometryTest, SnappingTakesTheNearestBoundaryWithin90Milliseconds) {
    struct Case {
        std::vector<std::int32_t> levels;
        std::int64_t time, snapped;
    };
    const Case cases[] = {
        {{1000, -530}, 1030, 1000},  // 3 us after a boundary, 50 us before the next
        {{1000, -530}, 1500, 1530},  // nearer the next one
        {{1000, -530}, 99999, 1530}, // past the end: the last boundary
        {{100, 100}, 50, 0},         // a tie goes to the earlier boundary
        {{1000000}, 950000, 950000}, // from 90 ms on nothing snaps
        {{}, 1234, 1234},            // no levels
    };
    for (const Case& c : cases)
        EXPECT_EQ(SnapToEdge(c.levels, c.time), c.snapped) << c.time;
}

TEST(WaveGeometryTest, ZoomAtKeepsTheTimeUnderThePixel) {
    struct Case {
        int zoom, position, x;
        std::int64_t total;
        int newZoom, newPosition;
    };
    const Case cases[] = {
        // 279200 under x 400 stays there: round(279200 / 150) + 4 - 400.
        {25, 1000, 400, 1000000, 24, 1465},
        // Near the start the position cannot go below 0.
        {0, 1000, 400, 1000000, 25, 0},
        // Beyond 100 us after the end the end plus 1 us is kept in place.
        {25, 1000, 400, 200000, 24, 937}, // round(200010 / 150) + 4 - 400
        // The current zoom changes nothing.
        {25, 1000, 400, 1000000, 25, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newZoom);
        WaveViewport viewport{c.position, c.zoom};
        const std::int64_t before = viewport.XToTime(c.x);
        viewport.ZoomAt(c.newZoom, c.x, c.total);
        EXPECT_EQ(viewport.Zoom, c.newZoom);
        EXPECT_EQ(viewport.Position, c.newPosition);
        if (c.newPosition > 0 && before <= c.total + 1000) {
            EXPECT_LE(std::llabs(viewport.XToTime(c.x) - before), WaveZoomTable[c.newZoom] / 50);
        }
    }
    WaveViewport viewport{0, 3};
    viewport.ZoomAt(36, 10, 0);
    EXPECT_EQ(viewport.Zoom, 3);
}

} // namespace
