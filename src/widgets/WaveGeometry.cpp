/*
 * Converts between signal times and waveform pixels for a scroll position and a zoom index, and
 * finds level boundaries in a list of level durations. A level's length is the absolute value of
 * its entry, so the sign does not affect any position. Each level function walks the list from
 * time 0.
 */
#include "widgets/WaveGeometry.h"

#include "platform/Numeric.h"

#include <cstdlib>

namespace {

// Snapping looks no further than this from a boundary (90 ms).
constexpr std::int64_t SnapReach = 900000;

} // namespace

int WaveScrollMaximum(int zoom) {
    // 50000000 * 80 equals 80000000 * 50, the pixels of 8 s of signal at 50 pixels per table
    // entry; zoom 0 gives 80000000 and zoom 35 gives 8000.
    return static_cast<int>(
        platform::RoundHalfEvenToInt64(50000000.0 / WaveZoomTable[static_cast<std::size_t>(zoom)] * 80));
}

int WaveViewport::TimeToX(std::int64_t time) const {
    // Example: zoom 0 (scale 1) with Position 0 puts time 100 at x 104.
    return static_cast<int>(platform::RoundHalfEvenToInt64(static_cast<double>(time) * Scale())) - Position +
           WaveOriginX;
}

std::int64_t WaveViewport::XToTime(int x) const {
    return platform::RoundHalfEvenToInt64(static_cast<double>(x + Position - WaveOriginX) / Scale());
}

void WaveViewport::ZoomAt(int zoom, int x, std::int64_t totalTime) {
    if (zoom == Zoom || zoom < 0 || zoom > MaxWaveZoom)
        return;
    // The time must be read at the old zoom, before Zoom changes Scale.
    std::int64_t time = XToTime(x);
    Zoom = zoom;
    if (time > totalTime + 1000)
        time = totalTime + 10;
    const std::int64_t position =
        platform::RoundHalfEvenToInt64(static_cast<double>(time) * Scale()) + WaveOriginX - x;
    Position = position < 0 ? 0 : static_cast<int>(position);
}

std::vector<std::int64_t> LevelBoundaries(std::span<const std::int32_t> levels) {
    std::vector<std::int64_t> boundaries;
    boundaries.reserve(levels.size() + 1);
    std::int64_t time = 0;
    boundaries.push_back(time);
    for (const std::int32_t level : levels) {
        // Example: levels 5 and -3 give boundaries 0, 5 and 8.
        time += std::llabs(level);
        boundaries.push_back(time);
    }
    return boundaries;
}

int LevelIndexAt(std::span<const std::int32_t> levels, std::int64_t time) {
    std::int64_t start = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const std::int64_t end = start + std::llabs(levels[i]);
        // Example with levels 5 and -3: time 5 gives 0, time 6 gives 1, and time 9 or a negative
        // time gives -1.
        if (start <= time && time <= end)
            return static_cast<int>(i);
        start = end;
    }
    return -1;
}

std::int64_t SnapToEdge(std::span<const std::int32_t> levels, std::int64_t time) {
    if (levels.empty())
        return time;
    std::int64_t best = SnapReach;
    std::int64_t result = time;
    std::int64_t boundary = 0;
    for (std::size_t k = 0; k <= levels.size(); ++k) {
        const std::int64_t distance = std::llabs(boundary - time);
        // A tie keeps the earlier boundary; example with levels 5 and -3: time 6 sees distances 6,
        // 1 and 2, so the walk stops and returns 5.
        if (distance >= best)
            break;
        best = distance;
        result = boundary;
        if (k < levels.size())
            boundary += std::llabs(levels[k]);
    }
    return result;
}
