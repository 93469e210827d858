#include "data/Identify.h"

#include "data/LanguageTexts.h"
#include "data/ProtocolLibrary.h"
#include "ircode/Durations.h"
#include "platform/DayCount.h"
#include "support/DecodingFixtures.h"
#include "support/FakeMessageService.h"
#include "support/FixtureFormats.h"
#include "support/FormatBuilder.h"
#include "support/LearnedSignal.h"
#include "support/ScopedAppPath.h"
#include "support/ScopedProtocolTable.h"
#include "support/TestPaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <random>

using ::testing::ElementsAre;
using testsupport::FormatBuilder;
using testsupport::ScopedProtocolTable;
using namespace decodingtest;

namespace {

// A pulse-distance format with the given leader; 8-bit parameter, stop mark.
FormatTree WithLeader(const char* pid, const char* leader, std::uint32_t carrier = 38000) {
    return FormatBuilder()
        .Pid(pid)
        .Name(std::string(pid) + " with a long name")
        .Carrier(carrier)
        .Unit(560)
        .Symbols({"1,-1", "1,-3"})
        .LsbFirst()
        .Frame(1)
        .Period(60000)
        .Fixed(1, leader)
        .Field(2, 8)
        .Param()
        .Fixed(3, "560,-x")
        .Build();
}

std::vector<std::string> Pids(const std::vector<Identification>& results) {
    std::vector<std::string> pids;
    for (const auto& r : results)
        pids.push_back(r.ProtocolId);
    return pids;
}

TEST(CarrierAdmitsFormat, WindowAroundTheLearnedCarrier) {
    const struct {
        std::int32_t learned;
        std::uint32_t format;
        bool admitted;
    } cases[] = {
        {38000, 21000, false}, {38000, 22000, true},       {38000, 180000, true}, {38000, 190000, false},
        {38000, 0, false},     {38000, 1000, false},       {1500, 900, false},    {0, 0, true},
        {0, 1000, true},       {0, 36000, false},          {1000, 1000, true},    {1000, 1001, false},
        {AnyCarrier, 0, true}, {AnyCarrier, 190000, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CarrierAdmitsFormat(c.learned, c.format, 0.8), c.admitted)
            << c.learned << " / " << c.format;
}

TEST(DecodeWithAllFormats, EveryFormatThatDecodesGivesAResultInTableOrder) {
    // Without a carrier a signal is compared on pair periods; the table holds
    // the same format with and without a carrier, and a class 3 copy.
    FormatTree classThree = WithLeader("PID0003", "9000,-4500", 0);
    ScopedProtocolTable table({WithLeader("PID0001", "9000,-4500", 38000),
                               WithLeader("PID0002", "9000,-4500", 0), std::move(classThree)});
    ProtocolTable[2].FormatClass = 3;
    const DurationList learned = EncodeLearned(*ProtocolTable[0].Tree, {0x5C});

    const double before = platform::CurrentDayCount();
    std::vector<Identification> results;
    EXPECT_EQ(DecodeWithAllFormats(learned, results, 38000, 0.15, 0.15, 0.8, 0.8, false), 1);
    ASSERT_THAT(Pids(results), ElementsAre("PID0001"));
    const Identification& r = results[0];
    EXPECT_EQ(r.FormatIndex, 0);
    EXPECT_EQ(r.Name, "PID0001 with a lon") << "cut to 18 bytes";
    EXPECT_EQ(r.CarrierHz, 38000);
    EXPECT_EQ(r.FrameRepeat, 1);
    EXPECT_GE(r.DecodedAt, before);
    EXPECT_LE(r.DecodedAt, platform::CurrentDayCount());
    ASSERT_EQ(r.Params.size(), 1u);
    EXPECT_EQ(r.Params[0].Value, 0x5C);

    DecodeWithAllFormats(learned, results, 0, 0.15, 0.15, 0.8, 0.8, false);
    EXPECT_THAT(Pids(results), ElementsAre("PID0002"));
    DecodeWithAllFormats(learned, results, 0, 0.15, 0.15, 0.8, 0.8, true);
    EXPECT_THAT(Pids(results), ElementsAre("PID0003")) << "classes 3 and 4 only on request";
    DecodeWithAllFormats(learned, results, AnyCarrier, 0.15, 0.15, 0.8, 0.8, false);
    EXPECT_THAT(Pids(results), ElementsAre("PID0001", "PID0002"));
    // A carrier of exactly 1000 tries the formats without a carrier, but with no pair periods.
    DecodeWithAllFormats(learned, results, 1000, 0.15, 0.15, 0.8, 0.8, false);
    EXPECT_TRUE(results.empty());
}

TEST(DecodeWithFormat, CarrierRejectionUndecodableSignalAndEmptyResult) {
    ScopedProtocolTable table({WithLeader("PID0001", "9000,-4500")});
    const DurationList learned = EncodeLearned(*ProtocolTable[0].Tree, {0x5C});
    DurationList other = learned;
    other.back() = 30000; // the stop mark is far too long

    std::vector<Identification> results;
    EXPECT_TRUE(DecodeWithFormat(learned, results, 38000, 0.15, 0.15, 0.8, 0.8, 0, false));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].FormatIndex, 0);
    EXPECT_EQ(results[0].Params[0].Value, 0x5C);

    EXPECT_FALSE(DecodeWithFormat(learned, results, 0, 0.15, 0.15, 0.8, 0.8, 0, true));
    EXPECT_TRUE(results.empty()) << "a carrier rejection gives no result, even an empty one";
    EXPECT_FALSE(DecodeWithFormat(learned, results, 38000, 0.15, 0.15, 0.8, 0.8, 1, true));
    EXPECT_TRUE(results.empty()) << "no such format";

    EXPECT_TRUE(DecodeWithFormat(other, results, 38000, 0.15, 0.15, 0.8, 0.8, 0, false));
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(DecodeWithFormat(other, results, 38000, 0.15, 0.15, 0.8, 0.8, 0, true));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].FormatIndex, -1);
    EXPECT_EQ(results[0].FrameRepeat, 1);
    EXPECT_EQ(results[0].ProtocolId, "");
    EXPECT_EQ(results[0].CarrierHz, 0);
    ASSERT_EQ(results[0].Params.size(), 1u) << "the parameters decoded before the failure";
    EXPECT_EQ(results[0].Params[0].Value, 0x5C);
}

TEST(DecodeDurations, LadderStopsAtTheFirstRungThatFindsAnything) {
    // Two formats whose leader spaces differ by a quarter: 4500 and 5600 us.
    ScopedProtocolTable table({WithLeader("PID0001", "9000,-4500"), WithLeader("PID0002", "9000,-5600")});
    const DurationList learned = EncodeLearned(*ProtocolTable[0].Tree, {0x21});
    const struct {
        std::int32_t leaderSpace;
        std::vector<std::string> expected;
    } cases[] = {
        {-45000, {"PID0001"}},            // only the first fits at 0.15
        {-50000, {"PID0001", "PID0002"}}, // both fit at 0.15
        {-37000, {"PID0001"}},            // nothing at 0.15, the first at 0.3
        {-68000, {"PID0002"}},            // nothing at 0.15, the second at 0.3
        {-90000, {}},                     // nothing on any rung
    };
    for (const auto& c : cases) {
        DurationList wave = learned;
        wave[1] = c.leaderSpace;
        std::vector<Identification> results;
        DecodeDurations(wave, 38000, results);
        EXPECT_EQ(Pids(results), c.expected) << c.leaderSpace;
    }
}

TEST(DecodeDurations, ErrorShowsMessageAndKeepsEarlierResults) {
    // The second format's check field computes a value beyond 32 bits.
    FormatTree failing = testsupport::FailingFormulaFormat("PID0002");
    ScopedProtocolTable table({WithLeader("PID0001", "9000,-4500"), std::move(failing)});
    const DurationList learned = EncodeLearned(*ProtocolTable[0].Tree, {0x21});
    testsupport::ScopedAppPath appPath(testsupport::BuiltAppDir());
    testsupport::FakeMessageService messages;
    std::vector<Identification> results;
    DecodeDurations(learned, 38000, results);
    EXPECT_THAT(Pids(results), ElementsAre("PID0001"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_FALSE(LangText(19).isEmpty());
    EXPECT_EQ(messages.shown[0].text, LangText(19));
    EXPECT_EQ(messages.shown[0].caption, "Error");
}

Identification ResultFor(const char* pid, std::int32_t carrier) {
    Identification result;
    result.ProtocolId = pid;
    result.CarrierHz = carrier;
    result.Params = {FormatParam{0, "Value", static_cast<std::int64_t>(pid[6] - '0'), 8, 0}};
    return result;
}

TEST(ResolvePid43Family, MeanLengthAndCarrierChooseOneFamilyMember) {
    // The seventh duration is left out; counted, it would pull the mean to 7600.
    const DurationList mean8700{8700, -8700, 8700, -8700, 8700, -8700, 1000};
    const DurationList mean8600{8600, -8600, 8600, -8600, 8600, -8600};
    // Mean 8400 with the first run counted twice; counted once it would be 9800.
    const DurationList longRunCountsTwice{16800, -8400, 8400, -8400, 8400, -8400};
    const struct {
        const char* what;
        DurationList wave;
        std::vector<const char*> pids;
        std::int32_t carrier;
        std::vector<std::string> expected;
    } cases[] = {
        {"above 37 kHz", mean8700, {"PID0297", "PID0043", "PID0044", "PID0045"}, 38000, {"PID0045"}},
        {"below 37 kHz", mean8700, {"PID0043", "PID0044", "PID0045"}, 36500, {"PID0043"}},
        {"a long run counts twice",
         longRunCountsTwice,
         {"PID0043", "PID0044", "PID0045"},
         38000,
         {"PID0044"}},
        // Mean 8666, nearer 8890 by 2; counted twice the first run would give 7428.
        {"a run of 1.2 ms counts once",
         {12000, -8000, 8000, -8000, 8000, -8000},
         {"PID0043", "PID0044", "PID0045"},
         38000,
         {"PID0045"}},
        {"short half-bit", mean8600, {"PID0043", "PID0044", "PID0045"}, 38000, {"PID0044"}},
        {"any letter case", mean8600, {"PID0043", "pid0044"}, 38000, {"pid0044"}},
        {"chosen one missing", mean8600, {"PID0297", "PID0045", "PID0043"}, 38000, {"PID0045"}},
        {"no family member", mean8600, {"PID0297", "PID0295"}, 38000, {"PID0297", "PID0295"}},
        {"empty signal", {}, {"PID0043", "PID0044"}, 38000, {"PID0044"}},
    };
    for (const auto& c : cases) {
        std::vector<Identification> results;
        for (const char* pid : c.pids)
            results.push_back(ResultFor(pid, c.carrier));
        ResolvePid43Family(c.wave, results);
        EXPECT_EQ(Pids(results), c.expected) << c.what;
        if (results.size() == 1) {
            ASSERT_EQ(results[0].Params.size(), 1u) << c.what;
            EXPECT_EQ(results[0].Params[0].Value, c.expected[0][6] - '0')
                << "the chosen result whole: " << c.what;
        }
    }
    EXPECT_TRUE(IsPid43Family("pid0043"));
    EXPECT_TRUE(IsPid43Family("PID0045"));
    EXPECT_FALSE(IsPid43Family("PID0046"));
    EXPECT_FALSE(IsPid43Family("PID00430"));
}

} // namespace

namespace {

struct Identified {
    std::string Pid;
    std::vector<std::int64_t> Values;
    int FrameRepeat = 0;
    bool operator==(const Identified&) const = default;
};

std::vector<Identified> Identify(const std::vector<Identification>& results) {
    std::vector<Identified> out;
    for (const auto& r : results) {
        std::vector<std::int64_t> values;
        for (const auto& p : r.Params)
            values.push_back(p.Value);
        out.push_back({r.ProtocolId, values, r.FrameRepeat});
    }
    return out;
}

std::string Describe(const std::vector<Identified>& identified) {
    std::string text;
    for (const auto& i : identified)
        text += i.Pid + "(" + ValuesText(i.Values) + ") x" + std::to_string(i.FrameRepeat) + " ";
    return text;
}

// What follows the first frame of a format while a key is held.
enum class WhileHeld { ShortRepeatFrame, WholeFrame, Nothing };

// The formats whose first frame is a NEC-style frame: a leader, four bytes
// least significant bit first, a stop mark. Those with the same leader decode
// each other's first frame; carriers (38, 38.4 and 40 kHz) do not tell them
// apart.
const struct NecStyleFormat {
    const char* Pid;
    int LeaderMark; // microseconds
    WhileHeld Repeats;
} NecStyleFormats[] = {
    {"PID0295", 9024, WhileHeld::ShortRepeatFrame}, {"PID0296", 9024, WhileHeld::ShortRepeatFrame},
    {"PID0297", 4512, WhileHeld::ShortRepeatFrame}, {"PID0051", 9024, WhileHeld::Nothing},
    {"PID0298", 9024, WhileHeld::WholeFrame},       {"PID0299", 4512, WhileHeld::WholeFrame},
    {"PID0300", 9024, WhileHeld::WholeFrame},
};

const NecStyleFormat* NecStyle(const std::string& pid) {
    for (const NecStyleFormat& format : NecStyleFormats)
        if (pid == format.Pid)
            return &format;
    return nullptr;
}

std::int64_t Inverted(std::int64_t byte) {
    return ~byte & 0xFF;
}

// The four bytes that a NEC-style format sends for its values.
std::vector<std::int64_t> NecBytes(const std::string& pid, const std::vector<std::int64_t>& v) {
    if (pid == "PID0295")
        return v;
    if (pid == "PID0296")
        return {v[0], Inverted(v[0]), v[1], Inverted(v[1])};
    return {v[0], v[1], v[2], Inverted(v[2])};
}

// The values that a NEC-style format reads from four bytes; nothing when the
// bytes do not have its form.
std::optional<std::vector<std::int64_t>> NecValues(const std::string& pid,
                                                   const std::vector<std::int64_t>& b) {
    if (pid == "PID0295")
        return b;
    if (b[3] != Inverted(b[2]))
        return std::nullopt;
    if (pid == "PID0296") {
        if (b[1] != Inverted(b[0]))
            return std::nullopt;
        return std::vector<std::int64_t>{b[0], b[2]};
    }
    return std::vector<std::int64_t>{b[0], b[1], b[2]};
}

// What the standard identification finds for a NEC-style signal: `frames`
// frames, the first followed by `repeatFrames` short repeat frames.
std::vector<Identified> NecStyleIdentification(const NecStyleFormat& sender,
                                               const std::vector<std::int64_t>& bytes, int frames,
                                               int repeatFrames) {
    std::vector<Identified> found;
    for (const NecStyleFormat& format : NecStyleFormats) {
        // The test pattern is of class 3, which the standard identification leaves out.
        if (format.LeaderMark != sender.LeaderMark || format.Repeats == WhileHeld::Nothing)
            continue;
        const auto values = NecValues(format.Pid, bytes);
        if (!values)
            continue;
        // A short-repeat format takes the first frame alone as sent without
        // repetitions; a whole-frame format takes it as sent once. Neither
        // takes the other's repetitions.
        if (format.Repeats == WhileHeld::ShortRepeatFrame && frames == 1)
            found.push_back({format.Pid, *values, std::min(repeatFrames, 2)});
        if (format.Repeats == WhileHeld::WholeFrame && repeatFrames == 0)
            found.push_back({format.Pid, *values, std::min(frames, 2)});
    }
    std::ranges::sort(found, {}, [](const Identified& i) { return FindFormatByPid(i.Pid); });
    return found;
}

// What the standard identification finds for a format's own signal, sent
// with its frames before the repeat group alone (`sent` 0) or with the repeat
// group `sent` times. A signal that lost its leading space decodes in the
// retry, with one repetition.
std::vector<Identified> ExpectedIdentification(const std::string& pid,
                                               const std::vector<std::int64_t>& values, int sent,
                                               bool hasLeadSpace) {
    if (const NecStyleFormat* sender = NecStyle(pid)) {
        const std::vector<std::int64_t> bytes = NecBytes(pid, values);
        switch (sender->Repeats) {
        case WhileHeld::ShortRepeatFrame:
            return NecStyleIdentification(*sender, bytes, 1, sent);
        case WhileHeld::WholeFrame:
            return NecStyleIdentification(*sender, bytes, sent, 0);
        case WhileHeld::Nothing:
            return NecStyleIdentification(*sender, bytes, 1, 0);
        }
    }
    return {{pid, values, hasLeadSpace ? 1 : std::min(sent, 2)}};
}

// What 5 % jitter leaves uncertain: the three RC5 formats are told apart by
// the mean of the first six durations, 889 or 844 us; the midpoint lies 2.5 %
// away, within reach of the jittered mean (8649 for the 889 us formats here).
bool JitterHidesFamilyMember(const std::string& pid) {
    return IsPid43Family(pid);
}

// Every format's own signal, clean and distorted: the first frames alone
// (formats with frames before their repeat group), and the repeat group sent
// one to three times.
TEST(DecodeDurations, IdentifiesEveryLibraryFormatFromItsOwnSignal) {
    ScopedProtocolTable table(testsupport::BuiltAppDir() + "data/sys02.lib");
    ASSERT_TRUE(table.Loaded());
    const auto& library = DefaultLibrarySource();
    ASSERT_EQ(ProtocolTable.size(), library.Formats.size());
    int identified = 0;
    int firstFramesAlone = 0;
    for (std::size_t i = 0; i < library.Formats.size(); ++i) {
        FormatTree view = library.Formats[i].Tree;
        const std::string pid = view.RootRecord()->ProtocolId();
        const auto carrier = static_cast<std::int32_t>(view.RootRecord()->CarrierHz());
        std::int32_t leadSpace = 0;
        const bool hasLeadSpace = view.FirstNegativeTiming(leadSpace);
        for (const auto& example : library.Examples[i]) {
            for (int sent = 0; sent <= 3; ++sent) {
                const DurationList learned = sent == 0 ? EncodeFirstFramesLearned(view, example.Values)
                                                       : EncodeLearned(view, example.Values, sent);
                if (learned.empty())
                    continue;
                const std::vector<Identified> expected =
                    ExpectedIdentification(pid, example.Values, sent, hasLeadSpace);
                const struct {
                    const char* name;
                    DurationList wave;
                } conditions[] = {
                    {"clean", learned},
                    {"receiver skew", testsupport::WithReceiverSkew(learned)},
                    {"5 % jitter", testsupport::WithJitter(learned, 0.05, 11)},
                };
                for (const auto& condition : conditions) {
                    const std::string what =
                        pid +
                        (sent == 0 ? " first frames alone, " : " sent " + std::to_string(sent) + " times, ") +
                        condition.name;
                    std::vector<Identification> results;
                    DecodeDurations(condition.wave, carrier, results);
                    const std::vector<Identified> found = Identify(results);
                    const bool jitter = std::string(condition.name) == "5 % jitter";
                    if (jitter && JitterHidesFamilyMember(pid)) {
                        ASSERT_EQ(found.size(), 1u) << what << ": " << Describe(found);
                        EXPECT_TRUE(IsPid43Family(found[0].Pid)) << what;
                        EXPECT_EQ(found[0].Values, example.Values) << what;
                        continue;
                    }
                    EXPECT_EQ(found, expected) << what << ": " << Describe(found);
                    identified += found == expected && !expected.empty();
                    firstFramesAlone += sent == 0 && found == expected;
                }
            }
        }
    }
    EXPECT_GE(identified, 180);
    // NEC, NEC plain address, NECx, JVC, F12 and GI Cable, three conditions each.
    EXPECT_EQ(firstFramesAlone, 18);
}

// Learned signals come from outside: any length, any values. Random lists and
// library signals with runs replaced by extreme values, cut short or with a
// run put in, are identified (or not) without reading outside a list or
// overflowing; run under the sanitizers this is what the test checks.
TEST(DecodeDurations, ArbitraryLearnedSignalsAreHandledSafely) {
    ScopedProtocolTable table(testsupport::BuiltAppDir() + "data/sys02.lib");
    ASSERT_TRUE(table.Loaded());
    const std::int32_t extremes[] = {0,
                                     1,
                                     -1,
                                     std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max(),
                                     16777215,
                                     -16777215};
    const std::int32_t carriers[] = {AnyCarrier, 0, 1000, 36000, 38000, -5};
    std::mt19937 generator(5);
    auto extreme = [&] { return extremes[generator() % std::size(extremes)]; };
    const auto& library = DefaultLibrarySource();
    for (int round = 0; round < 300; ++round) {
        DurationList wave;
        if (round % 3 == 0) {
            wave.resize(generator() % 200);
            for (std::int32_t& d : wave)
                d = generator() % 4 == 0 ? extreme() : static_cast<std::int32_t>(generator());
        } else {
            const std::size_t format = generator() % library.Formats.size();
            FormatTree view = library.Formats[format].Tree;
            wave = EncodeLearned(view, library.Examples[format][0].Values, 1 + round % 3);
            for (int edit = 0; edit < 3 && !wave.empty(); ++edit) {
                const std::size_t at = generator() % wave.size();
                if (edit == 1 && round % 2 == 0)
                    wave.resize(at);
                else if (edit == 2)
                    wave.insert(wave.begin() + static_cast<std::ptrdiff_t>(at), extreme());
                else
                    wave[at] = extreme();
            }
        }
        std::vector<Identification> results;
        DecodeDurations(wave, carriers[generator() % std::size(carriers)], results);
        for (const Identification& r : results)
            EXPECT_LT(static_cast<std::size_t>(r.FormatIndex), ProtocolTable.size());
    }
}

} // namespace
