/*
 * Tests the replay of family-1 format tables and the decoding of USB download images. GeneralTable
 * and CompactTable build format tables byte by byte, and ReplayFormatCode plays a code through
 * one, giving durations in microseconds, the carrier, and a tolerance widened for short first
 * symbols. The PID0119 test checks that both values come back from generated code data and that a
 * mismatched inverse field is rejected. UsbDecodeTest swaps in a one-format protocol table, so
 * every key written with format 0 uses it. Its Decode helper turns a built image into read-back
 * data and decodes the second area into a code set.
 */
#include "image/UsbImageDecoder.h"

#include "ImageFixtures.h"
#include "image/ChipFormatTable.h"
#include "image/DownloadImage.h"
#include "image/ReadBackDecoding.h"
#include "support/CodeSets.h"
#include "support/ScopedProtocolTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using imagetest::Bytes;
using testsupport::ScopedProtocolTable;

// The timing entries of one symbol or literal and the durations they hold.
struct Timing {
    // The raw timing bytes, appended to the table as they stand.
    Bytes Entries;
    // Kept in a nibble, so at most 15.
    int Count;
};

// A table of the general layout (without its checksum).
Bytes GeneralTable(std::uint8_t carrier, std::uint8_t bits, const std::vector<Timing>& symbols,
                   const std::vector<Timing>& literals, const Bytes& ops, std::uint8_t variants = 0) {
    // Header bytes set here: 0 the variant count, 1 the layout, 2 the carrier, 4 bits per digit, 5
    // the op count, 9 the op list offset, 10 and 11 the offsets of the symbol and literal counts,
    // 12 the offset of the literal offsets. Offsets are single bytes, so the table must stay under
    // 256 bytes.
    const std::size_t s = symbols.size();
    const std::size_t l = literals.size();
    Bytes t(13, 0);
    t[0] = variants;
    t[1] = 3;
    t[2] = carrier;
    t[4] = bits;
    t[5] = static_cast<std::uint8_t>(ops.size());
    // Bytes 13 on hold one offset per symbol, then one per literal, so the literal offsets start
    // at 13 plus the symbol count.
    t[12] = static_cast<std::uint8_t>(13 + s);
    t.resize(13 + s + l);
    for (const auto* group : {&symbols, &literals}) {
        if (group == &symbols)
            t[10] = static_cast<std::uint8_t>(t.size());
        else
            t[11] = static_cast<std::uint8_t>(t.size());
        // Counts are packed two to a byte, even entry in the low nibble; two symbols of 2
        // durations give 0x22.
        for (std::size_t i = 0; i < group->size(); i += 2)
            t.push_back(static_cast<std::uint8_t>((*group)[i].Count |
                                                  (i + 1 < group->size() ? (*group)[i + 1].Count << 4 : 0)));
    }
    // With two 5-byte symbols and no literals: the offset slots end at 15, the count byte takes
    // 15, symbol 0 starts at 16, symbol 1 at 21, and the ops at 26.
    std::size_t next = 13;
    for (const auto* group : {&symbols, &literals})
        for (const Timing& timing : *group) {
            t[next++] = static_cast<std::uint8_t>(t.size());
            t.insert(t.end(), timing.Entries.begin(), timing.Entries.end());
        }
    t[9] = static_cast<std::uint8_t>(t.size());
    t.insert(t.end(), ops.begin(), ops.end());
    return t;
}

// A table of the compact layout: every symbol of `symbolCount` durations,
// every literal of `literalCount`.
Bytes CompactTable(std::uint8_t carrier, const std::vector<Bytes>& symbols, int symbolCount,
                   const std::vector<Bytes>& literals, int literalCount, const Bytes& ops) {
    // Unlike the general layout, this one has no offset slots or count nibbles: bytes 11 and 12
    // give one duration count for all symbols and one for all literals, symbols follow the header
    // directly, and bits per digit is fixed at 1.
    Bytes t(13, 0);
    t[1] = 2;
    t[2] = carrier;
    t[4] = 1;
    t[5] = static_cast<std::uint8_t>(ops.size());
    t[11] = static_cast<std::uint8_t>(symbolCount);
    t[12] = static_cast<std::uint8_t>(literalCount);
    for (const Bytes& symbol : symbols)
        t.insert(t.end(), symbol.begin(), symbol.end());
    t[10] = static_cast<std::uint8_t>(t.size());
    for (const Bytes& literal : literals)
        t.insert(t.end(), literal.begin(), literal.end());
    t[9] = static_cast<std::uint8_t>(t.size());
    t.insert(t.end(), ops.begin(), ops.end());
    return t;
}

const Timing Mark560Space1690{{0xA4, 0xF9, 0x8C, 0xEC, 0x00}, 2};
const Timing Mark560Space560{{0xA4, 0xF9, 0xCA, 0xF9, 0x00}, 2}; // 1680 - 90 ticks

TEST(UsbReplayTest, TimingEntriesComeBackInMicroseconds) {
    struct Case {
        const char* Name;
        Bytes Table;
        DurationList Expected; // symbol 0
        std::int32_t Carrier;
    };
    // The second symbol of each table fills out the pair of symbols each case uses.
    const std::vector<Timing> plain{Mark560Space1690, Mark560Space560};
    const Case cases[] = {
        {"A4 F9 is 560 us, 8C EC 00 with a carrier -1690 us",
         GeneralTable(237, 1, plain, {}, {0xC0}),
         {560, -1690},
         38462},
        {"a 3-tick mark is 10 us",
         GeneralTable(237, 1, {{{0xFD, 0xFF, 0x8C, 0xEC, 0x00}, 2}, Mark560Space560}, {}, {0xC0}),
         {10, -1690},
         38462},
        {"1167 ticks with a carrier: -400 us",
         GeneralTable(237, 1, {{{0xA4, 0xF9, 0x71, 0xFB, 0x00}, 2}, Mark560Space560}, {}, {0xC0}),
         {560, -400},
         38462},
        {"187 ticks without a carrier: -90 us",
         GeneralTable(0, 1, {{{0xA4, 0xF9, 0x45, 0xFF, 0x00}, 2}, Mark560Space560}, {}, {0xC0}),
         {560, -90},
         0},
        {"an empty mark and a space",
         GeneralTable(237, 1, {{{0x00, 0x00, 0x8C, 0xEC, 0x00}, 1}, Mark560Space560}, {}, {0xC0}),
         {-1690},
         38462},
        {"compact layout: the same spaces as the general one",
         CompactTable(237, {Mark560Space1690.Entries, Mark560Space560.Entries}, 2, {}, 0, {0xC0}),
         {560, -1690},
         38462},
    };
    // Every case starts from a tolerance of 0.16, and from a carrier of -1 so the zero carrier of
    // the no-carrier case shows it was written.
    for (const Case& c : cases) {
        double tolerance = 0.16;
        std::int32_t carrier = -1;
        EXPECT_EQ(ReplayFormatCode(Bytes{0x00}, c.Table, carrier, tolerance), c.Expected) << c.Name;
        EXPECT_EQ(carrier, c.Carrier) << c.Name;
    }
}

TEST(UsbReplayTest, OpsPlayDigitsGapsAndLiterals) {
    const std::vector<Timing> two{Mark560Space560, Mark560Space1690};
    // Four symbols: a mark of 560 and spaces of 560 x (n + 1), ticks less the long-space correction.
    const std::vector<Timing> four{Mark560Space560,
                                   {{0xA4, 0xF9, 0x3A, 0xF3, 0x00}, 2},  // 3360 - 90 ticks
                                   {{0xA4, 0xF9, 0xAA, 0xEC, 0x00}, 2},  // 5040 - 90
                                   {{0xA4, 0xF9, 0x1A, 0xE6, 0x00}, 2}}; // 6720 - 90
    // Used as a literal, and in the variant case as a second alternative.
    const Timing leader{{0xBC, 0x96, 0x9E, 0xCB, 0x00}, 2};              // 9000, -4500
    struct Case {
        const char* Name;
        Bytes Table;
        Bytes Code;
        DurationList Expected;
    };
    const Case cases[] = {
        {"0xC7 with 01: symbol 1, then seven times symbol 0",
         GeneralTable(237, 1, two, {}, {0xC7}),
         {0x01},
         {560, -1690, 560, -560, 560, -560, 560, -560, 560, -560, 560, -560, 560, -560, 560, -560}},
        {"0xC3 with 1B at two bits a digit: symbols 3, 2, 1, 0",
         GeneralTable(237, 2, four, {}, {0xC3}),
         {0x1B},
         {560, -2240, 560, -1680, 560, -1120, 560, -560}},
        {"an enumerated field plays symbol 0",
         GeneralTable(237, 1, two, {}, {0xE1}),
         {},
         {560, -560, 560, -560}},
        {"a literal", GeneralTable(237, 1, two, {leader}, {0x00}), {}, {9000, -4500}},
        // 3000 ticks after the data byte; a second gap op plays it again.
        {"two gaps and the code of one",
         GeneralTable(237, 1, two, {}, {0xC0, 0x40, 0x40}),
         {0x00, 0x48, 0xF4, 0x00},
         {560, -560, -1000, -1000}},
        {"the variant plays its first alternative",
         GeneralTable(237, 1, two, {{{0x00, 0x00, 0x8C, 0xEC, 0x00, 0xA4, 0xF9}, 2}, leader}, {0x25}, 2),
         {},
         {-1690, 560}},
        {"a code shorter than its data", GeneralTable(237, 1, two, {}, {0xC0, 0xC0}), {0x00}, {}},
        {"an op list beyond the table",
         [&] {
             Bytes t = GeneralTable(237, 1, two, {}, {0xC0});
             // Claims 40 ops, far beyond the end of the table.
             t[5] = 40;
             return t;
         }(),
         {0x00},
         {}},
        {"a table shorter than its header", Bytes{0, 3, 237, 0, 1}, {0x00}, {}},
    };
    for (const Case& c : cases) {
        double tolerance = 0.16;
        std::int32_t carrier = 0;
        EXPECT_EQ(ReplayFormatCode(c.Code, c.Table, carrier, tolerance), c.Expected) << c.Name;
    }
}

// Only the tolerance left behind is checked: the replay narrows it for a 40 us mark, widens it for
// a 15 us one and leaves it at 0.16 for 560 us.
TEST(UsbReplayTest, ShortFirstSymbolsWidenTheTolerance) {
    struct Case {
        const char* Name;
        Bytes Mark;
        double Expected;
    };
    const Case cases[] = {
        {"15 us (stored as 3 ticks)", {0xFD, 0xFF}, 0.22},
        {"40 us", {0xBC, 0xFF}, 0.15},
        {"560 us", {0xA4, 0xF9}, 0.16},
    };
    for (const Case& c : cases) {
        Bytes entries = c.Mark;
        entries.insert(entries.end(), {0x8C, 0xEC, 0x00});
        double tolerance = 0.16;
        std::int32_t carrier = 0;
        ReplayFormatCode(Bytes{0}, GeneralTable(237, 1, {{entries, 2}, Mark560Space560}, {}, {0xC0}), carrier,
                         tolerance);
        EXPECT_DOUBLE_EQ(tolerance, c.Expected) << c.Name;
    }
}

TEST(Pid0119CodeTest, ValuesComeBackFromTheirCodeData) {
    // Every pair within 7 and 5 bits is checked.
    for (std::int64_t first = 0; first < 128; ++first)
        for (std::int64_t second = 0; second < 32; ++second) {
            KeyParamEntry entry;
            entry.Values = {first, second};
            Bytes table;
            Bytes code;
            MakePid0119Data(Pid0119, std::span<const KeyParamEntry>(&entry, 1), table, code);
            std::int64_t a = -1;
            std::int64_t b = -1;
            ASSERT_TRUE(Pid0119Params(code, a, b));
            ASSERT_EQ(a, first);
            ASSERT_EQ(b, second);
            // Flips one bit so that field no longer matches its inverse.
            code[9] ^= 0x10; // an inverse field that does not match
            ASSERT_FALSE(Pid0119Params(code, a, b));
        }
    std::int64_t a = 0;
    std::int64_t b = 0;
    // Data that is not PID0119 code data is rejected.
    EXPECT_FALSE(Pid0119Params(Bytes(15, 0x77), a, b));
}

// One page with a shift layer; key codes 1, 21, 22 and 23, the last three macro keys.
CodeSet MacroModel() {
    // Key i's shift entry is Keys[p][i + 4], which the macro tests use.
    CodeSet info = testsupport::CodeSetWithKeys(4, true);
    info.PageCount = 1;
    info.HasMac = true;
    const std::uint8_t codes[] = {1, 21, 22, 23};
    for (std::size_t i = 0; i < 4; ++i) {
        info.KeyList[i].KeyCode = codes[i];
        // The first key gets PageAssign 0xFF and the macro keys 0xFE.
        info.KeyList[i].PageAssign = i == 0 ? 0xFF : 0xFE;
    }
    ResetPageKeys(info, 0, true);
    info.PageStatus[0] = 1;
    return info;
}

class UsbDecodeTest : public ::testing::Test {
protected:
    // For the fixture's lifetime the protocol table holds only this format, so FormatIndex 0
    // always means it.
    ScopedProtocolTable table_{std::vector<FormatTree>{imagetest::PulseDistance("PID0910").Build()}};

    // Decodes the built image into `read`.
    static bool Decode(const CodeSet& written, CodeSet& read) {
        std::size_t secondArea = 0;
        // UsbReadBack fills in where the second area starts; 0 would mean it was not found.
        const Bytes data = imagetest::UsbReadBack(written.ImageData, secondArea);
        EXPECT_GT(secondArea, 0U);
        const std::span<const std::uint8_t, 47> slotBlock(data.data() + 16, 47);
        // Byte 44 of the 47-byte slot block at offset 16 gives how many numbers to pass, all 910,
        // the only format's number.
        std::vector<std::uint16_t> numbers(slotBlock[44], 910);
        return DecodeUsbImage(numbers, std::span<const std::uint8_t>(data).subspan(secondArea), slotBlock,
                              read);
    }
};

TEST_F(UsbDecodeTest, MacroKeysOfTheShiftSlotGiveTheirStepDelays) {
    CodeSet written = MacroModel();
    imagetest::Code(written, 0, 0, 0, 0x41);
    imagetest::Code(written, 0, 1, 0, 0x42);
    written.Keys[0][1].MacroSet = true;
    imagetest::Code(written, 0, 5, 0, 0x43); // the shift entry of code 21: a step of 200 ms
    written.Keys[0][5].Delay = 200;
    CodeDataWork work;
    ASSERT_EQ(MakeDownloadImage(written, work), ImageResult::Built);
    // The shift slot's record of code 21 starts with the step delay in units of 50 ms.
    const Bytes& image = written.ImageData;
    // Reads a little-endian 16-bit word of the image at offset at, counted from image byte 8.
    const auto word = [&](std::size_t at) {
        return static_cast<std::size_t>(image[8 + at] | image[9 + at] << 8);
    };
    // The word at 3 points to slot 1's table, the shift slot; its entry 20 is key code 21, and
    // that entry points to the record.
    const std::size_t record = word(word(1 + 2 * 1) + 1 + 2 * 20);
    // 200 ms is stored as 4 units of 50 ms.
    EXPECT_EQ(image[8 + record], 4);
    EXPECT_EQ(image[9 + record], 0);
    CodeSet read = MacroModel();
    ASSERT_TRUE(Decode(written, read));
    EXPECT_EQ(read.Keys[0][0].Params[0], 0x41);
    EXPECT_EQ(read.Keys[0][1].Params[0], 0x42);
    EXPECT_TRUE(read.Keys[0][1].MacroSet);
    EXPECT_EQ(read.Keys[0][5].Delay, 200);
    EXPECT_EQ(read.Keys[0][1].Delay, 200);
    // The shift entry is the step again: the record's own code bytes are not read.
    EXPECT_EQ(read.Keys[0][5].FormatIndex, 0);
    EXPECT_EQ(read.Keys[0][5].Params[0], 0x42);
    // Key 22 was given no code and no delay here, yet reads back with a delay of 500.
    EXPECT_EQ(read.Keys[0][2].Delay, 500);
}

// Macro keys 21 and 22 of a three-page model as the macro key editor stores
// them: step s on page s, the same record at the key and at its shift entry.
TEST_F(UsbDecodeTest, MacroStepsAndTheirDelaysComeBackFromTheReadBackData) {
    // Delays are read back in whole units: 120 ms is 2.4 units, so 2, or 100 ms; 20000 ms is 400
    // units, capped at 255, or 12750 ms.
    struct Step {
        int Page;
        std::size_t Key;        // 1: macro key 21, 2: macro key 22
        std::int64_t Value;     // -1: a step without code
        std::int16_t Delay;     // as written
        std::int16_t ReadDelay; // in whole units of 50 ms, at most 255 of them
    };
    const Step steps[] = {
        {0, 1, 0x51, 0, 0},     {1, 1, 0x52, 50, 50},       {2, 1, 0x53, 12750, 12750},
        {0, 2, 0x61, 120, 100}, {1, 2, 0x62, 20000, 12750}, {2, 2, -1, 500, 500},
    };
    CodeSet written = MacroModel();
    written.IsUsb = true;
    written.ModelId = 0x0A0D;
    written.PageCount = 3;
    for (int p = 0; p < 3; ++p) {
        ResetPageKeys(written, p, true);
        written.PageStatus[static_cast<std::size_t>(p)] = 1;
        imagetest::Code(written, p, 0, 0, 0x40 + p); // key code 1
    }
    for (const Step& step : steps) {
        // Each step goes to both the key and its shift entry four places on.
        for (const std::size_t entry : {step.Key, step.Key + 4}) {
            ColumnCode& key = written.Keys[static_cast<std::size_t>(step.Page)][entry];
            if (step.Value >= 0)
                imagetest::Code(written, step.Page, static_cast<int>(entry), 0, step.Value);
            key.Delay = step.Delay;
        }
    }
    // Only page 0 holds the macro flags.
    written.Keys[0][1].MacroSet = written.Keys[0][2].MacroSet = true;
    CodeDataWork work;
    ASSERT_EQ(MakeDownloadImage(written, work), ImageResult::Built);

    std::size_t secondArea = 0;
    const Bytes data = imagetest::UsbReadBack(written.ImageData, secondArea);
    CodeSet read = MacroModel();
    read.IsUsb = true;
    read.PageCount = 3;
    // The read set starts with every page reset, and reads back all three pages.
    for (int p = 0; p < 3; ++p)
        ResetPageKeys(read, p, true);
    ASSERT_EQ(DecodeReadBack(data, secondArea, read), ReadBackStatus::Decoded);

    EXPECT_TRUE(read.Keys[0][1].MacroSet);
    EXPECT_TRUE(read.Keys[0][2].MacroSet);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(read.Keys[static_cast<std::size_t>(p)][0].Params[0], 0x40 + p) << "page " << p;
    for (const Step& step : steps)
        for (const std::size_t entry : {step.Key, step.Key + 4}) {
            const ColumnCode& key = read.Keys[static_cast<std::size_t>(step.Page)][entry];
            const std::string where = "page " + std::to_string(step.Page) + " entry " + std::to_string(entry);
            // A step without code comes back with no format.
            EXPECT_EQ(key.FormatIndex, step.Value >= 0 ? 0 : -1) << where;
            if (step.Value >= 0) {
                EXPECT_EQ(key.Params[0], step.Value) << where;
            }
            EXPECT_EQ(key.Delay, step.ReadDelay) << where;
        }
}

// Key 1's shift entry, index 3, holds the page's only code.
TEST_F(UsbDecodeTest, APageWithCodesOnlyOnItsShiftLayerIsResetToo) {
    CodeSet written = imagetest::Pages(1, 2, true);
    written.KeyList[0].KeyCode = 1;
    written.KeyList[1].KeyCode = 2;
    ResetPageKeys(written, 0, true);
    written.PageStatus[0] = 1;
    imagetest::Code(written, 0, 3, 0, 0x77);
    CodeDataWork work;
    ASSERT_EQ(MakeDownloadImage(written, work), ImageResult::Built);
    CodeSet read = written;
    ResetPageKeys(read, 0, true);
    // Stale format and caption on key 0 must be cleared by the decode, since the page holds codes.
    read.Keys[0][0].FormatIndex = 0; // left from before the read
    read.Keys[0][0].Caption = "old";
    ASSERT_TRUE(Decode(written, read));
    EXPECT_EQ(read.Keys[0][0].FormatIndex, -1);
    EXPECT_EQ(read.Keys[0][0].Caption, "");
    EXPECT_EQ(read.Keys[0][3].Params[0], 0x77);
    // A page reset by the decode is left with the page code "null".
    EXPECT_EQ(read.PageCode[0], "null");
}

TEST_F(UsbDecodeTest, APageWithALibraryCodeIsLeftAlone) {
    CodeSet written = imagetest::Pages(1, 2);
    written.PageStatus[0] = 1;
    imagetest::Code(written, 0, 0, 0, 0x11);
    CodeDataWork work;
    ASSERT_EQ(MakeDownloadImage(written, work), ImageResult::Built);
    CodeSet read = imagetest::Pages(1, 2);
    // A page code number on the read page makes the decoder leave that page's keys as they were:
    // key 0 gets no code from the image and key 1 keeps its caption.
    read.PageCodeNumber[0] = 7;
    read.Keys[0][1].Caption = "kept";
    ASSERT_TRUE(Decode(written, read));
    EXPECT_EQ(read.Keys[0][0].FormatIndex, -1);
    EXPECT_EQ(read.Keys[0][1].Caption, "kept");
}

} // namespace
