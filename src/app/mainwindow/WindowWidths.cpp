/*
 * Divides the main window's width between its lower areas and fits table columns into a width.
 * Take lets an area grow toward a target width while drawing down a shared pixel budget.
 * ShareLowerWidth calls Take in a fixed order of priorities and then splits whatever is left.
 * FitColumnWidths narrows columns in proportion to the width each one can give up.
 */
#include "app/mainwindow/WindowWidths.h"

#include <algorithm>
#include <cstdint>

namespace app {

namespace {

// Takes up to `wanted` pixels from `room` into `width`.
void Take(int& room, int& width, int wanted) {
    // Take gives nothing when the width already reaches `wanted`. Example: width 0, wanted 200,
    // room 150 takes 150 and leaves room 0. Room never goes below zero, so the clamp's bounds stay
    // ordered.
    const int taken = std::clamp(wanted - width, 0, room);
    width += taken;
    room -= taken;
}

} // namespace

LowerWidths ShareLowerWidth(int available, bool codeListShown, KeyTableWidths keyTable) {
    int room = std::max(available, 0);
    LowerWidths widths;
    const int codeList = codeListShown ? kCodeListWidth : 0;
    Take(room, widths.codeList, std::min(codeList, kCodeListUsableWidth));
    Take(room, widths.keyTable, std::min(keyTable.designed, kKeyTableUsableWidth));
    Take(room, widths.codeList, codeList);
    Take(room, widths.keyTable, keyTable.least);
    Take(room, widths.history, kHistoryWidth);
    Take(room, widths.keyTable, keyTable.designed);
    // The leftover is split three to one, with the rounding going to the key table. Room 100 adds
    // 75 and 25; room 7 adds 6 and 1.
    widths.keyTable += room - room / 4;
    widths.history += room / 4;
    return widths;
}

int FittedWindowWidth(int designed, int needed, int room) {
    // Example: designed 600, needed 700, room 650 gives 650.
    return std::min(std::max(designed, needed), room);
}

std::vector<int> FitColumnWidths(std::span<const ColumnWidth> columns, int available, int stretched) {
    std::vector<int> widths;
    std::int64_t designed = 0;
    std::int64_t slack = 0;
    for (const ColumnWidth& column : columns) {
        widths.push_back(column.designed);
        designed += column.designed;
        slack += std::max(column.designed - column.least, 0);
    }
    const std::int64_t shortfall = designed - available;
    // When everything fits, the spare width goes only to a valid `stretched` index; a negative or
    // out-of-range index leaves the spare width unused.
    if (shortfall <= 0) {
        if (stretched >= 0 && stretched < int(widths.size()))
            widths[std::size_t(stretched)] += int(-shortfall);
        return widths;
    }
    // Each column gives its share of the shortfall, counted from the running
    // sums so that the shares add up to the shortfall exactly.
    const std::int64_t given = std::min(shortfall, slack);
    std::int64_t slackBefore = 0;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const std::int64_t own = std::max(columns[c].designed - columns[c].least, 0);
        const std::int64_t before = slack > 0 ? given * slackBefore / slack : 0;
        slackBefore += own;
        const std::int64_t after = slack > 0 ? given * slackBefore / slack : 0;
        // Example: columns (100,60), (80,80), (50,30) in 200 give shortfall 30 and slack 60. The
        // cuts are 20, 0 and 10, giving widths 80, 80 and 40, which add up to 200.
        widths[c] -= int(after - before);
    }
    return widths;
}

} // namespace app
