#include "app/mainwindow/WindowWidths.h"

#include <algorithm>

namespace app {

namespace {

// Takes up to `wanted` pixels from `room` into `width`.
void Take(int& room, int& width, int wanted) {
    const int taken = std::clamp(wanted - width, 0, room);
    width += taken;
    room -= taken;
}

} // namespace

LowerWidths ShareLowerWidth(int available, bool codeListShown, int keyTableColumns) {
    int room = std::max(available, 0);
    LowerWidths widths;
    const int codeList = codeListShown ? kCodeListWidth : 0;
    Take(room, widths.codeList, std::min(codeList, kCodeListUsableWidth));
    Take(room, widths.keyTable, std::min(keyTableColumns, kKeyTableUsableWidth));
    Take(room, widths.codeList, codeList);
    Take(room, widths.keyTable, keyTableColumns);
    Take(room, widths.history, kHistoryWidth);
    widths.keyTable += room - room / 4;
    widths.history += room / 4;
    return widths;
}

int FittedWindowWidth(int designed, int needed, int room) {
    return std::min(std::max(designed, needed), room);
}

} // namespace app
