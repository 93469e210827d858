#include "device/MemoryTransfer.h"

#include "TransferFixtures.h"
#include "data/DeviceChecksums.h"
#include "device/EmulatedRemotes.h"
#include "device/TransferReports.h"
#include "platform/BinaryIO.h"
#include "support/DevicePrograms.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <thread>

using namespace transfertest;
using namespace std::chrono_literals;
using platform::HidFaults;

namespace {

Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t length) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                 bytes.begin() + static_cast<std::ptrdiff_t>(from + length));
}

void AppendSlice(Bytes& to, const Bytes& from, std::size_t at, std::size_t length) {
    const Bytes part = Slice(from, at, length);
    to.insert(to.end(), part.begin(), part.end());
}

int CeilDiv(int value, int divisor) {
    return (value + divisor - 1) / divisor;
}

// The family-0 image as a remote with identity 0x5A17 stores it: the identity
// in head bytes 22-23, the head's check byte and the end sum set again.
Bytes PatchedFamily0(Bytes image) {
    image[22] = 0x17;
    image[23] = 0x5A;
    SetCheck32(std::span<std::uint8_t, 32>(image.data(), 32));
    unsigned sum = 0;
    for (std::size_t i = 0; i + 4 < image.size(); ++i)
        sum += image[i];
    const std::size_t end = image.size() - 4;
    image[end] = static_cast<std::uint8_t>(sum);
    image[end + 1] = static_cast<std::uint8_t>(sum >> 8);
    image[end + 2] = static_cast<std::uint8_t>(~sum);
    image[end + 3] = static_cast<std::uint8_t>(~sum >> 8);
    return image;
}

// A transfer engine over a remote on the bus.
struct EngineOn {
    explicit EngineOn(RemoteOnBus& remote, TransferTimings timings = FastTimings())
        : engine(remote.port, reporter, stop, timings) {}
    RecordingReporter reporter;
    StopFlag stop;
    MemoryTransfer engine;
};

// Forwards to another port; the reads numbered in `lostReads` (from 1) take the
// answer that came and report none, as when it was lost on the way; those in
// `lateReads` give up before the answer comes, which stays for a later read.
class LossyPort final : public ReportPort {
public:
    explicit LossyPort(ReportPort& inner) : inner_(inner) {}
    std::set<int> lostReads;
    std::set<int> lateReads;
    std::vector<Bytes> writes;

    bool present() const override { return inner_.present(); }
    int write(std::span<const std::uint8_t> report) override {
        writes.emplace_back(report.begin(), report.end());
        return inner_.write(report);
    }
    int read(std::span<std::uint8_t> buffer, int timeMs) override {
        if (lateReads.contains(++reads_))
            return 0;
        const int n = inner_.read(buffer, timeMs);
        return lostReads.contains(reads_) ? 0 : n;
    }
    void cancelPending() override { inner_.cancelPending(); }
    int productNumber() const override { return inner_.productNumber(); }

private:
    ReportPort& inner_;
    int reads_ = 0;
};

// ---- Round trips -----------------------------------------------------------

TEST(MemoryTransferTest, Family0WriteThenReadLeavesTheImageAndItsReadBack) {
    struct Case {
        bool userPages;
        bool ignoreKey;
    };
    for (const Case c : {Case{true, false}, Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << "user pages " << c.userPages << ", ignore key " << c.ignoreKey);
        auto remote = std::make_shared<EmulatedFamily0Remote>(0x0A0A, 0x5A17);
        RemoteOnBus bus(0, remote);
        EngineOn write(bus);
        const Bytes image = Family0Image(c.userPages);
        const Bytes patched = PatchedFamily0(image);

        write.engine.Run(TransferJob::Write(false, image));
        ASSERT_EQ(write.reporter.finished().size(), 1u);
        const int words = CeilDiv(static_cast<int>(image.size()), 4);
        EXPECT_EQ(write.reporter.finished()[0].count, 4 * (words + 1));
        EXPECT_EQ(remote->memory(16, image.size()), patched);
        EXPECT_EQ(write.reporter.statuses(), std::vector{TransferStatus::Waiting});
        EXPECT_EQ(write.reporter.writesBegun(), 1);

        EngineOn read(bus);
        read.engine.Run(TransferJob::Read(false, c.ignoreKey));
        ASSERT_EQ(read.reporter.finished().size(), 1u);
        const Done done = read.reporter.finished()[0];

        Bytes expected(8, 0xFF); // memory 8 to 15, as the factory left it
        AppendSlice(expected, patched, 0, 32);
        expected.insert(expected.end(), {0x17, 0x5A, 0xE8, 0xA5}); // the identity word
        const std::size_t text = patched[12] | patched[13] << 8;
        const int f = patched[29];
        AppendSlice(expected, patched, text, 4 * static_cast<std::size_t>(CeilDiv(patched[14] + 2 * f, 4)));
        int second = 0;
        if (f > 0 && !c.ignoreKey) {
            second = static_cast<int>(expected.size());
            AppendSlice(expected, patched, 32, 4 * static_cast<std::size_t>(CeilDiv(int(text) - 32, 4)));
        }
        EXPECT_EQ(done.readBack.bytes, expected);
        EXPECT_EQ(done.count, static_cast<int>(expected.size()));
        EXPECT_EQ(done.readBack.secondAreaOffset, second);
        EXPECT_EQ(remote->endOfReadCount(), 2);
    }
}

TEST(MemoryTransferTest, Family1WriteThenReadLeavesTheImageAndItsReadBack) {
    struct Case {
        int product;
        bool userPages;
        bool ignoreKey;
        bool deviceHeadChecks;
    };
    for (const Case c : {Case{3, true, false, true}, Case{5, true, false, true}, Case{3, true, true, true},
                         Case{5, false, false, true}, Case{3, true, false, false}}) {
        SCOPED_TRACE(testing::Message()
                     << "product " << c.product << ", user pages " << c.userPages << ", ignore key "
                     << c.ignoreKey << ", device head checks " << c.deviceHeadChecks);
        auto remote = std::make_shared<EmulatedFamily1Remote>(c.product, 0x0A0B, 0x5A17);
        if (!c.deviceHeadChecks) {
            Bytes head = remote->head();
            head[15] ^= 0x01;
            remote->setMemory(remote->headAddress(), head);
        }
        RemoteOnBus bus(c.product, remote);
        EngineOn write(bus);
        const Bytes image = Family1Image(c.userPages);
        const Bytes data = Slice(image, 8, image.size() - 8);
        const std::size_t headAt = data.size() - 16;

        // The remote keeps its model id, its inverted model id and its serial.
        Bytes head = Slice(data, headAt, 16);
        if (c.deviceHeadChecks) {
            head[0] = 0x0B, head[1] = 0x0A, head[6] = 0xF4, head[7] = 0xF5, head[8] = 0x17, head[9] = 0x5A;
            SetCheck16(std::span<std::uint8_t, 16>(head.data(), 16));
        }

        write.engine.Run(TransferJob::Write(true, image));
        ASSERT_EQ(write.reporter.finished().size(), 1u);
        EXPECT_EQ(write.reporter.finished()[0].count, static_cast<int>(image.size() - 16));
        EXPECT_EQ(write.reporter.writesBegun(), 1);
        EXPECT_TRUE(write.reporter.failures().empty());
        EXPECT_EQ(remote->head(), head);
        Bytes stored = Slice(data, 0, headAt);
        stored.insert(stored.end(), head.begin(), head.end());
        EXPECT_EQ(remote->memory(remote->dataAddress(), stored.size()), stored);

        EngineOn read(bus);
        read.engine.Run(TransferJob::Read(true, c.ignoreKey));
        if (!c.deviceHeadChecks) {
            // The head written is the image's own, whose check byte is right.
            ASSERT_TRUE(Check16(std::span<const std::uint8_t, 16>(remote->head().data(), 16)));
        }
        ASSERT_EQ(read.reporter.finished().size(), 1u);
        const Done done = read.reporter.finished()[0];
        const std::size_t from = head[2] | head[3] << 8;
        Bytes expected = head;
        AppendSlice(expected, stored, from, headAt - from + 1);
        int second = 0;
        if (c.userPages && !c.ignoreKey) {
            second = static_cast<int>(expected.size());
            AppendSlice(expected, stored, 0, from);
        }
        EXPECT_EQ(done.readBack.bytes, expected);
        EXPECT_EQ(done.count, static_cast<int>(expected.size()));
        EXPECT_EQ(done.readBack.secondAreaOffset, second);
    }
}

// ---- Family 0: error budget and faults -------------------------------------

TEST(MemoryTransferTest, Family0ReadBudgetPaysForFailuresAndRestarts) {
    auto remote = std::make_shared<EmulatedFamily0Remote>();
    RemoteOnBus bus(0, remote);
    LossyPort port(bus.port);
    port.lostReads = {4, 5, 6};
    RecordingReporter reporter;
    StopFlag stop;
    MemoryTransfer engine(port, reporter, stop, FastTimings());

    ASSERT_TRUE(engine.ReadAllA(true));
    std::vector<int> addresses;
    for (const Bytes& w : port.writes)
        if (w[1] == 0xBB)
            addresses.push_back(w[2] | w[3] << 8);
    const std::vector<int> start(addresses.begin(), addresses.begin() + 7);
    EXPECT_EQ(start, (std::vector<int>{8, 12, 16, 20, 20, 20, 8}));
    const std::vector<int> positions = reporter.positions();
    EXPECT_EQ(std::vector<int>(positions.begin(), positions.begin() + 7),
              (std::vector<int>{1, 2, 3, 2, 1, 0, 1}));
}

TEST(MemoryTransferTest, BudgetCatchesUpByHalfTheGap) {
    // Five successes after a restart at unit 3 of a long step.
    auto remote = std::make_shared<EmulatedFamily0Remote>();
    RemoteOnBus bus(0, remote);
    LossyPort port(bus.port);
    port.lostReads = {6, 7, 8, 9};
    RecordingReporter reporter;
    StopFlag stop;
    MemoryTransfer engine(port, reporter, stop, FastTimings());
    ASSERT_TRUE(engine.ReadAllA(true));
    const std::vector<int> positions = reporter.positions();
    // 1 2 3 4 5, then four failures leave 1 with unit 5 still to do; successes
    // then move the position by half the gap while the gap is above 2.
    EXPECT_EQ(std::vector<int>(positions.begin(), positions.begin() + 12),
              (std::vector<int>{1, 2, 3, 4, 5, 4, 3, 2, 1, 3, 5, 6}));
}

TEST(MemoryTransferTest, Family0WriteStartsAgainWhenTheRemoteAsks) {
    auto remote = std::make_shared<EmulatedFamily0Remote>();
    RemoteOnBus bus(0, remote);
    remote->askRestartAtBlock(3);
    EngineOn t(bus);
    const Bytes image = Family0Image(true);
    Bytes patched = image;
    PatchImage(patched, std::span<const std::uint8_t, 32>(remote->memory(16, 32).data(), 32));

    EXPECT_EQ(t.engine.WriteAllA(patched), 4 * (CeilDiv(static_cast<int>(image.size()), 4) + 1));
    EXPECT_EQ(t.reporter.badAnswers(), (std::vector<Bytes>{{0xAA, 0x00, 0x00}}));
    std::vector<int> blocks;
    for (const Bytes& w : bus.device->written())
        blocks.push_back(w[2] | w[3] << 8);
    EXPECT_EQ(std::vector<int>(blocks.begin(), blocks.begin() + 6), (std::vector<int>{0, 1, 2, 3, 0, 1}));
    EXPECT_EQ(remote->memory(16, patched.size()), patched);
    EXPECT_EQ(remote->completedWrites(), 1);
}

TEST(MemoryTransferTest, Family0RecoversFromLostBadAndLateAnswers) {
    struct Case {
        const char* name;
        HidFaults faults;
        bool clearOnBadAnswer;
    };
    testsupport::HangGuard guard(std::chrono::seconds(60), "recovery from faults");
    const std::vector<Case> cases = {
        {"lost echo", {.dropAnswers = 2}, false},
        {"bad sum", {.corruptAnswers = 3}, false},
        {"lost write", {.dropWrites = 2}, false},
        {"late answers", {.answerDelay = std::chrono::milliseconds(120)}, true},
    };
    for (const bool readMode : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (readMode ? " while reading" : " while writing"));
            auto remote = std::make_shared<EmulatedFamily0Remote>();
            RemoteOnBus bus(0, remote);
            EngineOn t(bus);
            const Bytes image = Family0Image(true);
            if (readMode) {
                remote->setMemory(16, PatchedFamily0(image));
            }
            bus.device->setFaults(c.faults);
            if (c.clearOnBadAnswer)
                t.reporter.onBadAnswer = [&] { bus.device->setFaults({}); };
            t.engine.Run({readMode, false, false, image});
            ASSERT_EQ(t.reporter.finished().size(), 1u);
            EXPECT_EQ(remote->memory(16, image.size()), PatchedFamily0(image));
            if (readMode) {
                const Done done = t.reporter.finished()[0];
                EXPECT_EQ(Slice(done.readBack.bytes, 8, 32), Slice(PatchedFamily0(image), 0, 32));
                EXPECT_GT(done.readBack.secondAreaOffset, 0);
            }
        }
    }
}

TEST(MemoryTransferTest, Family0WriteWaitsForAnUnpluggedRemoteAndFinishes) {
    auto remote = std::make_shared<EmulatedFamily0Remote>();
    RemoteOnBus bus(0, remote);
    EngineOn t(bus);
    const Bytes image = Family0Image(true, 200);
    testsupport::HangGuard guard(std::chrono::seconds(60), "a write across unplugging");
    bus.device->setFaults({.unplugAfterWrites = 30});
    std::atomic<bool> finished = false;
    std::thread transfer([&] {
        t.engine.Run(TransferJob::Write(false, image));
        finished = true;
    });
    // The link closes the device on this thread; the remote comes back a little later.
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return !bus.link.isOpen(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    bus.bus.plug(*bus.device);
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return finished.load(); }));
    transfer.join();
    ASSERT_EQ(t.reporter.finished().size(), 1u);
    EXPECT_GT(t.reporter.finished()[0].count, 0);
    EXPECT_EQ(remote->memory(16, image.size()), PatchedFamily0(image));
}

// A device whose handle is still held after it was removed: every write fails at once.
class DeadHandlePort final : public ReportPort {
public:
    std::atomic<int> writes = 0;
    bool present() const override { return true; }
    int write(std::span<const std::uint8_t>) override {
        ++writes;
        return 0;
    }
    int read(std::span<std::uint8_t>, int) override { return 0; }
    void cancelPending() override {}
    int productNumber() const override { return 0; }
};

TEST(MemoryTransferTest, FailingWritesAreRetriedWithPausesUntilStopped) {
    DeadHandlePort port;
    RecordingReporter reporter;
    TransferTimings timings = FastTimings();
    timings.failedWritePauseMs = 20;
    for (const bool readMode : {false, true}) {
        SCOPED_TRACE(readMode ? "reading" : "writing");
        port.writes = 0;
        StopFlag stopHere;
        MemoryTransfer run(port, reporter, stopHere, timings);
        std::thread transfer([&] {
            if (readMode)
                run.ReadAllA(false);
            else
                run.WriteAllA(Family0Image(false));
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stopHere.requestStop();
        transfer.join();
        EXPECT_GE(port.writes.load(), 2);
        EXPECT_LE(port.writes.load(), 20);
    }
}

TEST(MemoryTransferTest, Family0ImageOfFourBytesOrFewerIsRefused) {
    auto remote = std::make_shared<EmulatedFamily0Remote>();
    RemoteOnBus bus(0, remote);
    EngineOn t(bus);
    EXPECT_EQ(t.engine.WriteAllA(Bytes(4, 1)), 0);
    EXPECT_TRUE(bus.device->written().empty());
    EXPECT_EQ(t.engine.WriteAllA(Bytes(5, 1)), 12);
}

// ---- Family 1: edge cases --------------------------------------------------

// A product-3 remote whose head points From..To.
Bytes HeadPointing(std::uint16_t from, std::uint16_t to) {
    Bytes head(16, 0);
    head[0] = 0x0B, head[1] = 0x0A;
    platform::PutLE<std::uint16_t>(&head[2], from);
    platform::PutLE<std::uint16_t>(&head[4], to);
    SetCheck16(std::span<std::uint8_t, 16>(head.data(), 16));
    return head;
}

// A slot block of library pages only (no key code area to read), checked.
Bytes CheckedSlotBlock() {
    Bytes slot(47, 0);
    SetCheck47(std::span<std::uint8_t, 47>(slot.data(), 47));
    return slot;
}

TEST(MemoryTransferTest, Family1HeadsThatCannotBeReadAreNotIdentified) {
    struct Case {
        const char* name;
        std::uint16_t from, to;
        bool readable;
    };
    for (const Case& c :
         {Case{"To above 0x2000", 0x100, 0x2001, false}, Case{"From above 0x2000", 0x2001, 0x2001, false},
          Case{"range of 46 bytes", 0x100, 0x100 + 45, false},
          Case{"range of 47 bytes", 0x100, 0x100 + 46, true}, Case{"To at 0x2000", 0x1FC0, 0x2000, true}}) {
        SCOPED_TRACE(c.name);
        auto remote = std::make_shared<EmulatedFamily1Remote>(3);
        remote->setMemory(remote->headAddress(), HeadPointing(c.from, c.to));
        remote->setMemory(remote->dataAddress() + c.from, CheckedSlotBlock());
        RemoteOnBus bus(3, remote);
        EngineOn t(bus);
        MemoryTransfer::Family1Head head{};
        ASSERT_TRUE(t.engine.ReadHeaderB(head));
        EXPECT_EQ(t.engine.ReadAllB(head, false), c.readable);
        if (c.readable) {
            EXPECT_EQ(t.engine.readBack().bytes.size(), 16u + c.to - c.from + 1);
        }
    }
}

TEST(MemoryTransferTest, ReadOfAnUnidentifiedRemoteRetriesUntilStoppedAndReportsNoResult) {
    // A factory head points at no data: the read is not identified, again and again.
    auto remote = std::make_shared<EmulatedFamily1Remote>(3);
    RemoteOnBus bus(3, remote);
    EngineOn t(bus);
    int notIdentified = 0;
    t.reporter.onStatus = [&](TransferStatus status) {
        if (status == TransferStatus::NotIdentified && ++notIdentified == 2)
            t.stop.requestStop();
    };
    t.engine.Run(TransferJob::Read(true, false));
    EXPECT_EQ(notIdentified, 2);
    EXPECT_TRUE(t.reporter.finished().empty());
    EXPECT_EQ(t.reporter.statuses(),
              (std::vector{TransferStatus::Waiting, TransferStatus::NotIdentified, TransferStatus::Waiting,
                           TransferStatus::NotIdentified, TransferStatus::Waiting}));
}

TEST(MemoryTransferTest, Family0ReadOfASilentRemoteGoesOnUntilStopped) {
    auto remote = std::make_shared<EmulatedFamily0Remote>();
    RemoteOnBus bus(0, remote);
    EngineOn t(bus);
    bus.device->setFaults({.dropWrites = 100000});
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        t.stop.requestStop();
    });
    t.engine.Run(TransferJob::Read(false, false));
    stopper.join();
    EXPECT_TRUE(t.reporter.finished().empty());
    EXPECT_EQ(remote->endOfReadCount(), 0);
}

TEST(MemoryTransferTest, Family1ImageOf16Plus17BytesIsWrittenAsThreeDataReports) {
    auto remote = std::make_shared<EmulatedFamily1Remote>(3);
    RemoteOnBus bus(3, remote);
    EngineOn t(bus);
    // Prefix, 9 data-block bytes and the 16-byte trailer.
    Bytes image = {0xAA, 0xAA, 9, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const Bytes trailer = HeadPointing(0, 9);
    image.insert(image.end(), trailer.begin(), trailer.end());
    MemoryTransfer::Family1Head head{};
    ASSERT_TRUE(t.engine.ReadHeaderB(head));
    bus.device->clearLog();
    EXPECT_EQ(t.engine.WriteAllB(image, head), 17);
    const std::vector<platform::HidReport> written = bus.device->written();
    // Start, two head reports, three data reports; then only the read-back.
    ASSERT_GT(written.size(), 6u);
    EXPECT_EQ(Slice(written[3], 1, 8), Slice(image, 0, 8));
    EXPECT_EQ(Slice(written[5], 1, 8), Slice(image, 16, 8)); // the last byte of data, then the head's first
    for (std::size_t i = 6; i < written.size(); ++i)
        EXPECT_EQ(Slice(written[i], 1, 3), Bytes({0xAA, 0xF3, 0xFF})) << "report " << i;
    EXPECT_EQ(remote->memory(0, 10), Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, remote->head()[0]}));
}

TEST(MemoryTransferTest, Family1WriteThatBreaksOffReportsNothingWritten) {
    struct Case {
        const char* name;
        HidFaults faults;
    };
    for (const Case& c : {Case{"unplugged during the data", {.unplugAfterWrites = 8}},
                          Case{"no answer to the head", {.dropAnswers = 1}},
                          Case{"answers too late", {.answerDelay = std::chrono::milliseconds(200)}}}) {
        SCOPED_TRACE(c.name);
        auto remote = std::make_shared<EmulatedFamily1Remote>(5);
        RemoteOnBus bus(5, remote);
        EngineOn t(bus);
        const Bytes before = remote->head();
        MemoryTransfer::Family1Head head{};
        ASSERT_TRUE(t.engine.ReadHeaderB(head));
        bus.device->setFaults(c.faults);
        Bytes image = Family1Image(true);
        EXPECT_EQ(t.engine.WriteAllB(image, head), 0);
        EXPECT_EQ(t.engine.lastFailure().kind, TransferFailure::Kind::NotWritten);
        if (c.faults.unplugAfterWrites > 0) {
            EXPECT_EQ(remote->head(), before); // the old head still describes the memory
        }
    }
}

// ---- Family 1: reads and writes that end, and end right ---------------------

// Writes `image` into the remote without faults.
void Program(RemoteOnBus& bus, const Bytes& image) {
    EngineOn t(bus);
    t.engine.Run(TransferJob::Write(true, image));
    ASSERT_EQ(t.reporter.finished().size(), 1u);
    ASSERT_GT(t.reporter.finished()[0].count, 0);
}

// What a read of a family-1 remote gives, from its memory: the head, the range
// From..To and, when asked for, the key code area.
ReadBack ExpectedReadBack(const EmulatedFamily1Remote& remote, bool keyArea) {
    const Bytes head = remote.head();
    const std::size_t from = head[2] | head[3] << 8;
    const std::size_t to = head[4] | head[5] << 8;
    ReadBack expected{head, 0};
    const Bytes range = remote.memory(remote.dataAddress() + from, to - from + 1);
    expected.bytes.insert(expected.bytes.end(), range.begin(), range.end());
    if (keyArea) {
        expected.secondAreaOffset = static_cast<int>(expected.bytes.size());
        const Bytes area = remote.memory(remote.dataAddress(), from);
        expected.bytes.insert(expected.bytes.end(), area.begin(), area.end());
    }
    return expected;
}

// Reads that used to be tried again for ever: a key code area shorter than a
// slot block, and a head whose first answer came late or twice, or behind an
// answer left over from before.
TEST(MemoryTransferTest, Family1ReadsEndWithTheirData) {
    struct Case {
        const char* name;
        std::size_t keyArea;
        std::function<void(RemoteOnBus&, LossyPort&)> arrange;
    };
    const std::vector<Case> cases = {
        {"key code area of 30 bytes", 30, {}},
        {"first head answer late", 64, [](RemoteOnBus&, LossyPort& port) { port.lateReads = {1}; }},
        {"first head answer twice", 64,
         [](RemoteOnBus& bus, LossyPort&) { bus.device->setFaults({.repeatAnswers = 1}); }},
        {"an old answer waiting", 64,
         [](RemoteOnBus& bus, LossyPort&) {
             bus.device->answer({0, 1, 2, 3, 4, 5, 6, 7, 8});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto remote = std::make_shared<EmulatedFamily1Remote>(5);
        RemoteOnBus bus(5, remote);
        Program(bus, Family1Image(true, c.keyArea));
        LossyPort port(bus.port);
        if (c.arrange)
            c.arrange(bus, port);
        RecordingReporter reporter;
        StopFlag stop;
        MemoryTransfer engine(port, reporter, stop, FastTimings());
        ASSERT_TRUE(RunEndsWithin(engine, stop, TransferJob::Read(true, false), 10s));
        ASSERT_EQ(reporter.finished().size(), 1u);
        const ReadBack expected = ExpectedReadBack(*remote, true);
        EXPECT_EQ(reporter.finished()[0].readBack.bytes, expected.bytes);
        EXPECT_EQ(reporter.finished()[0].readBack.secondAreaOffset, expected.secondAreaOffset);
        EXPECT_EQ(reporter.finished()[0].count, static_cast<int>(expected.bytes.size()));
    }
}

// A remote that cannot be read is tried a few times, then the read fails.
TEST(MemoryTransferTest, Family1ReadsThatKeepFailingTheirChecksEndWithAFailure) {
    struct Case {
        const char* name;
        bool programmed;
        // Changes the remote's memory after programming; the offset is in the data block.
        std::ptrdiff_t damageAt;
    };
    const Bytes image = Family1Image(true, 64);
    for (const Case& c :
         {Case{"factory head pointing at nothing", false, -1},
          Case{"slot block fails its check", true, 64 + 10}, Case{"key code area fails its sum", true, 5}}) {
        SCOPED_TRACE(c.name);
        auto remote = std::make_shared<EmulatedFamily1Remote>(3);
        RemoteOnBus bus(3, remote);
        if (c.programmed)
            Program(bus, image);
        if (c.damageAt >= 0) {
            const auto at = remote->dataAddress() + static_cast<std::size_t>(c.damageAt);
            remote->setMemory(at, Bytes{static_cast<std::uint8_t>(remote->memory(at, 1)[0] ^ 0x40)});
        }
        EngineOn t(bus);
        ASSERT_TRUE(RunEndsWithin(t.engine, t.stop, TransferJob::Read(true, false), 10s));
        ASSERT_EQ(t.reporter.finished().size(), 1u);
        EXPECT_EQ(t.reporter.finished()[0].count, 0);
        EXPECT_EQ(t.reporter.failures(), std::vector<TransferFailure>{{TransferFailure::Kind::NotRead}});
        const std::vector<TransferStatus> statuses = t.reporter.statuses();
        EXPECT_EQ(std::count(statuses.begin(), statuses.end(), TransferStatus::NotIdentified),
                  FastTimings().family1ReadAttempts - 1);
    }
}

// Data reports may begin like a start report or a read request: the remote
// takes them as data, and the read-back shows it holds the image.
TEST(MemoryTransferTest, Family1DataThatLooksLikeACommandIsWrittenWhole) {
    for (const Bytes& start : {Bytes{0xAA, 0x09}, Bytes{0xAA, 0xF3, 0xFF}}) {
        SCOPED_TRACE(static_cast<int>(start[1]));
        auto remote = std::make_shared<EmulatedFamily1Remote>(5);
        RemoteOnBus bus(5, remote);
        const Bytes factoryHead = remote->head();
        Bytes image = Family1Image(true, 64);
        std::copy(start.begin(), start.end(), image.begin() + 8 + 24); // the data report of bytes 24 to 31
        EngineOn t(bus);
        t.engine.Run(TransferJob::Write(true, image));
        ASSERT_EQ(t.reporter.finished().size(), 1u);
        EXPECT_GT(t.reporter.finished()[0].count, 0);
        const Bytes stored = StoredFamily1(image, factoryHead);
        EXPECT_EQ(remote->memory(remote->dataAddress(), stored.size()), stored);
        EXPECT_EQ(remote->head(), Bytes(stored.end() - 16, stored.end()));
    }
}

// The protocol gives a write no other proof: a byte that reaches the remote
// changed, in the first write and when it is written again, is found by reading
// back and named by its address.
TEST(MemoryTransferTest, Family1WriteReadsBackAndNamesTheFirstDifferingAddress) {
    for (const int product : {3, 5}) {
        SCOPED_TRACE(product);
        auto remote = std::make_shared<EmulatedFamily1Remote>(product);
        // Start, two head reports, the prefix, then data reports 0, 1, 2: the third.
        RemoteOnBus bus(product,
                        std::make_shared<FaultOnTheWay>(remote, FaultOnTheWay::Fault::Changed, 6, true));
        EngineOn t(bus);
        t.engine.Run(TransferJob::Write(true, Family1Image(true, 64)));
        ASSERT_EQ(t.reporter.finished().size(), 1u);
        EXPECT_EQ(t.reporter.finished()[0].count, 0);
        EXPECT_EQ(t.reporter.failures(), (std::vector<TransferFailure>{{TransferFailure::Kind::Differs,
                                                                        remote->dataAddress() + 2 * 8 + 7}}));
        EXPECT_EQ(remote->completedWrites(), 2) << "the remote took both writes; only a byte differs";
    }
}

std::size_t StartReports(const platform::EmulatedHidDevice& device) {
    const std::vector<platform::HidReport> written = device.written();
    return static_cast<std::size_t>(
        std::count_if(written.begin(), written.end(),
                      [](const platform::HidReport& r) { return IsFamily1StartReport(r); }));
}

// One data report lost or delivered twice shifts the rest of the image in the
// remote; the write goes in once more, shown on the progress bar, and succeeds.
TEST(MemoryTransferTest, Family1WriteWithOneLostOrDoubledDataReportSucceedsWhenWrittenAgain) {
    for (const FaultOnTheWay::Fault fault : {FaultOnTheWay::Fault::Lost, FaultOnTheWay::Fault::Doubled}) {
        SCOPED_TRACE(fault == FaultOnTheWay::Fault::Lost ? "lost" : "doubled");
        auto remote = std::make_shared<EmulatedFamily1Remote>(5);
        const Bytes factoryHead = remote->head();
        // The fifth of the data reports.
        RemoteOnBus bus(5, std::make_shared<FaultOnTheWay>(remote, fault, 3 + 1 + 5, false));
        EngineOn t(bus);
        const Bytes image = Family1Image(true, 64);
        t.engine.Run(TransferJob::Write(true, image));
        ASSERT_EQ(t.reporter.finished().size(), 1u);
        EXPECT_EQ(t.reporter.finished()[0].count, static_cast<int>(image.size() - 16));
        EXPECT_TRUE(t.reporter.failures().empty());
        const Bytes stored = StoredFamily1(image, factoryHead);
        EXPECT_EQ(remote->memory(remote->dataAddress(), stored.size()), stored);
        EXPECT_EQ(remote->head(), Bytes(stored.end() - 16, stored.end()));
        EXPECT_EQ(StartReports(*bus.device), 2u);
        // The data and its read-back (the data block and the head), twice; a lost
        // report leaves no read-back in the first pass.
        const int blocks = CeilDiv(static_cast<int>(image.size() - 16), 8);
        const int readBack = CeilDiv(static_cast<int>(image.size() - 8), 8) + 2;
        const std::vector<int> passes = fault == FaultOnTheWay::Fault::Lost
                                            ? std::vector<int>{blocks, blocks, readBack}
                                            : std::vector<int>{blocks, readBack, blocks, readBack};
        EXPECT_EQ(t.reporter.steps(), passes);
        EXPECT_EQ(t.reporter.positions().back(), readBack);
    }
}

// A write is not tried again when the remote went away, nor when the remote
// never took its head; a stop during the second pass ends the transfer quietly.
TEST(MemoryTransferTest, Family1WriteIsNotWrittenAgainWithoutTheRemote) {
    {
        SCOPED_TRACE("unplugged during the data");
        auto remote = std::make_shared<EmulatedFamily1Remote>(5);
        RemoteOnBus bus(5, remote);
        EngineOn t(bus);
        // The head read (two requests a block), start, head and prefix, then data reports.
        bus.device->setFaults({.unplugAfterWrites = 12});
        EXPECT_EQ(t.engine.WriteRemoteB(Family1Image(true, 120)), 0);
        EXPECT_EQ(StartReports(*bus.device), 1u);
    }
    {
        SCOPED_TRACE("no answer to the head");
        auto remote = std::make_shared<EmulatedFamily1Remote>(5);
        RemoteOnBus bus(5, std::make_shared<FaultOnTheWay>(remote, FaultOnTheWay::Fault::Lost, 2, true));
        EngineOn t(bus);
        EXPECT_EQ(t.engine.WriteRemoteB(Family1Image(true, 64)), 0);
        EXPECT_EQ(t.engine.lastFailure().kind, TransferFailure::Kind::NotWritten);
        EXPECT_EQ(StartReports(*bus.device), 1u);
    }
    {
        SCOPED_TRACE("stopped in the second pass");
        auto remote = std::make_shared<EmulatedFamily1Remote>(5);
        RemoteOnBus bus(5, std::make_shared<FaultOnTheWay>(remote, FaultOnTheWay::Fault::Changed, 6, true));
        EngineOn t(bus);
        t.reporter.onWriteBegun = [&, writes = 0]() mutable {
            if (++writes == 2)
                t.stop.requestStop();
        };
        t.engine.Run(TransferJob::Write(true, Family1Image(true, 64)));
        EXPECT_TRUE(t.reporter.finished().empty());
        EXPECT_EQ(remote->completedWrites(), 1);
    }
}

// Forwards to another port; the first answer read after a family-1 request for
// a new address is the answer read before it once more (a doubled answer that
// came late), and the true answer stays queued.
class StaleAnswerPort final : public ReportPort {
public:
    explicit StaleAnswerPort(ReportPort& inner) : inner_(inner) {}
    int staleAnswers = 0;

    bool present() const override { return inner_.present(); }
    int write(std::span<const std::uint8_t> report) override {
        if (const std::optional<int> address = Family1ReadAddress(report)) {
            armed_ = armed_ || (*address != address_ && !last_.empty());
            address_ = *address;
        }
        return inner_.write(report);
    }
    int read(std::span<std::uint8_t> buffer, int timeMs) override {
        if (armed_ && timeMs > 0) {
            armed_ = false;
            ++staleAnswers;
            std::copy(last_.begin(), last_.end(), buffer.begin());
            return static_cast<int>(last_.size());
        }
        const int n = inner_.read(buffer, timeMs);
        if (n > 0)
            last_.assign(buffer.begin(), buffer.begin() + n);
        return n;
    }
    void cancelPending() override { inner_.cancelPending(); }
    int productNumber() const override { return inner_.productNumber(); }

private:
    ReportPort& inner_;
    int address_ = -1;
    bool armed_ = false;
    Bytes last_;
};

// A stale answer with the bytes of the block before passes for a block only
// where the two hold the same bytes: there two answers must agree, and a byte
// that reached the remote changed is still found. Elsewhere the stale answer
// differs from what was written and the block is asked for again.
TEST(MemoryTransferTest, Family1ReadBackTakesNoStaleAnswerForARepeatedBlock) {
    for (const bool repeated : {true, false}) {
        SCOPED_TRACE(repeated ? "second block repeats the first, one of its bytes changed"
                              : "distinct blocks");
        auto remote = std::make_shared<EmulatedFamily1Remote>(5);
        const Bytes factoryHead = remote->head();
        Bytes image = Family1Image(true, 64);
        if (repeated)
            std::copy_n(image.begin() + 8, 8, image.begin() + 16);
        // Start, two head reports, the prefix, then data report 0 and 1: the second, in every write.
        std::shared_ptr<platform::DeviceProgram> program = remote;
        if (repeated)
            program = std::make_shared<FaultOnTheWay>(remote, FaultOnTheWay::Fault::Changed, 5, true);
        RemoteOnBus bus(5, program);
        StaleAnswerPort port(bus.port);
        RecordingReporter reporter;
        StopFlag stop;
        MemoryTransfer engine(port, reporter, stop, FastTimings());
        engine.Run(TransferJob::Write(true, image));
        ASSERT_EQ(reporter.finished().size(), 1u);
        EXPECT_GT(port.staleAnswers, 0);
        if (repeated) {
            EXPECT_EQ(reporter.finished()[0].count, 0);
            EXPECT_EQ(reporter.failures(), (std::vector<TransferFailure>{{TransferFailure::Kind::Differs,
                                                                          remote->dataAddress() + 8 + 7}}));
        } else {
            EXPECT_EQ(reporter.finished()[0].count, static_cast<int>(image.size() - 16));
            const Bytes stored = StoredFamily1(image, factoryHead);
            EXPECT_EQ(remote->memory(remote->dataAddress(), stored.size()), stored);
        }
    }
}

// Passes every report on to a remote but the first family-1 request for the 8
// bytes at `from`, which reaches it as a request for those at `to`: its address
// changed on the way.
class RequestRedirected final : public platform::DeviceProgram {
public:
    RequestRedirected(std::shared_ptr<platform::DeviceProgram> remote, int from, int to)
        : remote_(std::move(remote)), from_(from), to_(to) {}
    void onReport(platform::EmulatedHidDevice& device, const platform::HidReport& report) override {
        if (redirected_ || Family1ReadAddress(report) != from_) {
            remote_->onReport(device, report);
            return;
        }
        redirected_ = true;
        platform::HidReport changed = report;
        platform::PutLE<std::uint16_t>(&changed[4], static_cast<std::uint16_t>(to_));
        remote_->onReport(device, changed);
    }

private:
    std::shared_ptr<platform::DeviceProgram> remote_;
    const int from_;
    const int to_;
    bool redirected_ = false;
};

// Two faults at once: a data report reaches the remote with a byte changed, and
// the first request to read that block back lands where the write put the same
// bytes. The answer alone cannot tell, so the block is asked for again: the
// changed byte is found, and the image is written once more or the write fails
// naming the byte.
TEST(MemoryTransferTest, Family1ReadBackTakesNoAnswerFromWhereTheSameBytesWereWritten) {
    struct Case {
        const char* name;
        std::size_t sameBytesAt; // data-block offset of the other copy of the bytes at 48
        bool everyWrite;         // the byte is changed in the second write too
    };
    const Case cases[] = {
        {"an earlier block, first write", 8, false},
        {"an earlier block, every write", 8, true},
        {"between two earlier blocks, first write", 21, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto remote = std::make_shared<EmulatedFamily1Remote>(5);
        const Bytes factoryHead = remote->head();
        const int data = remote->dataAddress();
        Bytes image = Family1Image(true, 64);
        std::copy_n(image.begin() + 8 + 48, 8,
                    image.begin() + 8 + static_cast<std::ptrdiff_t>(c.sameBytesAt));
        // Start, two head reports, the prefix, then data reports 0 to 6: the seventh (bytes 48 to 55).
        auto changed =
            std::make_shared<FaultOnTheWay>(remote, FaultOnTheWay::Fault::Changed, 4 + 6, c.everyWrite);
        RemoteOnBus bus(5, std::make_shared<RequestRedirected>(changed, data + 48,
                                                               data + static_cast<int>(c.sameBytesAt)));
        EngineOn t(bus);
        t.engine.Run(TransferJob::Write(true, image));
        ASSERT_EQ(t.reporter.finished().size(), 1u);
        EXPECT_EQ(StartReports(*bus.device), 2u) << "the changed byte is found after the first write";
        if (c.everyWrite) {
            EXPECT_EQ(t.reporter.finished()[0].count, 0);
            EXPECT_EQ(t.reporter.failures(),
                      (std::vector<TransferFailure>{{TransferFailure::Kind::Differs, data + 48 + 7}}));
        } else {
            EXPECT_EQ(t.reporter.finished()[0].count, static_cast<int>(image.size() - 16));
            const Bytes stored = StoredFamily1(image, factoryHead);
            EXPECT_EQ(remote->memory(data, stored.size()), stored);
        }
    }
}

// How many times the 8 bytes at each address were asked for.
std::map<int, int> RequestsByAddress(const platform::EmulatedHidDevice& device) {
    std::map<int, int> requests;
    for (const platform::HidReport& report : device.written())
        if (const std::optional<int> address = Family1ReadAddress(report))
            ++requests[*address];
    return requests;
}

// Whether the first two requests for `address` went out before an answer was
// read between them.
bool AskedTwiceAtOnce(const platform::EmulatedHidDevice& device, int address) {
    int requests = 0;
    for (const platform::HidLogEntry& entry : device.log()) {
        if (entry.event == platform::HidEvent::HostWrote && Family1ReadAddress(entry.report) == address)
            if (++requests == 2)
                return true;
        if (entry.event == platform::HidEvent::HostRead && requests == 1)
            return false;
    }
    return false;
}

// Without faults a read-back asks once for a block whose bytes nothing else could
// bring, and twice for a run of one byte value, both requests at once; a read
// asks two and three times, one request at a time.
TEST(MemoryTransferTest, Family1TransfersAskAgainOnlyWhereAnAnswerCouldPassWrongly) {
    auto remote = std::make_shared<EmulatedFamily1Remote>(5);
    RemoteOnBus bus(5, remote);
    // A key code area of 64 distinct bytes, then the slot block, whose bytes 8 to 15 are 0xFF.
    const Bytes image = Family1Image(true, 64);
    const int data = remote->dataAddress();
    EngineOn write(bus);
    MemoryTransfer::Family1Head head{};
    ASSERT_TRUE(write.engine.ReadHeaderB(head));
    bus.device->clearLog();
    Bytes copy = image;
    ASSERT_EQ(write.engine.WriteAllB(copy, head), static_cast<int>(image.size() - 16));
    std::map<int, int> requests = RequestsByAddress(*bus.device);
    for (int block = 0; block < 9; ++block)
        EXPECT_EQ(requests[data + 8 * block], 1) << "block " << block;
    EXPECT_EQ(requests[data + 72], 2);
    EXPECT_TRUE(AskedTwiceAtOnce(*bus.device, data + 72));

    bus.device->clearLog();
    EngineOn read(bus);
    read.engine.Run(TransferJob::Read(true, false));
    ASSERT_EQ(read.reporter.finished().size(), 1u);
    ASSERT_GT(read.reporter.finished()[0].count, 0);
    requests = RequestsByAddress(*bus.device);
    for (int block = 0; block < 9; ++block)
        EXPECT_EQ(requests[data + 8 * block], 2) << "block " << block;
    EXPECT_EQ(requests[data + 72], 3);
    EXPECT_FALSE(AskedTwiceAtOnce(*bus.device, data));
}

// A remote that never answers its head is asked a few times, then the write fails.
TEST(MemoryTransferTest, Family1WriteToARemoteThatNeverAnswersEnds) {
    RemoteOnBus silent(3, std::make_shared<testsupport::SilentProgram>());
    TransferTimings timings = FastTimings();
    timings.family1BlockAttempts = 2;
    EngineOn t(silent, timings);
    ASSERT_TRUE(RunEndsWithin(t.engine, t.stop, TransferJob::Write(true, Family1Image(true)), 10s));
    ASSERT_EQ(t.reporter.finished().size(), 1u);
    EXPECT_EQ(t.reporter.finished()[0].count, 0);
    EXPECT_EQ(t.reporter.failures(), std::vector<TransferFailure>{{TransferFailure::Kind::NotWritten}});
    EXPECT_EQ(t.reporter.writesBegun(), 0);
}

TEST(MemoryTransferTest, StoppedTransferReportsNoResult) {
    // Stopped while waiting for the device, and in the middle of a family-1 write.
    {
        platform::EmulatedHidBus bus;
        HidLink link(bus);
        LinkReportPort port(link);
        RecordingReporter reporter;
        StopFlag stop;
        MemoryTransfer engine(port, reporter, stop, FastTimings());
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            stop.requestStop();
        });
        engine.Run(TransferJob::Write(true, Family1Image(true)));
        stopper.join();
        EXPECT_TRUE(reporter.statuses().empty());
        EXPECT_TRUE(reporter.finished().empty());
    }
    auto remote = std::make_shared<EmulatedFamily1Remote>(3);
    RemoteOnBus bus(3, remote);
    TransferTimings timings = FastTimings();
    timings.headToDataMs = 2000;
    EngineOn t(bus, timings);
    std::thread stopper([&] {
        while (bus.device->written().size() < 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        t.stop.requestStop();
    });
    t.engine.Run(TransferJob::Write(true, Family1Image(true)));
    stopper.join();
    EXPECT_TRUE(t.reporter.finished().empty());
    EXPECT_EQ(remote->completedWrites(), 0);
}

TEST(MemoryTransferTest, Family1WriteAtRealTiming) {
    auto remote = std::make_shared<EmulatedFamily1Remote>(5);
    RemoteOnBus bus(5, remote);
    EngineOn t(bus, TransferTimings{});
    const Bytes image = Family1Image(true, 400);
    const auto started = std::chrono::steady_clock::now();
    t.engine.Run(TransferJob::Write(true, image));
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(t.reporter.finished().size(), 1u);
    EXPECT_EQ(t.reporter.finished()[0].count, static_cast<int>(image.size() - 16));
    EXPECT_EQ(remote->completedWrites(), 1);
    // The 800 ms before the head read and the 1200 ms between head and data.
    EXPECT_GE(took, std::chrono::milliseconds(2000));
}

} // namespace
