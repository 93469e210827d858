/*
 * Drives a DeviceManager with learning switched on against an emulated learner on an emulated HID
 * bus, and checks what it reports. Encoded learned frames go in whole, split, or with an
 * acknowledgement in the middle. Each decoded signal must reach the learned handler as durations
 * and a carrier, followed by one idle report. LearningBench owns the bus, the learner and the
 * manager, and records every event in `learned`. Tests serve the event loop until a count of idle
 * reports or events is reached. Further tests cover the frame assembler alone, random round trips,
 * identification through a protocol table, and raw packets sent to the learner.
 */
#include "device/DeviceManager.h"

#include "data/Identify.h"
#include "data/ProtocolLibrary.h"
#include "platform/EmulatedHidBus.h"
#include "platform/EmulatedLearner.h"
#include "support/DecodingFixtures.h"
#include "support/EventLoop.h"
#include "support/ScopedProtocolTable.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

using namespace platform;
using namespace std::chrono_literals;

namespace {

// One learned event as the handler received it: durations at ten units per microsecond, and the
// carrier in Hz, 0 when there is none.
struct Learned {
    DurationList durations;
    int carrierHz;
};

// A learning device on the bus, learning on, every learned signal recorded.
class LearningBench {
public:
    // The default timings read for 20 ms with a 2 ms pause and report idle after 150 ms of
    // silence; the random test passes faster ones.
    explicit LearningBench(
        DeviceTimings timings = {.link = {.listenReadMs = 20, .listenPauseMs = 2, .idleAfterMs = 150},
                                 .afterFrameMs = 5})
        : learner_(std::make_shared<EmulatedLearner>()),
          emulated_(bus_.addDevice("USB Kal3", 0x04D9, 0xE002, learner_)), device_(bus_, timings) {
        device_.setProductFilter(1);
        // The handler is installed before learning goes on, so a frame that arrives at once is
        // still recorded.
        device_.setOnLearned([this](const DurationList& d, int hz) { learned.push_back({d, hz}); });
        device_.setLearnMode(true);
    }
    // Learning goes off in the destructor body, while the manager and the bus still exist.
    ~LearningBench() { device_.setLearnMode(false); }

    void send(const std::vector<std::uint8_t>& frame, std::size_t reports = EmulatedLearner::kWholeFrame) {
        EmulatedLearner::SendFrame(emulated_, frame, reports);
    }
    // Serves events until the device has had `count` idle reports in all
    // (one went out when learning was switched on).
    bool waitForIdleReports(int count) {
        return testsupport::ServeEventsUntil([&] { return learner_->idleReports() >= count; }, 5s);
    }
    void serveFor(std::chrono::milliseconds time) {
        testsupport::ServeEventsUntil([] { return false; }, time);
    }

    EmulatedLearner& learner() { return *learner_; }
    EmulatedHidDevice& emulated() { return emulated_; }
    DeviceManager& device() { return device_; }
    std::vector<Learned> learned;

private:
    // Construction follows declaration order: emulated_ needs bus_ and learner_, and device_ needs
    // bus_, so these four must keep this order.
    EmulatedHidBus bus_;
    std::shared_ptr<EmulatedLearner> learner_;
    EmulatedHidDevice& emulated_;
    DeviceManager device_;
};

// Builds frame content with start byte 0xAA unless another is given; pairs and the final mark are
// in ticks, e.g. 1500 ticks decode to 500 us, reported as 5000.
LearnedFrameContent Content(std::vector<LearnedFramePair> pairs, std::vector<std::uint8_t> symbols,
                            std::uint16_t cycles, std::uint16_t finalTicks, std::uint8_t start = 0xAA) {
    return {start, cycles, finalTicks, std::move(pairs), std::move(symbols)};
}

} // namespace

TEST(Learning, FramesDecodeThroughTheListener) {
    // In the first case 19 cycles over a first mark of 500 us give 38000 Hz. In the second, 1601
    // ticks round to 534 us, and 100 cycles over that give 187266 Hz. With no carrier, or one
    // below 1000 Hz, the final mark is the last symbol's mark: the fourth case's final of 900
    // ticks (3000) becomes 2000. A first mark of 3 ticks rounds to 1 us, and 65535 cycles over it
    // give more than an int holds, so the carrier is 0.
    const struct Case {
        const char* name;
        LearnedFrameContent content;
        std::optional<Learned> expect; // nothing: no event
    } cases[] = {
        {"three symbols of two pairs give seven values",
         Content({{1500, 3000}, {3000, 6000}}, {0, 1, 0}, 19, 1800),
         Learned{{5000, -10000, 10000, -20000, 5000, -10000, 6000}, 38000}},
        {"ticks to the nearest microsecond before the factor 10",
         Content({{1601, 1601}, {1602, 1603}}, {0, 1, 1}, 100, 1601),
         Learned{{5340, -5340, 5340, -5340, 5340, -5340, 5340}, 187266}},
        {"38 cycles in 1000 us", Content({{3000, 1500}}, {0, 0, 0}, 38, 900),
         Learned{{10000, -5000, 10000, -5000, 10000, -5000, 3000}, 38000}},
        {"no carrier: the final mark is the last symbol's mark",
         Content({{3000, 1500}, {600, 900}}, {0, 0, 1}, 0, 900),
         Learned{{10000, -5000, 10000, -5000, 2000, -3000, 2000}, 0}},
        {"carrier below 1000 Hz counts as none", Content({{30000, 1500}, {600, 900}}, {0, 1, 1}, 9, 3000),
         Learned{{100000, -5000, 2000, -3000, 2000, -3000, 2000}, 900}},
        {"start byte 66, and 66 inside the frame is data",
         Content({{0x66, 0x6666}}, {0, 0, 0}, 0, 0x66, 0x66),
         Learned{{340, -87380, 340, -87380, 340, -87380, 340}, 0}},
        {"a symbol past the pairs sent",
         Content({{300, 300}, {300, 600}, {300, 900}, {300, 1200}, {300, 1500}}, {0, 5, 1}, 3, 300),
         std::nullopt},
        {"fewer than three symbols", Content({{300, 300}}, {0, 0}, 3, 300), std::nullopt},
        {"no pairs", Content({}, {0, 0, 0}, 3, 300), std::nullopt},
        // The carrier of a first mark of 0 us, or of a cycle count too large
        // for the mark, cannot be worked out: the signal has none.
        {"first mark of 0 us", Content({{1, 3000}, {3000, 3000}}, {0, 1, 1}, 38, 900),
         Learned{{0, -10000, 10000, -10000, 10000, -10000, 10000}, 0}},
        {"carrier past the integer range", Content({{3, 3000}, {3000, 3000}}, {0, 1, 1}, 65535, 900),
         Learned{{10, -10000, 10000, -10000, 10000, -10000, 10000}, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LearningBench bench;
        // Bytes before a start byte are dropped.
        bench.emulated().answer({0, 0x00, 0x12, 0x34, 0x00, 0x00, 0x00, 0x00, 0x00});
        // The stray answer is queued before the frame, so its bytes come ahead of the start byte.
        bench.send(EncodeLearnedFrame(c.content));
        ASSERT_TRUE(bench.waitForIdleReports(2)) << "an idle report follows every decoded frame";
        ASSERT_EQ(bench.learned.size(), c.expect ? 1u : 0u);
        if (c.expect) {
            EXPECT_EQ(bench.learned[0].durations, c.expect->durations);
            EXPECT_EQ(bench.learned[0].carrierHz, c.expect->carrierHz);
            // The manager also keeps the last decoded signal, readable after the event.
            EXPECT_EQ(bench.device().durations(), c.expect->durations);
            EXPECT_EQ(bench.device().carrierHz(), c.expect->carrierHz);
        }
        // 200 ms is longer than the 150 ms idle timeout, so a third idle report would mean the
        // frame was still counted as open.
        bench.serveFor(200ms);
        EXPECT_EQ(bench.learner().idleReports(), 2) << "the frame was handled: no idle report for silence";
    }
}

TEST(Learning, AcknowledgementInsideAFrameIsNotPartOfIt) {
    LearningBench bench;
    const auto frame = EncodeLearnedFrame(Content({{1500, 3000}, {3000, 6000}}, {0, 1, 0}, 19, 1800));
    // The split after 16 bytes puts the acknowledgement in the middle of the frame.
    bench.send(std::vector<std::uint8_t>(frame.begin(), frame.begin() + 16));
    EmulatedLearner::Acknowledge(bench.emulated());
    bench.send(std::vector<std::uint8_t>(frame.begin() + 16, frame.end()));
    ASSERT_TRUE(bench.waitForIdleReports(3)) << "learning on, the acknowledgement, the frame";
    ASSERT_EQ(bench.learned.size(), 1u);
    EXPECT_EQ(bench.learned[0].durations, (DurationList{5000, -10000, 10000, -20000, 5000, -10000, 6000}));
}

TEST(Learning, AFrameThatStopsPartWayGetsOneIdleReportAndWaitsForItsRest) {
    LearningBench bench;
    const auto frame = EncodeLearnedFrame(Content({{1500, 3000}, {3000, 6000}}, {0, 1, 0}, 19, 1800));
    ASSERT_EQ(frame.size(), 32u);
    // Only the first two reports go out; the later send starts again at byte 16.
    bench.send(frame, 2);
    ASSERT_TRUE(bench.waitForIdleReports(2)) << "after the silence";
    // 400 ms spans more than two idle timeouts, yet the stalled frame may bring only one idle
    // report.
    bench.serveFor(400ms);
    EXPECT_EQ(bench.learner().idleReports(), 2) << "only once";
    EXPECT_TRUE(bench.learned.empty());
    // The assembly is still open: what comes next completes the frame.
    bench.send(std::vector<std::uint8_t>(frame.begin() + 16, frame.end()));
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return bench.learned.size() == 1; }));
    EXPECT_EQ(bench.learned[0].durations.size(), 7u);
}

TEST(Learning, AFailingHandlerDoesNotStopLearning) {
    LearningBench bench;
    int calls = 0;
    // This handler replaces the bench's own, and its exception must not stop the listener: the
    // second frame still arrives.
    bench.device().setOnLearned([&](const DurationList&, int) {
        ++calls;
        throw std::runtime_error("window failed");
    });
    const auto frame = EncodeLearnedFrame(Content({{1500, 3000}}, {0, 0, 0}, 19, 1800));
    bench.send(frame);
    ASSERT_TRUE(bench.waitForIdleReports(2));
    bench.send(frame);
    ASSERT_TRUE(bench.waitForIdleReports(3));
    EXPECT_EQ(calls, 2);
}

TEST(Learning, HandlerMaySwitchLearningOff) {
    // If switching learning off from inside the callback blocks on the listener that runs it, the
    // guard fails the test instead of letting it hang.
    testsupport::HangGuard guard(10s, "switching learning off inside the learned handler");
    LearningBench bench;
    bench.device().setOnLearned([&](const DurationList& d, int hz) {
        bench.learned.push_back({d, hz});
        bench.device().setOnLearned({});
        bench.device().setLearnMode(false);
    });
    bench.send(EncodeLearnedFrame(Content({{1500, 3000}}, {0, 0, 0}, 19, 1800)));
    // Switching learning off stops the listener, so the test waits for that rather than for an
    // idle report.
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return !bench.device().listenerRunning(); }));
    EXPECT_EQ(bench.learned.size(), 1u);
    EXPECT_FALSE(bench.device().learnMode());
}

TEST(Learning, OverlongFrameIsDroppedUntilTheNextStartByte) {
    LearnedFrameAssembler assembler;
    assembler.feed(std::vector<std::uint8_t>(5, 0x11));
    EXPECT_FALSE(assembler.started());
    assembler.feed(0x66);
    // The start byte plus kFrameBufferSize - 1 bytes fill the buffer exactly.
    assembler.feed(std::vector<std::uint8_t>(kFrameBufferSize - 1, 0x00));
    ASSERT_EQ(assembler.bytes().size(), kFrameBufferSize);
    assembler.feed(0xAA); // the byte past the buffer: the frame goes, this byte with it
    EXPECT_FALSE(assembler.started());
    EXPECT_TRUE(assembler.bytes().empty());
    assembler.feed(0x00);
    EXPECT_FALSE(assembler.started());
    assembler.feed(0xAA);
    EXPECT_TRUE(assembler.started());
    EXPECT_EQ(assembler.bytes(), std::vector<std::uint8_t>{0xAA});
}

// Random signals of whole microseconds: at most 16 distinct pairs, 3 to 255
// symbols, marks up to 21845 us, spaces below 2^24 ticks, any cycle count.
TEST(Learning, RandomSignalsRoundTripThroughEmulatorAndListener) {
    // With no pauses and a 1000 ms idle timeout, the 100 rounds run quickly.
    LearningBench bench(
        {.link = {.listenReadMs = 20, .listenPauseMs = 0, .idleAfterMs = 1000}, .afterFrameMs = 0});
    // The fixed seed draws the same signals on every run.
    std::mt19937 generator(16);
    // Draws from low to high inclusive.
    auto draw = [&](std::uint32_t low, std::uint32_t high) {
        return static_cast<std::int32_t>(low + generator() % (high - low + 1));
    };
    for (int round = 0; round < 100; ++round) {
        const int pairCount = draw(1, 16);
        std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
        for (int j = 0; j < pairCount; ++j)
            pairs.emplace_back(draw(1, 21845), round % 4 == 0 ? draw(1, 5592405) : draw(1, 30000));
        DurationList us;
        const int symbols = draw(3, 255);
        for (int k = 0; k < symbols; ++k) {
            const auto& pair = pairs[static_cast<std::size_t>(draw(0, pairCount - 1))];
            us.push_back(pair.first);
            us.push_back(-pair.second);
        }
        us.push_back(draw(1, 21845));
        // Every fifth round has no carrier, which exercises the final-mark replacement.
        const auto cycles = static_cast<std::uint16_t>(round % 5 == 0 ? 0 : draw(1, 65535));
        const auto content = LearnedFrameFromMicroseconds(us, cycles);
        ASSERT_TRUE(content) << "round " << round;
        bench.send(EncodeLearnedFrame(*content));
        ASSERT_TRUE(testsupport::ServeEventsUntil([&] {
            return bench.learned.size() == static_cast<std::size_t>(round + 1);
        })) << "round "
            << round;

        double hz = 0;
        if (cycles != 0)
            hz = std::nearbyint(1000000.0 / (static_cast<double>(us[0]) / cycles));
        const int expectHz = hz > std::numeric_limits<int>::max() ? 0 : static_cast<int>(hz);
        DurationList expect = us;
        // Below 1000 Hz, and at 0, the final mark becomes the last symbol's mark, three entries
        // from the end.
        if (expectHz < 1000)
            expect.back() = expect[expect.size() - 3];
        for (std::int32_t& d : expect)
            d *= 10;
        EXPECT_EQ(bench.learned.back().durations, expect) << "round " << round;
        EXPECT_EQ(bench.learned.back().carrierHz, expectHz) << "round " << round;
    }
}

TEST(Learning, LearnedNecFrameIsIdentified) {
    // Loads the protocol table from the built application's data folder for the lifetime of
    // `table`.
    testsupport::ScopedProtocolTable table(testsupport::BuiltAppDir() + "data/sys02.lib");
    ASSERT_TRUE(table.Loaded());
    const auto& library = decodingtest::DefaultLibrarySource();
    auto nec = std::find_if(library.Formats.begin(), library.Formats.end(), [](const auto& format) {
        return format.Tree.RootRecord()->ProtocolId() == "PID0295";
    });
    ASSERT_NE(nec, library.Formats.end());
    FormatTree view = nec->Tree;
    // The subdevice is not the inverted device: no other NEC-style format
    // reads these bytes.
    const std::vector<std::int64_t> values = {0x04, 0x10, 0x08, 0xF7};
    // The encoded durations are in tenths of a microsecond, as the listener reports them.
    const DurationList learned = decodingtest::EncodeLearned(view, values, 1);
    ASSERT_FALSE(learned.empty());
    DurationList us;
    for (const std::int32_t d : learned)
        us.push_back(static_cast<std::int32_t>(std::lround(d / 10.0)));
    // 38 kHz: the cycles a receiver counts in the leader mark.
    const auto cycles = static_cast<std::uint16_t>(std::lround(us[0] * 0.038));

    LearningBench bench;
    const auto content = LearnedFrameFromMicroseconds(us, cycles);
    ASSERT_TRUE(content);
    bench.send(EncodeLearnedFrame(*content));
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return bench.learned.size() == 1; }));

    std::vector<Identification> results;
    DecodeDurations(bench.learned[0].durations, bench.learned[0].carrierHz, results);
    // Exactly one identification is expected, so no other format may also match these durations.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].ProtocolId, "PID0295");
    std::vector<std::int64_t> found;
    for (const FormatParam& param : results[0].Params)
        found.push_back(param.Value);
    EXPECT_EQ(found, values);
}

TEST(Learning, LearnerTakesRawPacketsAcrossReportsAndAnswersTheExitReport) {
    LearningBench bench;
    // With learning off, the learner serves only to send.
    bench.device().setLearnMode(false);
    // A packet of 8 header bytes and 9 payload bytes, in three reports.
    const std::vector<std::uint8_t> packet = {0xAA, 0xF1, 0xFF, 0x09, 0x00, 0x02, 0x0B, 0x00, 1,
                                              2,    3,    4,    5,    6,    7,    8,    9};
    // The 17 bytes go out as three reports, and the learner must join them back into one packet.
    EXPECT_TRUE(bench.device().sendBytes(packet));
    EXPECT_EQ(bench.learner().packets(), std::vector<std::vector<std::uint8_t>>{packet});
    const std::vector<std::uint8_t> codeOnly = {0xAA, 0xF2, 0xFF, 0x01, 0x00, 0x02, 0x0B, 0x00, 0x42};
    EXPECT_TRUE(bench.device().sendBytes(codeOnly));
    EXPECT_EQ(bench.learner().packets().back(), codeOnly);
    EXPECT_EQ(bench.learner().packets().size(), 2u);

    EXPECT_TRUE(bench.device().sendExit());
    EXPECT_EQ(bench.learner().exitReports(), 1);
}
