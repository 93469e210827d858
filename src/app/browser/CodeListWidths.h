#pragma once

// The widths of the code database browser's lists wherever they are docked:
// the designed width, and the least width that still shows the brand list and
// part of the grid (the lists scroll the rest).
namespace app {

inline constexpr int kCodeListWidth = 616;
inline constexpr int kCodeListUsableWidth = 300;

} // namespace app
