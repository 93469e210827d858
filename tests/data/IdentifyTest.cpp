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
#include <set>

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

// A learned signal decoded by several formats takes the first whose own format
// accepts it at the stricter tolerances, else the first "PID0045", else the first.
TEST(ChooseLearnedResult, StricterCheckThenPid0045ThenTheFirst) {
    // PID0002's leader is 12 % longer than the signal's: within the ladder's
    // 0.15, beyond the stricter mark tolerance of 0.1. Format 3 fails its formula.
    ScopedProtocolTable table({WithLeader("PID0002", "10080,-4500"), WithLeader("PID0001", "9000,-4500"),
                               WithLeader("PID0045", "9000,-4500"),
                               testsupport::FailingFormulaFormat("PID0003")});
    const DurationList learned = EncodeLearned(*ProtocolTable[1].Tree, {0x21});
    const DurationList nothing{10, -10, 10};
    const auto result = [](int format, const char* pid) {
        Identification r;
        r.FormatIndex = format;
        r.ProtocolId = pid;
        return r;
    };
    const Identification strict = result(1, "PID0001"); // accepts the learned signal again
    const Identification loose = result(0, "PID0002");  // does not
    const Identification bp45 = result(2, "PID0045");
    const Identification failing = result(3, "PID0003");
    const struct {
        const char* what;
        const DurationList& wave;
        std::vector<Identification> results;
        int chosen;
    } cases[] = {
        {"one result is taken without the check", nothing, {loose}, 0},
        {"the second passes the check", learned, {loose, strict, bp45}, 1},
        {"a failing formula does not pass", learned, {failing, loose, strict}, 2},
        {"none passes: the PID0045", nothing, {loose, strict, bp45}, 2},
        {"none passes and no PID0045: the first", nothing, {strict, loose, failing}, 0},
        {"the protocol id must be PID0045 exactly", nothing, {loose, result(2, "pid0045")}, 0},
        {"no results", nothing, {}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseLearnedResult(c.wave, 38000, c.results), c.chosen) << c.what;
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
enum class WhileHeld { ShortRepeatFrame, WholeFrame, SecondFrame, Nothing };

// The formats whose first frame is a NEC-style frame: a leader, four bytes
// least significant bit first, a stop mark. Those with the same leader decode
// each other's frames where their repetitions allow; of those that read the
// same values, the one whose carrier lies closest to the learned carrier is
// named.
const struct NecStyleFormat {
    const char* Pid;
    int LeaderMark; // microseconds
    WhileHeld Repeats;
    int CarrierHz;
} NecStyleFormats[] = {
    {"PID0295", 9024, WhileHeld::ShortRepeatFrame, 38000},
    {"PID0296", 9024, WhileHeld::ShortRepeatFrame, 38000},
    {"PID0297", 4512, WhileHeld::ShortRepeatFrame, 38000},
    {"PID0051", 9024, WhileHeld::Nothing, 38000},
    {"PID0298", 9024, WhileHeld::WholeFrame, 38400},
    {"PID0299", 4512, WhileHeld::WholeFrame, 38400},
    {"PID0300", 9024, WhileHeld::WholeFrame, 40000},
    {"PID0307", 9024, WhileHeld::SecondFrame, 38400},
    {"PID0308", 9024, WhileHeld::SecondFrame, 40000},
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

using NecBytes = std::vector<std::int64_t>;

// The four bytes of each whole frame that a NEC-style format sends for its
// values: the first frame, or for a two-frame format the first and the second.
std::vector<NecBytes> NecFrameBytes(const std::string& pid, const std::vector<std::int64_t>& v) {
    if (pid == "PID0295")
        return {v};
    if (pid == "PID0296")
        return {{v[0], Inverted(v[0]), v[1], Inverted(v[1])}};
    if (NecStyle(pid)->Repeats == WhileHeld::SecondFrame)
        return {{v[0], v[1], v[2], Inverted(v[2])}, {v[3], v[4], v[5], Inverted(v[5])}};
    return {{v[0], v[1], v[2], Inverted(v[2])}};
}

// The values that a NEC-style format reads from four bytes; nothing when the
// bytes do not have its form.
std::optional<std::vector<std::int64_t>> NecValues(const std::string& pid, const NecBytes& b) {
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

// What one NEC-style format finds in whole `frames` (the first followed by
// `repeatFrames` short repeat frames): a short-repeat format takes a first
// frame alone as sent without repetitions, a whole-frame format takes equal
// frames as repetitions, a two-frame format a first frame and equal later
// ones. None takes the others' repetitions, nor frames that differ as
// repetitions.
std::optional<Identified> NecStyleFinds(const NecStyleFormat& format, const std::vector<NecBytes>& frames,
                                        int repeatFrames) {
    const int count = static_cast<int>(frames.size());
    const auto laterFramesRepeat = [&](int from) {
        return std::all_of(frames.begin() + from, frames.end(),
                           [&](const NecBytes& f) { return f == frames[from - 1]; });
    };
    switch (format.Repeats) {
    case WhileHeld::ShortRepeatFrame:
        if (count == 1)
            if (const auto values = NecValues(format.Pid, frames[0]))
                return Identified{format.Pid, *values, std::min(repeatFrames, 2)};
        break;
    case WhileHeld::WholeFrame:
        if (repeatFrames == 0 && laterFramesRepeat(1))
            if (const auto values = NecValues(format.Pid, frames[0]))
                return Identified{format.Pid, *values, std::min(count, 2)};
        break;
    case WhileHeld::SecondFrame: {
        if (repeatFrames != 0 || count < 2 || !laterFramesRepeat(2))
            break;
        const auto first = NecValues(format.Pid, frames[0]);
        const auto second = NecValues(format.Pid, frames[1]);
        if (!first || !second)
            break;
        std::vector<std::int64_t> values = *first;
        values.insert(values.end(), second->begin(), second->end());
        return Identified{format.Pid, values, std::min(count - 1, 2)};
    }
    case WhileHeld::Nothing:
        break; // the test pattern is of class 3, which the standard identification leaves out
    }
    return std::nullopt;
}

// What the standard identification finds for NEC-style frames sent by
// `sender` at its carrier.
std::vector<Identified> NecStyleIdentification(const NecStyleFormat& sender,
                                               const std::vector<NecBytes>& frames, int repeatFrames) {
    std::vector<std::pair<Identified, int>> found;
    for (const NecStyleFormat& format : NecStyleFormats)
        if (format.LeaderMark == sender.LeaderMark)
            if (const auto finds = NecStyleFinds(format, frames, repeatFrames))
                found.emplace_back(*finds, std::abs(format.CarrierHz - sender.CarrierHz));
    std::vector<Identified> named;
    for (const auto& [finds, distance] : found)
        if (std::none_of(found.begin(), found.end(),
                         [&, &finds = finds, &distance = distance](const auto& other) {
                             return other.first.Values == finds.Values && other.second < distance;
                         }))
            named.push_back(finds);
    std::ranges::sort(named, {}, [](const Identified& i) { return FindFormatByPid(i.Pid); });
    return named;
}

// What the standard identification finds for a format's own signal, sent
// with its frames before the repeat group alone (`sent` 0) or with the repeat
// group `sent` times. A signal that lost its leading space decodes in the
// retry, with one repetition.
std::vector<Identified> ExpectedIdentification(const std::string& pid,
                                               const std::vector<std::int64_t>& values, int sent,
                                               bool hasLeadSpace) {
    if (const NecStyleFormat* sender = NecStyle(pid)) {
        const std::vector<NecBytes> bytes = NecFrameBytes(pid, values);
        switch (sender->Repeats) {
        case WhileHeld::ShortRepeatFrame:
            return NecStyleIdentification(*sender, bytes, sent);
        case WhileHeld::WholeFrame:
            return NecStyleIdentification(*sender,
                                          std::vector<NecBytes>(static_cast<std::size_t>(sent), bytes[0]), 0);
        case WhileHeld::SecondFrame: {
            std::vector<NecBytes> frames{bytes[0]};
            frames.insert(frames.end(), static_cast<std::size_t>(sent), bytes[1]);
            return NecStyleIdentification(*sender, frames, 0);
        }
        case WhileHeld::Nothing:
            return NecStyleIdentification(*sender, bytes, 0);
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
                    // Formats whose first frames alone name them.
                    firstFramesAlone +=
                        sent == 0 && found == expected &&
                        std::ranges::any_of(found, [&](const Identified& i) { return i.Pid == pid; });
                }
            }
        }
    }
    EXPECT_GE(identified, 180);
    // NEC, NEC plain address, NECx, JVC, F12 and GI Cable, three conditions each.
    EXPECT_EQ(firstFramesAlone, 18);
}

// What a learner records of a default-library format sent with the values and
// its repeat group `repeat` times.
DurationList LibrarySignal(const std::string& pid, const std::vector<std::int64_t>& values, int repeat) {
    const int index = FindFormatByPid(pid);
    if (index < 0)
        return {};
    return EncodeLearned(*ProtocolTable[static_cast<std::size_t>(index)].Tree, values, repeat);
}

// A default-library format sending the values at its carrier.
struct LibrarySender {
    const char* pid;
    std::vector<std::int64_t> values;
    std::int32_t carrier;
};

bool Names(const std::vector<Identification>& results, const std::string& pid) {
    return std::ranges::any_of(results, [&](const Identification& r) { return r.ProtocolId == pid; });
}

// The distortions of a learned signal the identification must see through.
std::vector<std::pair<std::string, DurationList>> Distorted(const DurationList& learned) {
    DurationList cutFirstMark = learned;
    cutFirstMark.front() = cutFirstMark.front() * 3 / 4;
    return {{"clean", learned},
            {"receiver skew", testsupport::WithReceiverSkew(learned)},
            {"5 % jitter", testsupport::WithJitter(learned, 0.05, 3)},
            {"first mark cut by a quarter", cutFirstMark}};
}

// An encoder of a default-library format with the values, on a copy of the
// format: decoding writes the values it tries into the table's formats.
class LibraryEncoder {
public:
    LibraryEncoder(const std::string& pid, const std::vector<std::int64_t>& values)
        : view_(*ProtocolTable.at(static_cast<std::size_t>(FindFormatByPid(pid))).Tree) {
        engine_.SetFormat(&view_);
        engine_.SetParameterValues(values, false);
    }
    LibraryEncoder(const LibraryEncoder&) = delete;
    LibraryEncoder& operator=(const LibraryEncoder&) = delete;
    ProtocolEngine& Engine() { return engine_; }

private:
    FormatTree view_;
    ProtocolEngine engine_;
};

// Whether a result names the format that sent a signal: the same format, or,
// for an RC5 signal, one of the three the learned timing tells apart.
bool NamesSender(const Identified& found, const std::string& pid) {
    return found.Pid == pid || (IsPid43Family(pid) && IsPid43Family(found.Pid));
}

// Identifies each distortion of a capture: the sender is named, with its
// values, and never with others. A frame that other formats read too (a
// single NEC frame is NEC and NEC2 alike) may name them before it.
void ExpectSenderNamed(const DurationList& learned, std::int32_t carrier, const std::string& pid,
                       const std::vector<std::int64_t>& values, const std::string& context) {
    ASSERT_FALSE(learned.empty()) << context;
    for (const auto& [what, wave] : Distorted(learned)) {
        std::vector<Identification> results;
        DecodeDurations(wave, carrier, results);
        const std::vector<Identified> found = Identify(results);
        EXPECT_TRUE(std::ranges::any_of(found, [&](const Identified& i) { return NamesSender(i, pid); }))
            << context << ", " << what << ": " << Describe(found);
        EXPECT_TRUE(std::ranges::none_of(
            found, [&](const Identified& i) { return NamesSender(i, pid) && i.Values != values; }))
            << context << ", " << what << ": " << Describe(found);
    }
}

// A remote that sends a prefix frame, the same for every key, before each
// key's own frame: the keys must not all become the prefix's code. While the
// key is held it sends the key frame again (A B B B), or, as many AV
// receivers and projectors do, the pair again (A B A B).
TEST(DecodeDurations, PrefixFrameBeforeKeyFramesGivesEveryKeyItsOwnCode) {
    ScopedProtocolTable table(testsupport::BuiltAppDir() + "data/sys02.lib");
    ASSERT_TRUE(table.Loaded());
    const std::vector<std::int64_t> prefix = {0x83, 0x55, 0x90};
    const std::int64_t keyFunctions[] = {0x1E, 0x40, 0x5B};
    for (const auto& [pid, carrier] : {std::pair{"PID0307", 38400}, std::pair{"PID0308", 40000}}) {
        std::set<std::array<std::int64_t, kColumnCodeParamCount>> codes;
        for (const std::int64_t function : keyFunctions) {
            std::vector<std::int64_t> values = prefix;
            values.insert(values.end(), {0x83, 0x55, function});
            LibraryEncoder library(pid, values);
            const std::pair<std::string, DurationList> captures[] = {
                {"sent once", LibrarySignal(pid, values, 1)},
                {"sent three times", LibrarySignal(pid, values, 3)},
                {"2 pairs", testsupport::PassesLearned(library.Engine(), 2)},
                {"3 pairs", testsupport::PassesLearned(library.Engine(), 3)},
                {"4 pairs", testsupport::PassesLearned(library.Engine(), 4)},
            };
            for (const auto& [sent, learned] : captures) {
                for (const auto& [what, wave] : Distorted(learned)) {
                    const std::string context =
                        std::string(pid) + " key " + std::to_string(function) + " " + sent + ", " + what;
                    std::vector<Identification> results;
                    DecodeDurations(wave, carrier, results);
                    const std::vector<Identified> found = Identify(results);
                    ASSERT_FALSE(found.empty()) << context;
                    EXPECT_EQ(found.front().Pid, pid) << context << ": " << Describe(found);
                    EXPECT_EQ(found.front().Values, values) << context;
                    EXPECT_FALSE(Names(results, "PID0298") || Names(results, "PID0300"))
                        << context << ": the prefix frame taken as a whole-frame code: " << Describe(found);
                    codes.insert(KeyValuesOfResult(results.front()));
                }
            }
        }
        EXPECT_EQ(codes.size(), std::size(keyFunctions)) << pid;
    }
}

// Sharp and Denon remotes may send normal, inverted, normal frames for one
// press, or five of them; a learner may stop after any whole frame.
TEST(DecodeDurations, SharpCapturesOfThreeOrFiveFramesDecode) {
    ScopedProtocolTable table(testsupport::BuiltAppDir() + "data/sys02.lib");
    ASSERT_TRUE(table.Loaded());
    for (const char* pid : {"PID0062", "PID0063"}) {
        ProtocolEngine encoder;
        encoder.SetFormat(ProtocolTable[static_cast<std::size_t>(FindFormatByPid(pid))].Tree.get());
        encoder.SetParameterValues(std::vector<std::int64_t>{17, 0xB2}, false);
        encoder.FrameRepeat = 3;
        ASSERT_TRUE(encoder.Encode());
        for (const int frames : {3, 5}) {
            for (const auto& [what, wave] : Distorted(testsupport::LeadingFramesLearned(encoder, frames))) {
                const std::string context =
                    std::string(pid) + ", " + std::to_string(frames) + " frames, " + what;
                std::vector<Identification> results;
                DecodeDurations(wave, 38000, results);
                const std::vector<Identified> found = Identify(results);
                ASSERT_EQ(found.size(), 1u) << context << ": " << Describe(found);
                EXPECT_EQ(found[0].Pid, pid) << context;
                EXPECT_THAT(found[0].Values, ElementsAre(17, 0xB2)) << context;
            }
        }
    }
}

// A toy remote's frames in Sony's shape, every mark 800 us: at 40 % that
// fits Sony's 600 and 1200 us marks alike, so no Sony code is named.
TEST(DecodeDurations, MarksBetweenTwoSymbolsAreNotReadAsEither) {
    ScopedProtocolTable table(testsupport::BuiltAppDir() + "data/sys02.lib");
    ASSERT_TRUE(table.Loaded());
    DurationList frame = {24000, -6000};
    for (int pulse = 0; pulse < 20; ++pulse)
        frame.insert(frame.end(), {8000, -6000});
    frame.back() = -6000 - (450000 - SumAbs(frame, LastIndex(frame)));
    DurationList toy;
    for (int f = 0; f < 3; ++f)
        toy.insert(toy.end(), frame.begin(), frame.end());
    toy.pop_back();
    for (const auto& [what, wave] : Distorted(toy)) {
        std::vector<Identification> results;
        DecodeDurations(wave, 40000, results);
        for (const char* sony : {"PID0070", "PID0071", "PID0072"})
            EXPECT_FALSE(Names(results, sony)) << what << ": " << Describe(Identify(results));
    }
}

// A capture written in microseconds, mark first, as a learned duration list.
DurationList LearnedFromMicroseconds(std::initializer_list<std::int32_t> microseconds) {
    DurationList wave;
    for (const std::int32_t us : microseconds)
        wave.push_back(wave.size() % 2 == 0 ? 10 * us : -10 * us);
    return wave;
}

// The key of a Nokia32 remote whose first subdevice digit's space was learned
// as `space` us, after a space of 219 us.
DurationList KeyWithSubdeviceSpace(std::int32_t space) {
    return LearnedFromMicroseconds({473, 286, 167, 243, 227, 554, 193, 235, 223, 219, 199, space,
                                    189, 253, 229, 233, 200, 231, 198, 231, 176, 584, 192, 418,
                                    192, 570, 216, 236, 202, 239, 170, 420, 190, 585, 190});
}

// Keys of one Nokia32 remote (PID0080: spaces of 278, 444, 611 and 778 us
// carry two bits each), learned at 38 kHz. A 227 us mark puts them on the 40 %
// rung. The first subdevice digit's space, 718 to 760 us, lies nearer 778 us
// (3) than 611 us (2) in every key; the space before it was 219 us in one
// key, further off its 278 us than 720 us is off 778 us.
TEST(DecodeDurations, SpaceBetweenTwoSymbolsReadsAsTheNearer) {
    ScopedProtocolTable table(testsupport::BuiltAppDir() + "data/sys02.lib");
    ASSERT_TRUE(table.Loaded());
    const struct {
        const char* what;
        DurationList wave;
        std::vector<std::int64_t> values;
    } keys[] = {
        {"720 us after 219 us", KeyWithSubdeviceSpace(720), {32, 192, 38, 6}},
        {"760 us after 219 us", KeyWithSubdeviceSpace(760), {32, 192, 38, 6}},
        {"719 us after 262 us",
         LearnedFromMicroseconds({470, 281, 171, 250, 227, 560, 190, 241, 201, 262, 188, 719,
                                  192, 249, 221, 236, 196, 240, 201, 228, 179, 590, 188, 421,
                                  195, 577, 205, 430, 190, 770, 198, 262, 193, 436, 188}),
         {32, 192, 38, 113}},
        {"718 us after 248 us",
         LearnedFromMicroseconds({468, 290, 169, 247, 227, 549, 188, 238, 218, 248, 195, 718,
                                  190, 258, 226, 230, 203, 227, 196, 236, 181, 581, 189, 415,
                                  190, 566, 210, 600, 199, 262, 187, 767, 194, 782, 191}),
         {32, 192, 38, 143}},
    };
    for (const auto& key : keys) {
        std::vector<Identification> results;
        DecodeDurations(key.wave, 38000, results);
        const std::vector<Identified> found = Identify(results);
        ASSERT_EQ(found.size(), 1u) << key.what << ": " << Describe(found);
        EXPECT_EQ(found[0].Pid, "PID0080") << key.what;
        EXPECT_EQ(found[0].Values, key.values) << key.what;
    }
}

// NEC2 and Pioneer frames differ only in their carrier: the capture's carrier
// names one of them.
TEST(DecodeDurations, ClosestCarrierNamesPioneerOrNec2) {
    ScopedProtocolTable table(testsupport::BuiltAppDir() + "data/sys02.lib");
    ASSERT_TRUE(table.Loaded());
    const struct {
        const char* sender;
        std::vector<std::int64_t> values;
        std::int32_t carrier;
        const char* named;
        const char* notNamed;
    } cases[] = {
        {"PID0300", {0xA5, 0x5A, 0x1A}, 40000, "PID0300", "PID0298"},
        {"PID0298", {0xA5, 0x5A, 0x1A}, 38000, "PID0298", "PID0300"},
        {"PID0298", {0xA5, 0x5A, 0x1A}, 38400, "PID0298", "PID0300"},
        {"PID0307", {0xA5, 0x5A, 0x58, 0xA5, 0x5A, 0x1A}, 40000, "PID0308", "PID0307"},
        {"PID0308", {0xA5, 0x5A, 0x58, 0xA5, 0x5A, 0x1A}, 38000, "PID0307", "PID0308"},
    };
    for (const auto& c : cases) {
        for (const int sent : {1, 2}) {
            std::vector<Identification> results;
            DecodeDurations(LibrarySignal(c.sender, c.values, sent), c.carrier, results);
            const std::string what = std::string(c.sender) + " at " + std::to_string(c.carrier) + " sent " +
                                     std::to_string(sent) + ": " + Describe(Identify(results));
            EXPECT_TRUE(Names(results, c.named)) << what;
            EXPECT_FALSE(Names(results, c.notNamed)) << what;
        }
    }
}

// Frames closer together than the period (cable boxes send NEC frames with
// gaps of 21 to 24 ms), and an RC5 capture whose first space came out short.
TEST(DecodeDurations, ShortGapsAndAShortFirstSpaceStillDecode) {
    ScopedProtocolTable table(testsupport::BuiltAppDir() + "data/sys02.lib");
    ASSERT_TRUE(table.Loaded());
    const LibrarySender necStyle[] = {
        {"PID0298", {0x04, 0xFB, 0x08}, 38400},
        {"PID0298", {0xFF, 0xFF, 0x7F}, 38400},
        {"PID0295", {0x04, 0xFB, 0x08, 0xF7}, 38000},
        {"PID0307", {0x83, 0x55, 0x90, 0x83, 0x55, 0x1E}, 38400},
    };
    for (const auto& c : necStyle) {
        for (const std::int32_t gap : {210000, 220000, 240000}) {
            DurationList learned = LibrarySignal(c.pid, c.values, 3);
            for (std::int32_t& d : learned)
                if (d < -200000)
                    d = -gap;
            for (const auto& [what, wave] : Distorted(learned)) {
                std::vector<Identification> results;
                DecodeDurations(wave, c.carrier, results);
                const std::vector<Identified> found = Identify(results);
                const std::string context = std::string(c.pid) + " gaps " + std::to_string(gap / 10) +
                                            " us, " + what + ": " + Describe(found);
                ASSERT_FALSE(found.empty()) << context;
                EXPECT_EQ(found.front().Pid, c.pid) << context;
                EXPECT_EQ(found.front().Values, c.values) << context;
            }
        }
    }

    DurationList rc5 = LibrarySignal("PID0043", {2, 5, 53}, 1);
    ASSERT_EQ(rc5[1], -8890);
    rc5[1] = -6650;
    std::vector<Identification> results;
    DecodeDurations(rc5, 36000, results);
    ASSERT_EQ(results.size(), 1u) << Describe(Identify(results));
    EXPECT_TRUE(IsPid43Family(results[0].ProtocolId));
    EXPECT_THAT(Identify(results)[0].Values, ElementsAre(2, 5, 53));
}

// Remotes whose frames follow each other later than the format's period
// (Samsung's 108 ms frames 115 to 125 ms apart): every later frame repeats
// the first, which decides the code.
TEST(DecodeDurations, FramesSentLaterThanThePeriodStillDecode) {
    ScopedProtocolTable table(testsupport::BuiltAppDir() + "data/sys02.lib");
    ASSERT_TRUE(table.Loaded());
    const LibrarySender senders[] = {
        {"PID0301", {0x07, 0x07, 0x1, 0x99}, 37900},
        {"PID0301", {0xE0, 0xE0, 0xF, 0x40}, 37900},
        {"PID0298", {0x04, 0xFB, 0x08}, 38400},
        {"PID0070", {0x15, 0x01}, 40000},
    };
    for (const auto& sender : senders) {
        LibraryEncoder library(sender.pid, sender.values);
        ProtocolEngine& encoder = library.Engine();
        for (const int periodMs : {115, 125}) {
            for (const int frames : {2, 3}) {
                encoder.FrameRepeat = static_cast<std::uint8_t>(frames);
                ASSERT_TRUE(encoder.Encode());
                ExpectSenderNamed(testsupport::LearnedWithPeriod(encoder, periodMs / 108.0), sender.carrier,
                                  sender.pid, sender.values,
                                  std::string(sender.pid) + ", " + std::to_string(frames) + " frames " +
                                      std::to_string(periodMs) + "/108 periods apart");
            }
        }
    }
}

// A learner stops at any moment: after the whole frames of a key press it may
// hold a few runs of the next frame, or end in a short space without the gap.
// The whole frames are the code; a cut frame only has to agree with what the
// format sends next as far as it goes. A single NEC2 frame cut a few runs into
// the next may also be a prefix frame and a key frame cut before its key (the
// test after the next): two whole frames tell.
TEST(DecodeDurations, CaptureCutShortDecodesAsItsWholeFrames) {
    ScopedProtocolTable table(testsupport::BuiltAppDir() + "data/sys02.lib");
    ASSERT_TRUE(table.Loaded());
    const struct {
        const char* pid;
        std::vector<std::int64_t> values;
        std::int32_t carrier;
        int framesOfAPress; // the fewest whole frames that tell the code
    } senders[] = {
        {"PID0298", {0x04, 0xFB, 0x08}, 38400, 2},
        {"PID0301", {0x07, 0x07, 0x1, 0x99}, 37900, 1},
        {"PID0295", {0x04, 0x12, 0x08, 0xF7}, 38000, 1},
        {"PID0070", {0x15, 0x01}, 40000, 1},
        {"PID0043", {2, 5, 53}, 36000, 1},
        {"PID0062", {17, 0xB2}, 38000, 2},
        {"PID0307", {0x83, 0x55, 0x90, 0x83, 0x55, 0x1E}, 38400, 2},
    };
    for (const auto& sender : senders) {
        LibraryEncoder library(sender.pid, sender.values);
        ProtocolEngine& encoder = library.Engine();
        for (const int frames : {sender.framesOfAPress, sender.framesOfAPress + 1}) {
            const std::string context =
                std::string(sender.pid) + ", " + std::to_string(frames) + " whole frames";
            for (const int tailRuns : {3, 10, 30})
                ExpectSenderNamed(testsupport::CutCaptureLearned(encoder, frames, tailRuns), sender.carrier,
                                  sender.pid, sender.values,
                                  context + ", cut " + std::to_string(tailRuns) + " runs into the next");
            DurationList shortSpace = testsupport::CutCaptureLearned(encoder, frames, 0);
            ASSERT_FALSE(shortSpace.empty()) << context;
            shortSpace.back() = -20000;
            ExpectSenderNamed(shortSpace, sender.carrier, sender.pid, sender.values,
                              context + ", ending in a 2 ms space");
        }
    }
}

// A cut frame that contradicts the first where it goes is another frame: a
// prefix frame followed by a key's frame cut after its function byte began is
// not the prefix sent again, while the prefix and the whole key frame, then a
// cut one, are the two-frame code.
TEST(DecodeDurations, CutFrameThatDiffersFromTheFirstIsNotARepeat) {
    ScopedProtocolTable table(testsupport::BuiltAppDir() + "data/sys02.lib");
    ASSERT_TRUE(table.Loaded());
    const std::vector<std::int64_t> values = {0x83, 0x55, 0x90, 0x83, 0x55, 0x1E};
    LibraryEncoder library("PID0307", values);
    ProtocolEngine& encoder = library.Engine();
    // The function bytes 90 and 1E differ in their second bit: run 38 of the key frame.
    for (const int tailRuns : {40, 50, 60}) {
        for (const auto& [what, wave] : Distorted(testsupport::CutCaptureLearned(encoder, 1, tailRuns))) {
            std::vector<Identification> results;
            DecodeDurations(wave, 38400, results);
            EXPECT_FALSE(Names(results, "PID0298") || Names(results, "PID0300") || Names(results, "PID0307"))
                << "cut after " << tailRuns << " runs, " << what << ": " << Describe(Identify(results));
        }
    }
    ExpectSenderNamed(testsupport::CutCaptureLearned(encoder, 2, 40), 38400, "PID0307", values,
                      "the key frame whole, then cut");
}

// A remote that sends a prefix frame and then a key frame (PID0307) keeps its
// key in the key frame. A capture of the prefix frame and a key frame cut
// before the key frame's function byte is whole agrees, as far as it goes,
// with the prefix frame sent again and cut, whatever the key: read as that,
// every key of the remote would get the prefix frame's code. Such a capture
// gives no code, whichever format reads it as cut short; a capture cut later
// is read as far as it goes, so that the prefix frame sent again and cut after
// its function byte is the whole-frame code, and a key frame that differs
// before its cut is no repeat.
TEST(DecodeDurations, PrefixFrameWithAKeyFrameCutBeforeItsKeyGivesNoCode) {
    ScopedProtocolTable table(testsupport::BuiltAppDir() + "data/sys02.lib");
    ASSERT_TRUE(table.Loaded());
    const auto expectNoCode = [](const DurationList& learned, std::int32_t carrier,
                                 const std::string& context) {
        ASSERT_FALSE(learned.empty()) << context;
        for (const auto& [what, wave] : Distorted(learned)) {
            std::vector<Identification> results;
            DecodeDurations(wave, carrier, results);
            EXPECT_TRUE(results.empty()) << context << ", " << what << ": " << Describe(Identify(results));
        }
    };
    // The key frame's runs: 0 and 1 the leader, 2 to 33 the device and the
    // subdevice, 34 to 49 the function byte (the space of its bit k at 35 + 2k),
    // 50 to 65 its inverse, 66 the stop mark.
    // Functions that differ from the prefix's 90 from their first bit on, from
    // their second, and only in their last; the two-frame format at 40 kHz
    // (read as cut short by Pioneer) with one of them.
    const struct {
        const char* pid;
        std::int32_t carrier;
        std::int64_t function;
    } keys[] = {{"PID0307", 38400, 0x91},
                {"PID0307", 38400, 0x1E},
                {"PID0307", 38400, 0x10},
                {"PID0308", 40000, 0x1E}};
    for (const auto& key : keys) {
        LibraryEncoder library(key.pid, {0x83, 0x55, 0x90, 0x83, 0x55, key.function});
        for (const int runs : {1, 3, 30, 36, 37, 44, 50, 60})
            expectNoCode(testsupport::CutCaptureLearned(library.Engine(), 1, runs), key.carrier,
                         std::string(key.pid) + " key " + std::to_string(key.function) + " cut after " +
                             std::to_string(runs) + " runs of its key frame");
    }
    const std::vector<std::int64_t> prefix = {0x83, 0x55, 0x90};
    LibraryEncoder nec2("PID0298", prefix);
    for (const int runs : {1, 3, 30, 37, 50})
        expectNoCode(testsupport::CutCaptureLearned(nec2.Engine(), 1, runs), 38400,
                     "PID0298 cut after " + std::to_string(runs) + " runs of its second frame");
    for (const int runs : {51, 55, 66})
        ExpectSenderNamed(testsupport::CutCaptureLearned(nec2.Engine(), 1, runs), 38400, "PID0298", prefix,
                          "PID0298 cut after " + std::to_string(runs) + " runs of its second frame");
    // A NEC repeat frame differs from a key frame in its leader space: once
    // the capture holds that space whole, it is the NEC code.
    const std::vector<std::int64_t> nec = {0x83, 0x55, 0x90, 0x6F};
    LibraryEncoder repeatFrames("PID0295", nec);
    for (const int runs : {1, 2})
        expectNoCode(testsupport::CutCaptureLearned(repeatFrames.Engine(), 1, runs), 38000,
                     "PID0295 cut after " + std::to_string(runs) + " runs of its repeat frame");
    ExpectSenderNamed(testsupport::CutCaptureLearned(repeatFrames.Engine(), 1, 3), 38000, "PID0295", nec,
                      "PID0295 cut after the leader of its repeat frame");
}

// The doubt comes from the table's formats, not from one protocol: a frame
// and a few runs of the next are the whole-frame code sent again while no
// format of the table keeps a key in a later frame; with one that sends the
// same frame as a prefix and a key frame after it, the capture is a code only
// once it holds that key frame's parameter whole.
TEST(DecodeDurations, CutCaptureIsDoubtfulWhereTheTableHasAKeyFrameFormat) {
    // A frame: a leader, an 8-bit parameter, a constant 4-bit field, a stop mark.
    const auto frame = [](FormatBuilder builder, std::uint32_t firstPart) {
        return builder.Fixed(firstPart, "9000,-4500")
            .Field(firstPart + 1, 8)
            .Param()
            .Field(firstPart + 2, 4)
            .Value(0xA)
            .Fixed(firstPart + 3, "560,-x");
    };
    const FormatBuilder format =
        FormatBuilder().Carrier(38000).Unit(560).Symbols({"1,-1", "1,-3"}).LsbFirst();
    const FormatTree wholeFrames =
        frame(FormatBuilder(format).Pid("PID0001").Frame(1).Period(70000).Repeat(), 1).Build();
    const FormatTree prefixAndKey =
        frame(frame(FormatBuilder(format).Pid("PID0002").Frame(1).Period(70000), 1)
                  .Frame(2)
                  .Period(70000)
                  .Repeat(),
              5)
            .Build();
    // The frame's runs: the leader at 0 and 1, the parameter at 2 to 17 (the
    // space of bit k at 3 + 2k), the constant at 18 to 25, the stop mark at
    // 26. Keys DC and 5C differ only in their last bit, DC's the longer space.
    const struct {
        const char* what;
        bool keyFormatInTable;
        const char* sender;
        std::vector<std::int64_t> values;
        int runsOfTheSecondFrame;
        bool readAsDC; // by PID0001, else no code
    } cases[] = {
        {"no key-frame format, key frame cut in its parameter", false, "PID0002", {0xDC, 0x5C}, 10, true},
        {"key frame cut in its parameter", true, "PID0002", {0xDC, 0x5C}, 10, false},
        {"key frame cut at its parameter's last bit", true, "PID0002", {0xDC, 0x5C}, 18, false},
        {"key frame cut after its parameter", true, "PID0002", {0xDC, 0x5C}, 19, false},
        {"frame sent again, cut at its parameter's last bit", true, "PID0001", {0xDC}, 18, false},
        {"frame sent again, cut after its parameter", true, "PID0001", {0xDC}, 19, true},
    };
    for (const auto& c : cases) {
        std::vector<FormatTree> formats{wholeFrames};
        if (c.keyFormatInTable)
            formats.push_back(prefixAndKey);
        ScopedProtocolTable table(std::move(formats));
        // Encoded on a copy: the sender need not be in the table.
        FormatTree sender = std::string(c.sender) == "PID0001" ? wholeFrames : prefixAndKey;
        ProtocolEngine encoder;
        encoder.SetFormat(&sender);
        encoder.SetParameterValues(c.values, false);
        const DurationList learned = testsupport::CutCaptureLearned(encoder, 1, c.runsOfTheSecondFrame);
        ASSERT_FALSE(learned.empty()) << c.what;
        std::vector<Identification> results;
        DecodeDurations(learned, 38000, results);
        const std::vector<Identified> found = Identify(results);
        const std::vector<Identified> expected =
            c.readAsDC ? std::vector<Identified>{{"PID0001", {0xDC}, 2}} : std::vector<Identified>{};
        EXPECT_EQ(found, expected) << c.what << ": " << Describe(found);
    }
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
