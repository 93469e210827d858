/*
 * Checks that ProtocolEngine turns format trees built with FormatBuilder into signed durations and
 * wave labels, and writes each frame's and part's time back into its record. Each encoding follows
 * the same order: SetFormat, then FrameRepeat, then Encode. Only the first DurationCount and
 * LabelCount entries of the engine's output lists are read, because those lists keep entries from
 * earlier encodings. Further tests cover formula evaluation against other parts' digits, the
 * symbol coding that SetFormat derives, how parameter values are handed out, and the engine's
 * starting state.
 */
#include "ircode/ProtocolEngine.h"

#include "ircode/Durations.h"
#include "support/FormatBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testsupport::FormatBuilder;

namespace {

// Label names in code page 936.
const std::string SameFrame = "-\xCF\xE0\xCD\xAC\xD6\xA1";    // "-相同帧"
const std::string InverseFrame = "-\xB7\xB4\xC2\xEB\xD6\xA1"; // "-反码帧"
const std::string SamePart = "@\xCD\xAC\xC2\xEB";             // "@同码"
const std::string InversePart = "@\xB7\xB4\xC2\xEB";          // "@反码"

// Snapshot of one Encode call: its result and copies of the counted output.
struct Encoding {
    bool ok = false;
    DurationList durations;
    std::vector<WaveLabel> labels;
};

// Takes the engine by reference so a test can set engine fields such as AltIndex first, or read
// them afterwards. FrameRepeat is set on every call.
Encoding EncodeWith(ProtocolEngine& engine, FormatTree& view, std::uint8_t frameRepeat = 1) {
    engine.SetFormat(&view);
    engine.FrameRepeat = frameRepeat;
    Encoding result;
    result.ok = engine.Encode();
    // Copy only the counted prefix. Durations may hold more entries left over from an earlier,
    // longer encoding.
    result.durations.assign(engine.Durations.begin(), engine.Durations.begin() + engine.DurationCount);
    result.labels.assign(engine.Labels.begin(), engine.Labels.begin() + engine.LabelCount);
    return result;
}

// A new engine per call, so no state carries over between encodings.
Encoding EncodeFormat(FormatTree& view, std::uint8_t frameRepeat = 1) {
    ProtocolEngine engine;
    return EncodeWith(engine, view, frameRepeat);
}

// Mark and space in tenths of a microsecond for each bit of a text, in sending order.
DurationList Bits(std::string_view bits, std::int32_t mark, std::int32_t zeroSpace, std::int32_t oneSpace) {
    // Marks come out positive and spaces negated. Callers pass ten times the microsecond values,
    // so Bits("10", 5600, 5600, 16800) gives {5600, -16800, 5600, -5600}.
    DurationList out;
    for (char bit : bits) {
        out.push_back(mark);
        out.push_back(bit == '1' ? -oneSpace : -zeroSpace);
    }
    return out;
}

DurationList Concat(std::initializer_list<DurationList> pieces) {
    DurationList out;
    for (const auto& piece : pieces)
        out.insert(out.end(), piece.begin(), piece.end());
    return out;
}

// Level 0 holds frame labels, 1 part labels and 2 digit labels, as the expected label texts below
// show.
std::vector<std::string> Names(const std::vector<WaveLabel>& labels, int level) {
    std::vector<std::string> names;
    for (const auto& label : labels)
        if (label.Level == level)
            names.push_back(label.Name);
    return names;
}

// One text per label, so a whole list compares in one assertion and a mismatch shows every field.
std::vector<std::string> Describe(const std::vector<WaveLabel>& labels) {
    std::vector<std::string> out;
    for (const auto& l : labels)
        out.push_back(l.Name + " level " + std::to_string(l.Level) + " #" + std::to_string(l.Ordinal) + " " +
                      std::to_string(l.Start) + ".." + std::to_string(l.End) + " value " +
                      std::to_string(l.Value) + " bits " + std::to_string(l.Bits));
    return out;
}

// Returns the first label with that name, or null. The pointer points into the vector, so
// subtracting &labels[0] gives the label's position.
const WaveLabel* FindLabel(const std::vector<WaveLabel>& labels, std::string_view name) {
    for (const auto& label : labels)
        if (label.Name == name)
            return &label;
    return nullptr;
}

// Leader 9000,-4500 and one 8-digit binary field of 0x5A; time unit 560.
FormatBuilder LeaderAndByte() {
    // Returns the builder rather than the tree, so tests can chain further calls such as LsbFirst,
    // Value, LastBits or Fixed before Build.
    return FormatBuilder()
        .Carrier(38000)
        .Unit(560)
        .Symbols({"1,-1", "1,-3"})
        .Frame(1, "Frame")
        .Fixed(1, "9000,-4500", "Lead")
        .Field(2, 8, "Code")
        .Param()
        .Value(0x5A);
}

// Part index part of frame index frame, both counted from zero among the root's children; nothing
// here checks the indices.
FormatNode* PartNode(FormatTree& view, std::size_t frame, std::size_t part) {
    return view.Root().Nodes(frame)->Nodes(part);
}

} // namespace

// With unit 560, a 0 is 560,-560 and a 1 is 560,-1680, stored in tenths as 5600 and 16800. 0x5A is
// 01011010, sent from digit 7 down.
TEST(Encoder, SendsALeaderAndAByteMostSignificantFirst) {
    FormatTree view = LeaderAndByte().Build();
    const Encoding e = EncodeFormat(view);
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(e.durations, Concat({{90000, -45000}, Bits("01011010", 5600, 5600, 16800)}));

    // Post-order: the leader, the digits, the field, the frame.
    std::vector<std::string> expected{"Lead level 1 #1 0..1 value 0 bits 0"};
    // Digit 7 is sent first, at entries 2..3; digit 0 is last, at 16..17. Each digit label's
    // ordinal is its digit number.
    for (int digit = 7; digit >= 0; --digit) {
        const int start = 2 + 2 * (7 - digit);
        expected.push_back("D" + std::to_string(digit) + " level 2 #" + std::to_string(digit) + " " +
                           std::to_string(start) + ".." + std::to_string(start + 1) + " value 0 bits 1");
    }
    expected.push_back("Code level 1 #2 2..17 value 90 bits 8");
    expected.push_back("Frame level 0 #0 0..17 value 0 bits 0");
    EXPECT_THAT(Describe(e.labels), ElementsAreArray(expected));

    // Times written back, in microseconds.
    EXPECT_EQ(PartNode(view, 0, 0)->PartRecord()->Duration(), 13500);
    EXPECT_EQ(PartNode(view, 0, 1)->PartRecord()->Duration(), 4 * 1120 + 4 * 2240);
    EXPECT_EQ(view.Root().Nodes(0)->FrameRecord()->Duration(), 13500 + 4 * 1120 + 4 * 2240);
}

TEST(Encoder, LeastSignificantFirstSendsDigitZeroFirst) {
    // 0x1B sent from digit 0 upward reads 11011000 in sending order.
    FormatTree view = LeaderAndByte().LsbFirst().Value(0x1B).Build(); // 00011011
    const Encoding e = EncodeFormat(view);
    EXPECT_EQ(e.durations, Concat({{90000, -45000}, Bits("11011000", 5600, 5600, 16800)}));
    EXPECT_THAT(Names(e.labels, 2), ElementsAre("D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7"));
    // labels[1] is the first digit label, just after Lead, and belongs to digit 0.
    EXPECT_EQ(e.labels[1].Ordinal, 0);
    EXPECT_EQ(FindLabel(e.labels, "Code")->Value, 0x1B);
}

// Device 0x04, subdevice 0xFB, function 0x08 and its inverse, least significant
// bit first, unit 564: leader 9024,-4512, 0 = 564,-564, 1 = 564,-1692, a stop
// mark and a space that fills the frame to 108 ms.
TEST(Encoder, NecFrameHasItsTextbookTiming) {
    FormatTree nec = FormatBuilder()
                         .Pid("PID0001")
                         .Carrier(38000)
                         .Unit(564)
                         .Symbols({"1,-1", "1,-3"})
                         .LsbFirst()
                         .Frame(1, "NEC")
                         .Period(108000)
                         .Fixed(1, "9024,-4512", "Lead")
                         .Field(2, 8, "Device")
                         .Param()
                         .Value(0x04)
                         .Field(3, 8, "Sub")
                         .Param()
                         .Value(0xFB)
                         .Field(4, 8, "Function")
                         .Param()
                         .Value(0x08)
                         .Field(5, 8, "NotFunc")
                         .InverseOfPart(4)
                         .Fixed(6, "564,-x", "Stop")
                         .Build();
    // Sending order of the bits, written out by hand.
    const std::string device = "00100000";   // 0x04
    const std::string sub = "11011111";      // 0xFB
    const std::string function = "00010000"; // 0x08
    const std::string inverse = "11101111";  // 0xF7
    // 16 zeros of 1128 us and 16 ones of 2256 us after the 13536 us leader, then
    // the 564 us stop mark: 68244 us, so the fill is 108000 - 68244 = 39756 us.
    const DurationList expected = Concat(
        {{90240, -45120}, Bits(device + sub + function + inverse, 5640, 5640, 16920), {5640, -397560}});

    const Encoding e = EncodeFormat(nec);
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(e.durations, expected);
    EXPECT_EQ(nec.Root().Nodes(0)->FrameRecord()->Duration(), 108000);
    // The stop part's record holds its mark plus the fill that follows it.
    EXPECT_EQ(PartNode(nec, 0, 5)->PartRecord()->Duration(), 564 + 39756);
    // "Function" is 8 bytes and the suffix 5, which exceeds 12. The cut keeps "@" and one two-byte
    // character, 11 bytes in all.
    const WaveLabel* inverted = FindLabel(e.labels, "Function" + InversePart.substr(0, 3));
    ASSERT_NE(inverted, nullptr)
        << "the linked part's name with its suffix, cut to 12 bytes on a character boundary";
    EXPECT_EQ(inverted->Value, 0xF7);
    // Part labels carry their part id as ordinal, just as Lead is #1 and Code #2 in the first
    // test.
    EXPECT_EQ(inverted->Ordinal, 5);
}

TEST(Encoder, FillsReachTheFramePeriod) {
    struct Case {
        const char* name;
        std::int32_t period;
        std::vector<const char*> parts;
        DurationList expected;
        std::int32_t frameTime;
    };
    // With unit 1, "x" takes whatever time is left in the period. Mark fill: 10000 - 2000 - 1000 =
    // 7000 us, sent as 70000. A part already past the period gets a zero fill, and the frame time
    // then exceeds the period.
    const Case cases[] = {
        {"space fill after a mark of the same part", 10000, {"1000,-x"}, {10000, -90000}, 10000},
        {"mark fill after earlier parts", 10000, {"2000,-1000", "x"}, {20000, -10000, 70000}, 10000},
        {"fill is 0 past the period", 1000, {"2000,-x"}, {20000, 0}, 2000},
        {"two fills: the second has nothing left", 5000, {"x,-x"}, {50000, 0}, 5000},
    };
    for (const Case& c : cases) {
        FormatBuilder builder;
        builder.Unit(1).Symbols({"1,-1", "1,-3"}).Frame(1).Period(c.period);
        std::uint32_t id = 1;
        // Part ids start at 1, one Fixed part per timing text.
        for (const char* timing : c.parts)
            builder.Fixed(id++, timing);
        FormatTree view = builder.Build();
        const Encoding e = EncodeFormat(view);
        EXPECT_EQ(e.durations, c.expected) << c.name;
        EXPECT_EQ(view.Root().Nodes(0)->FrameRecord()->Duration(), c.frameTime) << c.name;
    }
}

TEST(Encoder, LinkedFramesRepeatTheirTargetPlainOrInverted) {
    FormatTree view = FormatBuilder()
                          .Unit(1)
                          .Symbols({"1,-1", "1,-3"})
                          .Frame(1, "Head")
                          .Fixed(1, "100,-200")
                          .Field(2, 8)
                          .Value(0x0F)
                          .Frame(2, "Same")
                          .SameAsFrame(1)
                          .Frame(3, "Inverse")
                          .InverseOfFrame(1)
                          .Build();
    // With unit 1, a 0 is 1,-1 and a 1 is 1,-3, which are 10,-10 and 10,-30 in tenths.
    const DurationList head = Concat({{1000, -2000}, Bits("00001111", 10, 10, 30)});
    // In the inverted copy the fixed part's durations swap sign, and the field sends the
    // complement 11110000 with ordinary marks and spaces.
    const DurationList inverse = Concat({{-1000, 2000}, Bits("11110000", 10, 10, 30)});
    const Encoding e = EncodeFormat(view);
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(e.durations, Concat({head, head, inverse}));
    EXPECT_THAT(Names(e.labels, 0),
                ElementsAre("Head", "Same" + SameFrame, "Inverse" + InverseFrame.substr(0, 5)));
    EXPECT_EQ(e.labels.back().Ordinal, 2);
    // Index 9 follows the fixed part's label (P1) and eight digit labels, in the post-order seen
    // in the first test.
    EXPECT_EQ(FindLabel(e.labels, "P2") - &e.labels[0], 9)
        << "the linked frame's own field label comes first";
    EXPECT_EQ(e.labels[e.labels.size() - 2].Value, 0xF0) << "the inverted field sends the complement";
    // The fixed part takes 300 us. The field adds four zeros of 2 us and four ones of 4 us.
    EXPECT_EQ(view.Root().Nodes(2)->FrameRecord()->Duration(), 300 + 4 * 2 + 4 * 4)
        << "the linking frame keeps its own time";
}

TEST(Encoder, FixedPartSendsTheAlternativeOfAltIndex) {
    // Alternatives are separated by "|"; AltIndex chooses among them, counting from zero.
    FormatTree view = FormatBuilder().Unit(1).Frame(1).Fixed(1, "560,-560|9000,-4500").Build();
    ProtocolEngine engine;
    EXPECT_EQ(EncodeWith(engine, view).durations, (DurationList{5600, -5600}));
    engine.AltIndex = 1;
    EXPECT_EQ(EncodeWith(engine, view).durations, (DurationList{90000, -45000}));
    // Out of range: the first alternative is sent and AltIndex goes back to 0.
    engine.AltIndex = 7;
    EXPECT_EQ(EncodeWith(engine, view).durations, (DurationList{5600, -5600}));
    EXPECT_EQ(engine.AltIndex, 0) << "an index beyond the alternatives is reset";
}

TEST(Encoder, AlternateOneFollowsTheParityOfTheBitPosition) {
    // List 3 is the alternate one: sent for a 1 when the position plus the digits
    // already sent in the frame is odd.
    FormatTree view = FormatBuilder()
                          .Unit(100)
                          .Symbols({"1,-1", "1,-3", "", "2,-2"})
                          .Frame(1)
                          .Field(1, 2)
                          .Value(0b11)
                          .Field(2, 3)
                          .Value(0b111)
                          .Build();
    // In tenths at unit 100, list 3 ("2,-2") gives 2000,-2000 and list 1 ("1,-3") gives
    // 1000,-3000.
    const DurationList alternate{2000, -2000};
    const DurationList one{1000, -3000};
    // All five digits are 1. The alternate and the ordinary one take turns across the field
    // boundary, so the parity carries from field 1 into field 2.
    EXPECT_EQ(EncodeFormat(view).durations, Concat({alternate, one, alternate, one, alternate}));
}

TEST(Encoder, LastBitOfTheFrameUsesThePatterns) {
    struct Case {
        const char* name;
        std::int64_t value;
        bool followedByPart;
        DurationList lastBit;
    };
    const Case cases[] = {
        {"a last 0", 0x5A, false, {5600, -56000}},
        {"a last 1", 0x5B, false, {5600, -112000}},
        {"not the last part", 0x5B, true, {5600, -16800}},
    };
    for (const Case& c : cases) {
        FormatBuilder builder = LeaderAndByte();
        builder.Value(c.value);
        // At unit 560, "1,-10" and "1,-20" give the spaces -56000 and -112000 for a last 0 and a
        // last 1.
        builder.LastBits("1,-10", "1,-20");
        if (c.followedByPart)
            builder.Fixed(3, "560");
        FormatTree view = builder.Build();
        const Encoding e = EncodeFormat(view);
        // Entries 16..17 are the eighth digit, after the leader's two durations and seven digits.
        const DurationList last(e.durations.begin() + 16, e.durations.begin() + 18);
        EXPECT_EQ(last, c.lastBit) << c.name;
    }
}

TEST(Encoder, DigitRangesSelectDigitsOfTheField) {
    struct Case {
        const char* range;
        std::string bits; // sent, most significant first
        std::int64_t labelValue;
    };
    // 0xA5 is 10100101. "2-3" and "3-2" both take digits 3 and 2, giving "01". "6-9" is cut to
    // digits 7 and 6, giving "10" with value 2. "8-9" lies outside the field, and "x" is no range,
    // so nothing is sent and the label value and bit count are 0.
    const Case cases[] = {
        {"", "10100101", 0xA5}, {"2-3", "01", 1}, {"3-2", "01", 1},
        {"5", "1", 1},          {"6-9", "10", 2}, // cut to the eight digits
        {"8-9", "", 0},         {"x", "", 0},
    };
    for (const Case& c : cases) {
        FormatTree view = FormatBuilder()
                              .Unit(1)
                              .Symbols({"1,-1", "1,-3"})
                              .Frame(1)
                              .Field(1, 8)
                              .Value(0xA5)
                              .Range(c.range)
                              .Build();
        const Encoding e = EncodeFormat(view);
        EXPECT_EQ(e.durations, Bits(c.bits, 10, 10, 30)) << c.range;
        const WaveLabel* field = FindLabel(e.labels, "P1");
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->Value, c.labelValue) << c.range;
        EXPECT_EQ(field->Bits, c.bits.size()) << c.range;
        EXPECT_EQ(Names(e.labels, 2).size(), c.bits.size()) << c.range;
        // Each sent digit takes 2 us, plus 2 more for each 1. The integer halving and doubling
        // turns the duration count into the digit count times 2.
        EXPECT_EQ(PartNode(view, 0, 0)->PartRecord()->Duration(),
                  static_cast<int>(e.durations.size()) / 2 * 2 +
                      std::count(c.bits.begin(), c.bits.end(), '1') * 2)
            << c.range;
    }
}

TEST(Encoder, CodingFollowsTheSymbolLists) {
    struct Case {
        const char* name;
        std::vector<std::string_view> symbols;
        int digits;
        bool inverted;
        DurationList expected;
        std::int64_t labelValue;
        int labelBits;
    };
    // Four lists give base 4 with 2 bits a digit: 11 is "23", sending lists 2 and 3. Its
    // complement digit by digit is "10", value 4. Five lists give radix 5 with 4 bits a digit: 7
    // is "12", and the inverse "32" is 17. With three lists, 3 is a single base-4 digit, and no
    // list exists for it.
    const Case cases[] = {
        {"base 4", {"1,-1", "1,-2", "1,-3", "1,-4"}, 2, false, {10, -30, 10, -40}, 11, 4},
        {"base 4 inverted", {"1,-1", "1,-2", "1,-3", "1,-4"}, 2, true, {10, -20, 10, -10}, 4, 4},
        {"radix 5", {"1,-1", "1,-2", "1,-3", "1,-4", "1,-5"}, 2, false, {10, -20, 10, -30}, 7, 8},
        {"radix 5 inverted", {"1,-1", "1,-2", "1,-3", "1,-4", "1,-5"}, 2, true, {10, -40, 10, -30}, 17, 8},
        // Three lists: base 4, and digit 3 has no symbol to send.
        {"three lists", {"1,-1", "1,-2", "1,-3"}, 1, false, {}, 3, 2},
    };
    for (const Case& c : cases) {
        FormatBuilder builder;
        builder.Unit(1);
        for (std::size_t i = 0; i < c.symbols.size(); ++i)
            builder.Symbol(static_cast<int>(i), c.symbols[i]);
        // 3 for the single-digit case, 7 for radix 5 and 11 for base 4.
        const std::int64_t value = c.digits == 1 ? 3 : (c.symbols.size() == 5 ? 7 : 11);
        builder.Frame(1).Field(1, c.digits).Value(value);
        if (c.inverted)
            builder.Field(2, c.digits, "Inv").InverseOfPart(1);
        FormatTree view = builder.Build();
        const Encoding e = EncodeFormat(view);
        // For the inverted cases, skip the first field's four durations so only the inverse part
        // is compared.
        const DurationList sent(e.durations.begin() + (c.inverted ? 4 : 0), e.durations.end());
        EXPECT_EQ(sent, c.expected) << c.name;
        // The second-to-last label is the last part's, just before the frame label.
        const WaveLabel& field = e.labels[e.labels.size() - 2];
        EXPECT_EQ(field.Value, c.labelValue) << c.name;
        EXPECT_EQ(field.Bits, c.labelBits) << c.name;
    }
}

TEST(Encoder, RepeatGroupIsSentFrameRepeatTimes) {
    FormatTree view = FormatBuilder()
                          .Unit(1)
                          .Frame(1, "Lead")
                          .Fixed(1, "9000,-4500")
                          .Frame(2, "Rep")
                          .Repeat()
                          .Fixed(2, "9000,-2250,560")
                          .Build();
    // Frame 1 is sent once, and the repeat frame FrameRepeat (3) times.
    const Encoding e = EncodeFormat(view, 3);
    EXPECT_THAT(Names(e.labels, 0), ElementsAre("Lead", "Rep", "Rep", "Rep"));
    // Two leader durations, plus three durations for each of the three repeats.
    EXPECT_EQ(e.durations.size(), 2u + 3 * 3);
    std::vector<int> ordinals;
    for (const auto& label : e.labels)
        if (label.Level == 0)
            ordinals.push_back(label.Ordinal);
    EXPECT_THAT(ordinals, ElementsAre(0, 1, 2, 3));
}

TEST(Encoder, EncodedLengthCountsRunsOfAMarkFirstSpaceLastOutput) {
    struct Case {
        const char* timing;
        int length;
    };
    // Runs of the same sign count as one, so "500,500,-500" gives 2. Output that starts with a
    // space or ends with a mark gives -1, and empty output gives 0.
    const Case cases[] = {
        {"500,-500", 2}, {"500,500,-500", 2}, {"-500,500", -1}, {"500,-500,500", -1}, {"", 0},
    };
    for (const Case& c : cases) {
        FormatTree view = FormatBuilder().Unit(1).Frame(1).Fixed(1, c.timing).Build();
        ProtocolEngine engine;
        EncodeWith(engine, view);
        EXPECT_EQ(engine.EncodedLength(), c.length) << c.timing;
    }
}

TEST(Encoder, OutputListsKeepTheirCapacityBetweenEncodings) {
    FormatTree longFormat = LeaderAndByte().Build();
    FormatTree shortFormat = FormatBuilder().Unit(1).Frame(1).Fixed(1, "7,-7").Build();
    ProtocolEngine engine;
    // The long format leaves 18 durations; the short one then counts only its own 2.
    EncodeWith(engine, longFormat);
    const Encoding e = EncodeWith(engine, shortFormat);
    EXPECT_EQ(engine.DurationCount, 2);
    // One part label plus one frame label.
    EXPECT_EQ(engine.LabelCount, 2);
    EXPECT_GE(engine.Durations.size(), 18u);
    EXPECT_EQ(e.durations, (DurationList{70, -70}));
}

TEST(Encoder, DanglingLinksMakeTheFormatNotEncodable) {
    struct Case {
        const char* name;
        std::function<void(FormatBuilder&)> link;
    };
    // A part link of -1 is accepted as no link, but -2 is rejected. The last case puts a dangling
    // link in frame 1, which frame 2 then repeats.
    const Case cases[] = {
        {"same as a missing frame", [](FormatBuilder& b) { b.Frame(2).SameAsFrame(9); }},
        {"inverse of a missing frame", [](FormatBuilder& b) { b.Frame(2).InverseOfFrame(9); }},
        {"same as a missing part", [](FormatBuilder& b) { b.Field(3, 8).SameAsPart(9); }},
        {"inverse of a missing part", [](FormatBuilder& b) { b.Field(3, 8).InverseOfPart(9); }},
        {"a negative link that is not -1", [](FormatBuilder& b) { b.Field(3, 8).SameAsPart(-2); }},
        {"a repeated frame's dangling part",
         [](FormatBuilder& b) { b.Field(3, 8).SameAsPart(9).Frame(2).SameAsFrame(1); }},
    };
    for (const Case& c : cases) {
        FormatBuilder builder = LeaderAndByte();
        c.link(builder);
        FormatTree view = builder.Build();
        // The 777 marker and the stale durations show that a failed Encode clears the counts but
        // writes no record.
        PartNode(view, 0, 0)->PartRecord()->SetDuration(777);
        ProtocolEngine engine;
        engine.SetFormat(&view);
        engine.FrameRepeat = 1;
        engine.Durations = {1, 2, 3};
        engine.DurationCount = 3;
        EXPECT_FALSE(engine.Encode()) << c.name;
        EXPECT_EQ(engine.DurationCount, 0) << c.name;
        EXPECT_EQ(engine.LabelCount, 0) << c.name;
        EXPECT_EQ(PartNode(view, 0, 0)->PartRecord()->Duration(), 777) << c.name << ": no record is written";
    }

    FormatTree withoutRecords;
    // A frame and part given only as indented names, with no records behind them, cannot be
    // encoded.
    withoutRecords.LoadFromStream("X\r\n\tF\r\n\t\tP\r\n");
    EXPECT_FALSE(EncodeFormat(withoutRecords).ok);
    ProtocolEngine engine;
    // Encode without SetFormat returns false.
    EXPECT_FALSE(engine.Encode()) << "no format";
}

TEST(Encoder, FormulaReferencesReadOtherParts) {
    struct Case {
        const char* formula;
        std::int32_t value;
    };
    const Case cases[] = {
        {"3:0 XOR 1", 1},    // bit 0 of 6
        {"3:1", 1},          // bit 1
        {"(3:2)*2", 2},      // parentheses around a reference
        {"3:1 AND 3:2", 1},  // every reference is resolved
        {"3:", 6},           // the whole value
        {"3: + 1", 7},       //  ... in an expression
        {"255 XOR 3:", 249}, // ... after a word operator
        {"3:-1", 5},         // a minus ends the reference: "3:" minus 1
        {"3 :0", 0},         // a blank before the colon leaves no part id
        {"9:0", 0},          // no part 9
        {"3:8", 0},          // part 3 has digits 0 to 7 only
        {"", 0},             // no formula
        {"2.5 + 0", 2},      // rounded half to even
    };
    // Field 3 holds 6 (binary 110) for the digit references. Field 4 holds -1 for the 32-bit check
    // below.
    FormatTree view =
        FormatBuilder().Symbols({"1,-1", "1,-3"}).Frame(1).Field(3, 8).Value(6).Field(4, 8).Value(-1).Build();
    ProtocolEngine engine;
    engine.SetFormat(&view);
    for (const Case& c : cases) {
        FormatPart part;
        // A loose FormatPart, not in the tree, serves only to carry the formula text.
        part.SetFormula(c.formula);
        EXPECT_EQ(engine.EvaluateFormula(part), c.value) << c.formula;
    }
    FormatPart lowBits;
    lowBits.SetFormula("4:");
    EXPECT_EQ(engine.EvaluateFormula(lowBits), -1) << "the low 32 bits, signed";

    ProtocolEngine noFormat;
    FormatPart part;
    part.SetFormula("1 + 1");
    // Without a format, even a plain expression evaluates to 0.
    EXPECT_EQ(noFormat.EvaluateFormula(part), 0);
}

TEST(Encoder, FormulaDigitsAreReadInTheFormatsRadix) {
    FormatTree view = FormatBuilder()
                          .Symbols({"1,-1", "1,-2", "1,-3", "1,-4", "1,-5"})
                          .Frame(1)
                          .Field(3, 2)
                          .Value(7) // "12" in base 5
                          .Build();
    ProtocolEngine engine;
    engine.SetFormat(&view);
    FormatPart part;
    part.SetFormula("3:0 * 10 + 3:1");
    // Digit 0 of "12" is 2 and digit 1 is 1, so 2 * 10 + 1 = 21.
    EXPECT_EQ(engine.EvaluateFormula(part), 21);
}

TEST(Encoder, FormulaFieldsGetTheirValueBeforeSending) {
    FormatTree view = FormatBuilder()
                          .Unit(1)
                          .Symbols({"1,-1", "1,-3"})
                          .Frame(1)
                          .Field(1, 4, "Dev")
                          .Param()
                          .Value(0x3)
                          .Field(2, 4, "Check")
                          .Formula("15 XOR 1:")
                          .Build();
    const Encoding e = EncodeFormat(view);
    // 15 XOR 3 = 12. Encode writes it into Check's record before sending, so the eight bits read
    // 0011 then 1100.
    EXPECT_EQ(PartNode(view, 0, 1)->PartRecord()->Value(), 0xC);
    EXPECT_EQ(FindLabel(e.labels, "Check")->Value, 0xC);
    EXPECT_EQ(e.durations, Bits("00111100", 10, 10, 30));
}

TEST(Encoder, MalformedFieldsAndFormulasRaiseErrors) {
    struct Case {
        const char* name;
        std::function<void(FormatPart&)> spoil;
        bool parserError;
    };
    // Bad digit counts, out-of-range results and unparsable part references raise EncodeError.
    // Only the evaluator's own refusal raises FormulaError.
    const Case cases[] = {
        {"digit count not a number", [](FormatPart& p) { p.SetTimingOrDigits("eight"); }, false},
        {"digit count too large", [](FormatPart& p) { p.SetTimingOrDigits("100000"); }, false},
        {"result beyond 32 bits", [](FormatPart& p) { p.SetFormula("4294967296"); }, false},
        {"part id not a number", [](FormatPart& p) { p.SetFormula("x1:0"); }, false},
        {"digit index not a number", [](FormatPart& p) { p.SetFormula("1:x"); }, false},
        {"formula the evaluator refuses", [](FormatPart& p) { p.SetFormula("1 +"); }, true},
    };
    for (const Case& c : cases) {
        FormatTree view = LeaderAndByte().Build();
        // Part index 1 of frame 0 is the Code field of LeaderAndByte.
        c.spoil(*PartNode(view, 0, 1)->PartRecord());
        ProtocolEngine engine;
        engine.SetFormat(&view);
        engine.FrameRepeat = 1;
        if (c.parserError)
            EXPECT_THROW(engine.Encode(), FormulaError) << c.name;
        else
            EXPECT_THROW(engine.Encode(), EncodeError) << c.name;
    }
}

TEST(Engine, SetFormatDerivesTheSymbolCoding) {
    struct Case {
        std::vector<std::string_view> symbols;
        int count;
        int bits;
        int shape;
    };
    // Three lists still count 2, and an empty second list stops the count at 1. Shapes 0 (only
    // spaces vary) and 1 (only marks vary) appear only with four or five lists. Two lists give 2
    // although only their spaces differ. Five lists need 4 bits a digit.
    const Case cases[] = {
        {{}, 0, 1, 2},
        {{"1,-1", "1,-3"}, 2, 1, 2},
        {{"1,-1", "1,-3", "2,-2"}, 2, 1, 2},
        {{"1,-1", "", "1,-3"}, 1, 1, 2},
        {{"1,-1", "1,-2", "1,-3", "1,-4"}, 4, 2, 0}, // only the spaces vary
        {{"1,-1", "2,-1", "3,-1", "4,-1"}, 4, 2, 1}, // only the marks vary
        {{"1,-1", "2,-2", "3,-3", "4,-4"}, 4, 2, 2},
        {{"1,-1", "1,-2", "1,-3", "1,-4", "1,-5"}, 5, 4, 0},
    };
    for (const Case& c : cases) {
        FormatBuilder builder;
        for (std::size_t i = 0; i < c.symbols.size(); ++i)
            builder.Symbol(static_cast<int>(i), c.symbols[i]);
        FormatTree view = builder.Frame(1).Build();
        ProtocolEngine engine;
        engine.SetFormat(&view);
        EXPECT_EQ(engine.SymbolCount, c.count) << c.symbols.size();
        EXPECT_EQ(engine.SymbolBits, c.bits) << c.symbols.size();
        EXPECT_EQ(engine.SymbolShape, c.shape) << c.symbols.size();
    }

    FormatTree noFrames = FormatBuilder().Symbols({"1,-1", "1,-2", "1,-3", "1,-4", "1,-5"}).Build();
    ProtocolEngine engine;
    // Preset values show which fields SetFormat rewrites when the format has no frames.
    engine.SymbolBits = 4;
    engine.SymbolCount = 9;
    engine.SetFormat(&noFrames);
    EXPECT_EQ(engine.Format, &noFrames);
    EXPECT_EQ(engine.SymbolBits, 1);
    EXPECT_EQ(engine.SymbolCount, 9) << "left as it was";
}

TEST(Engine, ParameterValuesGoToTheParametersInListOrder) {
    FormatTree view = FormatBuilder()
                          .Frame(1)
                          .Field(1, 8, "Dev")
                          .Param()
                          .Value(-1)
                          .Field(2, 8, "Opt")
                          .Param()
                          .Kind(4)
                          .Value(-1)
                          .Field(3, 8, "Const")
                          .Value(-1)
                          .Frame(2)
                          .Field(4, 8, "Func")
                          .Param()
                          .Value(-1)
                          .Build();
    // In the tree, part nodes sit at level 2 under the root and the frames, unlike part labels,
    // which are level 1.
    const auto values = [&view] {
        std::vector<std::int64_t> out;
        for (FormatNode* node : view.NodesInTreeOrder())
            if (node->Level() == 2)
                out.push_back(node->PartRecord()->Value());
        return out;
    };
    ProtocolEngine engine;
    engine.SetFormat(&view);
    const std::int64_t two[] = {10, 20};
    // false: values go in tree order to plain Param parts only, so 10 goes to Dev and 20 to Func.
    // Opt, of kind 4, is skipped; Const is no parameter.
    EXPECT_TRUE(engine.SetParameterValues(two, false));
    EXPECT_THAT(values(), ElementsAre(10, -1, -1, 20));
    const std::int64_t one[] = {5};
    // true includes the kind-4 parameter. A single value changes only Dev.
    engine.SetParameterValues(one, true);
    EXPECT_THAT(values(), ElementsAre(5, -1, -1, 20)) << "parts beyond the values keep theirs";
    const std::int64_t three[] = {7, 8, 9};
    engine.SetParameterValues(three, true);
    // With kind 4 included, 7, 8 and 9 go to Dev, Opt and Func.
    EXPECT_THAT(values(), ElementsAre(7, 8, -1, 9));
    // An engine without a format still returns true.
    EXPECT_TRUE(ProtocolEngine().SetParameterValues(three, false));
}

TEST(Engine, SharedEngineStartsWithTwoFrameTries) {
    // SharedEngine starts with MaxFrameTries 2, while a newly built engine has 4 and MatchIndex
    // -1.
    EXPECT_EQ(SharedEngine.MaxFrameTries, 2);
    EXPECT_EQ(ProtocolEngine().MaxFrameTries, 4);
    EXPECT_EQ(ProtocolEngine().MatchIndex, -1);
}
