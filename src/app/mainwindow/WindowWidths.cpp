#include "app/mainwindow/WindowWidths.h"

#include <algorithm>

namespace app {

LowerWidths ShareLowerWidth(int available, int keyTableColumns) {
    const int room = std::max(available, 0);
    const int keyTable = std::min(room, keyTableColumns);
    const int history = std::min(room - keyTable, kHistoryWidth);
    const int extra = room - keyTable - history;
    return {keyTable + extra - extra / 4, history + extra / 4};
}

int FittedWindowWidth(int designed, int needed, int screenWidth) {
    return std::max(designed, std::min(needed, screenWidth - kWindowFrameAllowance));
}

} // namespace app
