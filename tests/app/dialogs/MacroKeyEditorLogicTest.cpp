// The macro key editor's logic on a small code set: four keys, the last a
// macro key, with or without a shift layer.
#include "app/dialogs/MacroKeyEditorLogic.h"

#include "data/RemoteModels.h"
#include "platform/TextCodec.h"
#include "support/CodeSets.h"

#include <gtest/gtest.h>

namespace {

using app::MacroKeyEditorLogic;
using Item = MacroKeyEditorLogic::KeyItem;

// Tests MacroKeyEditorLogic on code sets from MacroCodeSet: four keys with key 3 as the macro key,
// one table per page, each table holding four entries, or eight when there is a shift layer, with
// entry 4 + k being key k's shift entry. The logic is built on a code set and a key index.
// LoadMacroKey reads the steps from the macro key's entry on each page and lists the tabs and
// coded keys. TabChanged, PutKey, EditPause, MoveUp, MoveDown and ClearSteps work on the editor's
// six steps, and only Store writes them back. Coded makes an entry whose Pid, protocol name and
// first value all carry its format number.
constexpr int kMacro = 3;

ColumnCode Coded(int format, const std::string& caption, std::int16_t delay = 0) {
    ColumnCode code;
    code.FormatIndex = format;
    code.Caption = caption;
    code.Pid = "P" + std::to_string(format);
    code.ProtocolName = "Proto" + std::to_string(format);
    // The first value is the format number, so a copied step shows where it came from.
    code.Params = {format, 1, 2, 3, 4, 5, 6, 7};
    code.Delay = delay;
    return code;
}

// Pages named A, B, ...; every entry numbered for its column and without a code.
CodeSet MacroCodeSet(int pages, bool hasShift) {
    CodeSet codes = testsupport::CodeSetWithKeys(4, hasShift);
    codes.KeyList[kMacro].Name = "M1";
    codes.KeyList[kMacro].PageAssign = kPageAssignMacro;
    // Only the first pages tables are resized; any table past PageCount keeps whatever size it
    // had.
    codes.PageCount = std::uint8_t(pages);
    for (int p = 0; p < pages; ++p) {
        codes.PageNames[std::size_t(p)] = std::string(1, char('A' + p));
        codes.Keys[std::size_t(p)].resize(hasShift ? 8 : 4);
        for (std::size_t c = 0; c < codes.Keys[std::size_t(p)].size(); ++c)
            codes.Keys[std::size_t(p)][c].KeyNumber = int(c) + 1;
    }
    return codes;
}

// A code into an entry that keeps its key number.
void Put(CodeSet& codes, int page, int entry, ColumnCode code) {
    // Unlike a direct assignment, Put keeps the slot's key number, which Store is later checked to
    // preserve.
    ColumnCode& slot = codes.Keys[std::size_t(page)][std::size_t(entry)];
    code.KeyNumber = slot.KeyNumber;
    slot = std::move(code);
}

// Gives one entry's format index on each of the model's pages; -1 means no code on that page.
std::vector<int> CodedPages(const CodeSet& codes, std::size_t entry) {
    std::vector<int> formats;
    for (int p = 0; p < codes.PageCount; ++p)
        formats.push_back(codes.Keys[std::size_t(p)][entry].FormatIndex);
    return formats;
}

TEST(MacroKeyEditorLogic, OpeningListsPagesKeysAndSteps) {
    CodeSet codes = MacroCodeSet(3, true);
    codes.Keys[0][0] = Coded(1, "power");
    codes.Keys[0][2] = Coded(2, "mute");
    codes.Keys[0][1] = Coded(3, "hidden");
    // Key 1 is hidden, so neither "hidden" nor its shift entry 5 ("shift hidden") is listed.
    codes.KeyList[1].Visible = false;
    codes.Keys[0][4 + 2] = Coded(4, "shift mute");
    codes.Keys[0][4 + 1] = Coded(5, "shift hidden");
    codes.Keys[1][0] = Coded(6, "vol");
    codes.Keys[0][kMacro] = Coded(7, "", std::int16_t(40000)); // step 0: no label, a long pause
    codes.Keys[1][kMacro] = Coded(8, "A\\power", 250);

    MacroKeyEditorLogic logic(codes, kMacro);
    logic.LoadMacroKey();
    // The tabs are the page names.
    EXPECT_EQ(logic.tabs(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(logic.page(), 0);
    // Visible coded keys by name, then the coded shift entries by their label.
    const std::vector<Item> page0{{"K0", 0}, {"K2", 2}, {"M1", kMacro}, {"shift mute", 6}};
    EXPECT_EQ(logic.keyList(), page0);
    logic.TabChanged(1);
    // Page 1 has only "vol" and its macro entry coded.
    EXPECT_EQ(logic.keyList(), (std::vector<Item>{{"K0", 0}, {"M1", kMacro}}));
    logic.TabChanged(2);
    // Nothing is coded on page 2.
    EXPECT_TRUE(logic.keyList().empty());

    const std::vector<QStringList> rows = logic.stepRows();
    ASSERT_EQ(rows.size(), 6u);
    // A step with an empty caption shows "Unkonw", and its pause of 40000 is shown as stored.
    EXPECT_EQ(rows[0], QStringList({"1", "Unkonw", "40000"}));
    EXPECT_EQ(rows[1], QStringList({"2", "A\\power", "250"}));
    // Uncoded steps, here page 2 and the steps past the three pages, show no label and a pause of
    // 500.
    EXPECT_EQ(rows[2], QStringList({"3", "", "500"}));
    EXPECT_EQ(rows[5], QStringList({"6", "", "500"}));
    EXPECT_EQ(logic.currentStep(), 0);
}

TEST(MacroKeyEditorLogic, ShiftEntriesListedOnlyWithShiftLayer) {
    CodeSet codes = MacroCodeSet(1, false);
    // Entry 4 lies past the keys, but without a shift layer it is not listed.
    codes.Keys[0].resize(8); // entries past the keys, but the model has no shift layer
    codes.Keys[0][4] = Coded(1, "stray");
    codes.Keys[0][0] = Coded(2, "power");
    MacroKeyEditorLogic logic(codes, kMacro);
    logic.LoadMacroKey();
    EXPECT_EQ(logic.keyList(), (std::vector<Item>{{"K0", 0}}));
}

TEST(MacroKeyEditorLogic, PutKeyCopiesTheEntryWithPageLabelAndDefaultPause) {
    CodeSet codes = MacroCodeSet(2, true);
    codes.PageNames[1] = "TV";
    codes.Keys[1][0] = Coded(5, std::string(40, 'x'), 900);
    codes.Keys[1][0].ExtraLabel = "extra";
    const std::string chinese = platform::ToCp936(QStringLiteral("电源"));
    codes.Keys[1][4 + 2] = Coded(6, "abcdefghijklmnopqrstuvwxyz01" + chinese); // 28 + 4 bytes
    MacroKeyEditorLogic logic(codes, kMacro);
    logic.LoadMacroKey();
    logic.TabChanged(1);
    ASSERT_EQ(logic.keyList().size(), 2u);

    // Copies the first listed key of page 1 into step 0, the current step.
    logic.PutKey(0);
    const ColumnCode& first = logic.steps()[0];
    EXPECT_EQ(first.FormatIndex, 5);
    EXPECT_EQ(first.Pid, "P5");
    EXPECT_EQ(first.ProtocolName, "Proto5");
    EXPECT_EQ(first.Params, codes.Keys[1][0].Params);
    EXPECT_EQ(first.ExtraLabel, "extra");
    // "TV\" takes 3 bytes, leaving 29 of the 40 x's to fill 32 bytes.
    EXPECT_EQ(first.Caption, "TV\\" + std::string(29, 'x')); // cut to 32 bytes
    // The step gets the default pause of 500, not the source's 900.
    EXPECT_EQ(first.Delay, 500);
    EXPECT_EQ(logic.currentStep(), 1);

    // "TV\" + 28 letters leave one byte: the two-byte character is not split.
    logic.PutKey(1);
    EXPECT_EQ(logic.steps()[1].Caption, "TV\\abcdefghijklmnopqrstuvwxyz01");
    EXPECT_EQ(logic.stepRows()[1][1], "TV\\abcdefghijklmnopqrstuvwxyz01");

    // The current row moves on, at most to the last.
    logic.setCurrentStep(5);
    // At step 5, the last row, the current row stays where it is.
    logic.PutKey(0);
    EXPECT_EQ(logic.steps()[5].FormatIndex, 5);
    EXPECT_EQ(logic.currentStep(), 5);

    // Nothing without a chosen key or a current row.
    EXPECT_FALSE(logic.CanPutKey(-1));
    // Index 2 is past the two listed keys.
    EXPECT_FALSE(logic.CanPutKey(2));
    logic.setCurrentStep(-1);
    EXPECT_FALSE(logic.CanPutKey(0));
    logic.PutKey(0);
    // With no current row, nothing is written, so step 2 stays empty.
    EXPECT_EQ(logic.steps()[2].FormatIndex, -1);
}

TEST(MacroKeyEditorLogic, MovingStepsAndTheirEnabling) {
    struct Case {
        int current;
        bool up, down;
    };
    for (const Case c :
         {Case{-1, false, false}, Case{0, false, true}, Case{3, true, true}, Case{5, true, false}}) {
        CodeSet codes = MacroCodeSet(1, false);
        MacroKeyEditorLogic logic(codes, kMacro);
        logic.LoadMacroKey();
        logic.setCurrentStep(c.current);
        EXPECT_EQ(logic.CanMoveUp(), c.up) << c.current;
        EXPECT_EQ(logic.CanMoveDown(), c.down) << c.current;
    }

    CodeSet codes = MacroCodeSet(6, false);
    for (int p = 0; p < 6; ++p)
        codes.Keys[std::size_t(p)][kMacro] = Coded(10 + p, "s" + std::to_string(p));
    MacroKeyEditorLogic logic(codes, kMacro);
    logic.LoadMacroKey();
    logic.setCurrentStep(2);
    // The step swaps with the one above, and the current row follows it.
    logic.MoveUp();
    EXPECT_EQ(logic.currentStep(), 1);
    EXPECT_EQ(logic.steps()[1].FormatIndex, 12);
    EXPECT_EQ(logic.steps()[2].FormatIndex, 11);
    logic.setCurrentStep(4);
    logic.MoveDown();
    EXPECT_EQ(logic.currentStep(), 5);
    EXPECT_EQ(logic.steps()[5].FormatIndex, 14);
    EXPECT_EQ(logic.steps()[4].FormatIndex, 15);
    logic.MoveDown(); // the last row stays
    EXPECT_EQ(logic.steps()[5].FormatIndex, 14);
}

TEST(MacroKeyEditorLogic, PauseEdits) {
    struct Case {
        const char* text;
        int shown; // in the table afterwards; 700 = unchanged
    };
    // Only plain decimal digits up to 65535 are accepted, after trimming; any sign, exponent, hex
    // prefix, empty or larger value is refused.
    for (const Case c : {Case{"250", 250}, Case{" 0 ", 0}, Case{"40000", 40000}, Case{"65535", 65535},
                         Case{"65536", 700}, Case{"", 700}, Case{"abc", 700}, Case{"12a", 700},
                         Case{"-5", 700}, Case{"+5", 700}, Case{"1e3", 700}, Case{"0x10", 700}}) {
        CodeSet codes = MacroCodeSet(1, false);
        codes.Keys[0][kMacro] = Coded(1, "a", 700);
        MacroKeyEditorLogic logic(codes, kMacro);
        logic.LoadMacroKey();
        // EditPause returns true only when the pause is accepted; a refused text leaves 700 in
        // place.
        EXPECT_EQ(logic.EditPause(0, QString::fromLatin1(c.text)), c.shown != 700) << c.text;
        EXPECT_EQ(logic.stepRows()[0][2], QString::number(c.shown)) << c.text;
    }
}

TEST(MacroKeyEditorLogic, OkPacksCodedStepsOntoTheFirstPages) {
    CodeSet codes = MacroCodeSet(6, true);
    for (int p = 0; p < 6; ++p) {
        Put(codes, p, kMacro, Coded(20 + p, "old"));
        // The macro key's shift entry on each page is coded too, so both slots show how Store
        // packs.
        Put(codes, p, kMacro + 4, Coded(20 + p, "old"));
    }
    // The set-up flag must survive Store.
    codes.Keys[0][kMacro].MacroSet = true;
    Put(codes, 0, 0, Coded(1, "one"));
    Put(codes, 0, 1, Coded(3, "three"));
    MacroKeyEditorLogic logic(codes, kMacro);
    logic.LoadMacroKey();
    // ClearSteps empties all six steps: no label, a pause of 500.
    logic.ClearSteps();
    for (const QStringList& row : logic.stepRows())
        EXPECT_EQ(row.mid(1), QStringList({"", "500"}));
    logic.PutKey(0);         // step 1
    logic.setCurrentStep(2); // step 2 stays empty
    logic.PutKey(1);         // step 3
    ASSERT_TRUE(logic.EditPause(2, "1200"));
    // Steps 0 and 2 are coded, so they land on pages 0 and 1 in order. Page 2 gets an uncoded step
    // with pause 500, and pages 3 to 5 keep their old codes 23 to 25, in both the key slot and its
    // shift slot.
    logic.Store();

    EXPECT_EQ(CodedPages(codes, kMacro), (std::vector<int>{1, 3, -1, 20 + 3, 20 + 4, 20 + 5}));
    EXPECT_EQ(CodedPages(codes, kMacro + 4), (std::vector<int>{1, 3, -1, 20 + 3, 20 + 4, 20 + 5}));
    EXPECT_EQ(codes.Keys[1][kMacro].Delay, 1200);
    // The caption carries the source page's name, "A".
    EXPECT_EQ(codes.Keys[1][kMacro + 4].Caption, "A\\three");
    EXPECT_EQ(codes.Keys[2][kMacro].Delay, 500); // the last step without a code
    // The slots keep their own key numbers and the set-up flag.
    EXPECT_EQ(codes.Keys[1][kMacro].KeyNumber, kMacro + 1);
    EXPECT_EQ(codes.Keys[1][kMacro + 4].KeyNumber, kMacro + 4 + 1);
    EXPECT_TRUE(codes.Keys[0][kMacro].MacroSet);
    // The keys the steps came from are untouched.
    EXPECT_EQ(codes.Keys[0][1].Caption, "three");

    // All six coded: pages 0 to 5 in order.
    MacroKeyEditorLogic again(codes, kMacro);
    again.LoadMacroKey();
    for (int s = 0; s < 6; ++s) {
        again.setCurrentStep(s);
        // Alternating keys 0 and 1 give formats 1 and 3 on the six pages.
        again.PutKey(s % 2);
    }
    again.Store();
    EXPECT_EQ(CodedPages(codes, kMacro), (std::vector<int>{1, 3, 1, 3, 1, 3}));
}

TEST(MacroKeyEditorLogic, FewerPagesOrNoShiftLayerKeepWithinTheTables) {
    CodeSet codes = MacroCodeSet(3, true);
    // Store must not grow page 1's table back to eight entries.
    codes.Keys[1].resize(4); // page 1 without its shift layer
    codes.Keys[0][0] = Coded(1, "one");
    // Table 3 is past PageCount, and Store leaves it uncoded.
    codes.Keys[3].resize(8); // a table beyond the model's pages is left alone
    MacroKeyEditorLogic logic(codes, kMacro);
    logic.LoadMacroKey();
    for (int s = 0; s < 6; ++s) {
        // Every macro entry starts uncoded, so each of the six steps loads empty.
        EXPECT_EQ(logic.steps()[std::size_t(s)].FormatIndex, -1);
        logic.setCurrentStep(s);
        logic.PutKey(0);
    }
    logic.Store();
    // Only three pages exist, so only the first three of the six coded steps are stored.
    EXPECT_EQ(CodedPages(codes, kMacro), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(codes.Keys[1].size(), 4u);
    // Page 2 still has its shift layer, so its shift slot is written.
    EXPECT_EQ(codes.Keys[2][kMacro + 4].FormatIndex, 1);
    EXPECT_EQ(codes.Keys[3][kMacro].FormatIndex, -1);

    // A key outside the key list reads and writes nothing.
    EXPECT_FALSE(MacroKeyEditorLogic::IsMacroKey(codes, 0));
    EXPECT_TRUE(MacroKeyEditorLogic::IsMacroKey(codes, kMacro));
    // Index 4 lies past the four-key list.
    EXPECT_FALSE(MacroKeyEditorLogic::IsMacroKey(codes, 4));
    const CodeSet before = codes;
    // Key 40 is outside the key list, so loading, putting and storing change nothing in the code
    // set.
    MacroKeyEditorLogic outside(codes, 40);
    outside.LoadMacroKey();
    outside.setCurrentStep(0);
    outside.PutKey(0);
    outside.Store();
    EXPECT_EQ(CodedPages(codes, kMacro), CodedPages(before, kMacro));
}

} // namespace
