#pragma once

#include "app/browser/CodeListWidths.h"

#include <span>
#include <vector>

// How the main window's room is shared out. Its lower row holds the docked
// lists of the code database browser, the key table and the download history:
// on a large screen the lists take their designed width, the key table its
// columns, narrowed as far as they may be before the history gives way, and
// the history its designed width, before the key table's columns widen again;
// on a small one the history gives way first, then the key table and the lists
// down to a width still usable (scroll bars show the rest), so that no area is
// cut to nothing. A model's window is as wide as its contents need, as far as
// the screen allows.
namespace app {

// The least width of the key table on a small screen: its first columns.
inline constexpr int kKeyTableUsableWidth = 200;
// The width the download history's list is given beside the key table where
// there is room, and the margin of the panel around it.
inline constexpr int kHistoryListWidth = 150;
inline constexpr int kHistoryMargin = 2;
inline constexpr int kHistoryWidth = kHistoryListWidth + 2 * kHistoryMargin;

struct LowerWidths {
    int codeList = 0;
    int keyTable = 0;
    int history = 0;
};

// The widths of the key table that show all its columns: at their least
// widths and at their designed ones.
struct KeyTableWidths {
    int least = 0;
    int designed = 0;
};

// Shares `available` pixels out between the docked lists (when shown), the key
// table and the history: first the usable widths of the lists and the key
// table, then the lists up to their designed width, the key table up to its
// columns' least width, the history up to kHistoryWidth, the key table up to
// its columns' designed width, and what is left three parts to the key table
// and one to the history.
LowerWidths ShareLowerWidth(int available, bool codeListShown, KeyTableWidths keyTable);

// The window's width for a model: the designed width, or wider where the
// contents need it, but never wider than the screen's room (RoomOnScreen).
int FittedWindowWidth(int designed, int needed, int room);

// A table column's designed width and the least it gives way to where the
// table is narrower (its heading is then cut short).
struct ColumnWidth {
    int designed = 0;
    int least = 0;
};

// The widths of `columns` side by side in `available` pixels. Where the
// designed widths fit, they are kept and the column `stretched` takes the
// rest; else every column gives way towards its least width in proportion to
// what it may give, so that together they fill `available`; never below the
// least widths (the table then scrolls).
std::vector<int> FitColumnWidths(std::span<const ColumnWidth> columns, int available, int stretched);

} // namespace app
