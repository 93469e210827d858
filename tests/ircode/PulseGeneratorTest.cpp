#include "ircode/PulseGenerator.h"

#include "support/DecodingFixtures.h"
#include "support/FormatBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testsupport::FormatBuilder;

namespace {

const std::string SameFrame = "-\xCF\xE0\xCD\xAC\xD6\xA1"; // "-相同帧"

std::vector<std::int32_t> LevelsOf(const PulseGenerator& generator) {
    return {generator.Levels().begin(), generator.Levels().end()};
}

std::vector<std::string> FrameNames(const PulseGenerator& generator) {
    std::vector<std::string> names;
    for (const WaveLabel& label : generator.Labels())
        if (label.Level == 0)
            names.push_back(label.Name);
    return names;
}

const FormatPart& PartAt(const FormatTreeCopy& tree, std::size_t node) {
    return *tree.Nodes()[node]->PartRecord();
}

const FormatFrame& FrameAt(const FormatTreeCopy& tree, std::size_t node) {
    return *tree.Nodes()[node]->FrameRecord();
}

// Three symbol lists: the code fields count two symbols and use the base-4
// coding (list 2 is set), while formula digit references read the referenced
// value in radix 3.
TEST(PulseGeneratorTest, ThreeSymbolListsUseBaseFourDigitsAndRadixThreeReferences) {
    FormatTreeCopy tree(FormatBuilder()
                            .Unit(100)
                            .Symbols({"1,-1", "1,-2", "1,-3"})
                            .Frame(1)
                            .Field(1, 3)
                            .Value(5)
                            .Field(2, 1)
                            .Formula("1:0")
                            .Build());
    PulseGenerator generator;
    ASSERT_TRUE(generator.Expand(tree));
    EXPECT_EQ(generator.SymbolCount(), 2);
    EXPECT_EQ(PulseGenerator::FormulaDigitBase(tree), 3);
    // 5 in base 3 is 012: digit 0 is 2 (it would be 1 in base 2 or base 4).
    EXPECT_EQ(PartAt(tree, 3).Value(), 2);
    // Field 1 sends 5 as the base-4 digits 0, 1, 1; field 2 sends the digit 2.
    EXPECT_THAT(LevelsOf(generator), ElementsAre(1000, -1000, 1000, -2000, 1000, -2000, 1000, -3000));
}

// A repeat frame goes once, in tree order; a linked frame sends the parts of
// the frame it names under its own name, and its time is stored in its own
// record; a fill makes the frame last exactly its period unless it is over.
TEST(PulseGeneratorTest, FramesGoOnceWithLinksFillsAndWriteBacks) {
    FormatTreeCopy tree(FormatBuilder()
                            .Unit(500)
                            .Symbols({"1,-1", "1,-3"})
                            .Frame(1, "lead")
                            .Period(25000)
                            .Fixed(1, "9000,-4500")
                            .Field(2, 4)
                            .Value(0xA)
                            .Fixed(3, "500,-x")
                            .Frame(2, "again")
                            .Repeat()
                            .SameAsFrame(1)
                            .Frame(3, "rep")
                            .Repeat()
                            .Period(10000)
                            .Fixed(4, "9000,-2000,x")
                            .Build());
    PulseGenerator generator;
    ASSERT_TRUE(generator.Expand(tree));
    EXPECT_THAT(FrameNames(generator), ElementsAre("lead", "again" + SameFrame, "rep"));
    // 13500 us of header, 1010 in 6000 us, and the fill to 25000 us.
    const std::vector<std::int32_t> lead = {90000, -45000, 5000, -15000, 5000, -5000,
                                            5000,  -15000, 5000, -5000,  5000, -50000};
    // The linked frame fills to the period of the frame it repeats; the last
    // frame's parts are longer than its period, so its fill is 0.
    std::vector<std::int32_t> expected = lead;
    expected.insert(expected.end(), lead.begin(), lead.end());
    expected.insert(expected.end(), {90000, -20000, 0});
    EXPECT_EQ(LevelsOf(generator), expected);

    EXPECT_EQ(FrameAt(tree, 1).Duration(), 25000);
    EXPECT_EQ(FrameAt(tree, 5).Duration(), 25000);
    EXPECT_EQ(FrameAt(tree, 6).Duration(), 11000);
    EXPECT_EQ(PartAt(tree, 2).Duration(), 13500);
    EXPECT_EQ(PartAt(tree, 3).Duration(), 6000);
    EXPECT_EQ(PartAt(tree, 4).Duration(), 5500);
    EXPECT_EQ(PartAt(tree, 7).Duration(), 11000);
}

// The alternative index chooses among the alternatives of a fixed part, stays
// between expansions, and falls back to the first one when it is beyond the last.
TEST(PulseGeneratorTest, AlternativeIndexCyclesThroughTheAlternatives) {
    FormatTreeCopy tree(FormatBuilder()
                            .Unit(100)
                            .Symbols({"1,-1", "1,-2"})
                            .Frame(1)
                            .Fixed(1, "560,-560|9000,-4500")
                            .Field(2, 1)
                            .Build());
    PulseGenerator generator;
    struct Case {
        int setIndex; // -1: leave as it is
        std::vector<std::int32_t> levels;
        int indexAfter;
    };
    const Case cases[] = {
        {-1, {5600, -5600, 1000, -1000}, 0},
        {1, {90000, -45000, 1000, -1000}, 1},
        {-1, {90000, -45000, 1000, -1000}, 1},
        {2, {5600, -5600, 1000, -1000}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setIndex);
        if (c.setIndex >= 0)
            generator.SetAlternativeIndex(static_cast<std::uint8_t>(c.setIndex));
        ASSERT_TRUE(generator.Expand(tree));
        EXPECT_EQ(LevelsOf(generator), c.levels);
        EXPECT_EQ(generator.AlternativeIndex(), c.indexAfter);
    }
}

// Links resolve to the first node in tree order that holds the id, where the
// protocol table's encoder takes the last frame that has it.
TEST(PulseGeneratorTest, LinksResolveToTheFirstPartWithTheId) {
    FormatTree format = FormatBuilder()
                            .Unit(100)
                            .Symbols({"1,-1", "1,-2"})
                            .Frame(1)
                            .Field(7, 2)
                            .Value(1)
                            .Frame(2)
                            .Field(7, 2)
                            .Value(2)
                            .Frame(3)
                            .Field(9, 2)
                            .SameAsPart(7)
                            .Build();
    FormatTreeCopy tree(format);
    PulseGenerator generator;
    ASSERT_TRUE(generator.Expand(tree));
    const auto labels = generator.Labels();
    ASSERT_EQ(labels.size(), 12u);
    EXPECT_EQ(labels[10].Value, 1); // the copy of the first part 7

    ProtocolEngine engine;
    engine.SetFormat(&format);
    engine.FrameRepeat = 0;
    ASSERT_TRUE(engine.Encode());
    EXPECT_EQ(engine.Labels[10].Value, 2);
}

// Nothing is produced or written for a copy too small to hold a part or one
// whose links name a frame or part it does not hold.
TEST(PulseGeneratorTest, RefusesSmallCopiesAndDanglingLinks) {
    const std::vector<FormatTree> refused = {
        FormatBuilder().Frame(1).Build(),
        FormatBuilder()
            .Symbols({"1,-1", "1,-2"})
            .Frame(1)
            .Fixed(1, "100,-100")
            .Frame(2)
            .SameAsFrame(5)
            .Build(),
        FormatBuilder()
            .Symbols({"1,-1", "1,-2"})
            .Frame(1)
            .Fixed(1, "100,-100")
            .Field(2, 2)
            .InverseOfPart(9)
            .Build(),
    };
    for (std::size_t i = 0; i < refused.size(); ++i) {
        SCOPED_TRACE(i);
        FormatTreeCopy tree(refused[i]);
        PulseGenerator generator;
        EXPECT_FALSE(generator.Expand(tree));
        EXPECT_TRUE(generator.Levels().empty());
        EXPECT_TRUE(generator.Labels().empty());
        for (FormatNode* node : tree.Nodes()) {
            if (node->PartRecord() != nullptr) {
                EXPECT_EQ(node->PartRecord()->Duration(), 0);
            }
        }
    }
    FormatTreeCopy empty;
    PulseGenerator generator;
    EXPECT_FALSE(generator.Expand(empty));
}

struct Expansion {
    std::vector<std::int32_t> levels;
    std::vector<std::string> labels;
    bool operator==(const Expansion&) const = default;
};

std::string LabelText(const WaveLabel& l) {
    return l.Name + " " + std::to_string(l.Level) + "#" + std::to_string(l.Ordinal) + " " +
           std::to_string(l.Start) + ".." + std::to_string(l.End) + " " + std::to_string(l.Value) + "/" +
           std::to_string(l.Bits);
}

Expansion Generated(const FormatTree& format, const std::vector<std::int64_t>& values,
                    std::uint8_t alternative) {
    FormatTreeCopy tree(format);
    PulseGenerator::SetParameterValues(tree, values);
    PulseGenerator generator;
    generator.SetAlternativeIndex(alternative);
    EXPECT_TRUE(generator.Expand(tree));
    Expansion out{LevelsOf(generator), {}};
    for (const WaveLabel& label : generator.Labels())
        out.labels.push_back(LabelText(label));
    return out;
}

Expansion Encoded(FormatTree format, const std::vector<std::int64_t>& values, std::uint8_t repeat) {
    ProtocolEngine engine;
    engine.SetFormat(&format);
    engine.SetParameterValues(values, false);
    engine.FrameRepeat = repeat;
    EXPECT_TRUE(engine.Encode());
    Expansion out{{engine.Durations.begin(), engine.Durations.begin() + engine.DurationCount}, {}};
    for (int n = 0; n < engine.LabelCount; ++n)
        out.labels.push_back(LabelText(engine.Labels[static_cast<std::size_t>(n)]));
    return out;
}

// Every worked example of the default library expands to the levels and labels
// of the protocol table's encoder sending every frame once.
//
// Where the generator's own choices show in the default library:
// - PID0070 (Sony 12): its example sends the repeat frame three times; the
//   generator sends every frame once.
// - PID0176 (RC6 mode 0): the trailer has two alternatives; the generator sends
//   the one its alternative index names.
// Formats with exactly three symbol lists (formula digits read in radix 3) and
// formats whose frames share a part id (links found in the first frame instead
// of the last) do not occur: the library's source refuses them.
TEST(PulseGeneratorTest, DefaultLibraryExpandsAsTheEncoderSendsEveryFrameOnce) {
    const protocolsource::SourceLibrary& library = decodingtest::DefaultLibrarySource();
    std::map<std::string, std::size_t> formatOf;
    int compared = 0;
    for (std::size_t i = 0; i < library.Formats.size(); ++i) {
        const FormatTree& format = library.Formats[i].Tree;
        const std::string pid = format.RootRecord()->ProtocolId();
        formatOf[pid] = i;
        EXPECT_NE(format.RootRecord()->LeadingSymbolTimings().size(), 3u) << pid;
        for (const protocolsource::WorkedExample& example : library.Examples[i]) {
            SCOPED_TRACE(pid + " line " + std::to_string(example.Line));
            EXPECT_EQ(Generated(format, example.Values, 0), Encoded(format, example.Values, 0));
            ++compared;
        }
    }
    EXPECT_GE(compared, static_cast<int>(library.Formats.size()));

    ASSERT_EQ(formatOf.count("PID0070"), 1u);
    ASSERT_EQ(formatOf.count("PID0176"), 1u);
    const std::size_t sony = formatOf["PID0070"];
    const protocolsource::WorkedExample* threeRepeats = nullptr;
    for (const protocolsource::WorkedExample& example : library.Examples[sony])
        if (example.Repeat == 3)
            threeRepeats = &example;
    ASSERT_NE(threeRepeats, nullptr);
    EXPECT_NE(Generated(library.Formats[sony].Tree, threeRepeats->Values, 0),
              Encoded(library.Formats[sony].Tree, threeRepeats->Values, 3));

    const std::size_t rc6 = formatOf["PID0176"];
    const std::vector<std::int64_t>& values = library.Examples[rc6].front().Values;
    EXPECT_NE(Generated(library.Formats[rc6].Tree, values, 1),
              Generated(library.Formats[rc6].Tree, values, 0));
}

} // namespace
