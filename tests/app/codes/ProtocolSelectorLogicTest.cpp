// The protocol selector's logic: which formats are listed for a search, the
// preview of the current row, and when the window closes.
#include "app/codes/ProtocolSelectorLogic.h"

#include "support/FormatBuilder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using app::ProtocolSelectorLogic;

// Tests SelectableRows, which filters a format table into listable rows by format class and
// selector flag and then by a search on the id, the name and the directory chip name. It also
// tests ProtocolSelectorLogic, which drives a view through setCurrentRow, showPreview and
// closeWindow. Table builds seven formats, of which indexes 0, 1 and 6 can be listed.
// RecordingView logs every view call, so a test reads the last row, the last tag, the previewed
// pid and each close result. The logic reaches its table through the AppContext pointer that
// Selector fills in.
LibraryFormat Format(const char* pid, const char* name, std::uint8_t formatClass, const char* flag,
                     const char* chipName, const char* chipText = "") {
    LibraryFormat format;
    format.Tree = std::make_unique<FormatTree>(testsupport::FormatBuilder()
                                                   .Pid(pid)
                                                   .Name(name)
                                                   .Carrier(38000)
                                                   .Unit(560)
                                                   .Symbols({"1,-1", "1,-3"})
                                                   .Frame(1)
                                                   .Period(60000)
                                                   .Fixed(1, "9000,-4500")
                                                   .Field(2, 8)
                                                   .Param()
                                                   .Build());
    // Chip text lives on the root record; a class-0 row shows it in place of the directory chip
    // name, yet a search never looks at it.
    format.Tree->RootRecord()->SetChipText(chipText);
    // Class and flag alone decide whether a format is listed, as Table's comment spells out.
    format.FormatClass = formatClass;
    format.SelectorFlag = flag;
    format.ChipName = chipName;
    return format;
}

// Formats 2 to 5 are never listed: class 3 and 4, flags "0" and "".
std::vector<LibraryFormat> Table() {
    std::vector<LibraryFormat> table;
    // The only format with chip text: its row shows "uPD6121", yet the "upd" search finds nothing.
    table.push_back(Format("PID0045", "Pulse distance", 0, "1", "NEC", "uPD6121"));
    // The chip name carries spaces, and the row and the "rc5X" search both use it trimmed.
    table.push_back(Format("PID0010", "Biphase", 1, "1", " RC5x "));
    table.push_back(Format("PID0020", "Hidden three", 3, "1", "NEC"));
    table.push_back(Format("PID0030", "Hidden four", 4, "1", "NEC"));
    table.push_back(Format("PID0040", "Flag zero", 2, "0", "NEC"));
    table.push_back(Format("PID0050", "No flag", 0, "", "NEC"));
    table.push_back(Format("PID0060", "Sony 12", 2, "1", "SIRC"));
    return table;
}

// Reduces rows to their table indexes, so each search case compares plain lists of ints.
std::vector<int> Indexes(const std::vector<app::SelectableFormat>& rows) {
    std::vector<int> indexes;
    for (const app::SelectableFormat& row : rows)
        indexes.push_back(row.formatIndex);
    return indexes;
}

TEST(SelectableRows, SearchOnIdNameAndDirectoryChipName) {
    const std::vector<LibraryFormat> table = Table();
    const struct {
        const char* search;
        std::vector<int> listed;
    } cases[] = {
        {"", {0, 1, 6}},      // every selectable format, in table order
        {"   ", {0, 1, 6}},   // a blank search is no search
        {"0045", {0}},        // digits of the protocol id
        {"pid00", {0, 1, 6}}, // upper case against upper case
        {" sony ", {6}},      // the name, the search trimmed
        {"ec", {0}},          // the directory chip name of a class-0 format
        {"rc5X", {1}},        // a trimmed directory chip name
        {"upd", {}},          // the chip text shown is not searched
        {"hidden", {}},       // never listed, whatever matches
        {"zzz", {}},
    };
    // The search text is streamed into any failure message, naming the case that failed.
    for (const auto& c : cases)
        EXPECT_EQ(Indexes(app::SelectableRows(table, QString::fromUtf8(c.search))), c.listed) << c.search;
}

TEST(SelectableRows, ShowsTheChipTextOfClassZeroAndTheDirectoryNameOtherwise) {
    // An empty search lists every selectable format.
    const std::vector<app::SelectableFormat> rows = app::SelectableRows(Table(), {});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].pid, QStringLiteral("PID0045"));
    EXPECT_EQ(rows[0].name, QStringLiteral("Pulse distance"));
    EXPECT_EQ(rows[0].chipName, QStringLiteral("uPD6121"));
    // Shown trimmed; class 1, so the directory name is shown, not chip text.
    EXPECT_EQ(rows[1].chipName, QStringLiteral("RC5x"));
    EXPECT_EQ(rows[2].chipName, QStringLiteral("SIRC"));
}

class RecordingView : public app::ProtocolSelectorView {
public:
    void setCurrentRow(int row) override { rows.push_back(row); }
    void showPreview(FormatTreeCopy* tree, int tag) override {
        tags.push_back(tag);
        // A null tree or a tree without a root record reads as an empty pid; this is how a cleared
        // preview shows up.
        previewPid = tree && tree->Tree().RootRecord() ? tree->Tree().RootRecord()->ProtocolId() : "";
    }
    void closeWindow(bool accepted) override { closes.push_back(accepted); }

    std::vector<int> rows;
    std::vector<int> tags;
    std::string previewPid;
    std::vector<bool> closes;
};

struct Selector {
    std::vector<LibraryFormat> table = Table();
    RecordingView view;
    // Members are built in declaration order, so table and view already exist when Context() takes
    // the table's address for the logic.
    ProtocolSelectorLogic logic{Context(), view};

    app::AppContext Context() {
        app::AppContext context;
        context.protocols = &table;
        return context;
    }
};

TEST(ProtocolSelectorLogic, PreviewFollowsTheCurrentRowAndTheSearch) {
    Selector s;
    // FormShow fills the rows, makes row 0 current and previews its format with tag 0.
    s.logic.FormShow();
    EXPECT_EQ(s.logic.rows().rowCount(), 3);
    // IdColumn holds the table index as text: row 2 is format 6.
    EXPECT_EQ(s.logic.rows().text(2, ProtocolSelectorLogic::IdColumn), QStringLiteral("6"));
    EXPECT_EQ(s.view.rows.back(), 0);
    EXPECT_EQ(s.view.tags.back(), 0);
    EXPECT_EQ(s.view.previewPid, "PID0045");

    s.logic.RowChanged(2);
    // The tag is the format's table index, not the row, so row 2 gives 6.
    EXPECT_EQ(s.view.tags.back(), 6);
    EXPECT_EQ(s.view.previewPid, "PID0060");

    s.logic.SearchChanged(QStringLiteral("nothing like it"));
    EXPECT_EQ(s.logic.rows().rowCount(), 0);
    // With an empty list, the preview is cleared and given tag -1.
    EXPECT_EQ(s.view.tags.back(), -1);
    EXPECT_EQ(s.view.previewPid, "");
    s.logic.RowChanged(0); // a stale row of the old list
    // Row 0 no longer exists, so the call changes nothing and the preview stays cleared.
    EXPECT_EQ(s.view.tags.back(), -1);
}

TEST(ProtocolSelectorLogic, AcceptsOnlyWithRows) {
    Selector s;
    s.logic.FormShow();
    s.logic.SearchChanged(QStringLiteral("zzz"));
    // With no rows, a double click neither closes the window nor picks a format.
    s.logic.DblClick();
    EXPECT_TRUE(s.view.closes.empty());
    EXPECT_EQ(s.logic.selectedIndex(), -1);

    s.logic.SearchChanged({});
    // With the full list back, row 1 is format 1.
    s.logic.RowChanged(1);
    s.logic.DblClick();
    // Accepting closes once, with true.
    EXPECT_EQ(s.view.closes, std::vector<bool>{true});
    EXPECT_EQ(s.logic.selectedIndex(), 1);

    // Escape closes with false; the vector records both closes in order.
    s.logic.EscapePressed();
    EXPECT_EQ(s.view.closes, (std::vector<bool>{true, false}));
}

} // namespace
