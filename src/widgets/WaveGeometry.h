#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// Time and pixel geometry of the waveform view. Times are in tenths of a
// microsecond; pixels are client coordinates. Time 0 lies at x = 4 - Position.

// The time one 50-pixel ruler division covers at each zoom index.
inline constexpr std::array<std::int32_t, 36> WaveZoomTable = {
    50,   75,    100,   125,   250,   500,   750,   800,   850,   900,   950,    1000,
    1100, 1200,  1300,  1400,  1500,  2000,  2500,  3000,  3500,  4000,  4500,   5000,
    7500, 10000, 20000, 30000, 40000, 50000, 60000, 70000, 80000, 90000, 100000, 500000};
inline constexpr int MaxWaveZoom = 35;
// Pixels of one ruler division.
inline constexpr int WaveDivisionPixels = 50;
// Where time 0 lies with no scrolling.
inline constexpr int WaveOriginX = 4;
// The row of the marks, and the distance of the row of the spaces from the bottom.
inline constexpr int WaveHighLevelY = 37;
inline constexpr int WaveLowLevelMargin = 30;

// The largest scroll position at a zoom index: the scroll range always covers
// 8 seconds of signal.
int WaveScrollMaximum(int zoom);

// Scroll position and zoom of a view.
struct WaveViewport {
    int Position = 0; // pixels scrolled to the right
    int Zoom = 0;     // index into WaveZoomTable

    // Pixels per tenth of a microsecond.
    double Scale() const { return static_cast<double>(WaveDivisionPixels) / WaveZoomTable[Zoom]; }
    // The x of a time, rounded with halves to even.
    int TimeToX(std::int64_t time) const;
    // The time under a pixel, rounded with halves to even.
    std::int64_t XToTime(int x) const;
    // Changes the zoom keeping the time under pixel x in place; near the start
    // the position stays at 0, and beyond 100 us after the end of the signal
    // (totalTime) its end plus 1 us is kept in place instead.
    void ZoomAt(int zoom, int x, std::int64_t totalTime);
};

// The start times of the levels and the end of the last one: count + 1 entries.
std::vector<std::int64_t> LevelBoundaries(std::span<const std::int32_t> levels);
// The index of the level that holds the time, a time on a boundary belonging to
// the earlier level; -1 when no level holds it.
int LevelIndexAt(std::span<const std::int32_t> levels, std::int64_t time);
// The level boundary nearest to the time, walking from the start while the
// distance shrinks; the time itself without levels or from 90 ms on.
std::int64_t SnapToEdge(std::span<const std::int32_t> levels, std::int64_t time);
