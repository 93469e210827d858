#include "image/ChipFormatTable.h"

#include "data/ProtocolLibrary.h"
#include "support/FormatBuilder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

using testsupport::FormatBuilder;
using Bytes = std::vector<std::uint8_t>;

std::string Hex(const std::uint8_t* data, std::size_t size) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        if (i > 0)
            out += ' ';
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

std::string Hex(const Bytes& bytes) {
    return Hex(bytes.data(), bytes.size());
}

struct Compiled {
    int Result = 0;
    Bytes Table;
    int GapBase = -1;
    int SymbolCount = -1;

    // Table bytes [from, to) as hexadecimal text.
    std::string Range(std::size_t from, std::size_t to) const { return Hex(Table.data() + from, to - from); }
    std::string OpList() const { return Range(Table.at(9), Table.size() - 1); }
    // Compact layout: the literal timings lie between byte 10 and the op list.
    std::string CompactLiteralTimings() const { return Range(Table.at(10), Table.at(9)); }
};

Compiled Compile(const FormatTree& format) {
    Compiled c;
    const FormatTreeCopy copy(format);
    c.Result =
        CompileFormatTable(copy, ChipSpaceCorrection, ChipMarkCorrection, c.Table, c.GapBase, c.SymbolCount);
    return c;
}

// NEC-like symbols in a compact table; the frame is added by the caller.
FormatBuilder Compact(std::uint32_t carrier = 38000) {
    return FormatBuilder().Carrier(carrier).Unit(564).Symbols({"1,-1", "1,-3"});
}

const LibraryFileContent& DefaultLibrary() {
    static const LibraryFileContent library = [] {
        LibraryFileContent content;
        const auto result =
            ReadProtocolLibraryFile(testsupport::BuiltAppDir() + "data/sys02.lib", true, content);
        EXPECT_EQ(result, LibLoaded);
        return content;
    }();
    return library;
}

const FormatTree& DefaultFormat(std::string_view pid) {
    for (const StoredFormat& format : DefaultLibrary().Formats)
        if (format.Tree.RootRecord()->ProtocolId() == pid)
            return format.Tree;
    throw std::runtime_error("no format " + std::string(pid));
}

// The tables below were worked out by hand from the formats' sources: header,
// timings (marks 3d - 52 ticks, spaces 3d - 90 or 3d - 33 ticks, both stored
// negated), op list and the 8-bit sum.
TEST(ChipFormatTableTest, GoldenTablesOfDefaultFormats) {
    struct Golden {
        std::string pid;
        std::string table;
        int result;
        int gapBase;
    };
    const std::vector<Golden> goldens = {
        // NEC: compact; literals leader, gap entry (564, -1692) and the ditto leader;
        // the repeat frame starts at op 7 after 4 code bytes; two gap groups.
        {"PID0295",
         "00 22 ED D3 01 0A 07 0A 04 26 17 02 02 "
         "98 F9 BE F9 00 98 F9 86 EC 00 "
         "74 96 7A CB 00 98 F9 86 EC 00 74 96 EA E5 00 "
         "00 C7 C7 C7 C7 01 40 02 01 41 5A",
         15, 1662},
        // RC5: symbol 1 starts with a space, so the general layout with an empty
        // mark before it; no literal; the one frame repeats from op 0.
        {"PID0043",
         "00 13 EB CF 01 05 00 05 00 1C 0F 10 0F 10 15 22 "
         "C9 F5 EF F5 00 00 00 EF F5 00 C9 F5 "
         "C0 C1 C4 C5 40 F7",
         0, 0},
        // Sony 12: compact; the leader is literal 0; a bare "-x" gap sets no gap base.
        {"PID0070",
         "00 12 EE D5 01 04 00 04 00 1C 17 02 02 "
         "2C F9 52 F9 00 24 F2 52 F9 00 "
         "14 E4 52 F9 00 "
         "00 C6 C4 40 F3",
         5, 0},
    };
    for (const Golden& g : goldens) {
        SCOPED_TRACE(g.pid);
        const Compiled c = Compile(DefaultFormat(g.pid));
        EXPECT_EQ(c.Result, g.result);
        EXPECT_EQ(Hex(c.Table), g.table);
        EXPECT_EQ(c.GapBase, g.gapBase);
        EXPECT_EQ(c.SymbolCount, 2);
    }
}

// Formats of the default library that the compiler refuses, with the reason.
// None is refused at present: every format fits the table's limits.
const std::map<std::string, FormatTableResult>& RefusedDefaultFormats() {
    static const std::map<std::string, FormatTableResult> refused = {};
    return refused;
}

// Every format compiles to a table the chip can walk, or is refused for the
// reason listed above. A table must carry its own sum, keep its op list inside
// it, and play only literals it holds.
TEST(ChipFormatTableTest, EveryDefaultFormatCompilesOrIsRefusedForItsReason) {
    ASSERT_FALSE(DefaultLibrary().Formats.empty());
    for (const StoredFormat& format : DefaultLibrary().Formats) {
        const std::string pid = format.Tree.RootRecord()->ProtocolId();
        SCOPED_TRACE(pid);
        const Compiled c = Compile(format.Tree);
        const auto refused = RefusedDefaultFormats().find(pid);
        if (refused != RefusedDefaultFormats().end()) {
            EXPECT_EQ(c.Result, refused->second);
            EXPECT_TRUE(c.Table.empty());
            continue;
        }
        ASSERT_GE(c.Result, 0);
        const Bytes& t = c.Table;
        ASSERT_LE(t.size(), 256u);
        std::uint8_t sum = 0;
        for (std::size_t i = 0; i + 1 < t.size(); ++i)
            sum = static_cast<std::uint8_t>(sum + t[i]);
        EXPECT_EQ(t.back(), sum);
        EXPECT_EQ(t[9] + t[5] + 1u, t.size()) << "op list runs to the sum";
        const bool compact = (t[1] & 15) == 2;
        const int literalCount = compact ? -1 : t[10] - t[12]; // offset bytes of the literals
        for (std::size_t i = t[9]; i + 1 < t.size(); ++i) {
            if (t[i] < 0x20 && literalCount >= 0) {
                EXPECT_LT(t[i], literalCount) << "op " << i;
            }
        }
    }
}

// Bytes 2 and 3 from the carrier: (7 - P) and (7 - 2P) modulo 256 with P the
// period in microseconds. Up to 1000 Hz counts as no carrier; a period the
// remote cannot replay is refused.
TEST(ChipFormatTableTest, CarrierBytes) {
    struct Case {
        std::uint32_t hz;
        int result; // 0: compiles
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {38000, 0, "ED D3"},
        {36000, 0, "EB CF"},
        {0, 0, "00 00"},
        {1, 0, "00 00"},
        {1000, 0, "00 00"},
        {3817, 0, "01 FB"}, // P = 262
        {125000, 0, "FF F7"},
        {3800, TableCarrierOutOfRange, ""}, // P = 263
        {1001, TableCarrierOutOfRange, ""},
        {150000, TableCarrierOutOfRange, ""}, // P = 7
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.hz);
        const Compiled c = Compile(Compact(k.hz).Frame(1).Field(1, 8).Build());
        if (k.result != 0) {
            EXPECT_EQ(c.Result, k.result);
            EXPECT_TRUE(c.Table.empty());
            continue;
        }
        ASSERT_GE(c.Result, 0);
        EXPECT_EQ(c.Range(2, 4), k.bytes);
    }
}

// Timing entries of one literal in a compact table.
TEST(ChipFormatTableTest, LiteralTimingEntries) {
    struct Case {
        std::uint32_t carrier;
        std::string timing;
        std::string entries;
    };
    const std::vector<Case> cases = {
        {38000, "560,-1690", "A4 F9 8C EC 00"},  // 1628 and 4980 ticks
        {38000, "560,-400", "A4 F9 71 FB 00"},   // 1200 ticks less 33: 1167
        {38000, "560,-30000", "A4 F9 CA A0 01"}, // 89910 ticks: bits 16 to 23 in the third byte
        {38000, "1,-1690", "FD FF 8C EC 00"},    // a mark never falls below 3 ticks
        {0, "50,-20", "9E FF 45 FF 00"},         // 98 + 187 ticks reach 285
        {38000, "50,-20", "9E FF E3 FE 00"},     // with a carrier every space is at least 285
        {0, "560,-20", "A4 F9 E5 FF 00"},        // the mark already reaches 285: 27 ticks
        {0, "560,-20,-20", "A4 F9 E5 FF 00 E5 FF 00"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.timing);
        const Compiled c = Compile(Compact(k.carrier).Frame(1).Fixed(1, k.timing).Field(2, 8).Build());
        ASSERT_GE(c.Result, 0);
        EXPECT_EQ(c.Result, static_cast<int>(c.Table.at(9) - c.Table.at(10)));
        EXPECT_EQ(c.CompactLiteralTimings(), k.entries);
    }
}

// The mark floor of a space without carrier starts again at 0 for the literals:
// a short symbol mark does not lengthen the first literal space.
TEST(ChipFormatTableTest, LastMarkStartsAgainForTheLiterals) {
    const FormatTree format = FormatBuilder()
                                  .Unit(1)
                                  .Symbols({"-20,560", "-20,1000"})
                                  .Frame(1)
                                  .Fixed(1, "-20,560")
                                  .Field(2, 4)
                                  .Build();
    const Compiled c = Compile(format);
    ASSERT_GE(c.Result, 0);
    EXPECT_EQ(c.Table[1] & 15, 3); // spaces first: general layout
    // Symbols: empty mark, 285 - 0 ticks, the mark; then 285 - 1628 < 27 so 27 ticks.
    const std::size_t symbols = c.Table[13];
    EXPECT_EQ(c.Range(symbols, symbols + 14), "00 00 E3 FE 00 A4 F9 00 00 E5 FF 00 7C F4");
    const std::size_t literal = c.Table[15];
    EXPECT_EQ(c.Range(literal, literal + 7), "00 00 E3 FE 00 A4 F9");
}

TEST(ChipFormatTableTest, SymbolListsDecideTheSymbolCount) {
    struct Case {
        std::vector<std::string_view> lists;
        int result; // 0: compiles
        int symbolCount;
        int bitsPerSymbol;
    };
    const std::vector<Case> cases = {
        {{"1,-1"}, TableTooFewSymbols, 1, 0},
        {{"", "1,-1"}, TableTooFewSymbols, 0, 0},
        {{"1,-1", "1,-3", "1,-5"}, TableThreeSymbols, -1, 0},
        {{"1,-1", "1,-3", "", "1,-7"}, 0, 4, 2}, // alternating: list 3 stands in list 2 too
        {{"1,-1", "1,-3", "1,-5", "1,-7"}, 0, 4, 2},
        {{"1,-1", "1,-2", "1,-3", "1,-4", "1,-5"}, 0, 5, 3},
        {{"1,-1", "1,-2", "1,-3", "1,-4", "1,-5", "1,-6", "1,-7", "1,-8"}, 0, 8, 3},
        {{"1,-1", "1,-2", "1,-3", "1,-4", "1,-5", "1,-6", "1,-7", "1,-8", "1,-9"}, 0, 9, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.lists.size() << " lists, expecting " << k.symbolCount);
        FormatBuilder b = FormatBuilder().Carrier(38000).Unit(100);
        for (std::size_t i = 0; i < k.lists.size(); ++i)
            b.Symbol(static_cast<int>(i), k.lists[i]);
        const Compiled c = Compile(b.Frame(1).Field(1, 4).Build());
        if (k.result != 0) {
            EXPECT_EQ(c.Result, k.result);
            EXPECT_TRUE(c.Table.empty());
            continue;
        }
        ASSERT_GE(c.Result, 0);
        EXPECT_EQ(c.SymbolCount, k.symbolCount);
        EXPECT_EQ(c.Table[4], k.bitsPerSymbol);
    }
}

// The timing class (low nibble of byte 1) chooses the layout.
TEST(ChipFormatTableTest, TimingClass) {
    struct Case {
        std::string name;
        std::vector<std::string_view> symbols;
        std::vector<std::string> literals;
        int timingClass;
    };
    const std::vector<Case> cases = {
        {"equal pairs", {"1,-1", "1,-3"}, {"900,-450", "560,-560"}, 2},
        {"no literal", {"1,-1", "1,-3"}, {}, 2},
        {"one-duration symbol", {"1", "-1"}, {"900,-450"}, 1},
        {"five durations", {"1,-1,1,-1,1", "1,-3"}, {}, 3},
        {"the last symbol that sets a class decides", {"1,-1,1,-1,1", "-1"}, {}, 1},
        {"unequal symbols", {"1,-1", "1,-1,1"}, {}, 3},
        {"unequal literals", {"1,-1", "1,-3"}, {"900,-450", "560"}, 3},
        {"literal space first", {"1,-1", "1,-3"}, {"-450,900"}, 3},
        {"symbol space first", {"-1,1", "1,-1"}, {}, 3},
        {"one-duration literals alone", {"1,-1", "1,-3"}, {"900", "450"}, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        FormatBuilder b = FormatBuilder().Carrier(38000).Unit(100);
        for (std::size_t i = 0; i < k.symbols.size(); ++i)
            b.Symbol(static_cast<int>(i), k.symbols[i]);
        b.Frame(1).Field(1, 4);
        std::uint32_t id = 2;
        for (const std::string& literal : k.literals)
            b.Fixed(id++, literal);
        const Compiled c = Compile(b.Build());
        ASSERT_GE(c.Result, 0);
        EXPECT_EQ(c.Table[1] & 15, k.timingClass);
    }
}

// A general layout worked out by hand: an odd number of symbols and of literals
// (single nibbles in a last byte), offset bytes moved behind the nibbles.
TEST(ChipFormatTableTest, GeneralLayoutOffsetsAndNibbles) {
    const FormatTree format = FormatBuilder()
                                  .Carrier(38000)
                                  .Unit(100)
                                  .Symbols({"1", "-1", "2,-2,2"})
                                  .Symbol(3, "3")
                                  .Frame(1)
                                  .Fixed(1, "900,-450")
                                  .Field(2, 3)
                                  .Fixed(3, "500")
                                  .Fixed(4, "900,-450")
                                  .Fixed(5, "-300")
                                  .Build();
    const Compiled c = Compile(format);
    ASSERT_EQ(c.Result, 12); // literal timings: (900,-450), (500), (empty mark, -300)
    // Header: class 1, 4 symbols of 2 bits, op list of 5 bytes at 0x34; symbol
    // nibbles at 20, literal nibbles at 22, literal offset bytes from 17.
    EXPECT_EQ(c.Range(0, 13), "00 01 ED D3 02 05 00 00 00 34 14 16 11");
    // Offset bytes: symbols at 24, 26, 31, 38; literals at 40, 45, 47.
    EXPECT_EQ(c.Range(13, 20), "18 1A 1F 26 28 2D 2F");
    // Nibbles: symbols 1,1 and 3,1; literals 2,1 and 1.
    EXPECT_EQ(c.Range(20, 24), "11 13 12 01");
    EXPECT_EQ(c.Range(24, 40), "08 FF "                // 100 us mark: 248 ticks
                               "00 00 E3 FE 00 "       // empty mark, 100 us space: 285
                               "DC FD C9 FD 00 DC FD " // 200 us marks, 200 us space: 567 ticks
                               "B0 FC");               // 300 us mark
    EXPECT_EQ(c.Range(40, 52), "A8 F5 14 FB 00 58 FA 00 00 9D FC 00");
    EXPECT_EQ(c.OpList(), "00 C2 01 00 02");
}

// Bytes 6 to 8 mark the repeated frames in the op list and the code data before them.
TEST(ChipFormatTableTest, RepeatedFrameOffsets) {
    struct Case {
        std::string name;
        FormatTree format;
        std::string bytes6to8;
    };
    const std::vector<Case> cases = {
        {"no repeat frame", Compact().Frame(1).Fixed(1, "9000,-4500").Field(2, 8).Build(), "00 00 00"},
        {"repeat frame after two data parts",
         Compact()
             .Frame(1)
             .Fixed(1, "9000,-4500")
             .Field(2, 8)
             .Field(3, 4)
             .Frame(2)
             .Repeat()
             .Fixed(4, "9000,-2250")
             .Field(5, 8)
             .Build(),
         "03 05 02"},
        {"enumerated and 4-symbol data count bytes",
         FormatBuilder()
             .Carrier(38000)
             .Unit(100)
             .Symbols({"1,-1", "1,-2", "1,-3", "1,-4"})
             .Frame(1)
             .Field(1, 5)
             .Field(2, 3)
             .Kind(4)
             .Frame(2)
             .Repeat()
             .Field(3, 2)
             .Build(),
         "02 03 02"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Compiled c = Compile(k.format);
        ASSERT_GE(c.Result, 0);
        EXPECT_EQ(c.Range(6, 9), k.bytes6to8);
    }
}

// A gap part: its mark with a base space becomes a gap entry, the code data
// holds the rest; the gap base is that space less 30 microseconds.
TEST(ChipFormatTableTest, GapEntryAndGapBase) {
    struct Case {
        std::string timing;
        int gapBase;
    };
    const std::vector<Case> cases = {
        {"50,-x", 970},  {"51,-x", 480},  {"100,-x", 970},  {"101,-x", 475},
        {"200,-x", 970}, {"201,-x", 573}, {"564,-x", 1662}, {"-x", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.timing);
        const Compiled c = Compile(Compact().Frame(1).Field(1, 8).Fixed(2, k.timing).Build());
        ASSERT_GE(c.Result, 0);
        EXPECT_EQ(c.GapBase, k.gapBase);
        EXPECT_EQ(c.Table[1] >> 4, 1);
        EXPECT_EQ(c.OpList(), k.timing == "-x" ? "C7 40" : "C7 00 40");
    }

    // A literal of two values that begins with the mark serves as the gap entry.
    const Compiled reused =
        Compile(Compact().Frame(1).Fixed(1, "564,-1000").Field(2, 8).Fixed(3, "9000,-4500,564,-x").Build());
    ASSERT_GE(reused.Result, 0);
    EXPECT_EQ(reused.GapBase, 970);
    EXPECT_EQ(reused.OpList(), "00 C7 01 00 40");
}

// A gap part in a frame and again in a same-as copy of it: one gap entry, one
// group, op 0x40 in both places, whichever of the two comes first.
TEST(ChipFormatTableTest, GapInASameAsCopy) {
    const FormatTree copyAfter = Compact()
                                     .Frame(1)
                                     .Fixed(1, "9000,-4500")
                                     .Field(2, 8)
                                     .Fixed(3, "564,-x")
                                     .Frame(2)
                                     .Repeat()
                                     .SameAsFrame(1)
                                     .Build();
    const FormatTree copyFirst = Compact()
                                     .Frame(1)
                                     .SameAsFrame(2)
                                     .Frame(2)
                                     .Repeat()
                                     .Fixed(1, "9000,-4500")
                                     .Field(2, 8)
                                     .Fixed(3, "564,-x")
                                     .Build();
    for (const FormatTree* format : {&copyAfter, &copyFirst}) {
        const Compiled c = Compile(*format);
        ASSERT_GE(c.Result, 0);
        EXPECT_EQ(c.OpList(), "00 C7 01 40 00 C7 01 40");
        EXPECT_EQ(c.Table[1] >> 4, 1);
        EXPECT_EQ(c.GapBase, 1662);
        EXPECT_EQ(c.CompactLiteralTimings(), "BC 96 9E CB 00 98 F9 86 EC 00");
    }
}

TEST(ChipFormatTableTest, VariantsAndEnumeratedParts) {
    // RC6: the trailer's two alternatives are literals 0 and 1, played by op 0x25.
    const Compiled rc6 = Compile(DefaultFormat("PID0176"));
    ASSERT_GE(rc6.Result, 0);
    EXPECT_EQ(rc6.Table[0], 2);
    EXPECT_EQ(rc6.OpList(), "02 C0 C2 25 C7 C7 40");

    struct Case {
        int symbols;
        int digits;
        int variantCount;
    };
    for (const Case k : {Case{2, 3, 8}, Case{4, 3, 64}, Case{16, 2, 0}, Case{2, 32, 0}}) {
        SCOPED_TRACE(testing::Message() << k.symbols << " symbols, " << k.digits << " digits");
        FormatBuilder b = FormatBuilder().Carrier(38000).Unit(100);
        for (int i = 0; i < k.symbols; ++i)
            b.Symbol(i, "1,-" + std::to_string(i + 1));
        const Compiled c = Compile(b.Frame(1).Field(1, 8).Field(2, k.digits).Kind(4).Build());
        ASSERT_GE(c.Result, 0);
        EXPECT_EQ(c.Table[0], k.variantCount);
        EXPECT_EQ(c.Table[c.Table[9] + 1], 0xE0 + k.digits - 1);
    }
}

// Linked parts play the part they name; a digit range gives the width.
TEST(ChipFormatTableTest, LinkedPartsAndFrames) {
    const FormatTree format = Compact()
                                  .Frame(1)
                                  .Fixed(1, "9000,-4500")
                                  .Field(2, 8)
                                  .Field(3, 8)
                                  .InverseOfPart(2)
                                  .Field(4, 8)
                                  .SameAsPart(2)
                                  .Range("0-2")
                                  .Frame(2)
                                  .InverseOfFrame(1)
                                  .Build();
    const Compiled c = Compile(format);
    ASSERT_GE(c.Result, 0);
    EXPECT_EQ(c.OpList(), "00 C7 C7 C2 00 C7 C7 C2");

    const Compiled broken = Compile(Compact().Frame(1).Field(1, 8).SameAsPart(9).Build());
    EXPECT_EQ(broken.Result, TableBrokenFormat);
    EXPECT_TRUE(broken.Table.empty());
    const Compiled brokenFrame = Compile(Compact().Frame(1).Field(1, 8).Frame(2).SameAsFrame(7).Build());
    EXPECT_EQ(brokenFrame.Result, TableBrokenFormat);
}

FormatTree WithLiterals(int count, std::string_view timing) {
    FormatBuilder b = Compact().Frame(1).Field(1, 8);
    for (int i = 0; i < count; ++i)
        b.Fixed(static_cast<std::uint32_t>(i + 2), std::string(timing) + std::to_string(100 + i));
    return b.Build();
}

FormatTree WithDataParts(int count, int digits) {
    FormatBuilder b = Compact().Frame(1);
    for (int i = 0; i < count; ++i)
        b.Field(static_cast<std::uint32_t>(i + 1), digits);
    return b.Build();
}

// Sixteen symbols of 4 bits: every 32-digit part takes 16 code bytes.
FormatTree WithDataBeforeRepeat(int parts) {
    FormatBuilder b = FormatBuilder().Carrier(38000).Unit(100);
    for (int i = 0; i < 16; ++i)
        b.Symbol(i, "1,-" + std::to_string(i + 1));
    b.Frame(1);
    for (int i = 0; i < parts; ++i)
        b.Field(static_cast<std::uint32_t>(i + 1), 32);
    return b.Frame(2).Repeat().Field(99, 1).Build();
}

// Formats beyond the table's limits are refused and leave no table.
TEST(ChipFormatTableTest, FormatsBeyondTheLimitsAreRefused) {
    struct Case {
        std::string name;
        FormatTree format;
        bool fits;
    };
    const std::vector<Case> cases = {
        {"32 literals", WithLiterals(32, ""), true},
        {"33 literals", WithLiterals(33, ""), false},
        {"128 bytes of literal timings", WithLiterals(16, "600,-100,-"), true}, // 2 + 3 + 3 bytes each
        {"over 128 bytes of literal timings", WithLiterals(17, "600,-100,-"), false},
        // A timing text holds at most 30 characters, so no literal can exceed 15 durations.
        {"15 durations a literal", Compact().Frame(1).Fixed(1, "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1").Build(),
         true},
        {"32 digits", WithDataParts(1, 32), true},
        {"33 digits", WithDataParts(1, 33), false},
        {"0 digits", WithDataParts(1, 0), false},
        {"table of 256 bytes", WithDataParts(232, 1), true}, // 13 + 10 + 232 + 1
        {"table over 256 bytes", WithDataParts(233, 1), false},
        {"mark of 21862 us", Compact().Frame(1).Fixed(1, "21862,-100").Build(), true}, // 65534 ticks
        {"mark of 21863 us", Compact().Frame(1).Fixed(1, "21863,-100").Build(), false},
        {"space of 5.59 s", Compact().Frame(1).Fixed(1, "100,-5592435").Build(), true}, // 0xFFFFFF ticks
        {"space of 5.6 s", Compact().Frame(1).Fixed(1, "100,-5600000").Build(), false},
        {"240 bytes of code data before the repeat frame", WithDataBeforeRepeat(15), true},
        {"256 bytes of code data before the repeat frame", WithDataBeforeRepeat(16), false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Compiled c = Compile(k.format);
        if (k.fits) {
            EXPECT_GE(c.Result, 0);
            EXPECT_LE(c.Table.size(), 256u);
        } else {
            EXPECT_EQ(c.Result, TableBeyondLimits);
            EXPECT_TRUE(c.Table.empty());
        }
    }
}

TEST(ChipFormatTableTest, ApplyKeyParamsFillsParameterPartsInOrder) {
    FormatTree format = Compact()
                            .Frame(1)
                            .Fixed(1, "9000,-4500")
                            .Field(2, 8)
                            .Param()
                            .Value(-1)
                            .Field(3, 8)
                            .Value(-1) // data, not a parameter
                            .Field(4, 8)
                            .Param()
                            .Kind(4)
                            .Value(-1)
                            .Field(5, 8)
                            .Param()
                            .Kind(6)
                            .Value(-1)
                            .Field(6, 8)
                            .Param()
                            .InverseOfPart(2)
                            .Value(-1)
                            .Frame(2)
                            .Field(7, 8)
                            .Param()
                            .Value(-1)
                            .Field(8, 8)
                            .Param()
                            .Value(-1)
                            .Build();
    FormatTreeCopy copy(format);
    const std::vector<std::int64_t> values = {11, 22};
    ApplyKeyParams(copy, values);
    std::map<std::uint32_t, std::int64_t> byId;
    for (const FormatNode* node : copy.Nodes())
        if (const FormatPart* part = node->PartRecord())
            byId[part->Id()] = part->Value();
    const std::map<std::uint32_t, std::int64_t> expected = {{1, 0},  {2, 11}, {3, -1}, {4, -1},
                                                            {5, -1}, {6, -1}, {7, 22}, {8, -1}};
    EXPECT_EQ(byId, expected);
}

// The fixed block of "PID0119" and its code data for the worked examples of the
// default library (values 85, 11 and 3, 16), worked out by hand: each bit as the
// base-4 pair 1,3 (0111) or 2,0 (1000), inverted in bytes 8 to 14, and the first
// bit of the inverted second value as 3,0 (1100) or 0,3 (0011).
TEST(ChipFormatTableTest, Pid0119BlockAndCodeData) {
    std::vector<KeyParamEntry> params(2);
    params[0].Values = {85, 11};
    params[1].Values = {3, 16};
    Bytes table;
    Bytes codes = {1, 2, 3};
    MakePid0119Data("pid0119", params, table, codes);
    ASSERT_EQ(table.size(), 90u);
    EXPECT_EQ(table.front(), 0x59) << "the length byte covers the whole block";
    EXPECT_EQ(table.back(), 0x34) << "no sum follows the op list";
    EXPECT_EQ((table[2] & 15), 4);
    EXPECT_EQ(Hex(codes), "00 87 87 87 07 77 78 08 78 78 78 08 88 87 03 00 "
                          "00 77 88 88 08 88 88 07 88 77 77 07 77 77 0C 00");

    MakePid0119Data("PID0045", params, table, codes);
    EXPECT_EQ(table.size(), 90u);
    EXPECT_TRUE(codes.empty());

    struct Case {
        int width;
        std::int64_t value;
        std::int64_t field, inverse, inverseFirstBit;
    };
    for (const Case k :
         {Case{1, 1, 0x7, 0x8, 0xC}, Case{1, 0, 0x8, 0x7, 0x3}, Case{3, 5, 0x787, 0x878, 0xC78}}) {
        SCOPED_TRACE(testing::Message() << k.width << " bits of " << k.value);
        EXPECT_EQ(Pid0119Field(k.width, k.value), k.field);
        EXPECT_EQ(Pid0119FieldInverse(k.width, false, k.value), k.inverse);
        EXPECT_EQ(Pid0119FieldInverse(k.width, true, k.value), k.inverseFirstBit);
    }
}

} // namespace
