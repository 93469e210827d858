#pragma once

#include "app/browser/CodeListWidths.h"

// How the main window's room is shared out. Its lower row holds the docked
// lists of the code database browser, the key table and the download history:
// on a large screen the lists take their designed width and the key table
// shows all its columns before the history gets any width; on a small one the
// history gives way first, then the key table and the lists down to a width
// still usable (scroll bars show the rest), so that no area is cut to nothing.
// A model's window is as wide as its contents need, as far as the screen allows.
namespace app {

// The least width of the key table on a small screen: its first columns.
inline constexpr int kKeyTableUsableWidth = 200;
// The width the download history is given beside the key table where there
// is room.
inline constexpr int kHistoryWidth = 150;

struct LowerWidths {
    int codeList = 0;
    int keyTable = 0;
    int history = 0;
};

// Shares `available` pixels out between the docked lists (when shown), the key
// table, whose columns need `keyTableColumns`, and the history: first the
// usable widths of the lists and the key table, then the lists up to their
// designed width, the key table up to its columns' width, the history up to
// kHistoryWidth, and what is left three parts to the key table and one to the
// history.
LowerWidths ShareLowerWidth(int available, bool codeListShown, int keyTableColumns);

// The window's width for a model: the designed width, or wider where the
// contents need it, but never wider than the screen's room (RoomOnScreen).
int FittedWindowWidth(int designed, int needed, int room);

} // namespace app
