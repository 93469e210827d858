/*
 * Tests the page functions of CodeSet: InitPage fills a page with the library's test pattern, and
 * ResetPageKeys and ClearPage empty a page. Decoded keys are applied to columns by key number or
 * by column. The tests also cover the brand and model text of all pages and the counts of
 * programmed keys and raw waves. Each test adds formats to the global ProtocolTable, either by
 * loading the shipped library or through AddFormats, and TearDown frees the table again. In the
 * key sets these tests build, a page has one column per key, and a second argument of true adds a
 * second layer of the same size after the first.
 */
#include "data/CodeSet.h"

#include "data/KeyNames.h"
#include "data/ProtocolLibrary.h"
#include "data/RemoteModels.h"
#include "support/CodeSets.h"
#include "support/FormatBuilder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

namespace {

// One small raw wave, used only to check whether a page keeps or drops its raw waves.
RawWave Wave() {
    return {38000, {9000, -4500, 560}};
}

// Each test starts with an empty protocol table and leaves one.
class CodeSetTest : public ::testing::Test {
protected:
    // Freeing the table after every test lets each test rely on format indexes counting from 0 in
    // the order it added them.
    void TearDown() override { FreeProtocolLibrary(ProtocolTable); }

    // Appends formats named after their protocol ids.
    static void AddFormats(std::initializer_list<const char*> pids) {
        for (const char* pid : pids) {
            LibraryFormat entry;
            // Each format gets the name "Format <pid>", so tests can check which format a column's
            // ProtocolName came from.
            entry.Tree = std::make_unique<FormatTree>(
                testsupport::FormatBuilder().Pid(pid).Name(std::string("Format ") + pid).Build());
            ProtocolTable.push_back(std::move(entry));
        }
    }
};

// value goes into Params[0], which lets a test tell which of two keys aimed at the same column was
// kept.
DecodedKey Decoded(int number, int format, std::string label, std::int64_t value = 0) {
    DecodedKey key;
    key.KeyNumber = number;
    key.FormatIndex = format;
    key.Label = std::move(label);
    key.Params[0] = value;
    return key;
}

} // namespace

TEST_F(CodeSetTest, TestPatternUsesTheTestProtocolOfTheLibrary) {
    // In the shipped library the test protocol PID0051 sits at format index 8, which the checks
    // below expect.
    ASSERT_EQ(LoadSystemProtocolLibrary(testsupport::BuiltAppDir() + QStringLiteral("data/sys02.lib"),
                                        ProtocolTable),
              0);
    CodeSet info = testsupport::CodeSetWithKeys(10, true);
    info.PageBrand[2] = "Brand";
    info.PageSourceIndex[2] = 4;
    info.PageStatus[2] = 3;
    info.RawWaves[2] = {Wave()};
    info.Keys[2].resize(3);
    info.Keys[2][1].Caption = "kept";

    // InitPage replaces the code, brand, source index, code number and raw waves, but keeps
    // PageStatus and each column's Caption. It grows the page to all 20 columns (10 keys in two
    // layers), and Params[2] holds the column number.
    InitPage(info, 2, "TEST");
    EXPECT_EQ(info.PageCode[2], "TEST");
    EXPECT_EQ(info.PageBrand[2], "");
    EXPECT_EQ(info.PageSourceIndex[2], -1);
    EXPECT_EQ(info.PageCodeNumber[2], -1);
    EXPECT_EQ(info.PageStatus[2], 3);
    EXPECT_TRUE(info.RawWaves[2].empty());
    ASSERT_EQ(info.Keys[2].size(), 20u);
    for (int c = 0; c < 20; ++c) {
        const ColumnCode& key = info.Keys[2][static_cast<std::size_t>(c)];
        EXPECT_EQ(key.FormatIndex, 8) << c;
        EXPECT_EQ(key.Pid, "PID0051") << c;
        EXPECT_EQ(key.Params[0], 2);
        EXPECT_EQ(key.Params[1], 255);
        EXPECT_EQ(key.Params[2], c);
        EXPECT_EQ(key.KeyNumber, KeyNumberOfColumn(info, c));
        EXPECT_EQ(key.KeyCode, KeyCodeOfColumn(info, c));
    }
    EXPECT_EQ(info.Keys[2][1].Caption, "kept");
    // The KeyCode for column 15 is expected to be 15 + 56.
    EXPECT_EQ(info.Keys[2][15].KeyCode, 15 + 56);
}

TEST_F(CodeSetTest, TestPatternWithoutTheTestProtocolLeavesKeysWithoutCode) {
    AddFormats({"PID0001", "PID0002"});
    CodeSet info = testsupport::CodeSetWithKeys(4, false);
    // Without PID0051 in the table, every column is created with FormatIndex -1, so no key counts
    // as programmed.
    InitPage(info, 0, "TEST");
    ASSERT_EQ(info.Keys[0].size(), 4u);
    for (const ColumnCode& key : info.Keys[0])
        EXPECT_EQ(key.FormatIndex, -1);
    EXPECT_EQ(ProgrammedKeyCount(info), 0);

    // The protocol found elsewhere in the table is used where it stands.
    AddFormats({"PID0051"});
    InitPage(info, 0, "TEST");
    // The format index is PID0051's position in the table, here 2, not a fixed number.
    EXPECT_EQ(info.Keys[0][3].FormatIndex, 2);
}

TEST_F(CodeSetTest, ResetKeepsMacroKeysUnlessAskedAndClearsTheRest) {
    CodeSet info = testsupport::CodeSetWithKeys(4, true);
    info.KeyList[3].PageAssign = kPageAssignMacro;
    info.Keys[1].resize(8);
    for (ColumnCode& key : info.Keys[1]) {
        key.FormatIndex = 0;
        key.Caption = "old";
        key.MacroSet = true;
    }
    info.RawWaves[1] = {Wave()};

    // With false, a macro key keeps its code, caption and MacroSet flag in both layers, columns 3
    // and 7 for four keys. All other columns are cleared, key numbers are refilled (44 for column
    // 5) and raw waves are dropped.
    ResetPageKeys(info, 1, false);
    for (int c = 0; c < 8; ++c) {
        const ColumnCode& key = info.Keys[1][static_cast<std::size_t>(c)];
        const bool macro = c == 3 || c == 7; // both layers of the macro key
        EXPECT_EQ(key.FormatIndex, macro ? 0 : -1) << c;
        EXPECT_EQ(key.MacroSet, macro) << c;
        EXPECT_EQ(key.Caption, macro ? "old" : "") << c;
    }
    EXPECT_EQ(info.Keys[1][5].KeyNumber, 44);
    EXPECT_TRUE(info.RawWaves[1].empty());

    // With true, the macro key is cleared as well.
    ResetPageKeys(info, 1, true);
    EXPECT_EQ(info.Keys[1][3].FormatIndex, -1);
    EXPECT_EQ(info.Keys[1][7].MacroSet, false);

    // A page that had no entry for the macro key yet gets one without code.
    ResetPageKeys(info, 2, false);
    ASSERT_EQ(info.Keys[2].size(), 8u);
    EXPECT_EQ(info.Keys[2][3].FormatIndex, -1);
    EXPECT_EQ(info.Keys[2][3].KeyCode, 13);
}

TEST_F(CodeSetTest, ClearPageEmptiesTextsAndKeys) {
    CodeSet info = testsupport::CodeSetWithKeys(2, false);
    info.PageBrand[0] = "B";
    info.PageModel[0] = "M";
    info.PageCode[0] = "01234";
    info.PageSourceIndex[0] = 7;
    info.PageCodeNumber[0] = 12;
    info.PageStatus[0] = 1;
    info.Keys[0].resize(1);
    info.Keys[0][0].FormatIndex = 3;
    // ClearPage empties the texts, sets the indexes to -1 and the status to 0. It also rebuilds
    // the key list at the key set's size of 2, not the single column the page held before.
    ClearPage(info, 0, true);
    EXPECT_EQ(info.PageBrand[0] + info.PageModel[0] + info.PageCode[0], "");
    EXPECT_EQ(info.PageSourceIndex[0], -1);
    EXPECT_EQ(info.PageCodeNumber[0], -1);
    EXPECT_EQ(info.PageStatus[0], 0);
    EXPECT_EQ(PageProgrammedKeyCount(info, 0), 0);
    EXPECT_EQ(info.Keys[0].size(), 2u);

    // Pages outside the code set are ignored.
    for (int page : {-1, kCodeSetPages}) {
        ClearPage(info, page, true);
        InitPage(info, page, "TEST");
        ApplyDecodedKeysByColumn(info, {}, page);
        EXPECT_EQ(PageUsedKeyCount(info, page), 0);
    }
}

TEST_F(CodeSetTest, DecodedKeysGoToTheirColumns) {
    AddFormats({"PID0001", "PID0002"});
    CodeSet info = testsupport::CodeSetWithKeys(5, true);
    const std::vector<DecodedKey> keys = {
        Decoded(0, 1, "Power|Standby", 11), // key number 0 -> column 0
        Decoded(45, 0, "", 12),             // the shift key of key number 2 -> column 7
        Decoded(3, 0, "Menu"),
        Decoded(3, 1, "Later", 13), // the same column again: the later key wins
        Decoded(99, 0, "no column"),
        Decoded(1, 2, "no such format"),
        Decoded(2, -1, "no format"),
        Decoded(4, 0, std::string(40, 'x')),
    };
    // By key number: "Power|Standby" is split at the bar into Caption and ExtraLabel. A
    // shift-layer key with an empty label gets "S K<key>". The later of two keys for the same
    // column wins. Key numbers without a column, format indexes past the table and -1 are skipped,
    // and labels are cut to 32 characters. That leaves 4 programmed columns: 0, 3, 4 and 7.
    ApplyDecodedKeysByNumber(info, keys, 1);
    const std::vector<ColumnCode>& page = info.Keys[1];
    ASSERT_EQ(page.size(), 10u);
    EXPECT_EQ(page[0].Pid, "PID0002");
    EXPECT_EQ(page[0].ProtocolName, "Format PID0002");
    EXPECT_EQ(page[0].Caption, "Power");
    EXPECT_EQ(page[0].ExtraLabel, "Standby");
    EXPECT_EQ(page[0].Params[0], 11);
    EXPECT_EQ(page[7].Caption, "S K2");
    EXPECT_EQ(page[7].FormatIndex, 0);
    EXPECT_EQ(page[3].Caption, "Later");
    EXPECT_EQ(page[3].Params[0], 13);
    EXPECT_EQ(page[4].Caption, std::string(32, 'x'));
    EXPECT_EQ(page[1].FormatIndex, -1);
    EXPECT_EQ(page[2].FormatIndex, -1);
    EXPECT_EQ(PageProgrammedKeyCount(info, 1), 4);

    // By column the number field is the column itself; a column past the layers is skipped.
    ApplyDecodedKeysByColumn(info, {Decoded(9, 1, ""), Decoded(10, 1, "x"), Decoded(-1, 1, "y")}, 1);
    EXPECT_EQ(PageProgrammedKeyCount(info, 1), 1);
    EXPECT_EQ(info.Keys[1][9].Caption, "S K4");
    EXPECT_EQ(info.Keys[1][0].FormatIndex, -1);
}

TEST(CodeSet, BrandAndModelTextOfAllPages) {
    CodeSet info;
    info.PageCount = 3;
    // The text alternates brand and model pieces separated by carriage returns, one pair per page.
    // The last page gets only a brand here, and blanks in a piece are kept.
    SetBrandModelText(info, "Sony\rKV-29\r Philips \r\rLG");
    EXPECT_EQ(info.PageBrand[0], "Sony");
    EXPECT_EQ(info.PageModel[0], "KV-29");
    EXPECT_EQ(info.PageBrand[1], " Philips ");
    EXPECT_EQ(info.PageModel[1], "");
    EXPECT_EQ(info.PageBrand[2], "LG"); // its model piece is missing: the last page set
    EXPECT_EQ(info.PageModel[2], "");
    // Writing back ends every page with brand, CR, model, CR and trims the blanks around " Philips
    // ".
    EXPECT_EQ(BrandModelText(info), "Sony\rKV-29\rPhilips\r\rLG\r\r");

    // Pieces longer than kPageTextCapacity are cut to that capacity.
    SetBrandModelText(info, std::string(20, 'b') + "\r" + std::string(20, 'm'));
    EXPECT_EQ(info.PageBrand[0].size(), kPageTextCapacity);
    EXPECT_EQ(info.PageModel[0].size(), kPageTextCapacity);

    // A page whose code is the test pattern in any letter case makes the whole text empty.
    info.PageCode[0] = "tEsT";
    EXPECT_EQ(BrandModelText(info), "");
}

TEST(CodeSet, CountsProgrammedKeysAndRawWaves) {
    CodeSet info = testsupport::CodeSetWithKeys(3, false);
    info.PageCount = 2;
    for (int p = 0; p < 3; ++p) {
        ResetPageKeys(info, p, true);
        info.Keys[static_cast<std::size_t>(p)][0].FormatIndex = 1;
    }
    info.Keys[1][2].FormatIndex = 0;
    // Only pages below PageCount are counted: pages 0 and 1 give 1 + 2 programmed keys, and page 2
    // is ignored.
    EXPECT_EQ(ProgrammedKeyCount(info), 3); // page 2 lies beyond the page count
    EXPECT_EQ(PageProgrammedKeyCount(info, 1), 2);

    EXPECT_FALSE(HasRawWaves(info));
    info.RawWaves[2] = {Wave()};
    // A raw wave on page 2, which lies beyond the page count, does not count.
    EXPECT_FALSE(HasRawWaves(info));
    info.RawWaves[1] = {RawWave{}, Wave(), Wave()};
    EXPECT_TRUE(HasRawWaves(info));
    // PageUsedKeyCount adds programmed keys to non-empty raw waves. Page 1 gives 2 + 2, because
    // its empty RawWave is not counted, and page 2 gives 1 + 1.
    EXPECT_EQ(PageUsedKeyCount(info, 1), 4);
    EXPECT_EQ(PageUsedKeyCount(info, 2), 2);
}
