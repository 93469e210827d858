// Moving codes between key-table rows: only the codes move, and only between
// neighbours of the same layer; the enabling rules follow the same rows.
#include "app/mainwindow/KeyMoves.h"

#include "support/CodeSets.h"

#include <gtest/gtest.h>

namespace {

// Keys K0..K3 with a shift layer; K2 is a key of page 0 only. Every entry of
// page `page` holds a code whose first parameter names the entry.
CodeSet Coded(int page) {
    CodeSet codes = testsupport::CodeSetWithKeys(4, true);
    codes.KeyList[2].PageAssign = 7;
    codes.PageCount = 2;
    ResetPageKeys(codes, page, true);
    for (std::size_t e = 0; e < codes.Keys[std::size_t(page)].size(); ++e) {
        codes.Keys[std::size_t(page)][e].FormatIndex = 1;
        codes.Keys[std::size_t(page)][e].Params[0] = std::int64_t(e);
    }
    return codes;
}

std::vector<std::int64_t> Codes(const CodeSet& codes, int page) {
    std::vector<std::int64_t> values;
    for (const ColumnCode& key : codes.Keys[std::size_t(page)])
        values.push_back(key.Params[0]);
    return values;
}

TEST(KeyMovesTest, OnlyTheCodesMoveBetweenNeighboursOfALayer) {
    struct Case {
        const char* name;
        int page;
        int row;
        int direction;
        int target;                      // -1: nothing moves
        std::vector<std::int64_t> after; // first parameters by entry
    };
    const Case cases[] = {
        {"page 0: second key up", 0, 1, -1, 0, {1, 0, 2, 3, 4, 5, 6, 7}},
        {"page 0: first key up", 0, 0, -1, -1, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"page 0: last normal key down stays in its layer", 0, 3, +1, -1, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"page 0: shift keys among themselves", 0, 5, +1, 6, {0, 1, 2, 3, 4, 6, 5, 7}},
        {"page 1 skips the key of page 0 only", 1, 1, +1, 2, {0, 3, 2, 1, 4, 5, 6, 7}},
        {"page 1: shift layer too", 1, 5, -1, 4, {0, 1, 2, 3, 4, 7, 6, 5}},
    };
    for (const Case& c : cases) {
        CodeSet codes = Coded(c.page);
        codes.HistoryIndex = 4;
        const std::vector<app::KeyTableRow> rows = app::KeyTableRows(codes, c.page);
        const int target = app::MoveTargetRow(rows, c.row, c.direction);
        EXPECT_EQ(target, c.target) << c.name;
        if (target >= 0) {
            EXPECT_TRUE(app::SwapRowCodes(codes, rows[std::size_t(c.row)], rows[std::size_t(target)]))
                << c.name;
        }
        EXPECT_EQ(Codes(codes, c.page), c.after) << c.name;
        // Key codes and numbers stay with their places.
        for (std::size_t e = 0; e < 8; ++e) {
            EXPECT_EQ(codes.Keys[std::size_t(c.page)][e].KeyCode, e < 4 ? 10 + e : 10 + (e - 4) + 56)
                << c.name;
            EXPECT_EQ(codes.Keys[std::size_t(c.page)][e].KeyNumber, e < 4 ? int(e) : int(e - 4) + 43)
                << c.name;
        }
        EXPECT_EQ(codes.HistoryIndex, target >= 0 ? -1 : 4) << c.name;
        EXPECT_EQ(codes.PageStatus[std::size_t(c.page)], target >= 0 ? 3 : 0) << c.name;
    }
}

TEST(KeyMovesTest, StatusOfAUserDatabasePageStaysAndBadEntriesAreRefused) {
    CodeSet codes = Coded(0);
    codes.PageStatus[0] = 1;
    const std::vector<app::KeyTableRow> rows = app::KeyTableRows(codes, 0);
    EXPECT_TRUE(app::SwapRowCodes(codes, rows[0], rows[1]));
    EXPECT_EQ(codes.PageStatus[0], 1);

    codes.Keys[0].resize(2); // a table shorter than the rows
    EXPECT_FALSE(app::SwapRowCodes(codes, rows[1], rows[2]));
    EXPECT_FALSE(app::SwapRowCodes(codes, rows[0], app::KeyTableRow{app::KeyRowKind::Normal, "K1", 1, 1, 1}));
}

TEST(KeyMovesTest, EnablingRules) {
    CodeSet codes = Coded(0);
    codes.KeyList[3].PageAssign = 0xFE; // a macro key: its row never moves
    codes.HasMac = true;
    // Rows on page 0: K0 K1 K2 K3 | SHIFT K0..K3 | macro K3.
    struct Case {
        int page;
        int row;
        bool transfer;
        bool up, down;
    };
    const Case cases[] = {
        {0, 0, false, false, true},   {0, 1, false, true, true},   {0, 1, true, false, true},
        {0, 3, false, true, false},   {0, 4, false, false, true},  {0, 8, false, false, false},
        {0, -1, false, false, false}, {0, 9, false, false, false}, {2, 1, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::CanMoveUp(codes, c.page, c.row, c.transfer), c.up) << c.page << "/" << c.row;
        EXPECT_EQ(app::CanMoveDown(codes, c.page, c.row), c.down) << c.page << "/" << c.row;
    }
}

} // namespace
