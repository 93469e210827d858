/*
 * Checks the protocol format model and the queries built on it. The model is fixed-size records
 * for the root, frames and parts, with little-endian numbers and length-prefixed texts, held in a
 * tree that has a tab-indented text form. The queries cover parameter fields, symbol timing lists,
 * frame sequences with repeat groups, lookups by id, and the first mark or space a format sends.
 * Trees are built with FormatBuilder and read and written record by record in tree order through
 * byte readers and writers. They are copied either as another FormatTree or as a FormatTreeCopy,
 * which owns its records in a flat node list.
 */
#include "ircode/FormatTree.h"

#include "support/FormatBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <optional>

using testsupport::FormatBuilder;

namespace {

// Neighbouring bytes differ by 7, so a setter that strays into the byte next to its field changes
// a value the check can see.
template <typename Record> Record PatternRecord() {
    Record record;
    for (std::size_t i = 0; i < Record::Size; ++i)
        record.Bytes[i] = static_cast<std::uint8_t>(0xA0 + i * 7);
    return record;
}

// Setting one field changes exactly the bytes of that field, and the value lands
// there little-endian.
template <typename Record> struct FieldCase {
    const char* name;
    std::size_t offset;
    // The field's full size in bytes; the expected bytes must not exceed it.
    std::size_t width;
    std::function<void(Record&)> set;
    std::vector<std::uint8_t> expected; // the field's bytes after the set
};

// Every byte of the record is checked. The expected bytes must sit at the offset, and all other
// bytes, including the unused tail of the field, must keep the pattern, so a short text must not
// clear the rest of its slot.
template <typename Record> void CheckFields(const std::vector<FieldCase<Record>>& cases) {
    for (const auto& c : cases) {
        const Record before = PatternRecord<Record>();
        Record after = before;
        c.set(after);
        for (std::size_t i = 0; i < Record::Size; ++i) {
            if (i >= c.offset && i < c.offset + c.expected.size())
                EXPECT_EQ(after.Bytes[i], c.expected[i - c.offset]) << c.name << " byte " << i;
            else
                EXPECT_EQ(after.Bytes[i], before.Bytes[i]) << c.name << " touched byte " << i;
        }
        EXPECT_LE(c.expected.size(), c.width) << c.name;
    }
}

// Builds the layout of a text field: one length byte, then the characters.
std::vector<std::uint8_t> Str(std::uint8_t length, std::string_view text) {
    std::vector<std::uint8_t> bytes{length};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

} // namespace

TEST(FormatRecords, FieldsSitAtTheirOffsetsAndTouchNothingElse) {
    // The 16 symbol slots are 21 bytes each from offset 46, so slot 15 starts at 46 + 15 · 21 =
    // 361.
    CheckFields<FormatRoot>({
        {"ProtocolId", 1, 8, [](auto& r) { r.SetProtocolId("PID0045"); }, Str(7, "PID0045")},
        {"Name", 9, 31, [](auto& r) { r.SetName("NEC"); }, Str(3, "NEC")},
        {"CarrierHz", 40, 4, [](auto& r) { r.SetCarrierHz(38000); }, {0x70, 0x94, 0, 0}},
        {"TimeUnit", 44, 2, [](auto& r) { r.SetTimeUnit(564); }, {0x34, 0x02}},
        {"Symbol 0", 46, 21, [](auto& r) { r.SetSymbolTiming(0, "1,-1"); }, Str(4, "1,-1")},
        {"Symbol 15", 361, 21, [](auto& r) { r.SetSymbolTiming(15, "2"); }, Str(1, "2")},
        {"LsbFirst", 382, 4, [](auto& r) { r.SetLsbFirst(1); }, {1, 0, 0, 0}},
        {"ChipText", 387, 55, [](auto& r) { r.SetChipText("ab"); }, Str(2, "ab")},
    });
    // Numbers are little-endian: 0x01020304 is stored as 4, 3, 2, 1, and -2 as FE followed by
    // three FF bytes.
    CheckFields<FormatFrame>({
        {"Id", 0, 4, [](auto& r) { r.SetId(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"Name", 4, 13, [](auto& r) { r.SetName("Head"); }, Str(4, "Head")},
        {"SameAsFrame", 17, 4, [](auto& r) { r.SetSameAsFrame(3); }, {3, 0, 0, 0}},
        {"InverseOfFrame", 21, 4, [](auto& r) { r.SetInverseOfFrame(-1); }, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"LastZeroTiming", 25, 31, [](auto& r) { r.SetLastZeroTiming("1"); }, Str(1, "1")},
        {"LastOneTiming", 56, 31, [](auto& r) { r.SetLastOneTiming("3"); }, Str(1, "3")},
        {"Duration", 87, 4, [](auto& r) { r.SetDuration(0x01020304); }, {4, 3, 2, 1}},
        {"PlainLastBit", 91, 1, [](auto& r) { r.SetPlainLastBit(1); }, {1}},
        {"Period", 92, 4, [](auto& r) { r.SetPeriod(108000); }, {0xE0, 0xA5, 0x01, 0}},
        {"IsRepeat", 97, 1, [](auto& r) { r.SetIsRepeat(1); }, {1}},
    });
    // Value takes eight bytes, so -2 fills all of them with its sign.
    CheckFields<FormatPart>({
        {"Id", 0, 4, [](auto& r) { r.SetId(0x11223344); }, {0x44, 0x33, 0x22, 0x11}},
        {"Name", 4, 11, [](auto& r) { r.SetName("Dev"); }, Str(3, "Dev")},
        {"TimingOrDigits", 15, 31, [](auto& r) { r.SetTimingOrDigits("8"); }, Str(1, "8")},
        {"IsData", 46, 1, [](auto& r) { r.SetIsData(1); }, {1}},
        {"SameAsPart", 47, 4, [](auto& r) { r.SetSameAsPart(5); }, {5, 0, 0, 0}},
        {"InverseOfPart", 51, 4, [](auto& r) { r.SetInverseOfPart(6); }, {6, 0, 0, 0}},
        {"DigitRange", 55, 6, [](auto& r) { r.SetDigitRange("0-3"); }, Str(3, "0-3")},
        {"Kind", 61, 1, [](auto& r) { r.SetKind(4); }, {4}},
        {"Value", 62, 8, [](auto& r) { r.SetValue(-2); }, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"IsParameter", 70, 1, [](auto& r) { r.SetIsParameter(1); }, {1}},
        {"Formula", 71, 61, [](auto& r) { r.SetFormula("3:0"); }, Str(3, "3:0")},
        {"Duration", 132, 4, [](auto& r) { r.SetDuration(560); }, {0x30, 0x02, 0, 0}},
    });
}

// DigitCount reads the text as a number when it is one, with blanks around it allowed, and gives
// nothing for a timing list. Symbol slots outside 0 to 15 are neither written nor read.
TEST(FormatRecords, ReadBackWhatWasSet) {
    FormatPart part;
    part.SetValue(0x123456789AB);
    part.SetFormula("255 XOR 2:");
    part.SetTimingOrDigits(" 12 ");
    EXPECT_EQ(part.Value(), 0x123456789AB);
    EXPECT_EQ(part.Formula(), "255 XOR 2:");
    EXPECT_EQ(part.DigitCount(), 12);
    part.SetTimingOrDigits("9000,-4500");
    EXPECT_EQ(part.DigitCount(), std::nullopt);

    FormatRoot root;
    root.SetSymbolTiming(16, "ignored");
    root.SetSymbolTiming(-1, "ignored");
    EXPECT_EQ(root, FormatRoot()) << "symbol slots outside 0..15 are not written";
    EXPECT_EQ(root.SymbolTiming(16), "");
}

TEST(FormatRecords, TextsLongerThanTheirFieldAreCutOnACharacterBoundary) {
    const std::string chinese = "\xD6\xD0\xCE\xC4"; // two double-byte characters
    FormatPart part;
    // A part name holds 10 bytes after its length byte. "a" plus two characters is 9 bytes, and
    // the next character's first byte would be the tenth, so the cut comes before that character.
    part.SetName("a" + chinese + chinese + chinese); // 13 bytes into a 10-byte field
    EXPECT_EQ(part.Name(), "a" + chinese + chinese) << "the character that would be split is left out";
    EXPECT_EQ(part.Name().size(), 9u);

    FormatFrame frame;
    // A frame name holds 12 bytes, and plain text is cut at exactly that length.
    frame.SetName("Frame-1234567890");
    EXPECT_EQ(frame.Name(), "Frame-123456");
}

TEST(FormatRecords, LoadChangeOneFieldSaveKeepsEveryOtherByte) {
    // The tree is a root, one frame and two parts, read in that order. Every input byte gets a
    // value from i·13 + 5, reserved bytes included, so a save that rewrote anything beyond the
    // changed field would show.
    FormatTree view = FormatBuilder().Frame(1).Fixed(1, "9000,-4500").Field(2, 8).Build();
    platform::ByteWriter original;
    for (std::size_t i = 0; i < FormatRoot::Size + FormatFrame::Size + 2 * FormatPart::Size; ++i)
        original.u8(static_cast<std::uint8_t>(i * 13 + 5)); // reserved bytes and string tails included

    platform::ByteReader reader(original.bytes());
    ASSERT_TRUE(view.ReadRecordsInTreeOrder(reader));
    // The reader at its end shows that the four records consumed the input exactly.
    EXPECT_TRUE(reader.atEnd());
    view.Root().Nodes(0)->Nodes(1)->PartRecord()->SetValue(0x5A);

    platform::ByteWriter saved;
    view.WriteRecordsInTreeOrder(saved);
    ASSERT_EQ(saved.size(), original.size());
    // The Value field of the second part, 62 bytes into its record after the root, the frame and
    // the first part. 0x5A lands in its first byte and the seven above it become 0.
    const std::size_t valueAt = FormatRoot::Size + FormatFrame::Size + FormatPart::Size + 62;
    for (std::size_t i = 0; i < saved.size(); ++i) {
        if (i >= valueAt && i < valueAt + 8)
            EXPECT_EQ(saved.bytes()[i], i == valueAt ? 0x5A : 0) << i;
        else
            EXPECT_EQ(saved.bytes()[i], original.bytes()[i]) << i;
    }
}

TEST(FormatRecords, ReadingStopsAtTheEndOfTheInput) {
    FormatTree view = FormatBuilder().Frame(1).Fixed(1, "1").Build();
    // The input stops 10 bytes into the first part record, so reading fails and the reader is left
    // in its failed state.
    const platform::Bytes shortInput(FormatRoot::Size + FormatFrame::Size + 10, 0x77);
    platform::ByteReader reader(shortInput);
    EXPECT_FALSE(view.ReadRecordsInTreeOrder(reader));
    EXPECT_FALSE(reader.ok());
}

// Each node is one line, with one tab per level and CR LF endings, and NodeCount includes the
// root. Loading the saved text and saving again gives the same text.
TEST(FormatTreeText, SavesOneLinePerNodeWithItsLevelInTabs) {
    FormatTree view = FormatBuilder()
                          .Name("NEC")
                          .Frame(1, "Head")
                          .Fixed(1, "1", "Lead")
                          .Field(2, 8, "Dev")
                          .Frame(2, "Rep")
                          .Fixed(3, "1", "Stop")
                          .Build();
    EXPECT_EQ(view.SaveToStream(), "NEC\r\n\tHead\r\n\t\tLead\r\n\t\tDev\r\n\tRep\r\n\t\tStop\r\n");
    EXPECT_EQ(view.NodeCount(), 6);

    FormatTree loaded;
    loaded.LoadFromStream(view.SaveToStream());
    EXPECT_EQ(loaded.SaveToStream(), view.SaveToStream());
}

// Each leading tab or blank counts as one level, so a blank followed by a tab is level 2. Lines
// deeper than level 2 are dropped, and a later level-0 line, even an empty one, replaces the
// root's text. A part line before any frame ends the load.
TEST(FormatTreeText, LoadingCountsTabsAndSpacesAsLevels) {
    struct Case {
        const char* name;
        std::string_view text;
        std::string saved; // what the loaded tree writes back
    };
    const Case cases[] = {
        {"spaces are levels", "Root\n F1\n  P1\n \tP2\n", "Root\r\n\tF1\r\n\t\tP1\r\n\t\tP2\r\n"},
        {"level 3 is dropped", "Root\r\n\tF1\r\n\t\t\tdeep\r\n\t\tP1", "Root\r\n\tF1\r\n\t\tP1\r\n"},
        {"CR, LF and CR LF end lines", "Root\r\tF1\n\t\tP1\r\n\tF2", "Root\r\n\tF1\r\n\t\tP1\r\n\tF2\r\n"},
        {"texts keep trailing blanks", "Root \r\n\tF 1  \r\n", "Root \r\n\tF 1  \r\n"},
        {"a later root line replaces the text", "A\r\n\tF1\r\nB\r\n", "B\r\n\tF1\r\n"},
        {"an empty line is a root line", "A\r\n\tF1\r\n\r\n", "\r\n\tF1\r\n"},
        {"a part before any frame stops loading", "Root\r\n\t\tP0\r\n\tF1\r\n\t\tP1\r\n", "Root\r\n"},
    };
    for (const Case& c : cases) {
        FormatTree view;
        view.LoadFromStream(c.text);
        EXPECT_EQ(view.SaveToStream(), c.saved) << c.name;
    }
}

// Loading replaces the frames with nodes that have no record data, but keeps the root record and
// its protocol id. The new frame sits at level 1 under the root.
TEST(FormatTreeText, LoadingClearsFramesButKeepsTheRootRecord) {
    FormatTree view = FormatBuilder().Pid("PID0045").Frame(1).Fixed(1, "1").Build();
    view.LoadFromStream("X\r\n\tF9\r\n");
    ASSERT_NE(view.RootRecord(), nullptr);
    EXPECT_EQ(view.RootRecord()->ProtocolId(), "PID0045");
    ASSERT_EQ(view.Root().Count(), 1u);
    EXPECT_FALSE(view.Root().Nodes(0)->HasData());
    EXPECT_EQ(view.Root().Nodes(0)->Level(), 1);
    EXPECT_EQ(view.Root().Nodes(0)->Parent(), &view.Root());
}

TEST(FormatParams, CollectsUnlinkedParameterFieldsInTreeOrder) {
    // Dev and Function12345 are unlinked parameter fields. Opt has kind 4 and Never kind 6, Const
    // has a value but no parameter flag, and Same and Inv are linked to part 2.
    FormatTree view = FormatBuilder()
                          .Frame(1)
                          .Fixed(1, "9000,-4500")
                          .Field(2, 8, "Dev")
                          .Param()
                          .Field(3, 8, "Opt")
                          .Param()
                          .Kind(4)
                          .Field(4, 8, "Never")
                          .Param()
                          .Kind(6)
                          .Field(5, 8, "Const")
                          .Value(7)
                          .Frame(2)
                          .Field(6, 8, "Same")
                          .Param()
                          .SameAsPart(2)
                          .Field(7, 8, "Inv")
                          .Param()
                          .InverseOfPart(2)
                          .Field(0x107, 4, "Function12345")
                          .Param()
                          .Build();
    std::vector<FormatParam> params;
    // Without the flag, neither kind 4 nor kind 6 fields are collected, nor linked ones. The id
    // keeps only its low byte, so 0x107 becomes 7, and the name keeps its first 10 bytes.
    view.CollectParams(false, params);
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(params[0].PartId, 2);
    EXPECT_EQ(params[0].Name, "Dev");
    EXPECT_EQ(params[0].Width, 8);
    EXPECT_EQ(params[1].PartId, 7) << "the low byte of the id";
    EXPECT_EQ(params[1].Name, "Function12") << "a part name holds 10 bytes";
    EXPECT_EQ(params[1].Width, 4);
    EXPECT_EQ(view.ParamCount(), 2);

    // With the flag, the kind 4 field joins in tree order and is marked by IsKind4, while the kind
    // 6 field stays out.
    view.CollectParams(true, params);
    ASSERT_EQ(params.size(), 3u);
    EXPECT_EQ(params[1].Name, "Opt");
    EXPECT_EQ(params[1].IsKind4, 1);
    EXPECT_EQ(params[0].IsKind4, 0);
    EXPECT_EQ(params[1].Value, 0);
}

// Lists count wherever they sit among the 16 slots, and a list of blanks counts as empty.
// BitsPerSymbol gives 1 for up to three lists, 2 for four, and 4 for five or sixteen.
TEST(FormatSymbols, CountsNonEmptyListsAnywhere) {
    struct Case {
        std::vector<int> filled;
        int count;
        int bits;
    };
    const Case cases[] = {
        {{}, 0, 1},           {{0}, 1, 1},
        {{0, 1}, 2, 1},       {{0, 1, 3}, 3, 1},
        {{0, 1, 2, 3}, 4, 2}, {{0, 1, 2}, 3, 1},
        {{0, 5}, 2, 1},       {{0, 1, 2, 3, 4}, 5, 4},
        {{15}, 1, 1},         {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 16, 4},
    };
    for (const Case& c : cases) {
        FormatBuilder builder;
        builder.Symbol(2, "  "); // blanks only: empty
        for (int i : c.filled)
            builder.Symbol(i, "1,-1");
        const FormatTree view = builder.Build();
        EXPECT_EQ(view.SymbolListCount(), c.count) << c.filled.size();
        EXPECT_EQ(view.BitsPerSymbol(), c.bits) << c.filled.size();
    }
}

namespace {

std::string SequenceText(const std::vector<SequencedFrame>& sequence) {
    std::string text;
    for (const auto& item : sequence)
        text += item.Node->Text + std::to_string(item.Repetition) + " ";
    return text;
}

// One frame per entry: its text and whether it is a repeat frame.
FormatTree Frames(std::initializer_list<std::pair<const char*, bool>> frames) {
    FormatBuilder builder;
    int id = 1;
    for (const auto& [name, repeat] : frames)
        builder.Frame(id++, name).Repeat(repeat).Fixed(1, "1");
    return builder.Build();
}

} // namespace

// With a count above 0, the repeat frames are gathered at the place of the first one and sent
// count times, numbered from 0 upwards. The other frames carry the count as their number, as in
// L3. hasTail is set when a frame that is not a repeat frame follows the first repeat frame. With
// count 0, every frame comes once in tree order and both flags are cleared.
TEST(FrameSequence, ExpandsTheRepeatGroupAtItsFirstFrame) {
    struct Case {
        const char* name;
        FormatTree view;
        std::uint8_t repeatCount;
        std::string expected;
        bool hasRepeat;
        bool hasTail;
    };
    const Case cases[] = {
        {"group split around other frames", Frames({{"A", true}, {"B", false}, {"C", true}, {"D", false}}), 2,
         "A0 C0 A1 C1 B2 D2 ", true, true},
        {"leader and repeat", Frames({{"L", false}, {"R", true}}), 3, "L3 R0 R1 R2 ", true, false},
        {"no repeat frame", Frames({{"L", false}, {"M", false}}), 2, "L2 M2 ", false, false},
        {"count 0 ignores the flags", Frames({{"A", true}, {"B", false}}), 0, "A0 B0 ", false, false},
    };
    for (const Case& c : cases) {
        FormatTree view = c.view;
        // The sequence starts with a stray entry that the call must clear.
        std::vector<SequencedFrame> sequence{{nullptr, 9}};
        bool hasRepeat = true, hasTail = true;
        BuildFrameSequence(view, c.repeatCount, hasRepeat, hasTail, sequence);
        EXPECT_EQ(SequenceText(sequence), c.expected) << c.name;
        EXPECT_EQ(hasRepeat, c.hasRepeat) << c.name;
        EXPECT_EQ(hasTail, c.hasTail) << c.name;
    }
}

// Only the first ten repeat frames form the group. R10 to R12 are left out of the sequence
// entirely, giving 2 · 10 + 1 = 21 entries.
TEST(FrameSequence, RepeatFramesBeyondTheTenthAreIgnored) {
    FormatBuilder builder;
    for (int i = 0; i < 13; ++i)
        builder.Frame(i, "R" + std::to_string(i) + "-").Repeat();
    builder.Frame(20, "T");
    FormatTree view = builder.Build();
    std::vector<SequencedFrame> sequence;
    bool hasRepeat = false, hasTail = false;
    BuildFrameSequence(view, 2, hasRepeat, hasTail, sequence);
    ASSERT_EQ(sequence.size(), 21u); // two passes of ten, then the tail
    EXPECT_EQ(sequence[9].Node->Text, "R9-");
    EXPECT_EQ(sequence[10].Node->Text, "R0-");
    EXPECT_EQ(sequence[10].Repetition, 1);
    EXPECT_EQ(sequence[20].Node->Text, "T");
    EXPECT_TRUE(hasRepeat);
    EXPECT_TRUE(hasTail);
}

// FindFormatFrame returns the first frame with the id, A rather than C. FindFormatPart returns the
// first match inside the last frame that has one. The node lookups on the flat copy return the
// first node of their own kind in tree order.
TEST(FormatLookups, FindFramesAndPartsById) {
    FormatTree view = FormatBuilder()
                          .Frame(1, "A")
                          .Fixed(5, "1", "a5")
                          .Fixed(5, "1", "a5b")
                          .Fixed(0xFFFFFFFF, "1", "big")
                          .Frame(2, "B")
                          .Fixed(6, "1", "b6")
                          .Frame(1, "C")
                          .Fixed(5, "1", "c5")
                          .Fixed(5, "1", "c5b")
                          .Frame(3, "D")
                          .Build();
    EXPECT_EQ(FindFormatFrame(1, view)->Text, "A");
    EXPECT_EQ(FindFormatFrame(4, view), nullptr);
    EXPECT_EQ(FindFormatPart(5, view)->Text, "c5") << "the first match of the last frame that has one";
    EXPECT_EQ(FindFormatPart(6, view)->Text, "b6");
    EXPECT_EQ(FindFormatPart(0xFFFFFFFF, view)->Text, "big") << "part ids compare unsigned";
    EXPECT_EQ(FindFormatPart(-1, view), nullptr);
    EXPECT_EQ(FindFormatPart(7, view), nullptr);

    const FormatTreeCopy copy(view);
    EXPECT_EQ(FindFrameNode(1, copy.Nodes())->Text, "A");
    EXPECT_EQ(FindFrameNode(5, copy.Nodes()), nullptr) << "only frame nodes";
    EXPECT_EQ(FindPartNode(5, copy.Nodes())->Text, "a5") << "the first in tree order";
    EXPECT_EQ(FindPartNode(0xFFFFFFFF, copy.Nodes())->Text, "big");
    EXPECT_EQ(FindPartNode(-1, copy.Nodes()), nullptr);
    EXPECT_EQ(FindPartNode(1, copy.Nodes()), nullptr) << "only part nodes";
}

// The copy lists the nodes in tree order, the root first with empty text at level 0. Its records
// are its own: a change to them stays out of the source, and they remain after the source is
// cleared.
TEST(FormatTreeCopy, OwnsCopiesOfTheRecordsInTreeOrder) {
    FormatTree view =
        FormatBuilder().Frame(1, "A").Field(2, 8, "x").Value(3).Frame(2, "B").Fixed(3, "1", "y").Build();
    FormatTreeCopy copy(view);
    ASSERT_EQ(copy.Nodes().size(), 5u);
    std::string order;
    for (const FormatNode* node : copy.Nodes())
        order += node->Text + std::to_string(node->Level()) + " ";
    EXPECT_EQ(order, "0 A1 x2 B1 y2 ");
    EXPECT_EQ(copy.RootNode(), copy.Nodes()[0]);

    copy.Nodes()[2]->PartRecord()->SetValue(99);
    EXPECT_EQ(view.Root().Nodes(0)->Nodes(0)->PartRecord()->Value(), 3) << "the source keeps its records";
    view.Clear();
    EXPECT_EQ(copy.Nodes()[2]->PartRecord()->Value(), 99) << "the copy outlives the source's nodes";

    copy.Clear();
    EXPECT_TRUE(copy.Nodes().empty());
    EXPECT_EQ(copy.RootNode(), nullptr);
}

// BuildNodeFrameSequence does the same work on a copy's nodes, except that with count 0 hasTail
// keeps the caller's value. A null root gives an empty sequence.
TEST(FormatTreeCopy, FrameSequenceMatchesTheTreeAndKeepsTheTailFlagForCountZero) {
    FormatTree view = Frames({{"A", true}, {"B", false}, {"C", true}, {"D", false}});
    FormatTreeCopy copy(view);
    std::vector<SequencedFrame> sequence;
    bool hasRepeat = false, hasTail = true;
    BuildNodeFrameSequence(copy.RootNode(), 0, hasRepeat, hasTail, sequence);
    EXPECT_EQ(SequenceText(sequence), "A0 B0 C0 D0 ");
    EXPECT_FALSE(hasRepeat);
    EXPECT_TRUE(hasTail) << "left as the caller set it";

    BuildNodeFrameSequence(copy.RootNode(), 2, hasRepeat, hasTail, sequence);
    EXPECT_EQ(SequenceText(sequence), "A0 C0 A1 C1 B2 D2 ");
    EXPECT_TRUE(hasRepeat);

    BuildNodeFrameSequence(nullptr, 2, hasRepeat, hasTail, sequence);
    EXPECT_TRUE(sequence.empty());
}

// Copying duplicates the records and rebinds parent links to the copy's own nodes, so a change in
// the copy leaves the source's value at 1.
TEST(FormatTree, CopiesAreDeepAndIndependent) {
    FormatTree view = FormatBuilder().Pid("PID0007").Frame(1).Field(2, 8).Value(1).Build();
    FormatTree copy = view;
    copy.Root().Nodes(0)->Nodes(0)->PartRecord()->SetValue(2);
    EXPECT_EQ(view.Root().Nodes(0)->Nodes(0)->PartRecord()->Value(), 1);
    EXPECT_EQ(copy.Root().Nodes(0)->Nodes(0)->Parent(), copy.Root().Nodes(0));
    EXPECT_EQ(copy.RootRecord()->ProtocolId(), "PID0007");
    EXPECT_EQ(copy.SaveToStream(), view.SaveToStream());
}

// IsMarkFirst looks at the lists from slot 0 up to the first empty one and is true only if each of
// them starts with a mark. A blank before -1 still leaves the list starting with a space. With no
// lists the result is true.
TEST(FormatSymbols, MarkFirstLooksAtTheLeadingListsOnly) {
    struct Case {
        std::vector<std::string_view> lists;
        bool markFirst;
    };
    const Case cases[] = {
        {{"1,-1", "1,-3"}, true},     {{"1,-1", "-1,1"}, false},
        {{"1,-1", "", "-1,1"}, true}, // counting stops at the first empty list
        {{" -1,1"}, false},           {{}, true},
    };
    for (const Case& c : cases) {
        FormatBuilder builder;
        int index = 0;
        for (std::string_view list : c.lists)
            builder.Symbol(index++, list);
        EXPECT_EQ(builder.Build().IsMarkFirst(), c.markFirst) << c.lists.size();
    }
}

// Consistent means one frame, or two frames that are both repeat frames, with lists 0 and 1 of
// equal length that parse and begin with a mark.
TEST(FormatSymbols, TimingListsAreConsistentForOneFrameOrTwoRepeatFrames) {
    struct Case {
        const char* name;
        FormatBuilder builder;
        bool consistent;
    };
    // Returns a builder with symbol lists 0 and 1 set, ready for the frames of each case.
    const auto symbols = [](std::string_view zero, std::string_view one) {
        return FormatBuilder().Symbols({zero, one});
    };
    Case cases[] = {
        {"one frame", symbols("1,-1", "1,-3").Frame(1), true},
        {"two repeat frames", symbols("1,-1", "1,-3").Frame(1).Repeat().Frame(2).Repeat(), true},
        {"two frames, one not repeat", symbols("1,-1", "1,-3").Frame(1).Repeat().Frame(2), false},
        {"three frames", symbols("1,-1", "1,-3").Frame(1).Frame(2).Frame(3), false},
        {"list 1 longer", symbols("1,-1", "1,-3,1").Frame(1), false},
        {"a list starting with a space", symbols("-1,1", "-1,3").Frame(1), false},
        {"a list that fails to parse", symbols("1,-1", "1,,-3").Frame(1), false},
    };
    for (Case& c : cases)
        EXPECT_EQ(c.builder.Build().TimingListsConsistent(), c.consistent) << c.name;
}

// The mark a format begins every encoding with lets identification pass over
// formats whose first mark a learned signal does not fit, so it must be the
// first run the encoder sends, or nothing.
TEST(FormatSymbols, FirstFixedMarkIsTheFirstRunOfAFixedFirstPart) {
    // A fixed part's timing is scaled by 10 without the unit, so 9000 becomes 90000, and
    // consecutive marks add up, so 9000 and 500 give 95000. No mark is reported when the first run
    // is not closed by a space, is a fill mark or is a space. The same holds when the timing has
    // alternatives or does not parse, or when the first part is a code field, belongs to a frame
    // sent as another, or sends another part's content.
    const auto firstPart = [](std::string_view timing) {
        return FormatBuilder()
            .Unit(500)
            .Symbols({"1,-1", "1,-3"})
            .Frame(1)
            .Period(60000)
            .Fixed(1, timing)
            .Field(2, 8);
    };
    const struct {
        const char* what;
        FormatTree format;
        std::optional<std::int32_t> mark;
    } cases[] = {
        {"a leader", firstPart("9000,-4500").Build(), 90000},
        {"marks in a row make one run", firstPart("9000,500,-4500").Build(), 95000},
        {"a fill space ends the run", firstPart("9000,-x").Build(), 90000},
        {"a mark the next part may lengthen", firstPart("9000").Build(), std::nullopt},
        {"a fill mark", firstPart("x,-4500").Build(), std::nullopt},
        {"a leading space", firstPart("-4500,9000").Build(), std::nullopt},
        {"alternatives", firstPart("9000,-4500|4500,-4500").Build(), std::nullopt},
        {"a list that does not parse", firstPart("9000,,-4500").Build(), std::nullopt},
        {"a code field first",
         FormatBuilder().Unit(500).Symbols({"1,-1", "1,-3"}).Frame(1).Field(1, 8).Build(), std::nullopt},
        {"another part linked to the first",
         FormatBuilder()
             .Frame(1)
             .Fixed(1, "9000,-4500")
             .Frame(2)
             .Fixed(2, "1000,-1000")
             .SameAsPart(1)
             .Build(),
         90000},
        {"a first frame sent as another",
         FormatBuilder()
             .Frame(1)
             .SameAsFrame(2)
             .Fixed(3, "9000,-4500")
             .Frame(2)
             .Fixed(1, "4500,-4500")
             .Build(),
         std::nullopt},
    };
    for (const auto& c : cases) {
        // mark starts at 7 so the failing rows show it is left unchanged.
        std::int32_t mark = 7;
        EXPECT_EQ(c.format.FirstFixedMark(mark), c.mark.has_value()) << c.what;
        EXPECT_EQ(mark, c.mark.value_or(7)) << c.what;
    }
    std::int32_t mark = 7;
    FormatTree linkedFirst =
        FormatBuilder().Frame(1).Fixed(1, "1000,-1000").SameAsPart(2).Frame(2).Fixed(2, "9000,-4500").Build();
    EXPECT_FALSE(linkedFirst.FirstFixedMark(mark)) << "the first part sends another's content";
    EXPECT_FALSE(FormatTree().FirstFixedMark(mark));
}

TEST(FormatSymbols, LeadSpaceComesFromTheFirstListThatStartsWithASpace) {
    // FirstNegativeTiming takes the first symbol list that parses and begins with a space, scaled
    // by the unit and by 10: -2 · 889 · 10 = -17780. A fixed part sent first, mark-first lists or
    // an empty tree give false, and in the leader case the value stays at 123.
    FormatTree dataFirst =
        FormatBuilder().Unit(889).Symbols({"-1,,1", "-2,1", "-1,1"}).Frame(1).Field(1, 8).Build();
    std::int32_t leadSpace = 0;
    EXPECT_TRUE(dataFirst.FirstNegativeTiming(leadSpace));
    EXPECT_EQ(leadSpace, -2 * 889 * 10) << "the list that fails to parse is passed over";

    FormatTree leaderFirst = FormatBuilder()
                                 .Unit(889)
                                 .Symbols({"-1,1", "1,-1"})
                                 .Frame(1)
                                 .Fixed(1, "2667,-889")
                                 .Field(2, 8)
                                 .Build();
    leadSpace = 123;
    EXPECT_FALSE(leaderFirst.FirstNegativeTiming(leadSpace));
    EXPECT_EQ(leadSpace, 123);

    FormatTree markFirst = FormatBuilder().Unit(889).Symbols({"1,-1", "1,-3"}).Frame(1).Field(1, 8).Build();
    EXPECT_FALSE(markFirst.FirstNegativeTiming(leadSpace));
    EXPECT_FALSE(FormatTree().FirstNegativeTiming(leadSpace));
}
