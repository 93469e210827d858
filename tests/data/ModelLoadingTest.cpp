/*
 * Tests the code that copies a remote model's keys and pages into a CodeSet, and the code that
 * fills a page's key columns from a code number of the loaded key database. Models() builds three
 * models in two families: model 1 is not USB, models 2 and 3 are. LoadRemoteModel searches them by
 * id within the requested family and can fall back to that family's first model. LibraryPageTest
 * swaps the global CodeNumberList and KeyDbImage for a database built in memory and restores them
 * afterwards. It also registers a one-format protocol table, so SetPageFromCodeNumber can resolve
 * stored entries to protocol names and parameters.
 */
#include "data/ModelLoading.h"

#include "data/CodeLibrary.h"
#include "platform/Zlib.h"
#include "support/CodeSets.h"
#include "support/FormatBuilder.h"
#include "support/ScopedProtocolTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using testsupport::FormatBuilder;

// Builds a model named "M" plus its id. LoadedModelSetsKeysPagesAndKinds checks the key tuple
// fields as name, key code, key number, a flag read back as the key being hidden, and page
// assignment.
RemoteModel Model(std::int32_t id, bool usb, std::vector<ModelKey> keys, std::vector<std::string> pages) {
    RemoteModel m;
    m.Name = "M" + std::to_string(id);
    m.ModelId = id;
    m.IsUsb = usb;
    m.Keys = std::move(keys);
    m.PageNames = std::move(pages);
    return m;
}

std::vector<RemoteModel> Models() {
    return {
        Model(1, false, {{"POWER", 1, 1, false, 0xFF}}, {"TV"}),
        Model(2, true, {{"POWER", 1, 1, false, 0xFF}, {"MUTE", 2, 2, true, 0xFF}}, {"TV", "DVD"}),
        Model(3, true, {{"A", 5, 1, false, 0xFF}, {"M1", 0x23, 2, true, 0xFE}, {"B", 6, 3, false, 1}},
              {"TV", "SAT", "AUX"}),
    };
}

// Each case starts from a fresh CodeSet with ModelId 77, so an unchanged 77 shows nothing was
// loaded. Example: id 1 with USB requested exists only in the other family, so nothing loads
// without fallback, and with fallback the first USB model, 2, loads.
TEST(ModelLoadingTest, ModelIsFoundByIdInItsFamilyOrByFallback) {
    struct Case {
        const char* Name;
        std::int32_t Id;
        bool Usb;
        bool Fallback;
        std::int32_t Loaded; // 0: none
    };
    const Case cases[] = {
        {"usb model", 3, true, false, 3},
        {"id of the other family", 1, true, false, 0},
        {"fallback to the first of the family", 1, true, true, 2},
        {"unknown id without fallback", 9, false, false, 0},
        {"unknown id with fallback", 9, false, true, 1},
    };
    for (const Case& c : cases) {
        CodeSet info = testsupport::CodeSetWithKeys(4, false);
        info.ModelId = 77;
        info.PageCount = 1;
        info.Keys[0].resize(4);
        // A code is placed on page 0, column 2 so every case can show that loading a model leaves
        // existing codes in their positions.
        info.Keys[0][2].FormatIndex = 5;
        const bool loaded = LoadRemoteModel(info, Models(), c.Id, c.Usb, c.Fallback);
        EXPECT_EQ(loaded, c.Loaded != 0) << c.Name;
        EXPECT_EQ(info.ModelId, c.Loaded != 0 ? c.Loaded : 77) << c.Name;
        // The pages keep their codes by position.
        EXPECT_EQ(info.Keys[0][2].FormatIndex, 5) << c.Name;
    }
}

// Model 3 has three keys, one hidden, hence KeyCount 3 but VisibleKeyCount 2. Its hidden key M1
// (code 0x23, number 2) is also the one assigned to page 0xFE.
TEST(ModelLoadingTest, LoadedModelSetsKeysPagesAndKinds) {
    CodeSet info;
    ASSERT_TRUE(LoadRemoteModel(info, Models(), 3, true, false));
    ASSERT_EQ(info.KeyList.size(), 3U);
    EXPECT_EQ(info.KeyCount, 3);
    EXPECT_EQ(info.VisibleKeyCount, 2);
    EXPECT_TRUE(info.HasMac);
    EXPECT_EQ(info.KeyList[1].KeyCode, 0x23);
    EXPECT_EQ(info.KeyList[1].KeyNumber, 2);
    EXPECT_FALSE(info.KeyList[1].Visible);
    EXPECT_EQ(info.KeyList[2].PageAssign, 1);
    EXPECT_EQ(info.PageCount, 3);
    EXPECT_EQ(info.PageNames[2], "AUX");
    EXPECT_TRUE(info.IsUsb);

    // A model without macro keys clears the flag; its page names replace the old ones.
    ASSERT_TRUE(LoadRemoteModel(info, Models(), 2, true, false));
    // Model 2 also has a hidden key (MUTE) but no 0xFE assignment, and HasMac is cleared. Going
    // from three pages to two empties the third name rather than keeping "AUX".
    EXPECT_FALSE(info.HasMac);
    EXPECT_EQ(info.PageCount, 2);
    EXPECT_EQ(info.PageNames[2], "");
}

class LibraryPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both globals are saved before LoadKeysDbBytes overwrites them, so TearDown can put back
        // what other tests expect.
        savedCodes_ = CodeNumberList;
        savedImage_ = KeyDbImage;
        StoredKeyBlock block{"12",
                             {
                                 {"PID0902", 0, {7, -1, 9}}, // POWER, two parameters
                                 {"PID0902", 2, {8, 0, 0}},  // a key the model lacks
                                 {"PID5555", 1, {1, 0, 0}},  // a protocol not in the table
                                 {"", 1, {1, 0, 0}},         // no protocol
                             }};
        KeyDatabaseContent content;
        // The group's first slot is empty, so the database yields a single code number, 12, which
        // the page test asserts through CodeNumberList.size() == 1.
        content.Groups.push_back({{std::nullopt, block}});
        ASSERT_EQ(
            LoadKeysDbBytes(CodeNumberList, platform::DeflateZlib(BuildKeysDbImage(content), 1), KeyDbImage),
            kKeysDbLoaded);
    }
    void TearDown() override {
        CodeNumberList = savedCodes_;
        KeyDbImage = savedImage_;
        KeyDbImageReplaced();
    }

    // Only PID0902 is in the table, with two 8-bit parameter fields; stored entries naming PID5555
    // or no protocol find no format here.
    testsupport::ScopedProtocolTable table_{std::vector<FormatTree>{FormatBuilder()
                                                                        .Pid("PID0902")
                                                                        .Name("Distance")
                                                                        .Unit(500)
                                                                        .Symbols({"1,-1", "1,-3"})
                                                                        .Frame(1)
                                                                        .Field(1, 8)
                                                                        .Param()
                                                                        .Field(2, 8)
                                                                        .Param()
                                                                        .Build()}};
    std::vector<std::int32_t> savedCodes_;
    platform::Bytes savedImage_;
};

TEST_F(LibraryPageTest, CodeNumberPutsTheLibraryKeysOnThePage) {
    CodeSet info = testsupport::CodeSetWithKeys(2, false);
    // Column 1's key is assigned to page 0xFE and is given format 0 by hand after the reset. After
    // loading code 12 it still holds format 0, while column 0 receives stored entry 0.
    info.KeyList[1].PageAssign = 0xFE;
    info.PageCount = 2;
    ResetPageKeys(info, 1, true);
    info.Keys[1][1].FormatIndex = 0; // a macro key keeps its code
    // Status 3 and history index 4 are set so the test can see that the load resets them to 0 and
    // -1.
    info.PageStatus[1] = 3;
    info.HistoryIndex = 4;
    ASSERT_EQ(CodeNumberList.size(), 1U);
    ASSERT_TRUE(SetPageFromCodeNumber(info, 0, 1, {}));
    EXPECT_EQ(info.PageCode[1], "97794"); // "9" and the displayed number of code 12
    EXPECT_EQ(info.PageBrand[1], "Code.97794");
    EXPECT_EQ(info.PageCodeNumber[1], 12);
    EXPECT_EQ(info.PageSourceIndex[1], -1);
    EXPECT_EQ(info.PageStatus[1], 0);
    EXPECT_EQ(info.HistoryIndex, -1);
    const ColumnCode& power = info.Keys[1][0];
    EXPECT_EQ(power.FormatIndex, 0);
    EXPECT_EQ(power.Pid, "PID0902");
    EXPECT_EQ(power.ProtocolName, "Distance");
    EXPECT_EQ(power.Caption, "K0");
    // Two parameters, the stored 32 bits taken as unsigned.
    EXPECT_EQ(power.Params[0], 7);
    // The stored -1, taken as unsigned 32 bits, reads back as 4294967295.
    EXPECT_EQ(power.Params[1], 0xFFFFFFFFLL);
    EXPECT_EQ(power.Params[2], 0);
    EXPECT_EQ(info.Keys[1][1].FormatIndex, 0);

    // A non-empty text argument becomes the page code in place of the generated one and is used in
    // the brand as well.
    ASSERT_TRUE(SetPageFromCodeNumber(info, 0, 0, "112345"));
    EXPECT_EQ(info.PageCode[0], "112345");
    EXPECT_EQ(info.PageBrand[0], "Code.112345");
    EXPECT_EQ(info.Keys[0][0].FormatIndex, 0);

    // Only code index 0 and pages 0 and 1 exist, so index -1, index 1 and page 10 are all refused.
    for (const int index : {-1, 1})
        EXPECT_FALSE(SetPageFromCodeNumber(info, index, 0, {})) << index;
    EXPECT_FALSE(SetPageFromCodeNumber(info, 0, 10, {}));
}

// A split model of four keys, two a page, whose keys have the 0-based key
// numbers 0, 29, 30 and 19; code 12 lacks 29 and 30, code 13 has its own 29.
TEST_F(LibraryPageTest, SplitPagesTakeTheirOwnKeysAndTheStandInsOf29And30) {
    // Code 12 has stored keys 0, 19 and 18 but neither 29 nor 30.
    StoredKeyBlock lacking{
        "12", {{"PID0902", 0, {1, 0, 0}}, {"PID0902", 19, {19, 0, 0}}, {"PID0902", 18, {18, 0, 0}}}};
    StoredKeyBlock own{"13", {{"PID0902", 29, {29, 0, 0}}, {"PID0902", 19, {19, 0, 0}}}};
    KeyDatabaseContent content;
    content.Groups.push_back({{lacking, own}});
    ASSERT_EQ(
        LoadKeysDbBytes(CodeNumberList, platform::DeflateZlib(BuildKeysDbImage(content), 1), KeyDbImage),
        kKeysDbLoaded);
    ASSERT_EQ(CodeNumberList.size(), 2U);

    CodeSet info = testsupport::CodeSetWithKeys(4, false);
    // Key numbers are written 1-based here: 1, 30, 31 and 20 become the 0-based 0, 29, 30 and 19.
    const std::uint8_t numbers[] = {1, 30, 31, 20};
    for (std::size_t k = 0; k < 4; ++k)
        info.KeyList[k].KeyNumber = numbers[k];
    // With SplitCount 2 the four keys fall two to a page: page 0 takes keys 0 and 29, page 1 takes
    // keys 30 and 19.
    info.SplitCount = 2;
    info.PageCount = 2;
    info.HistoryIndex = 3;
    info.PageStatus[1] = 3;

    // Collects each column's first parameter, or -1 for a column whose FormatIndex is negative.
    const auto values = [&](int page) {
        std::vector<std::int64_t> v;
        for (const ColumnCode& key : info.Keys[std::size_t(page)])
            v.push_back(key.FormatIndex < 0 ? -1 : key.Params[0]);
        return v;
    };
    struct Case {
        int code;
        int page;
        std::vector<std::int64_t> values; // the first parameter of each entry, -1 without code
    };
    const Case cases[] = {
        {0, 0, {1, 19, -1, -1}},  // key 29 lends 19
        {0, 1, {18, 19, -1, -1}}, // key 30 lends 18, key 19 its own; stored from entry 0
        {1, 0, {-1, 29, -1, -1}}, // a code with its own 29 keeps it
        {1, 1, {-1, 19, -1, -1}}, // nothing for 30 without 18
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SetPageFromCodeNumber(info, c.code, c.page, {}));
        EXPECT_EQ(values(c.page), c.values) << c.code << " page " << c.page;
        EXPECT_EQ(info.PageStatus[std::size_t(c.page)], 0);
        EXPECT_EQ(info.HistoryIndex, -1);
    }
    // Entries keep the key code and number of their column; captions name the page's own key.
    EXPECT_EQ(info.Keys[1][0].KeyCode, 10);
    EXPECT_EQ(info.Keys[1][0].KeyNumber, 0);
    SetPageFromCodeNumber(info, 0, 1, {});
    EXPECT_EQ(info.Keys[1][0].Caption, "K2");
    // FindKeyDataItem returns the position of the entry with the given key number, or -1 when no
    // entry has it.
    EXPECT_EQ(FindKeyDataItem({{"PID0902", 4, {}}, {"PID0902", 7, {}}}, 7), 1);
    EXPECT_EQ(FindKeyDataItem({{"PID0902", 4, {}}}, 5), -1);
}

} // namespace
