// The code editor's logic over a small protocol table and a user database in a
// folder of the test's own: typing values, choosing a protocol, moving and
// deleting keySlots, the close question, saving into the database and exporting
// key-map text; learning with a fake decoder, and with the emulated learner on
// the emulated bus and the default protocol library.
#include "app/codes/CodeEditorLogic.h"

#include "app/codes/ProtocolSelectorLogic.h"
#include "app/dialogs/ExitWaitLogic.h"
#include "app/shared/FileDialogs.h"
#include "app/shared/SharedDevice.h"
#include "app/support/FakePorts.h"
#include "data/KeyNames.h"
#include "data/ProtocolLibrary.h"
#include "device/DeviceManager.h"
#include "platform/EmulatedHidBus.h"
#include "platform/EmulatedLearner.h"
#include "platform/FileBytes.h"
#include "support/CodeSets.h"
#include "support/DecodingFixtures.h"
#include "support/EventLoop.h"
#include "support/FakeMessageService.h"
#include "support/FormatBuilder.h"
#include "support/ScopedAppPath.h"
#include "support/ScopedProtocolTable.h"
#include "support/TestPaths.h"
#include "userdata/KeyMapText.h"
#include "userdata/UserDatabase.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

using app::CodeSlotGridModel;
using platform::MessageAnswer;

// A format with one code field per entry of `digits` (one bit a digit).
FormatTree Format(const char* pid, const char* name, std::initializer_list<int> digits) {
    // Field 1 holds the fixed start pair, so the code fields take ids from 2 on: {8, 8} gives
    // fields 2 and 3, each made a parameter.
    testsupport::FormatBuilder builder;
    builder.Pid(pid).Name(name).Carrier(38000).Unit(560).Symbols({"1,-1", "1,-3"}).Frame(1).Period(200000);
    builder.Fixed(1, "9000,-4500");
    std::uint32_t id = 2;
    for (const int d : digits)
        builder.Field(id++, d).Param();
    return builder.Build();
}

// Keeps the last value each view call received. currentRow starts at -2 and paramColumns at -1, so
// a call that never came can be told apart from row 0 or no columns.
class RecordingView : public app::CodeEditorView {
public:
    void showHeader(const QString& d, const QString& b, const QString& m) override { header = {d, b, m}; }
    void setCaption(const QString& text) override { caption = text; }
    void showAdvancedButton(bool visible) override { advancedButton = visible; }
    void showParamColumns(const std::vector<int>& digits) override {
        // paramColumns is the count of value columns; valueDigits holds each column's width.
        paramColumns = int(digits.size());
        valueDigits = digits;
    }
    void setCurrentRow(int row) override { currentRow = row; }
    void closeWindow() override { ++closes; }
    void showLearning(bool on) override { learning = on; }
    void showStatus(const QString& text) override { status = text; }

    QStringList header;
    QString caption;
    bool advancedButton = false;
    int paramColumns = -1;
    std::vector<int> valueDigits;
    int currentRow = -2;
    int closes = 0;
    bool learning = false;
    QString status;
};

// Results as the test scripts them, one list per try of the ladder; records
// the tolerances it was asked with.
class FakeDecoder : public app::LearnedDecoderPort {
public:
    // Each call is one try of the ladder. The try's number is the count of earlier calls, and its
    // tolerance step is recorded first. A try marked in throwsOnTry throws before adding anything;
    // a try beyond the scripted lists adds no results.
    void decodeAll(const DurationList&, int, const ToleranceStep& step,
                   std::vector<Identification>& results) override {
        steps.push_back(step);
        const std::size_t attempt = steps.size() - 1;
        if (attempt < throwsOnTry.size() && throwsOnTry[attempt])
            throw std::runtime_error("a formula of the format failed");
        if (attempt < tries.size())
            results.insert(results.end(), tries[attempt].begin(), tries[attempt].end());
    }
    // strict lists the format indices that pass the stricter check.
    bool decodesStrictly(const DurationList&, int, int formatIndex) override {
        return std::find(strict.begin(), strict.end(), formatIndex) != strict.end();
    }
    // Does nothing, so the results of decodeAll reach the choice unchanged.
    void resolveBiphaseFamily(const DurationList&, std::vector<Identification>&) override {}

    std::vector<std::vector<Identification>> tries;
    std::vector<bool> throwsOnTry;
    std::vector<int> strict;
    std::vector<ToleranceStep> steps;
};

Identification Result(int format, const char* pid, std::initializer_list<std::int64_t> values) {
    Identification result;
    result.FormatIndex = format;
    result.ProtocolId = pid;
    for (const std::int64_t v : values) {
        FormatParam param;
        param.Value = v;
        result.Params.push_back(param);
    }
    return result;
}

// KeyNumber is column + 1 and KeyCode is 10 + column. A coded slot reads its Pid and name from
// ProtocolTable, so a protocol table must be loaded when Slot is called; the fixture's table
// member is built before the constructor body calls it.
ColumnCode Slot(int column, const char* caption, int format, std::initializer_list<std::int64_t> params) {
    ColumnCode slot;
    slot.KeyNumber = column + 1;
    slot.KeyCode = std::uint8_t(10 + column);
    slot.Caption = caption;
    slot.FormatIndex = format;
    if (format >= 0) {
        const FormatRoot& root = *ProtocolTable[std::size_t(format)].Tree->RootRecord();
        slot.Pid = root.ProtocolId();
        slot.ProtocolName = root.Name();
    }
    std::size_t k = 0;
    for (const std::int64_t v : params)
        slot.Params[k++] = v;
    return slot;
}

// Two empty keys give the entry a body without any codes.
MyDatabaseEntry Entry(const char* id, const char* brand, const char* model) {
    MyDatabaseEntry entry;
    entry.Id = id;
    entry.Device = "TV";
    entry.Brand = brand;
    entry.Model = model;
    entry.Keys.resize(2);
    return entry;
}

class CodeEditorTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    testsupport::ScopedAppPath app{dir.path()};
    // Format 0 has two 8-digit values, format 1 a 64-digit and an 8-digit value, format 2 three
    // values of 8, 8 and 4.
    testsupport::ScopedProtocolTable table{{Format("PID0045", "NEC", {8, 8}),
                                            Format("PID0060", "Wide", {64, 8}),
                                            Format("PID0070", "Three", {8, 8, 4})}};
    testsupport::FakeMessageService prompts;
    apptest::FakeTexts texts;
    apptest::FakeDialogs dialogs;
    apptest::FakeDevice device;
    FakeDecoder decoder;
    RecordingView view;
    app::CodeEditRequest request;
    std::unique_ptr<app::CodeEditorLogic> logic;

    CodeEditorTest() {
        // The data folder is created under the temporary application path before any save.
        QDir().mkpath(dir.filePath(QStringLiteral("data")));
        request.device = QStringLiteral("TV");
        request.brand = QStringLiteral("Acme");
        request.model = QStringLiteral("RC-1");
        // Slots 0 and 2 carry codes (NEC and Wide) and slots 1 and 3 none; the export and new-file
        // tests count these two coded slots.
        request.keySlots = {Slot(0, "POWER", 0, {0x12, 0x34}), Slot(1, "VOL+", -1, {}),
                            Slot(2, "VOL-", 1, {0xABCDEF, 5}), Slot(3, "MUTE", -1, {})};
    }

    app::CodeEditorLogic& Open(bool advanced = true) {
        // Each call replaces the editor and reads the request as it is now, so a test with cases
        // reopens after changing the request. FormCreate must come before FormShow.
        logic = std::make_unique<app::CodeEditorLogic>(
            app::AppContext{}, app::CodeEditorPorts{prompts, texts, dialogs, device, decoder}, view, request,
            true);
        logic->FormCreate();
        logic->FormShow();
        if (advanced)
            logic->AdvancedClick(true);
        return *logic;
    }

    // The user types into a cell of the grid.
    void Type(int row, int column, const QString& text) {
        CodeSlotGridModel& grid = logic->grid();
        // A failed ASSERT in a helper returns only from the helper; the test itself goes on.
        ASSERT_TRUE(grid.setData(grid.index(row, column), text));
    }

    // Message texts of the form "text N" give N; any other text gives -1.
    std::vector<int> Shown() const {
        std::vector<int> ids;
        for (const auto& box : prompts.shown) {
            const QString prefix = QStringLiteral("text ");
            ids.push_back(box.text.startsWith(prefix) ? box.text.mid(prefix.size()).toInt() : -1);
        }
        return ids;
    }

    // The close test relies on a missing database file reading back as no items.
    MyDatabaseItems Stored() const {
        MyDatabaseItems items;
        LoadMyDatabase(MyDatabasePath(), items);
        return items;
    }
};

TEST_F(CodeEditorTest, FillsTheGridInBothModes) {
    app::CodeEditorLogic& editor = Open(false);
    // The tester checks the grid model's consistency while the test changes it, and reports
    // problems as warnings.
    QAbstractItemModelTester tester(&editor.grid(), QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_TRUE(view.advancedButton);
    EXPECT_EQ(view.header, (QStringList{"TV", "Acme", "RC-1"}));
    EXPECT_EQ(view.caption, QStringLiteral("text 63[New]"));
    const CodeSlotGridModel& grid = editor.grid();
    ASSERT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.text(2, CodeSlotGridModel::NumberColumn), QStringLiteral("3"));
    EXPECT_EQ(grid.text(2, CodeSlotGridModel::NameColumn), QStringLiteral("VOL-"));
    // Before the advanced view, the protocol cell of a coded row holds a picture index and that of
    // an uncoded row nothing; no value columns are shown.
    EXPECT_EQ(grid.text(2, CodeSlotGridModel::ProtocolColumn), QStringLiteral("0")); // the has-code picture
    EXPECT_EQ(grid.text(1, CodeSlotGridModel::ProtocolColumn), QString());
    EXPECT_EQ(grid.text(2, CodeSlotGridModel::FirstValueColumn), QString());
    EXPECT_EQ(view.paramColumns, 0);

    editor.AdvancedClick(true);
    EXPECT_EQ(grid.text(2, CodeSlotGridModel::ProtocolColumn), QStringLiteral("Wide"));
    // As many digits as each value's bits need.
    EXPECT_EQ(grid.text(0, CodeSlotGridModel::FirstValueColumn), QStringLiteral("12"));
    // Each value is padded to its field's bits: 0x12 in 8 bits gives "12", 5 gives "05", and
    // 0xABCDEF in 64 bits gives 16 digits. Format 1 has only two fields, so the third cell is
    // empty.
    EXPECT_EQ(grid.text(2, CodeSlotGridModel::FirstValueColumn), QStringLiteral("0000000000ABCDEF"));
    EXPECT_EQ(grid.text(2, CodeSlotGridModel::FirstValueColumn + 1), QStringLiteral("05"));
    EXPECT_EQ(grid.text(2, CodeSlotGridModel::FirstValueColumn + 2), QString());
    // The value columns of the current row's format, as wide as their digits.
    EXPECT_EQ(view.valueDigits, (std::vector<int>{2, 2}));
    editor.RowChanged(2);
    EXPECT_EQ(view.valueDigits, (std::vector<int>{16, 2}));
    editor.RowChanged(1);
    EXPECT_EQ(view.paramColumns, 0);
    EXPECT_FALSE(editor.modified());
}

TEST_F(CodeEditorTest, ValueCellsTakeOnlyHexadecimalWithinSixtyFourBits) {
    // Accepted texts are plain hex of up to 64 significant bits, so sixteen F's read as -1 in a
    // signed 64-bit value and leading zeros do not count. Blanks inside or around, non-hex letters
    // and 17 significant digits are refused. Empty or blank-only text leaves the value alone and
    // shows no message.
    const struct {
        const char* text;
        std::int64_t value; // of slot 2's first value afterwards
        bool refused;       // text 64 shown and the cell emptied
    } cases[] = {
        {"1F", 31, false},
        {"1f", 31, false},
        {"FFFFFFFFFFFFFFFF", -1, false},
        {"00000000000000001F", 31, false}, // leading zeros add no bits
        {"G", 0xABCDEF, true},
        {" 1F", 0xABCDEF, true},
        {"1 F", 0xABCDEF, true},
        {"10000000000000000", 0xABCDEF, true}, // 17 digits: beyond 64 bits
        {"", 0xABCDEF, false},
        {"   ", 0xABCDEF, false},
    };
    for (const auto& c : cases) {
        prompts.shown.clear();
        // Every case starts from the same value and a fresh editor.
        request.keySlots[2].Params[0] = 0xABCDEF;
        app::CodeEditorLogic& editor = Open();
        Type(2, CodeSlotGridModel::FirstValueColumn, QString::fromLatin1(c.text));
        EXPECT_EQ(editor.keySlots()[2].Params[0], c.value) << c.text;
        EXPECT_EQ(Shown(), c.refused ? std::vector<int>{64} : std::vector<int>{}) << c.text;
        if (c.refused) {
            EXPECT_EQ(editor.grid().text(2, CodeSlotGridModel::FirstValueColumn), QString()) << c.text;
        }
        // Only a changed value marks the editor modified.
        EXPECT_EQ(editor.modified(), c.value != 0xABCDEF) << c.text;
    }
}

TEST_F(CodeEditorTest, KeyNamesAreCutToTheirField) {
    app::CodeEditorLogic& editor = Open();
    // Forty characters are cut to the 32 the key-name field holds.
    Type(1, CodeSlotGridModel::NameColumn, QString(40, QLatin1Char('x')));
    EXPECT_EQ(editor.keySlots()[1].Caption, std::string(32, 'x'));
    EXPECT_TRUE(editor.modified());
}

TEST_F(CodeEditorTest, SelectorOkKeepsTheValuesAndShowsTheNewFormatsColumns) {
    dialogs.answer<app::ProtocolSelectRequest>([](app::ProtocolSelectRequest& r) {
        r.formatIndex = 2;
        return true;
    });
    app::CodeEditorLogic& editor = Open();
    editor.RowChanged(2);
    EXPECT_EQ(view.paramColumns, 2);
    // The selector answers format 2; the slot takes its Pid and name and keeps the values it had,
    // while a third column appears for the new format's third field.
    editor.ProtocolButton(2);
    const ColumnCode& slot = editor.keySlots()[2];
    EXPECT_EQ(slot.FormatIndex, 2);
    EXPECT_EQ(slot.Pid, "PID0070");
    EXPECT_EQ(slot.ProtocolName, "Three");
    EXPECT_EQ(slot.Params[0], 0xABCDEF);
    EXPECT_EQ(slot.Params[1], 5);
    EXPECT_EQ(view.paramColumns, 3);
    EXPECT_EQ(editor.grid().text(2, CodeSlotGridModel::ProtocolColumn), QStringLiteral("Three"));
    EXPECT_TRUE(editor.modified());

    // Cancel changes nothing.
    dialogs.answer<app::ProtocolSelectRequest>([](app::ProtocolSelectRequest&) { return false; });
    // Cancel leaves uncoded row 1 uncoded.
    editor.ProtocolButton(1);
    EXPECT_EQ(editor.keySlots()[1].FormatIndex, -1);
}

TEST_F(CodeEditorTest, MovesCarryTheKeyNumberAndLeaveTheKeyCode) {
    app::CodeEditorLogic& editor = Open();
    editor.RowChanged(0);
    // On the first row MoveUp is disabled and does nothing; the same holds for MoveDown on the
    // last row, so nothing is modified.
    EXPECT_FALSE(editor.actions().moveUp);
    editor.MoveUp();
    editor.RowChanged(3);
    EXPECT_FALSE(editor.actions().moveDown);
    editor.MoveDown();
    EXPECT_FALSE(editor.modified());
    EXPECT_EQ(editor.keySlots()[0].Caption, "POWER");
    EXPECT_EQ(editor.keySlots()[3].Caption, "MUTE");

    editor.RowChanged(2);
    editor.MoveUp();
    EXPECT_EQ(view.currentRow, 1);
    EXPECT_EQ(editor.currentRow(), 1);
    const ColumnCode& moved = editor.keySlots()[1];
    EXPECT_EQ(moved.Caption, "VOL-");
    EXPECT_EQ(moved.FormatIndex, 1);
    // The key number travels with the row while the key code stays with the position: VOL- keeps
    // key number 3 and takes row 1's code 11. The number cell shows the position, "2", not the key
    // number.
    EXPECT_EQ(moved.KeyNumber, 3);
    EXPECT_EQ(moved.KeyCode, 11);
    EXPECT_EQ(editor.keySlots()[2].KeyNumber, 2);
    EXPECT_EQ(editor.keySlots()[2].KeyCode, 12);
    EXPECT_EQ(editor.grid().text(1, CodeSlotGridModel::NameColumn), QStringLiteral("VOL-"));
    EXPECT_EQ(editor.grid().text(1, CodeSlotGridModel::NumberColumn), QStringLiteral("2"));
    EXPECT_EQ(editor.grid().text(2, CodeSlotGridModel::NameColumn), QStringLiteral("VOL+"));
    EXPECT_TRUE(editor.modified());

    // Moving back down restores the order; row 2's key code is again 12.
    editor.MoveDown();
    EXPECT_EQ(editor.currentRow(), 2);
    EXPECT_EQ(editor.keySlots()[2].Caption, "VOL-");
    EXPECT_EQ(editor.keySlots()[2].KeyCode, 12);
}

// A moved key's record keeps the key number it came with: loaded onto a page,
// the code goes back to that key, and no code is lost on the way.
TEST_F(CodeEditorTest, AMovedKeyReturnsToItsKeyWhenTheEntryIsLoadedOntoAPage) {
    CodeSet remote = testsupport::CodeSetWithKeys(4, false);
    remote.PageCount = 1;
    for (std::size_t c = 0; c < request.keySlots.size(); ++c)
        request.keySlots[c].KeyNumber = KeyNumberOfColumn(remote, int(c));
    app::CodeEditorLogic& editor = Open();
    editor.RowChanged(2);
    editor.MoveUp(); // VOL- onto the row of VOL+, which has no code
    editor.SaveIntoDatabase();
    ASSERT_TRUE(request.saved);

    // The loaded entry is placed by key number: VOL- returns to column 2, column 1 stays empty,
    // and two keys are programmed.
    LoadMyDatabaseEntryToPage(remote, 0, 0, Stored());
    const std::vector<ColumnCode>& page = remote.Keys[0];
    ASSERT_EQ(page.size(), 4u);
    EXPECT_EQ(page[0].FormatIndex, 0);
    EXPECT_EQ(page[1].FormatIndex, -1);
    EXPECT_EQ(page[2].FormatIndex, 1);
    EXPECT_EQ(page[2].Params[0], 0xABCDEF);
    EXPECT_EQ(PageProgrammedKeyCount(remote, 0), 2);
}

TEST_F(CodeEditorTest, DeleteClearsTheCodeAndKeepsCaptionAndValues) {
    app::CodeEditorLogic& editor = Open();
    editor.RowChanged(0);
    EXPECT_TRUE(editor.actions().remove);
    editor.Delete();
    // Delete clears the format and Pid but keeps the caption and values; the name cell then reads
    // empty and Delete is disabled for the row.
    EXPECT_EQ(editor.keySlots()[0].FormatIndex, -1);
    EXPECT_EQ(editor.keySlots()[0].Pid, "");
    EXPECT_EQ(editor.keySlots()[0].Caption, "POWER");
    EXPECT_EQ(editor.keySlots()[0].Params[0], 0x12);
    EXPECT_EQ(editor.grid().text(0, CodeSlotGridModel::NameColumn), QString());
    EXPECT_FALSE(editor.actions().remove);
    EXPECT_TRUE(editor.modified());
}

TEST_F(CodeEditorTest, CloseAsksOnlyForChangedCodedSlots) {
    const struct {
        const char* name;
        bool change;
        bool brand;
        MessageAnswer answer;
        bool closes;
        std::vector<int> shown;
        bool saved;
    } cases[] = {
        {"unchanged", false, true, MessageAnswer::Yes, true, {}, false},
        {"Cancel", true, true, MessageAnswer::Cancel, false, {61}, false},
        {"No", true, true, MessageAnswer::No, true, {61}, false},
        {"Yes", true, true, MessageAnswer::Yes, true, {61}, true},
        {"Yes, no brand", true, false, MessageAnswer::Yes, false, {61, 12}, false},
    };
    for (const auto& c : cases) {
        prompts.shown.clear();
        prompts.answers = {c.answer};
        // The file is removed before every case, so Stored counts only this case's save.
        QFile::remove(MyDatabasePath());
        request.brand = c.brand ? QStringLiteral("Acme") : QString();
        app::CodeEditorLogic& editor = Open();
        if (c.change)
            Type(0, CodeSlotGridModel::FirstValueColumn, QStringLiteral("7"));
        EXPECT_EQ(editor.CloseQuery(), c.closes) << c.name;
        EXPECT_EQ(Shown(), c.shown) << c.name;
        EXPECT_EQ(Stored().size(), c.saved ? 1u : 0u) << c.name;
    }
}

TEST_F(CodeEditorTest, NoQuestionWithoutCodes) {
    // With no coded slot there is nothing to save: a changed name raises no question and Save
    // stays disabled.
    for (ColumnCode& slot : request.keySlots)
        slot.FormatIndex = -1;
    app::CodeEditorLogic& editor = Open();
    Type(0, CodeSlotGridModel::NameColumn, QStringLiteral("ON"));
    EXPECT_TRUE(editor.modified());
    EXPECT_TRUE(editor.CloseQuery());
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_FALSE(editor.actions().save);
}

TEST_F(CodeEditorTest, SavingANewRemoteAppendsItWithTheNextId) {
    // With ids 1 and 7 stored, the new entry gets 8, one past the largest id rather than the count
    // plus one.
    ASSERT_TRUE(SaveMyDatabase({Entry("1", "Other", "A"), Entry("7", "Other", "B")}));
    app::CodeEditorLogic& editor = Open();
    Type(0, CodeSlotGridModel::FirstValueColumn, QStringLiteral("7"));
    EXPECT_TRUE(editor.actions().save);
    editor.SaveIntoDatabase();
    const MyDatabaseItems items = Stored();
    ASSERT_EQ(items.size(), 3u);
    const MyDatabaseEntry& entry = items[2];
    EXPECT_EQ(entry.Id, "8");
    EXPECT_EQ(entry.Brand, "Acme");
    EXPECT_EQ(entry.Model, "RC-1");
    EXPECT_EQ(entry.Device, "TV");
    EXPECT_EQ(entry.Origin, kMyDbMadeByUser);
    ASSERT_EQ(entry.Keys.size(), 4u);
    EXPECT_EQ(entry.Keys[0].Params[0], 7);
    EXPECT_EQ(entry.Keys[0].Pid, "PID0045");
    EXPECT_EQ(entry.Keys[2].KeyNumber, 3);
    EXPECT_EQ(entry.Keys[2].KeyCode, 12);
    EXPECT_EQ(entry.Keys[1].FormatIndex, -1);
    EXPECT_EQ(request.entryIndex, 2);
    EXPECT_EQ(request.entryId, QStringLiteral("8"));
    EXPECT_TRUE(request.saved);
    EXPECT_FALSE(editor.modified());
    EXPECT_FALSE(editor.actions().save);
    EXPECT_EQ(view.caption, QStringLiteral("text 63[Acme RC-1 M8]"));

    // Saved again, it is the same entry.
    Type(0, CodeSlotGridModel::FirstValueColumn, QStringLiteral("9"));
    editor.SaveIntoDatabase();
    ASSERT_EQ(Stored().size(), 3u);
    EXPECT_EQ(Stored()[2].Keys[0].Params[0], 9);
}

TEST_F(CodeEditorTest, SavingAnExistingEntryKeepsItsIdAndPlace) {
    ASSERT_TRUE(SaveMyDatabase({Entry("1", "Other", "A"), Entry("7", "Acme", "RC-1"), Entry("9", "Z", "Z")}));
    // Saving an existing entry writes it at index 1 under id 7; its neighbours and their order
    // stay, and no message is shown.
    request.entryIndex = 1;
    request.entryId = QStringLiteral("7");
    app::CodeEditorLogic& editor = Open();
    EXPECT_EQ(view.caption, QStringLiteral("text 63[Acme RC-1 M7]"));
    Type(1, CodeSlotGridModel::NameColumn, QStringLiteral("VOLUME"));
    editor.SaveIntoDatabase();
    const MyDatabaseItems items = Stored();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].Id, "7");
    EXPECT_EQ(items[1].Keys.size(), 4u);
    EXPECT_EQ(items[1].Keys[1].Name, "VOLUME");
    EXPECT_EQ(items[2].Id, "9");
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(CodeEditorTest, ADuplicateRemoteIsRefusedAndTheFileLeftAsItWas) {
    // The stored "ACME"/"rc-1" clashes with the editor's "Acme"/"RC-1", so the comparison ignores
    // case. Adding as new is refused too, even when opened on entry 0, the clashing entry itself.
    ASSERT_TRUE(SaveMyDatabase({Entry("1", "ACME", "rc-1"), Entry("2", "Other", "B")}));
    const auto before = platform::ReadFileBytes(MyDatabasePath());
    ASSERT_TRUE(before);
    for (const bool addAsNew : {false, true}) {
        prompts.shown.clear();
        request.entryIndex = addAsNew ? 0 : -1;
        app::CodeEditorLogic& editor = Open();
        Type(0, CodeSlotGridModel::FirstValueColumn, QStringLiteral("7"));
        if (addAsNew)
            editor.AddToDatabase();
        else
            editor.SaveIntoDatabase();
        EXPECT_EQ(Shown(), std::vector<int>{26});
        // A refused save leaves the file byte for byte as it was, and the editor stays modified.
        EXPECT_EQ(platform::ReadFileBytes(MyDatabasePath()), before);
        EXPECT_TRUE(editor.modified());
        EXPECT_FALSE(request.saved);
    }
}

TEST_F(CodeEditorTest, TheHeaderMustBeComplete) {
    const struct {
        const char* device;
        const char* brand;
        const char* model;
        int text;
    } cases[] = {{" ", "", "", 11}, {"TV", " ", "", 12}, {"TV", "Acme", "  ", 13}};
    for (const auto& c : cases) {
        prompts.shown.clear();
        app::CodeEditorLogic& editor = Open();
        editor.DeviceChange(QString::fromLatin1(c.device));
        editor.BrandChange(QString::fromLatin1(c.brand));
        editor.ModelChange(QString::fromLatin1(c.model));
        editor.SaveIntoDatabase();
        EXPECT_EQ(Shown(), std::vector<int>{c.text});
        EXPECT_EQ(prompts.shown.at(0).caption, QStringLiteral("text 10"));
        EXPECT_FALSE(QFile::exists(MyDatabasePath()));
        // The header is set back for the next case.
        request.device = QStringLiteral("TV");
        request.brand = QStringLiteral("Acme");
        request.model = QStringLiteral("RC-1");
    }
}

TEST_F(CodeEditorTest, ExportWritesTheCodedSlotsAsKeyMapText) {
    app::CodeEditorLogic& editor = Open();
    std::string text;
    // Only the two coded slots are written, one line each as column,name=Pid digits and values in
    // hex without padding: "0,POWER=0045 12 34". Uncoded VOL+ is left out.
    EXPECT_EQ(editor.ExportUrcText(text), 2);
    EXPECT_EQ(text.find("keymap"), std::string::npos);
    EXPECT_NE(text.find("Button's counts=2\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n0,POWER=0045 12 34\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n2,VOL-=0060 ABCDEF 5\r\n"), std::string::npos);
    EXPECT_EQ(text.find("VOL+"), std::string::npos);

    const QString path = dir.filePath(QStringLiteral("remote.txt"));
    dialogs.answer<app::FileDialogRequest>([&](app::FileDialogRequest& r) {
        EXPECT_EQ(r.kind, app::FileDialogRequest::Kind::Save);
        EXPECT_TRUE(r.confirmOverwrite);
        r.fileName = path;
        return true;
    });
    editor.ExportKeyText();
    EXPECT_TRUE(prompts.shown.empty());
    CodeSet info = testsupport::CodeSetWithKeys(4, false);
    // The exported file read back onto a page gives each coded column its format and values again.
    ASSERT_EQ(LoadKeyTextToPage(info, path, 0), kKeyFileImported);
    const std::vector<ColumnCode>& page = info.Keys[0];
    ASSERT_GE(page.size(), 4u);
    for (std::size_t c = 0; c < 4; ++c) {
        EXPECT_EQ(page[c].FormatIndex, request.keySlots[c].FormatIndex) << c;
        if (page[c].FormatIndex >= 0) {
            EXPECT_EQ(page[c].Params, request.keySlots[c].Params) << c;
        }
    }

    // A file that cannot be written is named.
    dialogs.answer<app::FileDialogRequest>([&](app::FileDialogRequest& r) {
        // The folder does not exist, so the write fails and message 1003 is shown.
        r.fileName = dir.filePath(QStringLiteral("missing/remote.txt"));
        return true;
    });
    editor.ExportKeyText();
    EXPECT_EQ(Shown(), std::vector<int>{1003});
}

TEST_F(CodeEditorTest, NewFileEmptiesEverySlotAfterTheQuestion) {
    // Cancel keeps both coded slots. No empties every slot without saving, keeping the row count
    // and each row's key number.
    prompts.answers = {MessageAnswer::Cancel};
    app::CodeEditorLogic& editor = Open();
    Type(0, CodeSlotGridModel::FirstValueColumn, QStringLiteral("7"));
    editor.FileNew();
    EXPECT_EQ(editor.codedSlotCount(), 2);

    prompts.answers = {MessageAnswer::No};
    editor.FileNew();
    EXPECT_EQ(editor.codedSlotCount(), 0);
    EXPECT_EQ(editor.keySlots()[0].Caption, "");
    EXPECT_EQ(editor.keySlots()[0].KeyNumber, 1);
    EXPECT_EQ(editor.grid().rowCount(), 4);
    EXPECT_EQ(editor.grid().text(0, CodeSlotGridModel::NameColumn), QString());
}

// ---- Learning ----

const DurationList kFrame = {90000, -45000, 5600, -5600, 5600, -16800, 5600};

TEST_F(CodeEditorTest, ALearnedCodeFillsTheCurrentRowAndMovesDown) {
    // An open learner that reports product 6 enables learning; switching it on sends one learn
    // switch to the device.
    device.open = true;
    device.matched = 6;
    app::CodeEditorLogic& editor = Open();
    editor.RowChanged(1);
    ASSERT_TRUE(editor.actions().learning);
    editor.SetLearning();
    EXPECT_TRUE(editor.learning());
    EXPECT_TRUE(view.learning);
    EXPECT_EQ(device.learnSwitches, std::vector<bool>{true});

    // Found only by the last, loosest try.
    decoder.tries = {{}, {}, {Result(2, "PID0070", {1, 2, 3})}};
    device.learn(kFrame, 38000);
    ASSERT_EQ(decoder.steps.size(), 3u);
    EXPECT_EQ(decoder.steps[0].SpaceTol, 0.15);
    EXPECT_EQ(decoder.steps[0].MaxFrameTries, 2);
    EXPECT_EQ(decoder.steps[1].SpaceTol, 0.23);
    EXPECT_EQ(decoder.steps[2].MarkTol, 0.2);
    EXPECT_EQ(decoder.steps[2].MaxFrameTries, 1);
    const ColumnCode& slot = editor.keySlots()[1];
    EXPECT_EQ(slot.FormatIndex, 2);
    EXPECT_EQ(slot.Pid, "PID0070");
    EXPECT_EQ(slot.ProtocolName, "Three");
    EXPECT_EQ(slot.Params[0], 1);
    EXPECT_EQ(slot.Params[2], 3);
    EXPECT_EQ(editor.grid().text(1, CodeSlotGridModel::ProtocolColumn), QStringLiteral("Three"));
    EXPECT_EQ(editor.grid().text(1, CodeSlotGridModel::FirstValueColumn + 2), QStringLiteral("3"));
    EXPECT_EQ(view.status, QStringLiteral("text 1090"));
    // After a learned code the current row moves down one, from 1 to 2.
    EXPECT_EQ(editor.currentRow(), 2);
    EXPECT_EQ(view.currentRow, 2);
    EXPECT_TRUE(editor.modified());

    // Nothing decodes it: the row stays as it was and the status says so.
    decoder.steps.clear();
    decoder.tries = {};
    const ColumnCode before = editor.keySlots()[2];
    device.learn(kFrame, 38000);
    EXPECT_EQ(decoder.steps.size(), 3u);
    EXPECT_EQ(editor.keySlots()[2].FormatIndex, before.FormatIndex);
    EXPECT_EQ(editor.keySlots()[2].Params, before.Params);
    EXPECT_EQ(editor.currentRow(), 2);
    EXPECT_EQ(view.status, QStringLiteral("text 1091"));

    // An error of the first try is reported and ends the handling; errors of
    // the looser tries are passed over.
    decoder.steps.clear();
    // A throw on the first try shows message 19 and stops after that single try. With {false,
    // true}, the second try's throw is passed over and the third try's format 0 fills row 2.
    decoder.throwsOnTry = {true};
    device.learn(kFrame, 38000);
    EXPECT_EQ(decoder.steps.size(), 1u);
    EXPECT_EQ(Shown(), std::vector<int>{19});
    decoder.steps.clear();
    decoder.throwsOnTry = {false, true};
    decoder.tries = {{}, {}, {Result(0, "PID0045", {7, 8})}};
    device.learn(kFrame, 38000);
    EXPECT_EQ(editor.keySlots()[2].FormatIndex, 0);
    EXPECT_EQ(editor.currentRow(), 3);

    // On the last row the row stays.
    decoder.steps.clear();
    // The scripts are unchanged, so the same three tries again give format 0, now for row 3; on
    // the last row the current row stays 3.
    device.learn(kFrame, 38000);
    EXPECT_EQ(editor.keySlots()[3].FormatIndex, 0);
    EXPECT_EQ(editor.currentRow(), 3);
}

// The cases give this order of preference: a result passing the stricter check, then the slot's
// own format, then PID0045, then the preferred format, else the first result. Preferred becomes
// the chosen format only when the first of several results is taken by default: case 3 moves it
// from 5 to 7, while a single result (case 7) leaves 3 as it was. No result gives -1.
TEST(LearnedResultChoice, FollowsTheOrderOfPreferences) {
    const Identification a = Result(5, "PID0005", {});
    const Identification b = Result(7, "PID0007", {});
    const Identification pid45 = Result(9, "PID0045", {});
    const Identification d = Result(11, "PID0011", {});
    const struct {
        const char* name;
        std::vector<Identification> results;
        std::vector<int> strict; // formats passing the stricter check
        int slotFormat;
        int preferred; // before
        int chosen;
        int preferredAfter;
    } cases[] = {
        {"the first time the first wins and becomes preferred", {a, b, d}, {}, -1, -1, 0, 5},
        {"later the preferred one when present", {a, b, d}, {}, -1, 11, 2, 11},
        {"a preferred one not among them", {b, d}, {}, -1, 5, 0, 7},
        {"PID0045 over the preferred one", {a, pid45, d}, {}, -1, 11, 1, 11},
        {"the slot's format over PID0045", {a, pid45, b}, {}, 7, 11, 2, 11},
        {"the stricter check over everything", {a, pid45, b, d}, {11}, 7, 5, 3, 5},
        {"a single result", {b}, {}, -1, 3, 0, 3},
        {"no result", {}, {5}, -1, 3, -1, 3},
    };
    for (const auto& c : cases) {
        int preferred = c.preferred;
        const int chosen = ::ChooseLearnedResult(c.results, c.slotFormat, preferred, [&](int format) {
            return std::find(c.strict.begin(), c.strict.end(), format) != c.strict.end();
        });
        EXPECT_EQ(chosen, c.chosen) << c.name;
        EXPECT_EQ(preferred, c.preferredAfter) << c.name;
    }
}

TEST_F(CodeEditorTest, LearningOffSendsTheExitStepTheProductNeeds) {
    const struct {
        int product;
        int exitReports;
        int waitWindows;
    } cases[] = {{0, 0, 1}, {3, 0, 1}, {4, 1, 0}, {6, 1, 0}};
    for (const auto& c : cases) {
        device = {};
        device.open = true;
        device.matched = c.product;
        dialogs.shown.clear();
        app::CodeEditorLogic& editor = Open();
        editor.SetLearning();
        editor.SetLearning();
        EXPECT_FALSE(editor.learning()) << c.product;
        EXPECT_EQ(device.learnSwitches, (std::vector<bool>{true, false})) << c.product;
        // Switching off also removes the editor's learned-frame handler from the device.
        EXPECT_FALSE(device.hasLearnedHandler()) << c.product;
        EXPECT_EQ(device.exits, c.exitReports) << c.product;
        EXPECT_EQ(dialogs.count<app::ExitWaitRequest>(), c.waitWindows) << c.product;
    }
}

TEST_F(CodeEditorTest, LearningNeedsAnOpenDevice) {
    app::CodeEditorLogic& editor = Open();
    // With the device closed the learning action is disabled and SetLearning sends nothing.
    EXPECT_FALSE(editor.actions().learning);
    editor.SetLearning();
    EXPECT_FALSE(editor.learning());
    EXPECT_TRUE(device.learnSwitches.empty());
}

TEST_F(CodeEditorTest, UnpluggingTheLearnerEndsLearning) {
    device.open = true;
    bool heardByTheWindowBelow = false;
    // The change handler set before the editor opens stands for a window below it.
    device.setChangeHandler([&](bool) { heardByTheWindowBelow = true; });
    app::CodeEditorLogic& editor = Open();
    editor.SetLearning();
    device.plug(false);
    EXPECT_FALSE(editor.learning());
    EXPECT_FALSE(view.learning);
    // Unplugging ends learning, shows message 6 and removes the learned handler. The earlier
    // change handler is still called, and after the editor lets go it alone hears the plug-in
    // again.
    EXPECT_EQ(Shown(), std::vector<int>{6});
    EXPECT_FALSE(device.hasLearnedHandler());
    EXPECT_TRUE(heardByTheWindowBelow) << "the handler that was there before hears of it too";
    heardByTheWindowBelow = false;
    device.plug(true);
    EXPECT_TRUE(heardByTheWindowBelow) << "and has its place back";
}

// Any way of closing the editor, and its end, leave no handler of it behind:
// a frame learned afterwards reaches nothing (ASan would see a freed editor).
TEST_F(CodeEditorTest, ClosingTheEditorSwitchesLearningOffAndDetachesIt) {
    // Closed followed by destroying the editor, and destroying alone, each switch learning off
    // once and remove both handlers.
    for (const bool closedFirst : {true, false}) {
        device = {};
        device.open = true;
        device.matched = 6;
        app::CodeEditorLogic& editor = Open();
        editor.SetLearning();
        ASSERT_TRUE(device.hasLearnedHandler());
        if (closedFirst) {
            editor.Closed();
            EXPECT_EQ(device.exits, 1);
        }
        logic.reset();
        EXPECT_FALSE(device.hasLearnedHandler()) << closedFirst;
        EXPECT_FALSE(device.hasChangeHandler()) << closedFirst;
        EXPECT_EQ(device.learnSwitches, (std::vector<bool>{true, false})) << closedFirst;
        decoder.tries = {{Result(0, "PID0045", {1, 2})}};
        // After the editor is gone, a learned frame and an unplug must reach none of its handlers.
        device.learn(kFrame, 38000);
        device.plug(false);
    }
}

// ---- Learning with the emulated learner and the default protocol library ----

using namespace std::chrono_literals;

// What the learner sends of a format sent once with the values: whole
// microseconds, the carrier counted in the first mark.
std::vector<std::uint8_t> LearnedFrameOf(const char* pid, const std::vector<std::int64_t>& values) {
    // Returns an empty frame when the pid is not in the library, the encoding is empty or the
    // frame cannot be built; callers assert a non-empty frame.
    const auto& library = decodingtest::DefaultLibrarySource();
    const auto format = std::find_if(library.Formats.begin(), library.Formats.end(),
                                     [&](const auto& f) { return f.Tree.RootRecord()->ProtocolId() == pid; });
    if (format == library.Formats.end())
        return {};
    FormatTree view = format->Tree;
    std::vector<std::int32_t> us;
    for (const std::int32_t d : decodingtest::EncodeLearned(view, values, 1))
        us.push_back(std::int32_t(std::lround(d / 10.0)));
    if (us.empty())
        return {};
    // The carrier cycles counted in the first mark are its microseconds times the carrier over a
    // million: 9000 us at 38000 Hz gives 342.
    const auto cycles = std::uint16_t(std::lround(us[0] * double(view.RootRecord()->CarrierHz()) / 1e6));
    const auto content = platform::LearnedFrameFromMicroseconds(us, cycles);
    return content ? platform::EncodeLearnedFrame(*content) : std::vector<std::uint8_t>{};
}

// The editor with the program's device object on the emulated bus, a learner
// plugged in as product `product`, and the decoder over the default library.
class EmulatedLearningEditor {
public:
    explicit EmulatedLearningEditor(int product)
        : emulated(bus->addDevice(QStringLiteral("USB Kal%1").arg(product), 0x04D9, 0xE002, learner)) {
        // The shared device manager is released and recreated, so the editor's SharedDevice works
        // through a fresh manager with these link timings.
        ReleaseSharedDeviceManager();
        RecreateSharedDeviceManager(
            1, {.link = {.listenReadMs = 20, .listenPauseMs = 2, .idleAfterMs = 150}, .afterFrameMs = 5});
        // All three rows start uncoded, so any format in a row came from learning.
        request.keySlots = {Slot(0, "POWER", -1, {}), Slot(1, "VOL+", -1, {}), Slot(2, "VOL-", -1, {})};
    }
    ~EmulatedLearningEditor() {
        // The editor is destroyed before the manager is released, so it detaches from a manager
        // that still exists.
        logic.reset();
        ReleaseSharedDeviceManager();
    }

    // The editor, learning, once the learner is open; nullptr when the library
    // or the learner is missing or learning did not start.
    app::CodeEditorLogic* openLearning() {
        // nullptr when the library file did not load or the learner is not open within ten
        // seconds.
        if (!table.Loaded() || !testsupport::ServeEventsUntil([&] { return device.isOpen(); }, 10s))
            return nullptr;
        logic = std::make_unique<app::CodeEditorLogic>(
            app::AppContext{}, app::CodeEditorPorts{prompts, texts, dialogs, device, decoder}, view, request,
            true);
        logic->FormCreate();
        logic->FormShow();
        logic->AdvancedClick(true); // the values in the grid
        logic->RowChanged(0);
        logic->SetLearning();
        return logic->learning() ? logic.get() : nullptr;
    }

    // The learner sends the frame; true once the editor has shown its status.
    bool learn(const std::vector<std::uint8_t>& frame) {
        // Clearing the status first lets the wait tell this frame's status from the last one.
        view.status.clear();
        platform::EmulatedLearner::SendFrame(emulated, frame);
        return testsupport::ServeEventsUntil([&] { return !view.status.isEmpty(); }, 5s);
    }

    testsupport::HangGuard guard{60s, "learning in the code editor on the emulated bus"};
    platform::ScopedHidBus bus;
    // The protocol table is the built application's default library file.
    testsupport::ScopedProtocolTable table{testsupport::BuiltAppDir() + "data/sys02.lib"};
    QTemporaryDir dir;
    testsupport::ScopedAppPath app{dir.path()};
    std::shared_ptr<platform::EmulatedLearner> learner = std::make_shared<platform::EmulatedLearner>();
    platform::EmulatedHidDevice& emulated;
    testsupport::FakeMessageService prompts;
    apptest::FakeTexts texts;
    apptest::FakeDialogs dialogs;
    app::SharedDevice device;
    app::ProgramLearnedDecoder decoder;
    RecordingView view;
    app::CodeEditRequest request;
    std::unique_ptr<app::CodeEditorLogic> logic;
};

TEST(CodeEditorEmulatedLearning, LearnedFramesFillTheRowsTheyAreIdentifiedFor) {
    EmulatedLearningEditor bench(5);
    app::CodeEditorLogic* const learning = bench.openLearning();
    ASSERT_NE(learning, nullptr);
    app::CodeEditorLogic& editor = *learning;
    EXPECT_TRUE(SharedDeviceManager().learnMode());

    const struct {
        const char* name;
        std::vector<std::uint8_t> frame;
        const char* pid; // nullptr: not identified
        std::vector<std::int64_t> values;
        const char* valueTexts; // the row's value cells
        int rowAfter;
    } cases[] = {
        {"NEC",
         LearnedFrameOf("PID0295", {0x04, 0x10, 0x08, 0xF7}),
         "PID0295",
         {0x04, 0x10, 0x08, 0xF7},
         "04 10 08 F7",
         1},
        {"RC5", LearnedFrameOf("PID0043", {2, 5, 53}), "PID0043", {2, 5, 53}, "2 05 35", 2},
        {"nothing decodes it",
         platform::EncodeLearnedFrame(*platform::LearnedFrameFromMicroseconds(
             std::vector<std::int32_t>{3100, -700, 1250, -2450, 430, -9100, 2210, -700, 1250}, 90)),
         nullptr,
         {},
         "",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.frame.empty());
        const int row = editor.currentRow();
        const ColumnCode before = editor.keySlots()[std::size_t(row)];
        ASSERT_TRUE(bench.learn(c.frame)) << "the editor heard of the frame";
        const ColumnCode& slot = editor.keySlots()[std::size_t(row)];
        if (c.pid == nullptr) {
            EXPECT_EQ(bench.view.status, QStringLiteral("text 1091"));
            EXPECT_EQ(slot.FormatIndex, before.FormatIndex);
            EXPECT_EQ(slot.Params, before.Params);
            EXPECT_EQ(editor.grid().text(row, CodeSlotGridModel::ProtocolColumn), QString());
        } else {
            EXPECT_EQ(bench.view.status, QStringLiteral("text 1090"));
            EXPECT_EQ(slot.FormatIndex, FindFormatByPid(c.pid));
            EXPECT_EQ(slot.Pid, c.pid);
            EXPECT_EQ(std::vector<std::int64_t>(slot.Params.begin(), slot.Params.begin() + c.values.size()),
                      c.values);
            EXPECT_EQ(editor.grid().text(row, CodeSlotGridModel::ProtocolColumn),
                      QString::fromStdString(slot.ProtocolName));
            QStringList cells;
            for (std::size_t k = 0; k < c.values.size(); ++k)
                cells.push_back(editor.grid().text(row, CodeSlotGridModel::FirstValueColumn + int(k)));
            EXPECT_EQ(cells.join(QLatin1Char(' ')), QString::fromLatin1(c.valueTexts));
        }
        EXPECT_EQ(editor.currentRow(), c.rowAfter);
        EXPECT_EQ(bench.view.currentRow, c.rowAfter);
    }
    // The whole run shows no message.
    EXPECT_TRUE(bench.prompts.shown.empty());
}

// Product 3 leaves learning through the wait-for-exit window, the later
// learners by the exit report.
TEST(CodeEditorEmulatedLearning, LearningOffSendsTheExitStepTheProductNeeds) {
    const struct {
        int product;
        int exitReports;
        int waitWindows;
    } cases[] = {{3, 0, 1}, {5, 1, 0}, {8, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product);
        EmulatedLearningEditor bench(c.product);
        ASSERT_NE(bench.openLearning(), nullptr);
        // At least one idle report shows that switching learning on reached the emulated learner.
        const int idleReports = bench.learner->idleReports();
        EXPECT_GE(idleReports, 1) << "learning on reached the device";
        bench.logic->SetLearning();
        EXPECT_FALSE(bench.logic->learning());
        EXPECT_FALSE(SharedDeviceManager().learnMode());
        EXPECT_EQ(bench.learner->exitReports(), c.exitReports);
        EXPECT_EQ(bench.dialogs.count<app::ExitWaitRequest>(), c.waitWindows);
    }
}

TEST(CodeEditorEmulatedLearning, UnpluggingTheLearnerEndsLearning) {
    EmulatedLearningEditor bench(5);
    app::CodeEditorLogic* const learning = bench.openLearning();
    ASSERT_NE(learning, nullptr);
    app::CodeEditorLogic& editor = *learning;
    bench.bus->unplug(bench.emulated);
    // The unplug reaches the editor through the event loop, so events are served until learning is
    // off.
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return !editor.learning(); }, 10s));
    EXPECT_FALSE(bench.view.learning);
    EXPECT_FALSE(bench.device.isOpen());
    ASSERT_EQ(bench.prompts.shown.size(), 1u);
    EXPECT_EQ(bench.prompts.shown[0].text, QStringLiteral("text 6"));
    EXPECT_FALSE(editor.actions().learning);
    // Switching it again does nothing without a learner; one plugged in again
    // is heard by no handler of the editor.
    editor.SetLearning();
    EXPECT_FALSE(editor.learning());
    bench.bus->plug(bench.emulated);
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return bench.device.isOpen(); }, 10s));
    platform::EmulatedLearner::SendFrame(bench.emulated, LearnedFrameOf("PID0295", {0x04, 0x10, 0x08, 0xF7}));
    // The condition never holds, so events are simply served for 200 ms, time for a stray frame to
    // reach any handler left behind.
    testsupport::ServeEventsUntil([] { return false; }, 200ms);
    // Row 0 stays uncoded and no message is added.
    EXPECT_EQ(editor.keySlots()[0].FormatIndex, -1);
    EXPECT_EQ(bench.prompts.shown.size(), 1u);
}

} // namespace
