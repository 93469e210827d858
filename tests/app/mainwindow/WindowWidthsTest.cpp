// How the lower row's width is shared between the docked lists, the key table
// and the history: nothing is cut to nothing while the room allows the usable
// widths, and the history gives way first.
#include "app/mainwindow/WindowWidths.h"

#include <gtest/gtest.h>

namespace {

using app::kCodeListUsableWidth;
using app::kCodeListWidth;
using app::kHistoryWidth;
using app::kKeyTableUsableWidth;
using app::LowerWidths;
using app::ShareLowerWidth;

constexpr int kColumns = 544; // the key table's columns on the default model

struct Case {
    const char* name;
    int available;
    bool codeList;
    LowerWidths expected;
};

TEST(ShareLowerWidth, UsableWidthsComeFirstThenTheDesignedOnesThenTheHistory) {
    const Case cases[] = {
        // A screen of 1366: the lists and every column, the history what is left.
        {"large screen", kCodeListWidth + kColumns + 40, true, {kCodeListWidth, kColumns, 40}},
        // Room beyond every designed width: three parts to the key table, one to the history.
        {"maximised",
         kCodeListWidth + kColumns + kHistoryWidth + 400,
         true,
         {kCodeListWidth, kColumns + 300, kHistoryWidth + 100}},
        // A screen of 800: the key table gives way to the lists beyond its usable width.
        {"small screen", 580, true, {580 - kKeyTableUsableWidth, kKeyTableUsableWidth, 0}},
        // Less than the usable widths: the lists keep theirs first.
        {"too small", 400, true, {kCodeListUsableWidth, 100, 0}},
        {"no lists", kColumns + 100, false, {0, kColumns, 100}},
        {"nothing", -5, true, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const LowerWidths shared = ShareLowerWidth(c.available, c.codeList, kColumns);
        EXPECT_EQ(shared.codeList, c.expected.codeList) << c.name;
        EXPECT_EQ(shared.keyTable, c.expected.keyTable) << c.name;
        EXPECT_EQ(shared.history, c.expected.history) << c.name;
        EXPECT_EQ(shared.codeList + shared.keyTable + shared.history, std::max(c.available, 0)) << c.name;
    }
}

TEST(FittedWindowWidth, TheContentsWidenTheDesignWithinTheScreensRoom) {
    EXPECT_EQ(app::FittedWindowWidth(943, 1400, 1358), 1358);
    EXPECT_EQ(app::FittedWindowWidth(943, 900, 1358), 943);
    EXPECT_EQ(app::FittedWindowWidth(1174, 1400, 792), 792); // never beyond the screen
}

} // namespace
