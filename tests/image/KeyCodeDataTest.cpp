/*
 * Tests compiling a format table and per-key code bytes with CompileFormatAndCodes and
 * CompileFormatTable, and building single-key packets with MakeSingleKeyPacket. Formats are made
 * with FormatBuilder and installed through ScopedProtocolTable, so index 0 is the format under
 * test. The expected bytes cover field digit order, inverted and ranged fields, gap bytes, limits
 * on gaps, symbols and code length, and the packet header and sub-table layout. Failing calls are
 * also checked to leave their output empty.
 */
#include "image/KeyCodeData.h"

#include "ImageFixtures.h"
#include "image/SingleKeyPacket.h"
#include "support/ScopedProtocolTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using imagetest::Bytes;
using imagetest::GapTicks;
using imagetest::Hex;
using imagetest::PulseDistance;
using imagetest::WideFields;
using testsupport::FormatBuilder;
using testsupport::ScopedProtocolTable;

// Every entry uses format 0, and ParamCount follows the number of values given.
KeyParamEntry Entry(std::initializer_list<std::int64_t> values) {
    KeyParamEntry entry;
    entry.FormatIndex = 0;
    std::size_t i = 0;
    for (const std::int64_t v : values)
        entry.Values[i++] = v;
    entry.ParamCount = static_cast<std::int32_t>(values.size());
    return entry;
}

struct Result {
    bool Ok = false;
    Bytes Table;
    Bytes Codes;
};

Result Compile(const FormatTree& format, const std::vector<KeyParamEntry>& params) {
    // The format is installed as the only table entry for this call alone, so index 0 refers to
    // it.
    ScopedProtocolTable table({format});
    CodeDataWork work;
    Result r;
    r.Ok = CompileFormatAndCodes(0, params, r.Table, r.Codes, work);
    return r;
}

TEST(KeyCodeDataTest, FieldBytesFollowDigitOrderLinksAndAlternation) {
    struct Case {
        const char* Name;
        FormatTree Format;
        std::int64_t Value;
        const char* Codes;
    };
    const FormatBuilder twoSymbols = FormatBuilder()
                                         .Pid("PID0900")
                                         .Carrier(38000)
                                         .Unit(500)
                                         .Symbols({"1,-1", "1,-3"})
                                         .Frame(1)
                                         .Fixed(1, "9000,-4500");
    const Case cases[] = {
        // Least significant digit first: the value as it is.
        {"lsb first", FormatBuilder(twoSymbols).LsbFirst().Field(2, 8).Param().Build(), 0x01, "01"},
        // Most significant first: the digits are reversed for the chip.
        {"msb first", FormatBuilder(twoSymbols).Field(2, 8).Param().Build(), 0x01, "80"},
        {"msb first 12 digits", FormatBuilder(twoSymbols).Field(2, 12).Param().Build(), 0x003, "00 0C"},
        // A field repeating another, inverted, and one with a digit range.
        {"inverse",
         FormatBuilder(twoSymbols).LsbFirst().Field(2, 8).Param().Field(3, 8).InverseOfPart(2).Build(), 0x35,
         "35 CA"},
        {"range",
         FormatBuilder(twoSymbols)
             .LsbFirst()
             .Field(2, 8)
             .Param()
             .Field(3, 4)
             .SameAsPart(2)
             .Range("4-7")
             .Build(),
         0xA5, "A5 0A"},
        // An optional field takes no byte but moves the digit position.
        {"optional", FormatBuilder(twoSymbols).LsbFirst().Field(2, 8).Param().Field(3, 8).Kind(4).Build(),
         0x12, "12"},
        // Alternating: list 3 stands in for list 2; a 1 at digit 1 of position 0 becomes 3.
        {"alternating", FormatBuilder(twoSymbols).Symbol(3, "1,-5").LsbFirst().Field(2, 8).Param().Build(), 1,
         "03 00"},
        // A repeat of a one-digit field has one digit, here at position 1: a 1 becomes 1.
        {"alternating second field",
         FormatBuilder(twoSymbols)
             .Symbol(3, "1,-5")
             .LsbFirst()
             .Field(2, 1)
             .Param()
             .Field(3, 8)
             .SameAsPart(2)
             .Build(),
         1, "03 01"},
    };
    for (const Case& c : cases) {
        const Result r = Compile(c.Format, {Entry({c.Value})});
        ASSERT_TRUE(r.Ok) << c.Name;
        EXPECT_EQ(Hex(r.Codes), c.Codes) << c.Name;
    }
}

TEST(KeyCodeDataTest, GapBytesFollowTheDataAndShrinkAsTheDataTakesLonger) {
    const FormatTree format = PulseDistance("PID0902").Build();
    const Result r = Compile(format, {Entry({0x00}), Entry({0xFF}), Entry({0x0F})});
    ASSERT_TRUE(r.Ok);
    // Three keys of 4 bytes each.
    ASSERT_EQ(r.Codes.size(), 3U * 4U); // a data byte, then 3 gap bytes, per key
    EXPECT_EQ(r.Codes[0], 0x00);
    EXPECT_EQ(r.Codes[4], 0xFF);
    EXPECT_EQ(r.Codes[8], 0x0F);
    // Each 1 takes 1000 us more, 3000 ticks less gap.
    EXPECT_EQ(GapTicks(r.Codes, 1) - GapTicks(r.Codes, 5), 8 * 3000);
    EXPECT_EQ(GapTicks(r.Codes, 1) - GapTicks(r.Codes, 9), 4 * 3000);

    // The gap beyond the gap base: 100 ms less leader (13500), eight zeros
    // (8000) and the gap's mark (500).
    FormatTreeCopy copy(format);
    Bytes table;
    int gapBase = 0;
    int symbols = 0;
    // A negative return means failure; gapBase receives the part of the gap the table itself
    // covers, which the code bytes leave out.
    ASSERT_GE(CompileFormatTable(copy, ChipSpaceCorrection, ChipMarkCorrection, table, gapBase, symbols), 0);
    // For 0x00: 100000 - 13500 - 8000 - 500 = 78000 us less gapBase, times 3 ticks.
    EXPECT_EQ(GapTicks(r.Codes, 1), 3 * (100000 - 13500 - 8000 - 500 - gapBase));
}

TEST(KeyCodeDataTest, LinkedFramesRepeatTheirDataWithoutGaps) {
    const FormatTree format = PulseDistance("PID0903").Frame(2).Period(100000).SameAsFrame(1).Build();
    const Result r = Compile(format, {Entry({0x5A})});
    ASSERT_TRUE(r.Ok);
    // Two data bytes and one 3-byte gap: the linked second frame repeats 5A and adds no gap of its
    // own.
    ASSERT_EQ(r.Codes.size(), 5U);
    EXPECT_EQ(Hex(r.Codes, 0, 2), "5A 5A");
}

TEST(KeyCodeDataTest, RefusesWhatTheImageCannotHold) {
    FormatBuilder elevenGaps = PulseDistance("PID0904");
    // The base frame plus ten added frames give eleven gap parts, one too many; the nine added
    // below give ten, which still fit.
    for (int i = 0; i < 10; ++i)
        elevenGaps.Frame(10 + i).Period(100000).Fixed(1, "9000,-4500").Field(2, 8).Param().Fixed(3, "500,-x");
    EXPECT_FALSE(Compile(elevenGaps.Build(), {Entry({1})}).Ok);

    FormatBuilder tenGaps = PulseDistance("PID0905");
    for (int i = 0; i < 9; ++i)
        tenGaps.Frame(10 + i).Period(100000).Fixed(1, "9000,-4500").Field(2, 8).Param().Fixed(3, "500,-x");
    EXPECT_TRUE(Compile(tenGaps.Build(), {Entry({1})}).Ok);

    // Three symbols cannot be compiled; no entry, no format.
    const FormatTree three = FormatBuilder(PulseDistance("PID0906")).Symbol(2, "1,-5").Build();
    EXPECT_FALSE(Compile(three, {Entry({1})}).Ok);
    EXPECT_FALSE(Compile(PulseDistance("PID0907").Build(), {}).Ok);
    ScopedProtocolTable table({PulseDistance("PID0908").Build()});
    CodeDataWork work;
    Bytes t;
    Bytes codes{1, 2};
    // Index 1 lies outside a one-format table; the call fails and clears codes, which held two
    // bytes.
    EXPECT_FALSE(CompileFormatAndCodes(1, std::vector{Entry({1})}, t, codes, work));
    EXPECT_TRUE(codes.empty());
    // 8 fields of 8 bytes give 64 code bytes, the most accepted.
    EXPECT_TRUE(Compile(WideFields(8), {Entry({1})}).Ok); // 64 code bytes
}

struct PacketCase {
    const char* Name;
    FormatTree Format;
    std::uint8_t CodeOnly;
    std::size_t TableLength; // t, with the length byte
    std::size_t CodeLength;  // n
    std::uint8_t LengthByte; // the table's first byte
};

TEST(SingleKeyPacketTest, HeaderAndPayloadOfFullAndCodeOnlyPackets) {
    const FormatTree pid0119 =
        FormatBuilder().Pid("pid0119").Unit(500).Symbols({"1,-1", "1,-3"}).Frame(1).Build();
    // Four 8-digit fields without a gap: a 40-byte table and 4 code bytes.
    const FormatTree forty = FormatBuilder()
                                 .Pid("PID0910")
                                 .Carrier(38000)
                                 .Unit(560)
                                 .Symbols({"1,-1", "1,-3"})
                                 .LsbFirst()
                                 .Frame(1)
                                 .Fixed(1, "9000,-4500")
                                 .Field(2, 8)
                                 .Param()
                                 .Field(3, 8)
                                 .InverseOfPart(2)
                                 .Field(4, 8)
                                 .Param()
                                 .Field(5, 8)
                                 .InverseOfPart(4)
                                 .Fixed(6, "560,-40000")
                                 .Build();
    const PacketCase cases[] = {
        {"forty-byte table", forty, 0, 41, 4, 39},
        {"code only", forty, 1, 41, 4, 39},
        {"PID0119", pid0119, 0, 90, 16, 0x59}, // the fixed block counts its length byte,
    };
    for (const PacketCase& c : cases) {
        ScopedProtocolTable table({c.Format});
        CodeDataWork work;
        SingleKey key;
        key.FormatIndex = 0;
        key.Params = {0x12, 0x34};
        key.CodeOnly = c.CodeOnly;
        ASSERT_TRUE(MakeSingleKeyPacket(key, work)) << c.Name;
        const Bytes& p = key.Packet;
        const std::size_t t = c.TableLength;
        const std::size_t n = c.CodeLength;
        // Code-only packets carry just the n code bytes; full packets add a 6-byte head, the t
        // table bytes and a 5-byte key table: 11 + t + n.
        const std::size_t payload = c.CodeOnly == 1 ? n : 11 + t + n;
        ASSERT_EQ(p.size(), 8 + payload) << c.Name;
        EXPECT_EQ(Hex(p, 0, 3), c.CodeOnly == 1 ? "AA F2 FF" : "AA F1 FF") << c.Name;
        EXPECT_EQ(p[3] | (p[4] << 8), static_cast<int>(payload)) << c.Name;
        EXPECT_EQ(p[5], 2) << c.Name;
        // The word at byte 6 is 11 + t, the code offset within the payload, in both packet kinds.
        EXPECT_EQ(p[6] | (p[7] << 8), static_cast<int>(11 + t)) << c.Name;
        if (c.CodeOnly == 0) {
            const Bytes head{1, static_cast<std::uint8_t>(6 + t), 0, 1, 6, 0};
            EXPECT_EQ(Hex(p, 8, 14), Hex(head)) << c.Name;
            // The table's first byte is 39 for the 41-byte table but 89 for PID0119's 90 bytes.
            EXPECT_EQ(p[8 + 6], c.LengthByte) << c.Name;
            const Bytes keyTable{1, static_cast<std::uint8_t>(9 + t), 0, 1, static_cast<std::uint8_t>(n)};
            EXPECT_EQ(Hex(p, 8 + 6 + t, 8 + 11 + t), Hex(keyTable)) << c.Name;
        }
    }
    // The worked numbers: N = 56, code offset 52, 64 bytes in all.
    ScopedProtocolTable table({forty});
    CodeDataWork work;
    SingleKey key;
    key.FormatIndex = 0;
    key.Params = {0x12, 0x34};
    ASSERT_TRUE(MakeSingleKeyPacket(key, work));
    // 0x38 = 56 = 11 + 41 + 4 and 0x34 = 52 = 11 + 41.
    EXPECT_EQ(Hex(key.Packet, 0, 8), "AA F1 FF 38 00 02 34 00");
    // The codes start at 8 + 52 = 60: 0x12, its inverse ED, 0x34, its inverse CB.
    EXPECT_EQ(Hex(key.Packet, 60, 64), "12 ED 34 CB");
}

TEST(SingleKeyPacketTest, FailureEmptiesThePacket) {
    ScopedProtocolTable table({FormatBuilder(PulseDistance("PID0911")).Symbol(2, "1,-5").Build()});
    CodeDataWork work;
    // Index 0 fails on the three-symbol format and -1 and 1 lie outside the table; each failure
    // must empty a packet that held bytes.
    for (const std::int32_t index : {-1, 0, 1}) {
        SingleKey key;
        key.FormatIndex = index;
        key.Packet = {1, 2, 3};
        EXPECT_FALSE(MakeSingleKeyPacket(key, work)) << index;
        EXPECT_TRUE(key.Packet.empty()) << index;
    }
}

} // namespace
