/*
 * Checks how ProtocolBlockCompiler turns a protocol format plus one page of key values into a byte
 * block and per-key bytes. Each test builds a FormatTree with FormatBuilder, mostly as a variant
 * of the format Simple returns, and installs it as entry 0 of the protocol table through
 * ScopedProtocolTable. CompileKeys then fills a one-page CodeSet, gathers protocols with
 * CollectClassicProtocols and calls PrepareProtocol on the first one. Results are compared as hex
 * strings over byte ranges of the block, over its trailing constant area and over each key's
 * bytes. Refused formats must leave the block and key bytes empty, and the default-library tests
 * run the same path over every loaded format.
 */
#include "image/ProtocolBlock.h"

#include "ImageFixtures.h"
#include "data/ProtocolLibrary.h"
#include "image/ClassicImage.h"
#include "support/DefaultCodeSets.h"
#include "support/ScopedProtocolTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using imagetest::Bytes;
using imagetest::Hex;
using testsupport::FormatBuilder;
using testsupport::ScopedProtocolTable;
using Values = std::vector<std::int64_t>;

// Result of one compilation: the refusal reason next to the prepared protocol, whose Block and key
// bytes the tests read. KeyBytes renders one key's bytes as hex, the form every expectation below
// is written in.
struct Compiled {
    BlockRefusal Refusal = BlockRefusal::None;
    BlockProtocol Protocol;
    const Bytes& Block() const { return Protocol.Block; }
    std::string KeyBytes(std::size_t key) const { return Hex(Protocol.Keys.at(key).Bytes); }
};

// Compiles the protocol at `formatIndex` of the protocol table for one page
// whose keys hold these values, as the image builder gathers them.
Compiled CompileKeys(int formatIndex, const std::vector<Values>& keys) {
    // One page with as many keys as there are value lists. Each key gets the same format index,
    // and its values are copied to the start of Params, so each list must fit in Params.
    CodeSet info = imagetest::Pages(1, static_cast<int>(keys.size()));
    for (std::size_t k = 0; k < keys.size(); ++k) {
        ColumnCode& key = info.Keys[0][k];
        key.FormatIndex = formatIndex;
        std::copy(keys[k].begin(), keys[k].end(), key.Params.begin());
    }
    // The test keeps only protocols.at(0), the protocol gathered for this page's format.
    std::vector<BlockProtocol> protocols = CollectClassicProtocols(info);
    Compiled compiled;
    compiled.Protocol = protocols.at(0);
    // PrepareProtocol fills compiled.Protocol in place and returns the refusal. The entry in
    // protocols is a separate copy and is not touched.
    compiled.Refusal = ProtocolBlockCompiler().PrepareProtocol(compiled.Protocol);
    return compiled;
}

// The default keys are a single key holding 0x5A. The scoped table stays installed only until this
// function returns, so everything a test checks must already be in the returned Compiled.
Compiled CompileFormat(const FormatTree& format, const std::vector<Values>& keys = {{0x5A}}) {
    ScopedProtocolTable table({format});
    return CompileKeys(0, keys);
}

// Base format for most cases. Variants copy it into a new FormatBuilder before changing one
// setting, so Simple itself is never altered.
FormatBuilder Simple() {
    return imagetest::ShortPulseDistance("PID0903");
}

// Each case compiles one variant with the default key and compares block bytes from From up to,
// but not including, To. By these cases, byte 2 carries the carrier code, and from byte 6 the
// symbols' timing words follow as little-endian 16-bit counts.
TEST(ProtocolBlockTest, HeaderEdgeCases) {
    struct Case {
        const char* Name;
        FormatTree Format;
        std::size_t From, To; // block bytes checked
        const char* Expected;
    };
    // Timing words count 6 us units: 560 us gives 93 = 0x5D, written 5D 00, and the carrier-less
    // pair (12,-978) gives 2 and 163 = 0xA3. In the 6 to 18 ranges, symbol 0's two words sit at
    // bytes 6 to 9 and symbol 1's at 14 to 17, with four zero bytes between them.
    const Case cases[] = {
        {"carrier 38 kHz", Simple().Build(), 2, 3, "34"},
        {"no carrier: 33,623 Hz", FormatBuilder(Simple()).Carrier(0).Build(), 2, 3, "3A"},
        {"1000 Hz counts as no carrier", FormatBuilder(Simple()).Carrier(1000).Build(), 2, 3, "3A"},
        {"lowest carrier", FormatBuilder(Simple()).Carrier(7800).Build(), 2, 3, "FF"},
        {"560 us symbols: 93 units", Simple().Build(), 6, 10, "5D 00 5D 00"},
        {"time unit scales the words",
         FormatBuilder(Simple()).Unit(2).Symbols({"280,-280", "280,-845"}).Build(), 6, 18,
         "5D 00 5D 00 00 00 00 00 5D 00 1A 01"},
        {"marks of 6 us or less get the low byte 1",
         FormatBuilder(Simple()).Symbols({"3,-560", "6,-1690"}).Build(), 6, 16,
         "01 00 5D 00 00 00 00 00 01 00"},
        {"a zero low byte becomes 1", FormatBuilder(Simple()).Symbols({"1536,-560", "560,-1690"}).Build(), 6,
         8, "01 01"},
        {"carrier-less (500,-500) becomes (12,-978)",
         FormatBuilder(Simple()).Carrier(0).Symbols({"500,-500", "500,-1500"}).Build(), 6, 18,
         "02 00 A3 00 00 00 00 00 02 00 4A 01"},
        {"no frame repeats: bytes 3 to 5 are 0, N, N", Simple().Build(), 1, 6, "00 34 00 03 03"},
        {"a frame repeating alone", FormatBuilder(Simple()).Repeat().Build(), 1, 6, "10 34 01 03 03"},
        {"a leader frame, then a repeat frame",
         FormatBuilder(Simple()).Frame(2).Period(100000).Repeat().Fixed(4, "9000,-2250,560,-x").Build(), 1, 6,
         "20 34 04 05 03"},
        {"a plain frame after a repeat frame",
         FormatBuilder(Simple()).Repeat().Frame(2).Fixed(4, "9000,-2250").Build(), 1, 6, "90 34 01 03 03"},
        {"space-first symbols", FormatBuilder(Simple()).Symbols({"560,-560", "-560,560"}).Build(), 1, 2,
         "01"},
        {"symbol 0 space-first is swapped into words 4 to 7",
         FormatBuilder(Simple()).Symbols({"-560,560", "560,-1690"}).Build(), 6, 18,
         "5D 00 1A 01 00 00 00 00 5D 00 5D 00"},
        {"one-value symbols", FormatBuilder(Simple()).Symbols({"-500", "500"}).Build(), 1, 2, "02"},
        {"a four-value symbol and a two-value one",
         FormatBuilder(Simple()).Symbols({"100,-200,100,-300", "100,-400"}).Build(), 1, 2, "08"},
        {"four symbols",
         FormatBuilder(Simple()).Symbols({"100,-100", "100,-200", "100,-300", "100,-400"}).Build(), 1, 2,
         "05"},
    };
    // ASSERT_EQ returns from the whole test, so one refused case leaves the later cases unchecked.
    for (const Case& c : cases) {
        const Compiled compiled = CompileFormat(c.Format);
        ASSERT_EQ(compiled.Refusal, BlockRefusal::None)
            << c.Name << ": " << BlockRefusalText(compiled.Refusal);
        EXPECT_EQ(Hex(compiled.Block(), c.From, c.To), c.Expected) << c.Name;
        // Byte 0 must hold the block's total length. Being a single byte, it bounds the length at
        // 255.
        EXPECT_EQ(compiled.Block().at(0), compiled.Block().size()) << c.Name;
    }
}

// The ops begin at byte 23. In every block shown, byte 22 equals the number of ops that follow,
// and the pair table comes right after the ops. Each pair takes five bytes: a little-endian mark
// word, a little-endian space word and a flag byte. For example, 1500 = 0x05DC is written DC 05,
// and the fill pair ends with 16666 = 0x411A, written 1A 41.
TEST(ProtocolBlockTest, FixedPartsBecomePairsAndFillsUseTheFramePeriod) {
    const Compiled compiled = CompileFormat(Simple().Build());
    ASSERT_EQ(compiled.Refusal, BlockRefusal::None);
    // Ops: pair 0, a key chunk of 8 digits, pair 1 filling up to the period.
    EXPECT_EQ(Hex(compiled.Block(), 22, 26), "03 00 87 41");
    // 9000/6 = 1500, 4500/6 = 750; 500/6 = 83, 100000/6 = 16666.
    EXPECT_EQ(Hex(compiled.Block(), 26, 36), "DC 05 EE 02 00 53 00 1A 41 00");
}

// A parameter field whose value is the same in every key of the page moves into the constant area,
// and its op byte turns from 87 into 97. As the third case shows, the first parameter field stays
// with the keys even when all values agree.
TEST(ProtocolBlockTest, FieldSharedByEveryKeyGoesIntoTheConstantArea) {
    const FormatTree format = FormatBuilder(Simple()).Field(4, 8).Param().Build();
    struct Case {
        const char* Name;
        std::vector<Values> Keys;
        const char* Ops;   // the op table
        const char* Const; // constant area
        const char* Key0;  // first key's bytes
    };
    const Case cases[] = {
        {"second field equal in every key", {{1, 0x33}, {2, 0x33}}, "00 87 41 97", "33", "01"},
        {"both fields differ", {{1, 0x33}, {2, 0x44}}, "00 87 41 87", "", "01 33"},
        {"all fields equal: the first goes with the keys", {{1, 0x33}, {1, 0x33}}, "00 87 41 97", "33", "01"},
        {"one key", {{7, 0x55}}, "00 87 41 97", "55", "07"},
    };
    for (const Case& c : cases) {
        // The lambda keeps the scoped table alive only while this case compiles, so each case
        // starts from the same one-entry table.
        const Compiled compiled = [&] {
            ScopedProtocolTable table({format});
            return CompileKeys(0, c.Keys);
        }();
        ASSERT_EQ(compiled.Refusal, BlockRefusal::None) << c.Name;
        EXPECT_EQ(Hex(compiled.Block(), 23, 27), c.Ops) << c.Name;
        const std::size_t constants = 23 + 4 + 10; // four ops, two pairs
        // Hex with only a start index reads to the block's end. An empty expectation therefore
        // means the block has no constant area.
        EXPECT_EQ(Hex(compiled.Block(), constants), c.Const) << c.Name;
        EXPECT_EQ(compiled.KeyBytes(0), c.Key0) << c.Name;
    }
}

TEST(ProtocolBlockTest, ComputedFieldGoesWithEveryKey) {
    // A check byte computed from the parameter differs between keys, so each key
    // carries it instead of the constant area holding the first key's.
    const FormatTree format = FormatBuilder(Simple()).Field(4, 8).Formula("2: XOR 255").Build();
    ScopedProtocolTable table({format});
    // 0x0F XOR 255 = 0xF0 and 0x3C XOR 255 = 0xC3. The computed byte thus differs between the two
    // keys, and both field ops stay per-key (87).
    const Compiled compiled = CompileKeys(0, {{0x0F}, {0x3C}});
    ASSERT_EQ(compiled.Refusal, BlockRefusal::None);
    EXPECT_EQ(Hex(compiled.Block(), 23, 27), "00 87 41 87");
    EXPECT_EQ(compiled.KeyBytes(0), "0F F0");
    EXPECT_EQ(compiled.KeyBytes(1), "3C C3");
}

// One key with a single value per case. Bit order, symbol polarity and the number of symbols each
// change the digits stored for the same value.
TEST(ProtocolBlockTest, CodeBytesFollowTheSendingOrder) {
    struct Case {
        const char* Name;
        FormatTree Format;
        std::int64_t Value;
        const char* Bytes;
    };
    // Simple's key field is a chunk of 8 digits. With the most significant digit first, 0x01 =
    // 00000001 is stored reversed as 10000000 = 0x80. With the two symbols swapped, every binary
    // digit flips, so 0x01 becomes 0xFE.
    const Case cases[] = {
        {"least significant first", Simple().Build(), 0x01, "01"},
        {"most significant first: digits reversed", FormatBuilder(Simple()).LsbFirst(false).Build(), 0x01,
         "80"},
        {"swapped symbols: digits inverted",
         FormatBuilder(Simple()).Symbols({"-560,560", "560,-560"}).Build(), 0x01, "FE"},
        {"alternating: the lowest 1 plays list 3", FormatBuilder(Simple()).Symbol(3, "560,-2800").Build(),
         0x01, "03 00"},
        {"alternating, most significant first: binary digits reversed",
         FormatBuilder(Simple()).Symbol(3, "560,-2800").LsbFirst(false).Build(), 0x01, "00 40"},
        {"sixteen symbols: one digit a nibble",
         FormatBuilder(Simple())
             .Symbols({"1,-1", "1,-2", "1,-3", "1,-4", "1,-5", "1,-6", "1,-7", "1,-8", "1,-9", "1,-10",
                       "1,-11", "1,-12", "1,-13", "1,-14", "1,-15", "1,-16"})
             .Build(),
         0xA5, "A5 00 00 00"},
        {"ten symbols: decimal digits packed into nibbles",
         FormatBuilder(Simple())
             .Symbols({"1,-1", "1,-2", "1,-3", "1,-4", "1,-5", "1,-6", "1,-7", "1,-8", "1,-9", "1,-10"})
             .Build(),
         42, "42 00 00 00"},
    };
    for (const Case& c : cases) {
        const Compiled compiled = CompileFormat(c.Format, {{c.Value}});
        ASSERT_EQ(compiled.Refusal, BlockRefusal::None)
            << c.Name << ": " << BlockRefusalText(compiled.Refusal);
        EXPECT_EQ(compiled.KeyBytes(0), c.Bytes) << c.Name;
    }
}

// The arguments are digit count, base and value. For bases five to fifteen, each base digit lands
// in its own nibble, most significant first, so 38 in base 5 has the digits 1, 2, 3 and packs to
// 0x123. For bases 16, 4 and 2 the cases get the value back unchanged.
TEST(ProtocolBlockTest, ToPackedHexWritesOneNibbleADigitForBasesFiveToFifteen) {
    EXPECT_EQ(ToPackedHex(2, 10, 42), 0x42);
    EXPECT_EQ(ToPackedHex(3, 5, 38), 0x123); // 1 x 25 + 2 x 5 + 3
    EXPECT_EQ(ToPackedHex(2, 16, 0xA5), 0xA5);
    EXPECT_EQ(ToPackedHex(4, 4, 0x1B), 0x1B);
    EXPECT_EQ(ToPackedHex(2, 2, 3), 3);
}

// Each case names the refusal it expects, and every refusal must leave both the block and the
// first key's bytes empty.
TEST(ProtocolBlockTest, FormatsBeyondTheBlockAreRefused) {
    FormatBuilder manyPairs = Simple();
    // Sixty-four more fixed parts whose spaces step by 6 us, so that each space converts to a
    // different count of 6 us units.
    for (int i = 0; i < 64; ++i)
        manyPairs.Fixed(static_cast<std::uint32_t>(10 + i), "100,-" + std::to_string(1000 + 6 * i));
    FormatBuilder longBlock = Simple();
    // Thirty 32-bit fields holding fixed values, which the case expects to push the block past 255
    // bytes.
    for (int i = 0; i < 30; ++i)
        longBlock.Field(static_cast<std::uint32_t>(10 + i), 32).Value(i);
    FormatBuilder nineParams = Simple();
    // Eight parameter fields added to Simple's own give the nine parameters the case counts.
    for (int i = 0; i < 8; ++i)
        nineParams.Field(static_cast<std::uint32_t>(10 + i), 4).Param();
    struct Case {
        const char* Name;
        FormatTree Format;
        BlockRefusal Expected;
    };
    const Case cases[] = {
        {"PID0119", FormatBuilder(Simple()).Pid("PID0119").Build(), BlockRefusal::Pid0119},
        {"three symbols", FormatBuilder(Simple()).Symbols({"1,-1", "1,-2", "1,-3"}).Build(),
         BlockRefusal::ThreeSymbols},
        {"one symbol", FormatBuilder(Simple()).Symbols({"1,-1", ""}).Build(), BlockRefusal::TooFewSymbols},
        {"five values in a symbol of two", FormatBuilder(Simple()).Symbols({"1,-1,1,-1,1", "1,-3"}).Build(),
         BlockRefusal::SymbolTimings},
        {"three values in one of four symbols",
         FormatBuilder(Simple()).Symbols({"1,-1,1", "1,-2", "1,-3", "1,-4"}).Build(),
         BlockRefusal::SymbolTimings},
        {"eight values in symbol 0 of five",
         FormatBuilder(Simple()).Symbols({"1,-1,1,-1,1,-1,1,-1", "1,-2", "1,-3", "1,-4", "1,-5"}).Build(),
         BlockRefusal::SymbolTimings},
        {"three alternatives", FormatBuilder(Simple()).Fixed(9, "1,-1|2,-2|3,-3").Build(),
         BlockRefusal::Alternatives},
        {"an alternative of three values", FormatBuilder(Simple()).Fixed(9, "1,-1,1|2,-2").Build(),
         BlockRefusal::Alternatives},
        {"carrier below 7.8 kHz", FormatBuilder(Simple()).Carrier(7700).Build(), BlockRefusal::CarrierTooLow},
        {"65 pairs", manyPairs.Build(), BlockRefusal::BeyondLimits},
        {"a space of 2^20 us", FormatBuilder(Simple()).Fixed(9, "100,-1048576").Build(),
         BlockRefusal::BeyondLimits},
        {"a field of 33 bits", FormatBuilder(Simple()).Field(9, 33).Build(), BlockRefusal::BeyondLimits},
        {"more than 255 bytes", longBlock.Build(), BlockRefusal::BeyondLimits},
        {"nine parameters", nineParams.Build(), BlockRefusal::BeyondLimits},
        {"an enumerated field of 17 digits", FormatBuilder(Simple()).Field(9, 17).Kind(4).Build(),
         BlockRefusal::BeyondLimits},
        {"a link to no part", FormatBuilder(Simple()).Field(9, 8).SameAsPart(77).Build(),
         BlockRefusal::BrokenFormat},
    };
    for (const Case& c : cases) {
        const Compiled compiled = CompileFormat(c.Format);
        EXPECT_EQ(compiled.Refusal, c.Expected) << c.Name << ": " << BlockRefusalText(compiled.Refusal);
        EXPECT_TRUE(compiled.Block().empty()) << c.Name;
        EXPECT_TRUE(compiled.Protocol.Keys.at(0).Bytes.empty()) << c.Name;
    }
    // Just within: a space below 2^20 microseconds, a field of 32 bits.
    EXPECT_EQ(CompileFormat(FormatBuilder(Simple()).Fixed(9, "100,-1048575").Build()).Refusal,
              BlockRefusal::None);
    EXPECT_EQ(CompileFormat(FormatBuilder(Simple()).Field(9, 32).Build()).Refusal, BlockRefusal::None);
}

// Compiling must not change the format tree held in the table or repoint the shared engine's
// format. The tree is compared through its serialized blob before and after, and the engine's
// format pointer is compared by identity.
TEST(ProtocolBlockTest, CompilingLeavesTheProtocolTableAndTheSharedEngineAlone) {
    ScopedProtocolTable table({FormatBuilder(Simple()).Field(4, 8).Formula("2: XOR 255").Build()});
    // Copied before compiling, so the later blob comparison has an untouched reference.
    const FormatTree before = *ProtocolTable[0].Tree;
    FormatTree* shared = SharedEngine.Format;
    // The formula field makes each key compute its own byte, so the compile runs the formula once
    // for each of the two keys.
    ASSERT_EQ(CompileKeys(0, {{0x12}, {0x34}}).Refusal, BlockRefusal::None);
    Bytes a;
    Bytes b;
    ASSERT_TRUE(WriteFormatBlob(before, a));
    ASSERT_TRUE(WriteFormatBlob(*ProtocolTable[0].Tree, b));
    EXPECT_EQ(a, b);
    EXPECT_EQ(SharedEngine.Format, shared);
}

// The member loads the fixture library for each test. Compile looks a format up by PID; a PID that
// is not found fails the EXPECT but still goes on to CompileKeys with the negative index.
class DefaultLibraryBlockTest : public ::testing::Test {
protected:
    testsupport::ScopedFixtureLibrary library_;

    Compiled Compile(std::string_view pid, const std::vector<Values>& keys) {
        const int index = FindFormatByPid(pid);
        EXPECT_GE(index, 0) << pid;
        return CompileKeys(index, keys);
    }
};

// Blocks worked out by hand from the formats of the default library.
TEST_F(DefaultLibraryBlockTest, GoldenBlocks) {
    ASSERT_TRUE(library_.Loaded());
    struct Case {
        const char* Pid;
        std::vector<Values> Keys;
        const char* Block;
        const char* Key0;
        const char* Key1;
    };
    // Each block string lists, in order, the header up to the op count at byte 22, then the ops,
    // the pairs and the constant area. A change in layout, units or op choice therefore shows up
    // in these whole-block comparisons.
    const Case cases[] = {
        // NEC: leader frame, then the repeat frame (type 20), carrier 52; symbols
        // 564/-564 and 564/-1692 (94 and 282 units); device and subdevice shared
        // (0x97, constant area 04 FB), function and its inverse per key (0x87);
        // "564,-x" fills the 108 ms frame (0x41), the repeat frame plays
        // 9024/-2256 (pair 2) and the same fill pair.
        {"PID0295",
         {{4, 251, 8, 247}, {4, 251, 9, 246}},
         "30 20 34 07 08 06 5E 00 5E 00 00 00 00 00 5E 00 1A 01 00 00 00 00 08 "
         "00 97 97 87 87 41 02 41 "
         "E0 05 F0 02 00 5E 00 50 46 00 E0 05 78 01 00 "
         "04 FB",
         "08 F7",
         "09 F6"},
        // RC5: one frame repeating alone (type 11: symbol 1 starts with a space),
        // most significant bit first; start bit, field/toggle and system shared
        // (01, 10 -> 01, 00101 -> 10100), the command per key (110101 -> 101011);
        // the gap is a lone fill space (flag 4, 114000/6 = 19000).
        {"PID0045",
         {{2, 5, 53}, {2, 5, 12}},
         "24 11 34 01 05 05 94 00 94 00 00 00 00 00 94 00 94 00 00 00 00 00 05 "
         "90 91 94 85 40 "
         "01 00 38 4A 40 "
         "01 01 14",
         "2B",
         "0C"},
        // JVC: the repeat frame repeats device and function through links; each
        // frame fills its own period (59080 and 46420 us, pairs 1 and 2). With
        // one key the first parameter goes with the key and the second is shared.
        {"PID0060",
         {{3, 23}},
         "2F 20 34 05 07 04 58 00 58 00 00 00 00 00 58 00 08 01 00 00 00 00 07 "
         "00 87 97 41 87 97 42 "
         "7D 05 BE 02 00 58 00 76 26 00 58 00 38 1E 00 "
         "17 17",
         "03 03",
         ""},
    };
    // JVC has a single key, so its empty Key1 is never compared.
    for (const Case& c : cases) {
        const Compiled compiled = Compile(c.Pid, c.Keys);
        ASSERT_EQ(compiled.Refusal, BlockRefusal::None) << c.Pid;
        EXPECT_EQ(Hex(compiled.Block()), c.Block) << c.Pid;
        EXPECT_EQ(compiled.KeyBytes(0), c.Key0) << c.Pid;
        if (c.Keys.size() > 1) {
            EXPECT_EQ(compiled.KeyBytes(1), c.Key1) << c.Pid;
        }
    }
}

// Byte 0 is 0x24 = 36 = 23 header bytes + 3 ops + two pairs of 5 bytes. There is no constant area,
// because the only parameter stays with the key.
TEST(ProtocolBlockTest, GoldenCarrierlessBlock) {
    // Without a carrier: 33,623 Hz (58), marks of 12 us and spaces grown by
    // 22 - 500 = -478: symbols (12,-978) and (12,-1978), the leader "100,-500"
    // in units of 10 us becomes (12,-978), the end "50,-x" (12, fill).
    const FormatTree format = FormatBuilder()
                                  .Pid("PID0904")
                                  .Carrier(0)
                                  .Unit(10)
                                  .Symbols({"50,-50", "50,-150"})
                                  .LsbFirst()
                                  .Frame(1)
                                  .Period(40000)
                                  .Fixed(1, "100,-500")
                                  .Field(2, 8)
                                  .Param()
                                  .Fixed(3, "50,-x")
                                  .Build();
    const Compiled compiled = CompileFormat(format, {{0xA5}});
    ASSERT_EQ(compiled.Refusal, BlockRefusal::None);
    // The period of 40000 us is 6666 units of 6 us, 0x1A0A, which appears as the last pair's space
    // word 0A 1A.
    EXPECT_EQ(Hex(compiled.Block()), "24 00 3A 00 03 03 02 00 A3 00 00 00 00 00 02 00 4A 01 00 00 00 00 03 "
                                     "00 87 41 "
                                     "02 00 A3 00 00 02 00 0A 1A 00");
    EXPECT_EQ(compiled.KeyBytes(0), "A5");
}

// Every format gets two keys, one holding parameters 1, 2, 3 and so on and the other 2, 3, 4 and
// so on, so every parameter differs between the keys. Refusals are gathered into one string, so a
// single final comparison lists every refused format. Every block that compiles must still start
// with its own length.
TEST_F(DefaultLibraryBlockTest, EveryFormatOfTheDefaultLibraryCompilesOrIsRefusedWithItsReason) {
    ASSERT_TRUE(library_.Loaded());
    std::string outcomes;
    for (std::size_t i = 0; i < ProtocolTable.size(); ++i) {
        std::vector<FormatParam> params;
        ProtocolTable[i].Tree->CollectParams(false, params);
        Values first(params.size());
        Values second(params.size());
        for (std::size_t j = 0; j < params.size(); ++j) {
            first[j] = static_cast<std::int64_t>(j + 1);
            second[j] = static_cast<std::int64_t>(j + 2);
        }
        const Compiled compiled = CompileKeys(static_cast<int>(i), {first, second});
        if (compiled.Refusal != BlockRefusal::None)
            outcomes += compiled.Protocol.Pid + ": " + BlockRefusalText(compiled.Refusal) + "\n";
        else
            EXPECT_EQ(compiled.Block().at(0), compiled.Block().size()) << compiled.Protocol.Pid;
    }
    // Every other format compiles.
    EXPECT_EQ(outcomes, "PID0119: PID0119 has no family-0 block\n");
}

} // namespace
