// How the lower row's width is shared between the docked lists, the key table
// and the history: nothing is cut to nothing while the room allows the usable
// widths, the key table's columns give way before the history does, and the
// history gives way first on a small screen. How the key table's columns give
// way to a narrow table.
#include "app/mainwindow/WindowWidths.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using app::ColumnWidth;
using app::FitColumnWidths;
using app::kCodeListUsableWidth;
using app::kCodeListWidth;
using app::KeyTableWidths;
using app::kHistoryWidth;
using app::kKeyTableUsableWidth;
using app::LowerWidths;
using app::ShareLowerWidth;

// The key table's columns on the default model: at their least and designed widths.
constexpr KeyTableWidths kColumns{302, 544};

struct Case {
    const char* name;
    int available;
    bool codeList;
    LowerWidths expected;
};

TEST(ShareLowerWidth, UsableWidthsComeFirstThenTheListsThenTheNarrowedColumnsThenTheHistory) {
    const Case cases[] = {
        // A screen of 1366: the lists, the history and what is left to the
        // key table, whose columns give way.
        {"large screen", 1160, true, {kCodeListWidth, 1160 - kCodeListWidth - kHistoryWidth, kHistoryWidth}},
        // Room for the history only with the columns at their least widths.
        {"just the history",
         kCodeListWidth + kColumns.least + kHistoryWidth,
         true,
         {kCodeListWidth, kColumns.least, kHistoryWidth}},
        // Less: the history gives way before the columns' least widths.
        {"history narrowed",
         kCodeListWidth + kColumns.least + 40,
         true,
         {kCodeListWidth, kColumns.least, 40}},
        {"columns narrowed", kCodeListWidth + 250, true, {kCodeListWidth, 250, 0}},
        // Room beyond every designed width: three parts to the key table, one to the history.
        {"maximised",
         kCodeListWidth + kColumns.designed + kHistoryWidth + 400,
         true,
         {kCodeListWidth, kColumns.designed + 300, kHistoryWidth + 100}},
        // A screen of 800: the key table gives way to the lists beyond its usable width.
        {"small screen", 580, true, {580 - kKeyTableUsableWidth, kKeyTableUsableWidth, 0}},
        // Less than the usable widths: the lists keep theirs first.
        {"too small", 400, true, {kCodeListUsableWidth, 100, 0}},
        {"no lists",
         kColumns.designed + kHistoryWidth + 100,
         false,
         {0, kColumns.designed + 75, kHistoryWidth + 25}},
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

TEST(FitColumnWidths, ColumnsGiveWayInProportionToWhatTheyMayGive) {
    // The number, the name, the stretched custom name, the code mark, the button.
    const std::vector<ColumnWidth> columns{{40, 30}, {110, 80}, {128, 80}, {70, 28}, {72, 40}};
    const int stretched = 2;
    struct FitCase {
        const char* name;
        int available;
        std::vector<int> expected;
    };
    const FitCase cases[] = {
        {"designed widths fit exactly", 420, {40, 110, 128, 70, 72}},
        {"the stretched column takes the rest", 500, {40, 110, 208, 70, 72}},
        // 162 of 420 given, 258 short: each column gives 162 / 258 of what it may.
        {"narrowed", 258, {30, 80, 80, 28, 40}},
        {"half of the slack", 339, {35, 95, 104, 49, 56}},
        {"narrower than the least widths", 100, {30, 80, 80, 28, 40}},
    };
    for (const FitCase& c : cases) {
        const std::vector<int> widths = FitColumnWidths(columns, c.available, stretched);
        EXPECT_EQ(widths, c.expected) << c.name;
        if (c.available >= 258)
            EXPECT_EQ(std::accumulate(widths.begin(), widths.end(), 0), c.available) << c.name;
    }
    // Any narrowing fills the room exactly and keeps every column between its
    // least and designed widths.
    for (int available = 258; available <= 420; ++available) {
        const std::vector<int> widths = FitColumnWidths(columns, available, stretched);
        ASSERT_EQ(std::accumulate(widths.begin(), widths.end(), 0), available);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            EXPECT_GE(widths[c], columns[c].least) << available;
            EXPECT_LE(widths[c], columns[c].designed) << available;
        }
    }
    EXPECT_EQ(FitColumnWidths(columns, 500, -1), (std::vector<int>{40, 110, 128, 70, 72})); // none stretched
}

} // namespace
