// The rows of the main window's key table and the marks of the model picture,
// worked out from small code sets, and the table model over them.
#include "app/mainwindow/KeyTableModel.h"
#include "app/mainwindow/KeyTableRows.h"

#include "support/CodeSets.h"

#include <QAbstractItemModelTester>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using app::KeyRowKind;
using app::KeyTableRow;
using app::PictureKeyMark;

// Keys K0..K5; K2 is hidden, K4 is a key of page 0 only.
CodeSet Plain() {
    CodeSet codes = testsupport::CodeSetWithKeys(6, false);
    codes.KeyList[2].Visible = false;
    codes.KeyList[4].PageAssign = 12;
    // Set by hand to five, matching six keys minus the hidden K2. The 0x0A12 picture case numbers
    // its linked keys from this count.
    codes.VisibleKeyCount = 5;
    codes.PageCount = 3;
    return codes;
}

// Three keys with a shift layer, so each page has entries 0..2 for the normal keys and 3..5 for
// their shifted forms.
CodeSet Shifted() {
    CodeSet codes = testsupport::CodeSetWithKeys(3, true);
    codes.KeyList[1].Name = "VERY-LONG-NAME-18B"; // "SHIFT " + the longest name fills 24 bytes
    codes.PageCount = 2;
    return codes;
}

// K1 and K3 are macro keys.
CodeSet Macro() {
    // 0xFE marks both keys as macro keys. They are also hidden, which leaves two visible keys;
    // HasMac is set to match.
    CodeSet codes = testsupport::CodeSetWithKeys(4, false);
    for (const int k : {1, 3}) {
        codes.KeyList[std::size_t(k)].PageAssign = 0xFE;
        codes.KeyList[std::size_t(k)].Visible = false;
    }
    codes.VisibleKeyCount = 2;
    codes.HasMac = true;
    codes.PageCount = 2;
    return codes;
}

// Five keys, the first two on page 0.
CodeSet Split() {
    // With SplitCount 2, page 0 lists K0 and K1, and page 1 lists K2..K4 with its entries counted
    // again from 0.
    CodeSet codes = testsupport::CodeSetWithKeys(5, false);
    codes.SplitCount = 2;
    codes.PageCount = 2;
    return codes;
}

// The letters index by the row kind's value in the order Normal, Shift, Macro, then the split
// kind. Each row prints as kind:name:page/entry followed by a space, and the expected strings keep
// that trailing space.
std::string Describe(const std::vector<KeyTableRow>& rows) {
    static const char* kinds[] = {"N", "S", "M", "X"};
    std::string text;
    for (const KeyTableRow& row : rows)
        text += std::string(kinds[int(row.Kind)]) + ":" + row.Name + ":" + std::to_string(row.SourcePage) +
                "/" + std::to_string(row.Entry) + " ";
    return text;
}

// A macro row's source page is 0 even on page 1, because macro entries live on page 0 only.
TEST(KeyTableRowsTest, RowsOfEachKindOfModel) {
    struct Case {
        const char* name;
        std::function<CodeSet()> codes;
        int page;
        std::string rows; // kind:name:source page/entry
    };
    const Case cases[] = {
        {"normal, page 0", Plain, 0, "N:K0:0/0 N:K1:0/1 N:K3:0/3 N:K4:0/4 N:K5:0/5 "},
        {"normal, other page: only keys of every page", Plain, 2, "N:K0:2/0 N:K1:2/1 N:K3:2/3 N:K5:2/5 "},
        {"shift layer after the normal keys", Shifted, 1,
         "N:K0:1/0 N:VERY-LONG-NAME-18B:1/1 N:K2:1/2 S:SHIFT K0:1/3 S:SHIFT VERY-LONG-NAME-18B:1/4 "
         "S:SHIFT K2:1/5 "},
        {"macro keys show page 0's entries", Macro, 1, "N:K0:1/0 N:K2:1/2 M:K1:0/1 M:K3:0/3 "},
        {"split, page 0", Split, 0, "X:K0:0/0 X:K1:0/1 "},
        {"split, page 1 counts from 0", Split, 1, "X:K2:1/0 X:K3:1/1 X:K4:1/2 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(app::KeyTableRows(c.codes(), c.page)), c.rows) << c.name;
}

// Only set marks are printed: their KeyId, with "s" added for the shift layer, and a space after
// each.
std::string Describe(const std::vector<PictureKeyMark>& marks) {
    std::string text;
    for (const PictureKeyMark& mark : marks)
        if (mark.Set)
            text += std::to_string(mark.KeyId) + (mark.ShiftLayer ? "s " : " ");
    return text;
}

// Grows the page's table to at least entry + 1 entries, leaving longer tables alone, then gives
// that entry FormatIndex 0, which counts as a code. For example, an empty table and entry 4 give
// five entries with only the last one coded.
void Code(CodeSet& codes, int page, int entry) {
    codes.Keys[std::size_t(page)].resize(
        std::max<std::size_t>(codes.Keys[std::size_t(page)].size(), entry + 1));
    codes.Keys[std::size_t(page)][std::size_t(entry)].FormatIndex = 0;
}

TEST(KeyTableRowsTest, PictureMarksFollowTheCodesOfTheShownKeys) {
    struct Case {
        const char* name;
        std::function<CodeSet()> codes;
        int page;
        std::string marks; // ids of set marks, "s" on the shift layer
    };
    const Case cases[] = {
        {"shown keys of page 0: ids count the listed keys",
         [] {
             CodeSet c = Plain();
             Code(c, 0, 3);
             Code(c, 0, 4);
             Code(c, 1, 0);
             return c;
         },
         0, "3 4 "},
        {"page 2 skips the key of page 0 only; K4 is linked to key code 12 (K2)",
         [] {
             CodeSet c = Plain();
             // On page 2 the listed keys are K0 K1 K3 K5, so the code of K5 gives id 4.
             Code(c, 2, 5);
             Code(c, 0, 2);
             return c;
         },
         2, "4 6 6s "},
        {"model 0x0A12 numbers linked keys from the last visible key",
         [] {
             CodeSet c = Plain();
             c.ModelId = 0x0A12;
             Code(c, 0, 2);
             return c;
         },
         0, "5 5s "},
        {"shift layer from the entries after the key count",
         [] {
             CodeSet c = Shifted();
             Code(c, 1, 0);
             Code(c, 1, 5);
             return c;
         },
         1, "1 3s "},
        {"macro keys mark both layers when set up on page 0",
         [] {
             CodeSet c = Macro();
             Code(c, 0, 3);
             c.Keys[0][3].MacroSet = true;
             Code(c, 1, 1); // a code is not the set-up flag
             return c;
         },
         1, "4 4s "},
        {"split models show page 0's and page 1's codes together",
         [] {
             CodeSet c = Split();
             Code(c, 0, 1);
             Code(c, 1, 0);
             Code(c, 1, 2);
             return c;
         },
         0, "2 3 5 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(app::PictureKeyMarks(c.codes(), c.page)), c.marks) << c.name;
}

TEST(KeyTableModelTest, CellsOfTheShownPage) {
    CodeSet codes = Macro();
    for (int page = 0; page < 2; ++page)
        codes.Keys[std::size_t(page)].resize(4);
    codes.Keys[1][0].Caption = "Power";
    codes.Keys[1][0].FormatIndex = 3;
    codes.Keys[0][1].Caption = "Macro one";
    codes.Keys[0][1].FormatIndex = 2;
    app::KeyTableModel model(codes);
    // Warning mode reports any break of the item model contract as a logged warning rather than a
    // QtTest failure, which a gtest binary could not catch.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.setHeadings(
        {"No.", "Key Name", "Custom Key Name", "Has Coded", "Learned Status", "keyIdx", "Mac", "Transmit"});
    // The Has Coded column of a coded row decorates with this picture. An uncoded row gets no
    // decoration at all.
    const app::KeyPictureList pictures; // the built-in "0" is the mark
    const QImage mark = pictures.picture(QStringLiteral("0"));
    ASSERT_FALSE(mark.isNull());
    model.setKeyPictures(&pictures);
    model.showPage(1);

    const auto cell = [&](int row, int column, int role = Qt::DisplayRole) {
        return model.index(row, column).data(role);
    };
    ASSERT_EQ(model.rowCount(), 4);
    // On page 1 the rows are K0, K2, then macro rows K1 and K3. The No. column counts rows from
    // one, and keyIdx gives the entry, so row 1 (K2) shows 2.
    EXPECT_EQ(cell(0, 0).toInt(), 1);
    EXPECT_EQ(cell(0, 1).toString(), "K0");
    EXPECT_EQ(cell(0, 2).toString(), "Power");
    EXPECT_TRUE(cell(0, 3, app::KeyTableModel::HasCodeRole).toBool());
    EXPECT_EQ(cell(0, 3, Qt::DecorationRole).value<QImage>(), mark);
    EXPECT_FALSE(cell(1, 3, app::KeyTableModel::HasCodeRole).toBool());
    EXPECT_FALSE(cell(1, 3, Qt::DecorationRole).isValid());
    EXPECT_EQ(cell(0, 4).toString(), "");
    EXPECT_EQ(cell(1, 5).toInt(), 2);
    EXPECT_EQ(cell(0, 7).toString(), "Transmit");
    // The macro row shows page 0's entry, also on page 1.
    EXPECT_EQ(cell(2, 2).toString(), "Macro one");
    EXPECT_TRUE(cell(2, 3, app::KeyTableModel::HasCodeRole).toBool());
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "Custom Key Name");

    // Only the label is edited, and the edit stays in the table: the code set
    // keeps its labels (the page counts as unchanged), until the table lists
    // its rows anew. Only macro rows tick.
    EXPECT_TRUE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, 7)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.setData(model.index(0, 2), "Input"));
    EXPECT_EQ(cell(0, 2).toString(), "Input");
    EXPECT_EQ(model.index(0, 2).data(Qt::EditRole).toString(), "Input");
    EXPECT_EQ(codes.Keys[1][0].Caption, "Power");
    // Showing the page again lists its rows anew from the code set, so the table-only label is
    // lost and Power returns.
    model.showPage(1);
    EXPECT_EQ(cell(0, 2).toString(), "Power");
    // The Mac column is checkable only on macro rows: row 0 is K0, a normal key, while row 3 is
    // the macro key K3.
    EXPECT_FALSE(model.flags(model.index(0, 6)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(cell(0, 6, Qt::CheckStateRole).isValid());
    EXPECT_FALSE(model.setData(model.index(0, 6), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(model.flags(model.index(3, 6)) & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(model.setData(model.index(3, 6), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(cell(3, 6, Qt::CheckStateRole).toInt(), Qt::Checked);

    // A page whose table is shorter than the rows shows them empty and uneditable.
    codes.Keys[1].clear();
    // The rows are still listed from the key list, but page 1's table now has no entries, so every
    // label reads empty and setData is refused.
    model.showPage(1);
    EXPECT_EQ(cell(0, 2).toString(), "");
    EXPECT_FALSE(model.setData(model.index(0, 2), "Lost"));
    // Row 1 still maps to entry 2 (K2). Row 4 lies past the four rows, so it maps to -1.
    EXPECT_EQ(model.entryOfRow(1), 2);
    EXPECT_EQ(model.entryOfRow(4), -1);
}

} // namespace
