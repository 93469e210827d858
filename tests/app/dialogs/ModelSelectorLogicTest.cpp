// The model selector's logic: rows of the program's mode, preselection by id,
// the details of the current model, and when the window closes.
#include "app/dialogs/ModelSelectorLogic.h"

#include "platform/Jpeg.h"
#include "platform/TextCodec.h"
#include "support/ScopedAppPath.h"
#include "support/TestPaths.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

namespace {

using app::ModelSelectorLogic;

// Records each call the logic makes on its view so the tests can inspect them afterwards.
// pageCount starts as "unset", so a test can tell that showPageCount was never called apart from a
// call that showed an empty or zero count.
class RecordingView : public app::ModelSelectorView {
public:
    // Each call is appended, so rows.back() is the row the logic selected last.
    void setCurrentRow(int row) override { rows.push_back(row); }
    void showPageCount(const QString& text) override { pageCount = text; }
    void showPicture(std::span<const std::uint8_t> jpeg) override {
        picture.assign(jpeg.begin(), jpeg.end());
    }
    // Holds each closeWindow's accepted flag in call order; an empty vector means the window was
    // never asked to close.
    void closeWindow(bool accepted) override { closes.push_back(accepted); }

    std::vector<int> rows;
    QString pageCount = "unset";
    platform::Bytes picture{1};
    std::vector<bool> closes;
};

// Keys are named KEY0, KEY1, and so on, with bytes k and k + 1, and the fourth field is true only
// for the second key (k == 1). Pages are named PAGE0, PAGE1, and so on. With picture set, the
// model gets a 2x2 JPEG encoded from 12 bytes of 0x80.
RemoteModel Model(const char* name, int id, bool usb, int keys, int pages, bool picture) {
    RemoteModel m;
    m.Name = name;
    m.ModelId = id;
    m.IsUsb = usb;
    for (int k = 0; k < keys; ++k)
        m.Keys.push_back({"KEY" + std::to_string(k), std::uint8_t(k), std::uint8_t(k + 1), k == 1, 0});
    for (int p = 0; p < pages; ++p)
        m.PageNames.push_back("PAGE" + std::to_string(p));
    // The dereference relies on EncodeJpeg succeeding for this fixed input.
    if (picture)
        m.Picture = *platform::EncodeJpeg({2, 2, platform::Bytes(12, 0x80)});
    return m;
}

// Plain and USB models alternate, so plain mode lists A, C and E and USB mode lists B and D. The
// ids in decimal are 2570, 2571, 2572, 16 and -32767, which the listing test expects as text. Only
// A and B carry pictures, and C has no pages.
std::vector<RemoteModel> Models() {
    return {Model("Plain A", 0x0A0A, false, 3, 2, true), Model("Usb B", 0x0A0B, true, 4, 5, true),
            Model("Plain C", 0x0A0C, false, 2, 0, false), Model("Usb D", 0x10, true, 1, 1, false),
            Model("Plain E", -0x7FFF, false, 1, 1, false)};
}

class ModelSelectorLogicTest : public ::testing::Test {
protected:
    // Sets the mode on the shared options, replaces any earlier logic (destroying it), and runs
    // FormCreate, after which the first row is expected to be current. The returned reference
    // stays valid only until the next make call.
    ModelSelectorLogic& make(bool usb, std::vector<RemoteModel> models = Models()) {
        options_.UsbMode = usb;
        context_.options = &options_;
        logic_ = std::make_unique<ModelSelectorLogic>(context_, view_, std::move(models));
        logic_->FormCreate();
        return *logic_;
    }
    // Reads a column top to bottom through TextTableModel::text.
    static QStringList Column(app::TextTableModel& model, int column) {
        QStringList texts;
        for (int r = 0; r < model.rowCount(); ++r)
            texts.push_back(model.text(r, column));
        return texts;
    }

    app::RunOptions options_;
    app::AppContext context_;
    RecordingView view_;
    std::unique_ptr<ModelSelectorLogic> logic_;
};

// The index column holds each model's position in the full list that was passed in (0, 2, 4 for
// the plain models), not its row in the mode's list.
TEST_F(ModelSelectorLogicTest, ListsTheModelsOfTheMode) {
    struct Case {
        bool usb;
        QStringList names, ids, positions;
    };
    const Case cases[] = {
        {false, {"Plain A", "Plain C", "Plain E"}, {"2570", "2572", "-32767"}, {"0", "2", "4"}},
        {true, {"Usb B", "Usb D"}, {"2571", "16"}, {"1", "3"}},
    };
    for (const Case& c : cases) {
        ModelSelectorLogic& logic = make(c.usb);
        // While it lives, the tester checks the table model's consistency and reports problems as
        // warnings instead of failing the test.
        QAbstractItemModelTester tester(&logic.models(),
                                        QAbstractItemModelTester::FailureReportingMode::Warning);
        EXPECT_EQ(Column(logic.models(), ModelSelectorLogic::NameColumn), c.names);
        EXPECT_EQ(Column(logic.models(), ModelSelectorLogic::IdColumn), c.ids);
        EXPECT_EQ(Column(logic.models(), ModelSelectorLogic::IndexColumn), c.positions);
        EXPECT_EQ(logic.currentRow(), 0);
        EXPECT_EQ(logic.currentModel()->Name, c.names[0].toStdString());
    }
}

TEST_F(ModelSelectorLogicTest, PreselectsById) {
    struct Case {
        bool usb;
        std::int16_t id;
        int row;
    };
    // Rows count within the mode's own list: in plain mode, 0x0A0C (Plain C) is row 1 and -0x7FFF
    // (Plain E) is row 2; in USB mode, 0x10 (Usb D) is row 1.
    const Case cases[] = {
        {false, 0x0A0C, 1}, {false, -0x7FFF, 2},
        {false, 0x0A0B, 0}, // a USB model is not listed in the other mode
        {false, 0x7777, 0}, // an unknown id leaves the first row
        {true, 0x10, 1},
    };
    for (const Case& c : cases) {
        ModelSelectorLogic& logic = make(c.usb);
        logic.SelectModelById(c.id);
        EXPECT_EQ(logic.currentRow(), c.row) << c.id;
        // The selection must also reach the view through setCurrentRow, including when it falls
        // back to row 0.
        EXPECT_EQ(view_.rows.back(), c.row) << c.id;
    }
}

TEST_F(ModelSelectorLogicTest, ShowsTheDetailsOfTheCurrentModel) {
    ModelSelectorLogic& logic = make(false);
    QAbstractItemModelTester keys(&logic.keys(), QAbstractItemModelTester::FailureReportingMode::Warning);
    QAbstractItemModelTester pages(&logic.pages(), QAbstractItemModelTester::FailureReportingMode::Warning);
    // Column 0 shows each key's third field, which Model sets to k + 1, so the values run 1, 2, 3.
    EXPECT_EQ(Column(logic.keys(), 0), QStringList({"1", "2", "3"})); // hidden keys are listed too
    EXPECT_EQ(Column(logic.keys(), 1), QStringList({"KEY0", "KEY1", "KEY2"}));
    EXPECT_EQ(Column(logic.pages(), 0), QStringList({"PAGE0", "PAGE1"}));
    // Plain A has two pages, so the count is shown as the text "2".
    EXPECT_EQ(view_.pageCount, "2");
    EXPECT_EQ(view_.picture, Models()[0].Picture);

    // In plain mode, row 1 is Plain C, which has two keys. Its missing picture reaches the view as
    // an empty span, which clears the bytes shown before.
    logic.RowChanged(1); // no pages, no picture
    EXPECT_EQ(Column(logic.keys(), 1), QStringList({"KEY0", "KEY1"}));
    EXPECT_EQ(logic.pages().rowCount(), 0);
    EXPECT_EQ(view_.pageCount, "0");
    EXPECT_TRUE(view_.picture.empty());

    // Only three rows exist, so row 7 leaves both the current row and the current model as they
    // were.
    logic.RowChanged(7); // outside the rows: nothing changes
    EXPECT_EQ(logic.currentRow(), 1);
    EXPECT_EQ(logic.currentModel()->Name, "Plain C");
}

TEST_F(ModelSelectorLogicTest, ClosesOnlyWithAModel) {
    struct Case {
        const char* what;
        std::vector<RemoteModel> models;
        // Pointer to a member function, invoked on each new logic at the call below.
        void (ModelSelectorLogic::*handler)();
        std::vector<bool> closes;
    };
    // Holds only Usb B, so a plain-mode selector built from it has no rows.
    std::vector<RemoteModel> usbOnly = {Models()[1]};
    const Case cases[] = {
        {"double click", Models(), &ModelSelectorLogic::DblClick, {true}},
        {"Ok", Models(), &ModelSelectorLogic::OkClick, {true}},
        {"Escape", Models(), &ModelSelectorLogic::EscapePressed, {false}},
        {"double click, no rows", usbOnly, &ModelSelectorLogic::DblClick, {}},
        {"Ok, no rows", usbOnly, &ModelSelectorLogic::OkClick, {}},
        {"Escape, no rows", usbOnly, &ModelSelectorLogic::EscapePressed, {false}},
    };
    for (const Case& c : cases) {
        // Resetting the view gives each case its own record of closes. The logic keeps referring
        // to the same view_ object.
        view_ = RecordingView{};
        ModelSelectorLogic& logic = make(false, c.models);
        (logic.*c.handler)();
        EXPECT_EQ(view_.closes, c.closes) << c.what;
    }
    // No rows: nothing current, empty detail grids, the designed page count.
    EXPECT_EQ(logic_->currentModel(), nullptr);
    EXPECT_EQ(logic_->keys().rowCount(), 0);
    EXPECT_EQ(view_.pageCount, "unset");
}

// Given an empty list, the logic loads the model file itself. The test loads the same file through
// LoadModels and expects, for each mode, that mode's names converted from CP936, in file order.
TEST_F(ModelSelectorLogicTest, LoadsTheModelFileWhenGivenNone) {
    // Makes the built program's folder the program folder until the end of the test.
    testsupport::ScopedAppPath app(testsupport::BuiltAppDir());
    std::vector<RemoteModel> all;
    LoadModels(all);
    ASSERT_FALSE(all.empty());
    for (bool usb : {false, true}) {
        ModelSelectorLogic& logic = make(usb, {});
        QStringList want;
        for (const RemoteModel& m : all)
            if (m.IsUsb == usb)
                want.push_back(platform::FromCp936(m.Name));
        // Each mode must have models in the file; otherwise the column comparison would pass on
        // two empty lists.
        EXPECT_FALSE(want.isEmpty());
        EXPECT_EQ(Column(logic.models(), 0), want);
    }
}

} // namespace
