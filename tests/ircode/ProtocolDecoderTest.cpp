#include "ircode/ProtocolDecoder.h"

#include "ircode/Digits.h"
#include "ircode/Durations.h"
#include "support/DecodingFixtures.h"
#include "support/FormatBuilder.h"
#include "support/LearnedSignal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using ::testing::ElementsAre;
using testsupport::FormatBuilder;
using namespace decodingtest;

namespace {

DurationList Concat(std::initializer_list<DurationList> pieces) {
    DurationList out;
    for (const auto& piece : pieces)
        out.insert(out.end(), piece.begin(), piece.end());
    return out;
}

// The root of most fixtures: 38 kHz carrier, 500 us unit and the symbols.
FormatBuilder At500us(std::initializer_list<std::string_view> symbols) {
    FormatBuilder builder;
    builder.Carrier(38000).Unit(500).Symbols(symbols);
    return builder;
}

// 0 = 1,-1 and 1 = 1,-3.
FormatBuilder PulseDistance() {
    return At500us({"1,-1", "1,-3"});
}

// A pulse-distance format of one frame: leader, an 8-bit parameter, stop mark.
FormatTree PulseDistance8(bool repeatFrame) {
    return FormatBuilder()
        .Carrier(38000)
        .Unit(560)
        .Symbols({"1,-1", "1,-3"})
        .LsbFirst()
        .Frame(1)
        .Period(60000)
        .Repeat(repeatFrame)
        .Fixed(1, "9000,-4500")
        .Field(2, 8)
        .Param()
        .Fixed(3, "560,-x")
        .Build();
}

// A pulse-width format whose frame is the repeat group, ending in a gap that
// fills the period: the last bit's space runs into the gap when it repeats.
FormatTree PulseWidth7() {
    return FormatBuilder()
        .Carrier(40000)
        .Unit(600)
        .Symbols({"1,-1", "2,-1"})
        .LsbFirst()
        .Frame(1)
        .Period(45000)
        .Repeat()
        .Fixed(1, "2400,-600")
        .Field(2, 7)
        .Param()
        .Fixed(3, "-x")
        .Build();
}

TEST(Decode, OneFrameDecodesInOneTryAndASignalRunningOnFails) {
    FormatTree view = PulseDistance8(false);
    const DurationList learned = EncodeLearned(view, {0xA5});
    DecodeOutcome outcome = DecodeLearned(view, learned, true, 0.15f, 4);
    EXPECT_TRUE(outcome.Decoded);
    EXPECT_EQ(outcome.FrameRepeat, 1);
    EXPECT_THAT(outcome.Values(), ElementsAre(0xA5));
    ASSERT_EQ(outcome.Params.size(), 1u);
    EXPECT_EQ(outcome.Params[0].Name, "P2");
    EXPECT_EQ(outcome.Params[0].Width, 8);

    // The whole frame matches, but the signal goes on and the format has no
    // repeat group to account for it.
    outcome = DecodeLearned(view, Concat({learned, {-300000, 90000}}), true, 0.15f, 4);
    EXPECT_FALSE(outcome.Decoded);
    EXPECT_EQ(outcome.FrameRepeat, 1);
    EXPECT_THAT(outcome.Values(), ElementsAre(0xA5)) << "decoding got to the end of the frame";
}

TEST(Decode, RepeatGroupIsTriedUpToMaxFrameTries) {
    FormatTree view = PulseWidth7();
    const struct {
        int sent;
        int maxTries;
        int expectedRepeat;
    } cases[] = {
        {1, 4, 1},
        {3, 4, 3},
        {6, 4, 4}, // more repetitions than tried still decode
        {3, 2, 2},
    };
    for (const auto& c : cases) {
        const DecodeOutcome outcome =
            DecodeLearned(view, EncodeLearned(view, {0x35}, c.sent), true, 0.15f, c.maxTries);
        EXPECT_TRUE(outcome.Decoded) << c.sent;
        EXPECT_EQ(outcome.FrameRepeat, c.expectedRepeat) << c.sent;
        EXPECT_THAT(outcome.Values(), ElementsAre(0x35)) << c.sent;
    }

    // Later tries compare the whole encoding: a third repetition that differs
    // in its first bit fails.
    DurationList learned = EncodeLearned(view, {0x35}, 3);
    ASSERT_EQ(learned[34], 12000);
    learned[34] = 6000;
    EXPECT_FALSE(DecodeLearned(view, learned, true, 0.15f, 4).Decoded);
}

// A leader frame with a parameter, then a short repeat frame while a key is held.
FormatTree LeaderThenShortRepeat() {
    return PulseDistance()
        .LsbFirst()
        .Frame(1)
        .Period(60000)
        .Fixed(1, "9000,-4500")
        .Field(2, 8)
        .Param()
        .Fixed(3, "500,-x")
        .Frame(2)
        .Period(60000)
        .Repeat()
        .Fixed(4, "9000,-2250,500,-x")
        .Build();
}

TEST(Decode, FirstFrameAloneDecodesWithoutRepetitions) {
    FormatTree view = LeaderThenShortRepeat();
    const DurationList first = EncodeFirstFramesLearned(view, {0xC3});
    const DurationList withRepeats = EncodeLearned(view, {0xC3}, 3);
    ASSERT_EQ(first.size(), 19u);
    const DurationList firstTwice = Concat({first, {-200000}, first});
    DurationList longStop = first;
    longStop.back() = 30000;
    // The repetitions each decoder finds; nothing: not decoded. On pair
    // periods the final mark has no period and is not compared.
    const struct {
        const char* what;
        DurationList wave;
        std::optional<int> withCarrier;
        std::optional<int> onPairPeriods;
    } cases[] = {
        {"the first frame alone", first, 0, 0},
        {"with one repeat frame", EncodeLearned(view, {0xC3}, 1), 1, 1},
        {"with three repeat frames", withRepeats, 3, 3},
        // A learner that stopped in a repeat frame recorded the code.
        {"with three repeat frames, the last cut to its leader mark",
         DurationList(withRepeats.begin(), withRepeats.end() - 2), 3, 2},
        {"with two repeat frames, then a leader that is not a repeat frame's",
         Concat({DurationList(withRepeats.begin(), withRepeats.end() - 4), {90000, -45000}}), std::nullopt,
         std::nullopt},
        // What follows the first frame is not its repeat frame.
        {"the first frame twice", firstTwice, std::nullopt, std::nullopt},
        {"the first frame without its stop mark", DurationList(first.begin(), first.end() - 2), std::nullopt,
         std::nullopt},
        {"the first frame with a stop mark far too long", longStop, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        for (const bool asCarrier : {true, false}) {
            const std::string what = std::string(c.what) + (asCarrier ? "" : ", on pair periods");
            const std::optional<int> expected = asCarrier ? c.withCarrier : c.onPairPeriods;
            const DecodeOutcome outcome = DecodeLearned(view, c.wave, asCarrier, 0.15f, 4);
            EXPECT_EQ(outcome.Decoded, expected.has_value()) << what;
            if (expected) {
                EXPECT_EQ(outcome.FrameRepeat, *expected) << what;
                EXPECT_THAT(outcome.Values(), ElementsAre(0xC3)) << what;
            }
        }
    }
}

TEST(Decode, FormatWithFramesAfterItsRepeatGroupIsDecodedAgainPerTry) {
    // A repeat frame followed by a closing frame with a different leader.
    FormatTree view = PulseDistance()
                          .Frame(1)
                          .Period(20000)
                          .Repeat()
                          .Fixed(1, "4000,-2000")
                          .Field(2, 4)
                          .Param()
                          .Fixed(3, "500,-x")
                          .Frame(2)
                          .Period(20000)
                          .Fixed(4, "8000,-2000")
                          .Fixed(5, "500,-x")
                          .Build();
    const struct {
        int sent;
        int expectedRepeat;
    } cases[] = {
        {1, 1},
        {2, 2},
        // The last try fails only in the closing frame, which then meets a
        // third repetition: the format still decodes.
        {3, 2},
    };
    for (const auto& c : cases) {
        const DecodeOutcome outcome = DecodeLearned(view, EncodeLearned(view, {9}, c.sent), true, 0.15f, 2);
        EXPECT_TRUE(outcome.Decoded) << c.sent;
        EXPECT_EQ(outcome.FrameRepeat, c.expectedRepeat) << c.sent;
        // Each repetition of the group is decoded as sent, its field adding an entry.
        EXPECT_EQ(outcome.Values(), std::vector<std::int64_t>(static_cast<std::size_t>(c.expectedRepeat), 9))
            << c.sent;
    }
    // A failure before the last frame is final.
    DurationList learned = EncodeLearned(view, {9}, 2);
    learned[0] = 20000;
    EXPECT_FALSE(DecodeLearned(view, learned, true, 0.15f, 2).Decoded);
}

TEST(Decode, DigitIsTheSymbolWithTheSmallestErrorOverTheMatchingRun) {
    // One-digit field between a leader and a stop mark; the learned digit is
    // given in tenths of a microsecond.
    const struct {
        const char* what;
        std::vector<std::string> symbols;
        DurationList digit;
        float tol;
        std::int64_t expected;
    } cases[] = {
        // Marks differ, spaces are equal: only the marks count, so symbol 3
        // wins although the space is off by as much for both.
        {"marks only", {"10,-40", "20,-40", "30,-40", "40,-40"}, {3600, -5000}, 0.3f, 3},
        {"equal errors give the lower symbol",
         {"10,-40", "20,-40", "30,-40", "40,-40"},
         {3500, -4000},
         600.0f,
         2},
        // A binary format counts marks and spaces.
        {"binary counts both", {"20,-30", "30,-20"}, {2600, -2400}, 0.3f, 1},
        // Symbol 2 would fit better, but the run of matching symbols ends at 1.
        {"the run ends at the first symbol that does not fit",
         {"10,-40", "40,-40", "12,-40", "30,-40"},
         {1150, -4000},
         0.3f,
         0},
    };
    for (const auto& c : cases) {
        FormatBuilder builder;
        builder.Carrier(38000).Unit(10);
        for (std::size_t i = 0; i < c.symbols.size(); ++i)
            builder.Symbol(static_cast<int>(i), c.symbols[i]);
        FormatTree view = builder.Frame(1).Fixed(1, "3000,-3000").Field(2, 1).Param().Fixed(3, "500").Build();
        const DecodeOutcome outcome =
            DecodeLearned(view, Concat({{30000, -30000}, c.digit, {5000}}), true, c.tol);
        EXPECT_TRUE(outcome.Decoded) << c.what;
        EXPECT_THAT(outcome.Values(), ElementsAre(c.expected)) << c.what;
    }
}

// Frames of the LeaderThenShortRepeat shape: a leader, an 8-bit parameter
// and a stop mark. `frames` such frames, each with a parameter of its own,
// the frames from `firstRepeat` on (1-based) forming the repeat group.
FormatTree KeyFrames(int frames, int firstRepeat) {
    FormatBuilder builder = PulseDistance();
    builder.LsbFirst();
    for (int f = 1; f <= frames; ++f) {
        const auto id = static_cast<std::uint32_t>(3 * f);
        builder.Frame(f)
            .Period(60000)
            .Repeat(f >= firstRepeat)
            .Fixed(id - 2, "9000,-4500")
            .Field(id - 1, 8)
            .Param()
            .Fixed(id, "500,-x");
    }
    return builder.Build();
}

// A format whose repeat group is its whole frame takes a signal that runs on
// past the repetitions tried as further repetitions only when every later
// frame repeats the first: a prefix frame followed by a key's frame is not
// the prefix sent again, with any number of frame tries.
TEST(Decode, LaterFramesMustRepeatTheGroup) {
    FormatTree view = KeyFrames(1, 1);
    FormatTree twoFrames = KeyFrames(2, 2);
    const struct {
        const char* what;
        DurationList wave;
        bool decoded;
    } cases[] = {
        {"the same frame three times", EncodeLearned(view, {0x5A}, 3), true},
        {"a frame, then another", EncodeLearned(twoFrames, {0x5A, 0xA5}, 1), false},
        {"a frame, then another twice", EncodeLearned(twoFrames, {0x5A, 0xA5}, 2), false},
        {"a frame twice, then another",
         Concat({EncodeLearned(view, {0x5A}, 2), {-250000}, EncodeLearned(view, {0xA5}, 1)}), false},
    };
    for (const auto& c : cases) {
        for (const int tries : {1, 2, 4}) {
            const DecodeOutcome outcome = DecodeLearned(view, c.wave, true, 0.15f, tries);
            EXPECT_EQ(outcome.Decoded, c.decoded) << c.what << ", " << tries << " tries";
            if (c.decoded) {
                EXPECT_EQ(outcome.FrameRepeat, std::min(tries, 3)) << c.what << ", " << tries << " tries";
                EXPECT_THAT(outcome.Values(), ElementsAre(0x5A)) << c.what;
            }
        }
    }
    // The same holds for a signal that lost its leading space: an RC5 frame
    // followed by one with another command is not the first sent again.
    const auto& library = DefaultLibrarySource();
    const auto rc5 = std::ranges::find_if(
        library.Formats, [](const auto& f) { return f.Tree.RootRecord()->ProtocolId() == "PID0043"; });
    ASSERT_NE(rc5, library.Formats.end());
    FormatTree rc5View = rc5->Tree;
    const DurationList once = EncodeLearned(rc5View, {2, 5, 53});
    const DurationList twice = EncodeLearned(rc5View, {2, 5, 53}, 2);
    const DurationList thenAnother = Concat({once, {twice[once.size()]}, EncodeLearned(rc5View, {2, 5, 52})});
    for (const int tries : {1, 2}) {
        EXPECT_TRUE(DecodeLearned(rc5View, twice, true, 0.15f, tries).Decoded) << tries;
        EXPECT_FALSE(DecodeLearned(rc5View, thenAnother, true, 0.15f, tries).Decoded) << tries;
    }

    // The two frames are the format that sends them, with both values.
    for (const int sent : {1, 3}) {
        const DecodeOutcome outcome =
            DecodeLearned(twoFrames, EncodeLearned(twoFrames, {0x5A, 0xA5}, sent), true, 0.15f, 2);
        EXPECT_TRUE(outcome.Decoded) << sent;
        EXPECT_THAT(outcome.Values(), ElementsAre(0x5A, 0xA5)) << sent;
    }
}

// The first frame of a two-frame code alone lacks the second frame's values:
// unlike a first frame followed by short repeat frames, it is not the code.
TEST(Decode, FirstFrameAloneIsNotACodeWhoseRepeatGroupHasValuesOfItsOwn) {
    FormatTree view = KeyFrames(2, 2);
    const DurationList first = EncodeFirstFramesLearned(view, {0x12, 0x34});
    ASSERT_FALSE(first.empty());
    EXPECT_FALSE(DecodeLearned(view, first, true, 0.15f).Decoded);
    FormatTree shortRepeats = LeaderThenShortRepeat();
    EXPECT_TRUE(DecodeLearned(shortRepeats, first, true, 0.15f).Decoded)
        << "the same frame is the whole code of a format with short repeat frames";
}

// A learner that stops after a whole frame of the last repetition (a remote
// that sends normal, inverted, normal frames for one press) still records
// the code, and so does one that stops inside a later frame; a later frame
// that differs where it was recorded is another code. The decoding reports
// what a cut capture lacks of the frame it stopped in, and where it read the
// values.
TEST(Decode, CaptureThatStopsAfterAWholeFrameOfTheRepeatGroup) {
    const auto& library = DefaultLibrarySource();
    for (const char* pid : {"PID0062", "PID0063"}) {
        const auto format = std::ranges::find_if(
            library.Formats, [&](const auto& f) { return f.Tree.RootRecord()->ProtocolId() == pid; });
        ASSERT_NE(format, library.Formats.end());
        FormatTree view = format->Tree;
        ProtocolEngine encoder;
        encoder.SetFormat(&view);
        encoder.SetParameterValues(std::vector<std::int64_t>{9, 0x4D}, false);
        encoder.FrameRepeat = 2;
        ASSERT_TRUE(encoder.Encode());
        const DurationList threeFrames = testsupport::LeadingFramesLearned(encoder, 3);
        ASSERT_FALSE(threeFrames.empty());
        for (const int tries : {1, 2}) {
            const DecodeOutcome outcome = DecodeLearned(view, threeFrames, true, 0.15f, tries);
            EXPECT_TRUE(outcome.Decoded) << pid << ", " << tries << " tries";
            EXPECT_THAT(outcome.Values(), ElementsAre(9, 0x4D)) << pid;
        }
        ProtocolEngine engine;
        ASSERT_TRUE(
            DecodeLearned(engine, view, testsupport::LeadingFramesLearned(encoder, 4), true, 0.15f).Decoded)
            << pid;
        EXPECT_TRUE(engine.CutFrameRest.empty()) << pid << " sent twice";
        // Five bits of device and eight of function, a mark and a space each.
        EXPECT_EQ(engine.LastParameterRun, 25) << pid;
        const DurationList cut(threeFrames.begin(), threeFrames.end() - 4);
        const DecodeOutcome outcome = DecodeLearned(engine, view, cut, true, 0.15f);
        EXPECT_TRUE(outcome.Decoded) << pid << " cut inside its third frame";
        EXPECT_THAT(outcome.Values(), ElementsAre(9, 0x4D)) << pid;
        // Its last run whole, the four runs after it and the gap after the frame.
        ASSERT_EQ(engine.CutFrameRest.size(), 6u) << pid;
        EXPECT_TRUE(std::equal(threeFrames.end() - 5, threeFrames.end(), engine.CutFrameRest.begin())) << pid;
        EXPECT_LT(engine.CutFrameRest.back(), -100000) << pid;
        EXPECT_EQ(engine.LastParameterRun, 25) << pid;
        // The first bit of the third frame sent the other way (a space of 7
        // units instead of 3, or of 3 instead of 7).
        DurationList differs = cut;
        std::int32_t& firstBit = differs[testsupport::LeadingFramesLearned(encoder, 2).size() + 2];
        ASSERT_TRUE(firstBit == -7920 || firstBit == -18480) << pid;
        firstBit = firstBit == -7920 ? -18480 : -7920;
        EXPECT_FALSE(DecodeLearned(view, differs, true, 0.15f).Decoded) << pid << " with another third frame";
    }
}

// A remote may send its frames closer together than the format's period: a
// shorter gap between frames fits the gap that pads a frame to its period, as
// long as it is longer than every space of the frame before it (the leader's
// 4500 us here, plus the tolerance).
TEST(Decode, GapsShorterThanTheFramePeriodFitWhileTheyStillEndAFrame) {
    const struct {
        const char* what;
        FormatTree view;
        int sent; // repetitions of the group: three frames, two gaps
    } formats[] = {
        {"whole frames", KeyFrames(1, 1), 3},
        {"short repeat frames", LeaderThenShortRepeat(), 2},
        {"a first and a second frame", KeyFrames(2, 2), 2},
    };
    const struct {
        std::int32_t gap; // tenths of a microsecond
        bool decoded;
    } gaps[] = {{220000, true}, {60000, true}, {50000, false}, {600000, false}};
    for (const auto& format : formats) {
        FormatTree view = format.view;
        const DurationList learned = EncodeLearned(view, {0xC3, 0xC3}, format.sent);
        for (const auto& g : gaps) {
            DurationList wave = learned;
            int changed = 0;
            for (std::int32_t& d : wave)
                if (d < -100000) {
                    d = -g.gap;
                    ++changed;
                }
            ASSERT_EQ(changed, 2) << format.what;
            for (const int tries : {1, 2}) {
                const DecodeOutcome outcome = DecodeLearned(view, wave, true, 0.15f, tries);
                EXPECT_EQ(outcome.Decoded, g.decoded) << format.what << ", gap " << g.gap << ", " << tries;
                if (g.decoded) {
                    EXPECT_EQ(outcome.Values().front(), 0xC3) << format.what;
                }
            }
        }
    }
}

// A remote may also send its frames later than the format's period: a longer
// gap fits when the frame starts at most 30 % of a period later and the frame
// before it took the time the format gives it, within a tenth. Frames of 26
// ms, gaps of 34 ms and a period of 60 ms here.
TEST(Decode, GapsLongerThanTheFramePeriodFitForFramesSentLater) {
    FormatTree view = KeyFrames(1, 1);
    const DurationList learned = EncodeLearned(view, {0xC3}, 3);
    const struct {
        const char* what;
        double runScale; // of the runs other than the gaps
        std::int32_t gap;
        float tol;
        bool decoded;
    } cases[] = {
        {"frames 15 ms later", 1.0, 490000, 0.15f, true},
        {"frames 21 ms later", 1.0, 550000, 0.15f, false},
        {"runs a fifth shorter, frames on time", 0.8, 340000, 0.3f, true},
        {"runs a fifth shorter, frames 15 ms later", 0.8, 490000, 0.3f, false},
    };
    for (const auto& c : cases) {
        DurationList wave = learned;
        for (std::int32_t& d : wave)
            d = d < -100000 ? -c.gap : static_cast<std::int32_t>(d * c.runScale);
        for (const int tries : {1, 2}) {
            const DecodeOutcome outcome = DecodeLearned(view, wave, true, c.tol, tries);
            EXPECT_EQ(outcome.Decoded, c.decoded) << c.what << ", " << tries << " tries";
            if (c.decoded) {
                EXPECT_THAT(outcome.Values(), ElementsAre(0xC3)) << c.what;
            }
        }
    }
}

// At wide tolerances a duration can fit two symbols that the tolerance still
// tells apart (600 and 1200 us marks at 40 %): an 800 us mark lies between
// them and is neither. Symbols that lie within each other's band, as in
// closely spaced digit codings, are read by the smallest error.
TEST(Decode, DigitThatFitsTwoDistinctSymbolsDoesNotDecode) {
    FormatTree sonyLike = PulseWidth7();
    const auto pulses = [](std::int32_t mark) {
        DurationList wave{24000, -6000};
        for (int bit = 0; bit < 7; ++bit)
            wave.insert(wave.end(), {mark, -6000});
        wave.back() = -300000;
        const DurationList frame(wave.begin(), wave.end() - 1);
        return Concat({wave, frame});
    };
    const struct {
        std::int32_t mark;
        std::optional<std::int64_t> value;
    } cases[] = {{6000, 0}, {7000, 0}, {8000, std::nullopt}, {10000, 0x7F}, {12000, 0x7F}};
    for (const auto& c : cases) {
        const DecodeOutcome outcome = DecodeLearned(sonyLike, pulses(c.mark), true, 0.4f);
        EXPECT_EQ(outcome.Decoded, c.value.has_value()) << c.mark;
        if (c.value) {
            EXPECT_THAT(outcome.Values(), ElementsAre(*c.value)) << c.mark;
        }
    }

    // Four symbols 100 us apart: every learned space fits two or three of them.
    FormatTree dense = FormatBuilder()
                           .Carrier(38000)
                           .Unit(100)
                           .Symbols({"2,-10", "2,-11", "2,-12", "2,-13"})
                           .Frame(1)
                           .Fixed(1, "3000,-3000")
                           .Field(2, 3)
                           .Param()
                           .Fixed(3, "200")
                           .Build();
    for (const std::int64_t value : {0, 27, 63}) {
        const DecodeOutcome outcome = DecodeLearned(dense, EncodeLearned(dense, {value}), true, 0.15f);
        EXPECT_TRUE(outcome.Decoded) << value;
        EXPECT_THAT(outcome.Values(), ElementsAre(value));
    }
}

// A field of `digits` digits between a leader and a stop.
FormatTree FieldAfterLeader(std::uint32_t carrier, std::uint16_t unit,
                            std::initializer_list<std::string_view> symbols, const char* leader, int digits,
                            const char* stop) {
    return FormatBuilder()
        .Carrier(carrier)
        .Unit(unit)
        .Symbols(symbols)
        .Frame(1)
        .Fixed(1, leader)
        .Field(2, digits)
        .Param()
        .Fixed(3, stop)
        .Build();
}

// A learned duration between two symbols is the nearer one, as the
// tolerances measure it (relative to each symbol), at every rung that takes
// it: the runs before the digit and the runs all its symbols send alike count
// for none of them, however far off they lie. Where the tolerance tells two
// symbols apart and the duration is not twice as near one of them, it is
// neither (DigitThatFitsTwoDistinctSymbolsDoesNotDecode).
TEST(Decode, DurationBetweenTwoSymbolsIsTheNearerAtEveryRung) {
    // Four symbols in the spaces (only spaces count): 278, 444, 611, 778 us.
    FormatTree fourSpaces =
        FieldAfterLeader(36000, 1, {"167,-278", "167,-444", "167,-611", "167,-778"}, "417,-278", 2, "167");
    const auto inFourSpaces = [](std::int32_t firstSpace, std::int32_t space) {
        return DurationList{4170, -2780, 1670, -firstSpace, 1670, -space, 1670};
    };
    // Two symbols of 1000 and 1500 us spaces after the same 500 us mark (marks
    // and spaces count).
    FormatTree twoSpaces = FieldAfterLeader(38000, 500, {"1,-2", "1,-3"}, "4000,-2000", 2, "500");
    const auto inTwoSpaces = [](std::int32_t mark, std::int32_t space) {
        return DurationList{40000, -20000, 5000, -10000, mark, -space, 5000};
    };
    // Four symbols of pair periods 1000 to 2500 us, compared on pair periods.
    FormatTree fourPeriods =
        FieldAfterLeader(0, 500, {"1,-1", "1,-2", "1,-3", "1,-4"}, "4000,-2000", 2, "500");
    const auto inFourPeriods = [](std::int32_t leaderSpace, std::int32_t space) {
        return DurationList{40000, -leaderSpace, 5000, -5000, 5000, -space, 5000};
    };
    const struct {
        const char* what;
        FormatTree* view;
        bool carrier;
        DurationList wave;
        std::vector<float> rungs;
        std::optional<std::int64_t> digit;
    } cases[] = {
        // 720 us: 18 % over 611, 7 % under 778; the first digit's space 21 %
        // short, more than either, used to make both symbols equal.
        {"720 after a short space", &fourSpaces, true, inFourSpaces(2190, 7200), {0.3f, 0.4f}, 3},
        {"720", &fourSpaces, true, inFourSpaces(2780, 7200), {0.15f, 0.3f, 0.4f}, 3},
        // 700 us: 14.6 % over 611, 10 % under 778; the space before is 14.7 %
        // short. At 15 % the two symbols are apart, and it is not twice as
        // near either.
        {"700 after a short space", &fourSpaces, true, inFourSpaces(2370, 7000), {0.3f, 0.4f}, 3},
        {"700 after a short space", &fourSpaces, true, inFourSpaces(2370, 7000), {0.15f}, std::nullopt},
        {"650 after a short space", &fourSpaces, true, inFourSpaces(2190, 6500), {0.3f, 0.4f}, 2},
        {"540 after a short space", &fourSpaces, true, inFourSpaces(2190, 5400), {0.3f, 0.4f}, 2},
        {"300", &fourSpaces, true, inFourSpaces(2780, 3000), {0.15f, 0.3f, 0.4f}, 0},
        // 330 us: 19 % over 278, 26 % under 444. At 30 % the two are apart and
        // it is not twice as near either; at 40 % they lie in each other's band.
        {"330 at 30 %", &fourSpaces, true, inFourSpaces(2780, 3300), {0.3f}, std::nullopt},
        {"330 at 40 %", &fourSpaces, true, inFourSpaces(2780, 3300), {0.4f}, 0},
        // 1350 us: 35 % over 1000, 10 % under 1500; the digit's mark, the same
        // in both symbols, is 38 % (28 %) long.
        {"1350 after a long mark", &twoSpaces, true, inTwoSpaces(6900, 13500), {0.4f}, 1},
        {"1350 after a long mark", &twoSpaces, true, inTwoSpaces(6400, 13500), {0.3f}, 1},
        {"1350", &twoSpaces, true, inTwoSpaces(5000, 13500), {0.15f, 0.3f, 0.4f}, 1},
        {"1100 after a long mark", &twoSpaces, true, inTwoSpaces(6400, 11000), {0.3f, 0.4f}, 0},
        // 1250 us is not twice as near 1500 as 1000, which 30 % tells apart.
        {"1250", &twoSpaces, true, inTwoSpaces(5000, 12500), {0.15f, 0.3f}, std::nullopt},
        {"1250", &twoSpaces, true, inTwoSpaces(5000, 12500), {0.4f}, 1},
        // A pair period of 2350 us: 17.5 % over 2000, 6 % under 2500; the
        // leader's period 27 % long.
        {"2350 after a long leader", &fourPeriods, false, inFourPeriods(36200, 18500), {0.3f, 0.4f}, 3},
        {"2350", &fourPeriods, false, inFourPeriods(20000, 18500), {0.15f, 0.3f, 0.4f}, 3},
        {"1700 after a long leader", &fourPeriods, false, inFourPeriods(36200, 12000), {0.3f, 0.4f}, 1},
    };
    for (const auto& c : cases) {
        for (const float rung : c.rungs) {
            const std::string what = std::string(c.what) + " at " + std::to_string(rung);
            const DecodeOutcome outcome = DecodeLearned(*c.view, c.wave, c.carrier, rung);
            EXPECT_EQ(outcome.Decoded, c.digit.has_value()) << what;
            if (c.digit) {
                EXPECT_THAT(outcome.Values(), ElementsAre(*c.digit)) << what;
            }
        }
    }
}

TEST(Decode, SignalThatLostItsLeadingSpaceIsRetriedWithIt) {
    // No leader; the constant start bit 1 begins with a space, which a learning
    // device never sees.
    FormatTree view = FormatBuilder()
                          .Carrier(36000)
                          .Unit(889)
                          .Symbols({"1,-1", "-1,1"})
                          .Frame(1)
                          .Period(114000)
                          .Field(1, 1)
                          .Value(1)
                          .Field(2, 6)
                          .Param()
                          .Fixed(3, "-x")
                          .Build();
    std::int32_t leadSpace = 0;
    ASSERT_TRUE(view.FirstNegativeTiming(leadSpace));
    ASSERT_EQ(leadSpace, -8890);
    for (const std::int64_t value : {0x2A, 0x00, 0x3F, 0x15}) {
        const DurationList learned = EncodeLearned(view, {value});
        ASSERT_GT(learned.front(), 0);
        for (const bool withLeadSpace : {true, false}) {
            ProtocolEngine engine;
            engine.SetFormat(&view);
            std::vector<FormatParam> params;
            const bool decoded =
                engine.Decode(learned, {}, 0.15f, 0.15f, 0.8f, params, true, withLeadSpace, leadSpace, false);
            EXPECT_EQ(decoded, withLeadSpace) << value;
            if (withLeadSpace) {
                ASSERT_EQ(params.size(), 1u);
                EXPECT_EQ(params[0].Value, value);
                EXPECT_EQ(params[0].Width, 6);
            }
        }
    }
}

// The labels of a decoding: "name ordinal value" for digits, "bits value" for
// the field.
std::vector<std::string> DigitLabels(const ProtocolEngine& engine) {
    std::vector<std::string> out;
    for (int i = 0; i < engine.LabelCount; ++i) {
        const WaveLabel& label = engine.Labels[static_cast<std::size_t>(i)];
        if (label.Level == 2)
            out.push_back(label.Name + " " + std::to_string(label.Ordinal) + " " +
                          std::to_string(label.Value));
    }
    return out;
}
std::string FieldLabel(const ProtocolEngine& engine, std::uint8_t id) {
    for (int i = 0; i < engine.LabelCount; ++i) {
        const WaveLabel& label = engine.Labels[static_cast<std::size_t>(i)];
        if (label.Level == 1 && label.Ordinal == id)
            return std::to_string(label.Bits) + " " + std::to_string(label.Value);
    }
    return "none";
}

TEST(Decode, DigitLabelsTellPositionSignificanceAndSymbol) {
    // Mark-first: the digit's position in sending order and its symbol.
    FormatTree markFirst = PulseDistance8(false);
    ProtocolEngine engine;
    ASSERT_TRUE(DecodeLearned(engine, markFirst, EncodeLearned(markFirst, {0x35}), true, 0.15f).Decoded);
    EXPECT_THAT(DigitLabels(engine),
                ElementsAre("D0 1 1", "D1 2 0", "D2 3 1", "D3 4 0", "D4 5 1", "D5 6 1", "D6 7 0", "D7 8 0"));
    EXPECT_EQ(FieldLabel(engine, 2), "8 53");

    // Space-first binary: value 0, except a 1 sent least significant first.
    for (const bool lsbFirst : {true, false}) {
        FormatBuilder builder = At500us({"-1,1", "-2,1"});
        if (lsbFirst)
            builder.LsbFirst();
        FormatTree spaceFirst =
            builder.Frame(1).Fixed(1, "4000").Field(2, 4).Param().Fixed(3, "-4000,500").Build();
        ASSERT_TRUE(
            DecodeLearned(engine, spaceFirst, EncodeLearned(spaceFirst, {0b0110}), true, 0.15f).Decoded);
        if (lsbFirst) {
            EXPECT_THAT(DigitLabels(engine), ElementsAre("D0 1 0", "D1 2 1", "D2 3 1", "D3 4 0"));
        } else {
            EXPECT_THAT(DigitLabels(engine), ElementsAre("D3 1 0", "D2 2 0", "D1 3 0", "D0 4 0"));
        }
        EXPECT_EQ(FieldLabel(engine, 2), "4 6");
    }
}

TEST(Decode, FixedPartAlternativeIsFoundAndKeptForEncoding) {
    FormatTree view = PulseDistance()
                          .Frame(1)
                          .Period(30000)
                          .Fixed(1, "3000,-1000|1000,-3000")
                          .Field(2, 4)
                          .Param()
                          .Fixed(3, "500,-x")
                          .Build();
    for (const std::uint8_t alternative : {1, 0}) {
        ProtocolEngine sender;
        sender.SetFormat(&view);
        sender.SetParameterValues(std::vector<std::int64_t>{6}, false);
        sender.AltIndex = alternative;
        sender.FrameRepeat = 1;
        sender.Encode();
        const DurationList learned = testsupport::AsLearned(sender.Durations, sender.DurationCount);

        ProtocolEngine engine;
        engine.AltIndex = 1 - alternative;
        const DecodeOutcome outcome = DecodeLearned(engine, view, learned, true, 0.15f);
        EXPECT_TRUE(outcome.Decoded);
        EXPECT_EQ(engine.AltIndex, alternative);
        engine.Encode();
        EXPECT_EQ(testsupport::AsLearned(engine.Durations, engine.DurationCount), learned);
    }
    // A signal that has neither alternative leaves the alternative sent before.
    ProtocolEngine engine;
    EXPECT_FALSE(DecodeLearned(engine, view, {20000, -20000, 5000, -5000, 5000}, true, 0.15f).Decoded);
    EXPECT_EQ(engine.AltIndex, 0);
}

TEST(Decode, InvertedFrameIsVerifiedNotSearched) {
    FormatTree view = PulseDistance()
                          .Frame(1)
                          .Fixed(1, "4000,-4000")
                          .Field(2, 8)
                          .Param()
                          .Fixed(3, "500,-8000")
                          .Frame(2)
                          .InverseOfFrame(1)
                          .Build();
    DurationList learned = EncodeLearned(view, {0x3C});
    DecodeOutcome outcome = DecodeLearned(view, learned, true, 0.15f);
    EXPECT_TRUE(outcome.Decoded);
    EXPECT_THAT(outcome.Values(), ElementsAre(0x3C)) << "one parameter: the inverted copy adds none";

    // A digit of the inverted copy that is no complement fails the format.
    const std::size_t lastDigitMark = learned.size() - 3;
    learned[lastDigitMark] = learned[lastDigitMark] == 5000 ? 15000 : 5000;
    outcome = DecodeLearned(view, learned, true, 0.15f);
    EXPECT_FALSE(outcome.Decoded);
}

TEST(Decode, KnownFieldsOfARadixFormatAreCheckedInItsOwnCoding) {
    // Five symbols: code fields are radix-5 numbers. The constant 13 is sent as
    // the digits 2 and 3, the formula field as digit 0 of the parameter.
    FormatTree view = At500us({"1,-1", "1,-2", "1,-3", "1,-4", "1,-5"})
                          .Frame(1)
                          .Fixed(1, "4000,-4000")
                          .Field(2, 2)
                          .Param()
                          .Field(3, 2)
                          .Value(13)
                          .Field(4, 1)
                          .Formula("2:0")
                          .Fixed(5, "500")
                          .Build();
    for (const std::int64_t value : {7, 24, 0}) {
        const DecodeOutcome outcome = DecodeLearned(view, EncodeLearned(view, {value}), true, 0.15f);
        EXPECT_TRUE(outcome.Decoded) << value;
        EXPECT_THAT(outcome.Values(), ElementsAre(value));
    }
}

TEST(Decode, DanglingLinksFailTheFormat) {
    const DurationList learned{40000, -40000, 5000, -5000, 5000};
    FormatTree frameLink = PulseDistance()
                               .Frame(1)
                               .Fixed(1, "4000,-4000")
                               .Field(2, 1)
                               .Param()
                               .Fixed(3, "500")
                               .Frame(2)
                               .SameAsFrame(9)
                               .Build();
    FormatTree partLink =
        PulseDistance().Frame(1).Fixed(1, "4000,-4000").Field(2, 1).InverseOfPart(42).Fixed(3, "500").Build();
    for (FormatTree* view : {&frameLink, &partLink}) {
        for (const bool asCarrier : {true, false})
            EXPECT_FALSE(DecodeLearned(*view, learned, asCarrier, 0.15f).Decoded);
    }
}

} // namespace

TEST(Decode, AlternateOneSymbolFollowsTheDigitsSentBeforeInTheFrame) {
    // List 3 replaces list 1 for a 1 at an odd position counted over the
    // frame's digits, so the second field's parity starts after the first's
    // three digits. Every value of both fields survives, mark-first and
    // space-first, with the carrier and on pair periods.
    const struct {
        const char* what;
        std::vector<std::string> symbols;
        bool lsbFirst;
        const char* end; // begins with the other level than the symbols end with
    } formats[] = {
        {"mark-first", {"1,-1", "1,-3", "", "1,-5"}, false, "500,-4000"},
        {"space-first", {"-1,1", "-3,1", "", "-5,1"}, true, "-4000,500"},
    };
    for (const auto& f : formats) {
        FormatBuilder builder = At500us({});
        for (std::size_t k = 0; k < f.symbols.size(); ++k)
            builder.Symbol(static_cast<int>(k), f.symbols[k]);
        if (f.lsbFirst)
            builder.LsbFirst();
        FormatTree view =
            builder.Frame(1).Fixed(1, "4000").Field(2, 3).Param().Field(3, 4).Param().Fixed(4, f.end).Build();
        for (std::int64_t first = 0; first < 8; ++first) {
            for (std::int64_t second = 0; second < 16; ++second) {
                const DurationList learned = EncodeLearned(view, {first, second});
                for (const bool asCarrier : {true, false}) {
                    const DecodeOutcome outcome = DecodeLearned(view, learned, asCarrier, 0.15f);
                    EXPECT_TRUE(outcome.Decoded)
                        << f.what << " " << first << "," << second << " " << asCarrier;
                    EXPECT_THAT(outcome.Values(), ElementsAre(first, second)) << f.what << " " << asCarrier;
                }
            }
        }
    }
}

// The pulse-width formats carry their bits in the marks. On pair periods (a
// mark plus the space after it) the final mark of a learned signal has no
// period, so the last bit sent reads as 0; and when the frame repeats, the last
// bit's space runs into the gap, which only the carrier decoder allows for by
// letting a last digit drop its final space: the field matches no symbol.
bool IsPulseWidthFormat(const std::string& pid) {
    return pid == "PID0070" || pid == "PID0071" || pid == "PID0072";
}

// F12's two symbols, a short mark and a long space or a long mark and a short
// space, have the same pair period: on pair periods its bits cannot be told apart.
bool PairPeriodsHideEveryBit(const std::string& pid) {
    return pid == "PID0303";
}

std::optional<std::vector<std::int64_t>> PairPeriodValues(const std::string& pid,
                                                          const protocolsource::WorkedExample& example,
                                                          const std::vector<FormatParam>& params) {
    if (PairPeriodsHideEveryBit(pid))
        return std::nullopt;
    if (!IsPulseWidthFormat(pid))
        return example.Values;
    if (example.Repeat > 1)
        return std::nullopt;
    std::vector<std::int64_t> values = example.Values;
    values.back() &= ~(std::int64_t{1} << (params.back().Width - 1));
    return values;
}

// Adjacent symbols of the hexadecimal format differ by 136 us of space, 5 to
// 18 %: less than the receiver's 42 us skew and the 5 % jitter of spaces up to
// 2.8 ms together, so digits read as their neighbours.
bool DistortionHidesDigits(const std::string& pid) {
    return pid == "PID0090";
}

TEST(Decode, MarkFirstLibraryFormatsRoundTrip) {
    const auto& library = DefaultLibrarySource();
    int tried = 0;
    for (std::size_t i = 0; i < library.Formats.size(); ++i) {
        FormatTree view = library.Formats[i].Tree;
        if (!view.IsMarkFirst())
            continue;
        const std::string pid = view.RootRecord()->ProtocolId();
        std::vector<FormatParam> params;
        view.CollectParams(false, params);
        for (const auto& example : library.Examples[i]) {
            const DurationList learned = EncodeLearned(view, example.Values, example.Repeat);
            const DurationList distorted =
                testsupport::WithJitter(testsupport::WithReceiverSkew(learned), 0.05, 7);
            for (const bool asCarrier : {true, false}) {
                const std::optional<std::vector<std::int64_t>> expected =
                    asCarrier ? example.Values : PairPeriodValues(pid, example, params);
                const std::string what = pid + (asCarrier ? " with carrier" : " on pair periods") + ", " +
                                         std::to_string(example.Repeat) + " sent";
                const DecodeOutcome clean = DecodeLearned(view, learned, asCarrier, 0.15f);
                EXPECT_EQ(clean.Decoded, expected.has_value()) << what;
                if (expected) {
                    EXPECT_EQ(clean.Values(), *expected) << what;
                }

                const DecodeOutcome skewed = DecodeLearned(view, distorted, asCarrier, 0.4f);
                if (DistortionHidesDigits(pid)) {
                    EXPECT_FALSE(skewed.Decoded && skewed.Values() == example.Values)
                        << what << ", skew and jitter";
                    continue;
                }
                EXPECT_EQ(skewed.Decoded, expected.has_value()) << what << ", skew and jitter";
                if (expected) {
                    EXPECT_EQ(skewed.Values(), *expected) << what << ", skew and jitter";
                }
                ++tried;
            }
        }
    }
    EXPECT_GE(tried, 30);
}

// --- Space-first fields ---

// A space-first binary format: 0 is a one-unit space, 1 the same space and a
// mark, so a run of 0 bits lengthens one space and a learned space a little
// longer than sent is a partial match of a 0.
FormatTree SpaceThenMark(const char* next) {
    return At500us({"-1", "-1,1"}).Frame(1).Fixed(1, "4000").Field(2, 5).Param().Fixed(3, next).Build();
}

TEST(DecodeSpaceFirst, PartialMatchesAreTakenBackBitByBitAndAcrossOnePart) {
    const struct {
        const char* what;
        const char* next;
        DurationList learned;
        std::int64_t expected;
    } cases[] = {
        // Bits 00001: the last 0 matches partially (the learned space runs on),
        // the gap then fails, and the field is decoded again with last bit 1.
        {"last bit taken back", "-4000,1000", {40000, -25500, 5000, -40000, 10000}, 0b00001},
        // Bits 00100: the 0 at bit 3 matches partially, both symbols fail at
        // bit 4, so bit 3 becomes 1 and decoding goes on from bit 4.
        {"bit 3 taken back", "2000", {40000, -15500, 5000, -10000, 20000}, 0b00100},
    };
    for (const auto& c : cases) {
        FormatTree view = SpaceThenMark(c.next);
        const DecodeOutcome withCarrier = DecodeLearned(view, c.learned, true, 0.15f);
        EXPECT_TRUE(withCarrier.Decoded) << c.what;
        EXPECT_THAT(withCarrier.Values(), ElementsAre(c.expected)) << c.what;
        // The pair-period decoder never goes back: it keeps its first choice.
        const DecodeOutcome onPairs = DecodeLearned(view, c.learned, false, 0.15f);
        EXPECT_FALSE(onPairs.Decoded && onPairs.Values() == withCarrier.Values()) << c.what;
    }
}

TEST(DecodeSpaceFirst, BackUpPointEndsWhenABitIsTakenAsOne) {
    // 0 = -1,1 and 1 = -2,1 after a leader ending in a long space. The signal
    // holds two symbols for a field of three: read as 0 then 1 the third bit
    // finds nothing. Going back to the 0 from there must not restore the state
    // before bit 1 at bit 2, which would read 011, a value shifted by one place.
    FormatTree view = At500us({"-1,1", "-2,1"}).Frame(1).Fixed(1, "4000,-4000").Field(2, 3).Param().Build();
    EXPECT_FALSE(DecodeLearned(view, {40000, -45000, 5000, -10000, 5000}, true, 0.15f).Decoded);
    const DecodeOutcome three = DecodeLearned(view, EncodeLearned(view, {3}), true, 0.15f);
    EXPECT_TRUE(three.Decoded);
    EXPECT_THAT(three.Values(), ElementsAre(3));

    // With list 3 a 1 at an odd position is sent as a 0 and a 1 together, so
    // 110 reads as 0 (a match at bit 1 is a back-up point), then 1, and bit 3
    // fails. Only a step back over two bits, to bit 1, would find it: the
    // back-up reaches the bit before the failing one only.
    FormatTree alternating = At500us({"-1,1", "-2,1"})
                                 .Symbol(3, "-1,1,-2,1")
                                 .Frame(1)
                                 .Fixed(1, "4000")
                                 .Field(2, 3)
                                 .Param()
                                 .Build();
    EXPECT_FALSE(DecodeLearned(alternating, EncodeLearned(alternating, {6}), true, 0.15f).Decoded);
    const DecodeOutcome two = DecodeLearned(alternating, EncodeLearned(alternating, {2}), true, 0.15f);
    EXPECT_TRUE(two.Decoded);
    EXPECT_THAT(two.Values(), ElementsAre(2));
}

TEST(DecodeSpaceFirst, FirstBitOfAFieldIsABackUpPointForTheCarrierDecoderOnly) {
    // A 1 is sent as a 0 followed by a short space and a mark, so the first
    // bit of 10 reads as 0 and matches fully; the second bit then finds
    // nothing and only the carrier decoder goes back to try 1 at bit 1.
    FormatTree view = At500us({"-2,1", "-2,1,-1,1"}).Frame(1).Fixed(1, "4000").Field(2, 2).Param().Build();
    const DurationList learned = EncodeLearned(view, {2});
    const DecodeOutcome withCarrier = DecodeLearned(view, learned, true, 0.15f);
    EXPECT_TRUE(withCarrier.Decoded);
    EXPECT_THAT(withCarrier.Values(), ElementsAre(2));
    EXPECT_FALSE(DecodeLearned(view, learned, false, 0.15f).Decoded);
}

TEST(DecodeSpaceFirst, SymbolThatOnlyLengthensTheRunBeforeAFrameIsNotTried) {
    // Base-4 digits; symbol 3 is a space alone, which at the start of the
    // second frame would merge into the leader frame's space and match it.
    FormatTree view = At500us({"-1,1", "-1,2", "-1,3", "-2"})
                          .Frame(1)
                          .Fixed(1, "4000,-4000")
                          .Frame(2)
                          .Field(2, 1)
                          .Param()
                          .Fixed(3, "-500,500")
                          .Build();
    for (const std::int64_t value : {0, 1, 2}) {
        const DecodeOutcome outcome = DecodeLearned(view, EncodeLearned(view, {value}), true, 0.15f);
        EXPECT_TRUE(outcome.Decoded) << value;
        EXPECT_THAT(outcome.Values(), ElementsAre(value));
    }
}

TEST(DecodeSpaceFirst, HexadecimalDigitsAreSearchedFromTheHighestSymbol) {
    // Symbol k is a one-unit space and a mark of k + 1 units, except that 9
    // repeats 3 and 14 repeats 15: the first match from the top wins.
    FormatBuilder builder;
    builder.Carrier(38000).Unit(100);
    for (int k = 0; k < 16; ++k)
        builder.Symbol(k, "-1," + std::to_string(k == 9 ? 4 : k == 14 ? 16 : k + 1));
    FormatTree view =
        builder.Frame(1).Fixed(1, "5000,-2000").Field(2, 2).Param().Fixed(3, "-2000,500").Build();
    const DecodeOutcome outcome =
        DecodeLearned(view, {50000, -21000, 16000, -1000, 4000, -20000, 5000}, true, 0.15f);
    EXPECT_TRUE(outcome.Decoded);
    ASSERT_EQ(outcome.Params.size(), 1u);
    EXPECT_EQ(outcome.Params[0].Value, 0xF9);
    EXPECT_EQ(outcome.Params[0].Width, 8);
}

// A space-first digit is the nearest of the symbols that match it whole, at
// every rung, as a mark-first digit is; the highest symbol that matches is
// taken only when none matches whole. At 40 % the capture's first space, held
// to the rung's tolerance, fits 278 and 444 us alike.
TEST(DecodeSpaceFirst, DurationBetweenTwoSymbolsIsTheNearerAtEveryRung) {
    // Base 4: spaces of 278, 444, 611 and 778 us before a 167 us mark.
    FormatTree fourSpaces =
        FieldAfterLeader(36000, 1, {"-278,167", "-444,167", "-611,167", "-778,167"}, "417", 2, "-2000,167");
    const auto inFourSpaces = [](std::int32_t first, std::int32_t second) {
        return DurationList{4170, -first, 1670, -second, 1670, -20000, 1670};
    };
    // Binary: spaces of 800 and 1000 us before a 200 us mark; bits 0101.
    FormatTree twoSpaces = FieldAfterLeader(38000, 200, {"-4,1", "-5,1"}, "2000", 4, "-3000,200");
    const auto inTwoSpaces = [](std::int32_t one) {
        return DurationList{20000, -8500, 2000, -one, 2000, -8000, 2000, -10000, 2000, -30000, 2000};
    };
    const struct {
        const char* what;
        FormatTree* view;
        DurationList wave;
        std::vector<bool> carriers;
        std::int64_t value;
    } cases[] = {
        {"278 and 650 us", &fourSpaces, inFourSpaces(2780, 6500), {true, false}, 0b0010},
        {"278 and 700 us", &fourSpaces, inFourSpaces(2780, 7000), {true, false}, 0b0011},
        {"300 and 540 us", &fourSpaces, inFourSpaces(3000, 5400), {true, false}, 0b0010},
        // 950 us is 19 % over 800 and 5 % under 1000 us.
        {"950 us", &twoSpaces, inTwoSpaces(9500), {true}, 0b0101},
        {"1000 us", &twoSpaces, inTwoSpaces(10000), {true}, 0b0101},
        {"870 us", &twoSpaces, inTwoSpaces(8700), {true}, 0b0001},
    };
    for (const auto& c : cases) {
        for (const bool carrier : c.carriers) {
            for (const float rung : {0.15f, 0.3f, 0.4f}) {
                const std::string what =
                    std::string(c.what) + (carrier ? "" : " on pair periods") + " at " + std::to_string(rung);
                const DecodeOutcome outcome = DecodeLearned(*c.view, c.wave, carrier, rung);
                EXPECT_TRUE(outcome.Decoded) << what;
                EXPECT_THAT(outcome.Values(), ElementsAre(c.value)) << what;
            }
        }
    }
}

TEST(DecodeSpaceFirst, DigitsAreSearchedWithCappedTolerances) {
    // Bit slots of 500 us: a 0 is a space, a 1 a mark (one value in list 0, so
    // digits are searched with at most 0.15); bits 1010 after a leader.
    FormatTree view = At500us({"-1", "1"})
                          .Frame(1)
                          .Fixed(1, "2000,-1000")
                          .Field(2, 4)
                          .Param()
                          .Fixed(3, "500,-2000,500")
                          .Build();
    const DurationList learned{20000, -10000, 5000, -5000, 5000, -5000, 5000, -20000, 5000};
    const struct {
        const char* what;
        std::size_t index;
        std::int32_t value;
        float tol;
        bool decoded;
    } cases[] = {
        {"undistorted", 0, 20000, 0.15f, true},
        {"leader mark 25 % long", 0, 25000, 0.3f, true},
        {"leader mark 25 % long, tight", 0, 25000, 0.15f, false},
        {"digit mark 10 % long", 2, 5500, 0.3f, true},
        {"digit mark 20 % long", 2, 6000, 0.3f, false},
        {"digit space 20 % long", 3, -6000, 0.3f, false},
    };
    for (const auto& c : cases) {
        DurationList wave = learned;
        wave[c.index] = c.value;
        const DecodeOutcome outcome = DecodeLearned(view, wave, true, c.tol);
        EXPECT_EQ(outcome.Decoded, c.decoded) << c.what;
        if (c.decoded) {
            EXPECT_THAT(outcome.Values(), ElementsAre(0b1010)) << c.what;
        }
    }
}

// The learner's start distorts the capture's first mark and space: the digit
// search holds them to the rung's tolerances, and only the runs after them to
// its capped ones.
TEST(DecodeSpaceFirst, CaptureFirstSpaceIsHeldToTheRungTolerance) {
    const auto& library = DefaultLibrarySource();
    const auto rc5 = std::ranges::find_if(
        library.Formats, [](const auto& f) { return f.Tree.RootRecord()->ProtocolId() == "PID0043"; });
    ASSERT_NE(rc5, library.Formats.end());
    FormatTree view = rc5->Tree;
    const DurationList learned = EncodeLearned(view, {2, 5, 53});
    ASSERT_EQ(learned[1], -8890);
    ASSERT_EQ(learned[5], -8890);
    const struct {
        std::size_t index;
        float tol;
        bool decoded;
    } cases[] = {{1, 0.3f, true}, {1, 0.15f, false}, {5, 0.3f, false}};
    for (const auto& c : cases) {
        DurationList wave = learned;
        wave[c.index] = -6650;
        const DecodeOutcome outcome = DecodeLearned(view, wave, true, c.tol);
        EXPECT_EQ(outcome.Decoded, c.decoded) << c.index << " at " << c.tol;
        if (c.decoded) {
            EXPECT_THAT(outcome.Values(), ElementsAre(2, 5, 53));
        }
    }
}

// Every value of each RC5 field survives encoding and decoding with the
// carrier decoder. On pair periods a 0 followed by a 1 merges the two spaces
// into one period, and the pair-period decoder neither sees a partial match
// nor goes back, so only values whose bits never go from 0 to 1 decode.
TEST(DecodeSpaceFirst, Rc5FieldsSurviveEncodeAndDecode) {
    const auto& library = DefaultLibrarySource();
    const auto rc5 = std::find_if(library.Formats.begin(), library.Formats.end(), [](const auto& f) {
        return f.Tree.RootRecord()->ProtocolId() == "PID0045";
    });
    ASSERT_NE(rc5, library.Formats.end());
    FormatTree view = rc5->Tree;
    const int widths[] = {2, 5, 6};
    int onPairsDecoded = 0;
    // The library's example, and values whose bits fall from 1 to 0 only.
    for (const std::vector<std::int64_t>& base :
         {std::vector<std::int64_t>{2, 5, 53}, std::vector<std::int64_t>{3, 31, 0}}) {
        for (std::size_t field = 0; field < 3; ++field) {
            for (std::int64_t value = 0; value < (std::int64_t{1} << widths[field]); ++value) {
                std::vector<std::int64_t> values = base;
                values[field] = value;
                const DurationList learned = EncodeLearned(view, values);
                const DecodeOutcome withCarrier = DecodeLearned(view, learned, true, 0.15f);
                EXPECT_TRUE(withCarrier.Decoded) << ValuesText(values);
                EXPECT_EQ(withCarrier.Values(), values);

                std::string bits;
                for (std::size_t f = 0; f < 3; ++f)
                    bits += IntToBin(widths[f], values[f]);
                const bool noRise = bits.find("01") == std::string::npos;
                const DecodeOutcome onPairs = DecodeLearned(view, learned, false, 0.15f);
                EXPECT_EQ(onPairs.Decoded, noRise) << bits;
                if (onPairs.Decoded) {
                    EXPECT_EQ(onPairs.Values(), values);
                    ++onPairsDecoded;
                }
            }
        }
    }
    EXPECT_GT(onPairsDecoded, 0);
}
