#pragma once

// How the main window's width is shared out: the key table beside the docked
// lists shows all its columns before the download history gets any width, and
// a model's window is as wide as that needs, as far as the screen allows.
namespace app {

// The width the download history is given beside the key table where there
// is room.
inline constexpr int kHistoryWidth = 150;

struct LowerWidths {
    int keyTable = 0;
    int history = 0;
};

// Shares `available` pixels between the key table, whose columns need
// `keyTableColumns`, and the history: the key table first, then the history up
// to kHistoryWidth, and what is left three parts to the key table and one to
// the history.
LowerWidths ShareLowerWidth(int available, int keyTableColumns);

// What the window's frame adds to its width, at most, on the desktops we know.
inline constexpr int kWindowFrameAllowance = 8;

// The window's width for a model: the designed width, or wider where the
// contents need it, but not wider than the screen with the window's frame
// unless the design is.
int FittedWindowWidth(int designed, int needed, int screenWidth);

} // namespace app
