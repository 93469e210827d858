/*
 * Tests SlotTransferThread, which writes an image to the remote behind one slot of a
 * BatchDeviceManager and sends status, done and failed messages for that slot to a window target.
 * SlotsOnBus builds the bus, the manager and a RecordingWindow, adds emulated remotes, sets the
 * device type so the slots are numbered, and builds threads with short timings. A family-1 thread
 * writes one remote and finishes. A family-0 thread writes each remote that answers on its
 * programmer until it is stopped. The tests check message sequences, the contents of emulated
 * remote memory, recovery from lost, doubled or restarted transfers, stopping, a bus that disturbs
 * reports at random, and the image size limits.
 */
#include "batch/SlotTransferThread.h"

#include "batch/BatchDeviceManager.h"
#include "data/DeviceChecksums.h"
#include "device/EmulatedRemotes.h"
#include "device/TransferFixtures.h"
#include "device/TransferReports.h"
#include "platform/WindowMessages.h"
#include "support/DevicePrograms.h"
#include "support/EventLoop.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

using namespace batch;
using transfertest::Bytes;
using namespace std::chrono_literals;
namespace batchmsg = platform::messages::batchwindow;

namespace {

// One message as the window receives it: wParam is the slot, lParam the text number. The defaulted
// == lets whole message vectors be compared.
struct SlotMessage {
    platform::MessageId msg;
    int slot;
    int text;
    bool operator==(const SlotMessage&) const = default;
};

// Prints the id in hex for gtest failure output, then switches the stream back to decimal for slot
// and text.
std::ostream& operator<<(std::ostream& out, const SlotMessage& m) {
    return out << std::hex << m.msg << std::dec << "(" << m.slot << ", " << m.text << ")";
}

// A kSlotStatus message with the given text number, slot 0 unless stated. Done and Failed below
// carry the fixed text numbers 72 and 19.
constexpr SlotMessage Status(int text, int slot = 0) {
    return {batchmsg::kSlotStatus, slot, text};
}
constexpr SlotMessage Done(int slot = 0) {
    return {batchmsg::kSlotDone, slot, 72};
}
constexpr SlotMessage Failed(int slot = 0) {
    return {batchmsg::kSlotFailed, slot, 19};
}

// Stands in for the batch window: records the slot messages in order.
class RecordingWindow final : public platform::MessageTarget {
public:
    std::vector<SlotMessage> messages;
    platform::MessageResult handleMessage(platform::MessageId msg, platform::WParam wParam,
                                          platform::LParam lParam) override {
        // wParam and lParam are narrowed to int to fit the recorded message.
        messages.push_back({msg, static_cast<int>(wParam), static_cast<int>(lParam)});
        return 0;
    }
    std::size_t count(const SlotMessage& m) const { return std::count(messages.begin(), messages.end(), m); }
    // The messages without the family-0 head-read and unit statuses.
    std::vector<SlotMessage> ends() const {
        std::vector<SlotMessage> kept;
        for (const SlotMessage& m : messages)
            if (m.msg != batchmsg::kSlotStatus || (m.text != 5 && m.text != 66))
                kept.push_back(m);
        return kept;
    }
};

// Status polls and head retries every 5 ms keep waits short. With nextRemoteMs at 60, a family-0
// thread moves on to another remote within the tests' waits.
SlotTimings Fast() {
    SlotTimings t;
    t.transfer = transfertest::FastTimings();
    t.devicePollMs = 5;
    t.headRetryMs = 5;
    t.nextRemoteMs = 60;
    return t;
}

// Remotes on the emulated bus behind the batch's device object, products of
// `kind` enabled and the slots numbered.
struct SlotsOnBus {
    // Events are processed once before any device exists; the family kind applied later is only
    // stored here.
    explicit SlotsOnBus(int kind) {
        settle();
        kind_ = kind;
    }
    platform::EmulatedHidDevice& add(const char* product, std::shared_ptr<platform::DeviceProgram> remote) {
        platform::EmulatedHidDevice& device = bus.addDevice(product, 0x04D9, 0xE002, std::move(remote));
        // The device type is set again after each add, then events run, so the new device has a
        // numbered slot before a thread is built.
        devices.setDeviceType(kind_);
        settle();
        return device;
    }
    void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // The progress callback captures `this` and the job refers to the window, so SlotsOnBus must
    // outlive the thread it returns.
    std::unique_ptr<SlotTransferThread> thread(bool family1, Bytes image, int slot = 0) {
        SlotJob job;
        job.image = std::move(image);
        job.family1 = family1;
        job.slot = slot;
        job.window = window.targetRef();
        job.showProgress = [this](int maximum, int position) { progress.emplace_back(maximum, position); };
        return std::make_unique<SlotTransferThread>(devices, std::move(job), Fast());
    }
    platform::EmulatedHidBus bus;
    BatchDeviceManager devices{bus};
    RecordingWindow window;
    std::vector<std::pair<int, int>> progress;
    int kind_ = 0;
};

// The head a family-1 remote keeps after a write: the image's, with the
// remote's model id, inverted model id and serial, checked again.
Bytes KeptHead(const Bytes& image, const Bytes& deviceHead) {
    // The image's head is its last 16 bytes.
    Bytes head(image.end() - 16, image.end());
    // Bytes 0, 1 and 6 to 9 come from the remote's head; SetCheck16 then recomputes the check over
    // the result.
    for (int at : {0, 1, 6, 7, 8, 9})
        head[static_cast<std::size_t>(at)] = deviceHead[static_cast<std::size_t>(at)];
    SetCheck16(std::span<std::uint8_t, 16>(head.data(), 16));
    return head;
}

// Writes `image` with a slot thread into the family-1 remote behind `program`
// (the remote itself, or a program that passes the reports on to it) and checks
// that the slot reported done and the remote holds the image.
void ExpectSlotWritesRemote(int product, const std::shared_ptr<EmulatedFamily1Remote>& remote,
                            std::shared_ptr<platform::DeviceProgram> program) {
    // Kind 1 enables the family-1 products.
    SlotsOnBus t(1);
    t.add(product == 3 ? "USB Kal3" : "USB Kal5", std::move(program));
    // Read before the write, because the write replaces the remote's head.
    const Bytes factoryHead = remote->head();
    const Bytes image = transfertest::Family1Image(true);
    auto thread = t.thread(true, image);
    thread->start();
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return thread->finished(); }, 10s));
    // A family-1 write that succeeds sends exactly Status(15) and then Done, nothing else.
    EXPECT_EQ(t.window.messages, (std::vector<SlotMessage>{Status(15), Done()}));
    const Bytes head = KeptHead(image, factoryHead);
    EXPECT_EQ(remote->head(), head);
    // The remote stores the image without its first 8 bytes and its 16-byte head, followed by the
    // kept head, starting at dataAddress(). For example, a 100-byte image leaves bytes 8 to 83 (76
    // bytes), and 16 head bytes make 92.
    Bytes stored(image.begin() + 8, image.end() - 16);
    stored.insert(stored.end(), head.begin(), head.end());
    EXPECT_EQ(remote->memory(remote->dataAddress(), stored.size()), stored);
    ASSERT_FALSE(t.progress.empty());
    // The last progress call reports a position equal to its maximum.
    EXPECT_EQ(t.progress.back().first, t.progress.back().second) << "progress ends full";
}

TEST(SlotTransferThread, Family1WritesOneRemoteAndEnds) {
    for (int product : {3, 5}) {
        SCOPED_TRACE(product);
        auto remote = std::make_shared<EmulatedFamily1Remote>(product, 0x0A0B, 0x5A17);
        // The remote is its own program here, so reports reach it with nothing in between.
        ExpectSlotWritesRemote(product, remote, remote);
        EXPECT_EQ(remote->completedWrites(), 1);
    }
}

// A data report lost or delivered twice on the way leaves the remote without the
// image; the slot writes it once more and reports done.
TEST(SlotTransferThread, Family1RemoteMissingADataReportIsWrittenAgain) {
    using Fault = transfertest::FaultOnTheWay::Fault;
    // ExpectSlotWritesRemote still expects only Status(15) and Done, so the repeated write happens
    // without any further message.
    for (const Fault fault : {Fault::Lost, Fault::Doubled}) {
        SCOPED_TRACE(fault == Fault::Lost ? "lost" : "doubled");
        auto remote = std::make_shared<EmulatedFamily1Remote>(5, 0x0A0B, 0x5A17);
        // The third data report after the start, the head and the prefix.
        ExpectSlotWritesRemote(
            5, remote, std::make_shared<transfertest::FaultOnTheWay>(remote, fault, 3 + 1 + 3, false));
    }
}

// A family-0 thread writes every remote that answers on its programmer, one
// after the other, with no action in the window.
TEST(SlotTransferThread, Family0WritesRemoteAfterRemote) {
    SlotsOnBus t(0);
    // Family-0 remotes take two ids; the second remote below differs from this one only in the
    // second id.
    auto first = std::make_shared<EmulatedFamily0Remote>(0x0A0A, 0x5A17);
    platform::EmulatedHidDevice& adapter = t.add("USB Kal0", first);
    const Bytes image = transfertest::Family0Image(true);
    auto thread = t.thread(false, image);
    thread->start();
    // Waits for the first Done only, because a family-0 thread does not finish by itself.
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return t.window.count(Done()) == 1; }, 10s));
    EXPECT_EQ(first->completedWrites(), 1);
    EXPECT_EQ(t.window.messages.front(), Status(5));
    // One unit per started 4 bytes, plus one. A 100-byte image gives 25 + 1 = 26 units, so 8 + 26
    // = 34 Status(66) messages are expected.
    const int units = static_cast<int>((image.size() + 3) / 4) + 1;
    EXPECT_EQ(t.window.count(Status(66)), static_cast<std::size_t>(8 + units)) << "head words and blocks";

    // Another remote on the same programmer.
    auto second = std::make_shared<EmulatedFamily0Remote>(0x0A0A, 0x6B28);
    // Swapping the program behind the same adapter presents a new remote; the running thread
    // writes it with no new thread and no action in the window.
    adapter.setProgram(second);
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return t.window.count(Done()) == 2; }, 10s));
    EXPECT_EQ(second->completedWrites(), 1);
    // The expected memory from address 16 is the image patched with the 32 bytes the second remote
    // itself holds at address 16.
    Bytes patched = image;
    PatchImage(patched, std::span<const std::uint8_t, 32>(second->memory(16, 32).data(), 32));
    EXPECT_EQ(second->memory(16, patched.size()), patched);
    EXPECT_FALSE(thread->finished()) << "runs on until stopped";
    thread->stopAndWait();
    EXPECT_EQ(t.window.ends(), (std::vector<SlotMessage>{Done(), Done()}));
}

// The remote asks for a restart at block 3; the thread must start again at block 0 and still
// complete one write.
TEST(SlotTransferThread, Family0RestartsAtTheHeadBlockWhenTheRemoteAsks) {
    SlotsOnBus t(0);
    auto remote = std::make_shared<EmulatedFamily0Remote>();
    platform::EmulatedHidDevice& adapter = t.add("USB Kal7", remote);
    remote->askRestartAtBlock(3);
    auto thread = t.thread(false, transfertest::Family0Image(true));
    thread->start();
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return t.window.count(Done()) == 1; }, 10s));
    thread->stopAndWait();
    EXPECT_EQ(t.window.count(Status(19)), 1u) << "the AA 00 00 answer";
    std::vector<int> blocks;
    // Block reports have 0xAA in byte 1 and the block number little-endian in bytes 2 and 3.
    for (const platform::HidReport& report : adapter.written())
        if (report[1] == 0xAA)
            blocks.push_back(report[2] | report[3] << 8);
    ASSERT_GE(blocks.size(), 6u);
    // Blocks 0 to 3 are sent, then the restart begins again at 0 and 1.
    EXPECT_EQ(std::vector<int>(blocks.begin(), blocks.begin() + 6), (std::vector<int>{0, 1, 2, 3, 0, 1}));
    EXPECT_EQ(remote->completedWrites(), 1);
}

// Stopped while it waits for a remote's head: neither done nor failed.
TEST(SlotTransferThread, StopDuringTheHeadReadsSendsNoEnd) {
    SlotsOnBus t(0);
    // SilentProgram never answers, so the head read is retried indefinitely.
    platform::EmulatedHidDevice& adapter = t.add("USB Kal1", std::make_shared<testsupport::SilentProgram>());
    auto thread = t.thread(false, transfertest::Family0Image(true));
    thread->start();
    // A remote that never answers keeps the head read going.
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return adapter.written().size() >= 3; }, 10s));
    EXPECT_GE(t.window.count(Status(5)), 2u) << "the start and the first head read";
    thread->stopAndWait();
    // Gives any message the thread posted before stopping a chance to arrive before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(t.window.ends(), std::vector<SlotMessage>{});
}

// Remotes of both families in several slots, on a bus that loses, delays,
// repeats and changes reports at random: a slot reports done only while its
// remote holds the image (looked at when the message comes, as the slot's thread
// waits for it), and every slot comes to an end.
TEST(SlotTransferThread, SlotsOnAFaultyBusReportDoneOnlyForRemotesThatHoldTheImage) {
    struct Family {
        bool family1;
        std::vector<int> products;
    };
    // Twelve rounds alternate the two images, so every remote is overwritten with a different
    // image each round.
    constexpr int kRounds = 12;
    for (const Family& family : {Family{true, {3, 5, 6, 8}}, Family{false, {0, 1, 2, 4}}}) {
        SCOPED_TRACE(family.family1 ? "family 1" : "family 0");
        platform::EmulatedHidBus bus;
        BatchDeviceManager devices{bus};
        std::vector<std::shared_ptr<EmulatedRemoteMemory>> memories;
        std::vector<platform::EmulatedHidDevice*> adapters;
        for (std::size_t slot = 0; slot < family.products.size(); ++slot) {
            const int product = family.products[slot];
            std::shared_ptr<platform::DeviceProgram> program;
            if (family.family1) {
                auto remote = std::make_shared<EmulatedFamily1Remote>(product);
                remote->setWriteGivenUpAfter(25ms);
                memories.push_back(remote);
                program = remote;
            } else {
                // Each family-0 remote gets its own second id, 0x5A00 plus the slot.
                auto remote = std::make_shared<EmulatedFamily0Remote>(
                    0x0A0A, static_cast<std::uint16_t>(0x5A00 + slot));
                memories.push_back(remote);
                program = remote;
            }
            // The bus name of each product comes from kProductTable at the product's index.
            const ProductEntry& entry = kProductTable[static_cast<std::size_t>(product)];
            adapters.push_back(&bus.addDevice(QString::fromLatin1(entry.name), 0x04D9, 0xE002, program));
        }
        // The device type is set once all devices are on the bus; processing events then numbers
        // one slot per product.
        devices.setDeviceType(family.family1 ? 1 : 0);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        ASSERT_EQ(devices.slotCount(), static_cast<int>(family.products.size()));

        // What each slot's remote holds after the image of this round went in.
        const Bytes images[2] = {
            family.family1 ? transfertest::Family1Image(true, 40) : transfertest::Family0Image(true, 24),
            family.family1 ? transfertest::Family1Image(false, 72) : transfertest::Family0Image(false, 60)};
        std::vector<Bytes> expected(memories.size());
        std::vector<std::size_t> expectedAt(memories.size());
        std::vector<int> ends(memories.size());
        int done = 0;
        int wrong = 0;
        // Counts one end per slot for each Done or Failed. On Done, it compares the remote's
        // memory at expectedAt with the expected bytes, and every mismatch counts as wrong.
        platform::FunctionTarget window([&](platform::MessageId msg, platform::WParam wParam,
                                            platform::LParam) -> platform::MessageResult {
            const auto slot = static_cast<std::size_t>(wParam);
            if (msg == batchmsg::kSlotDone || msg == batchmsg::kSlotFailed)
                ++ends[slot];
            if (msg == batchmsg::kSlotDone) {
                ++done;
                if (memories[slot]->memory(expectedAt[slot], expected[slot].size()) != expected[slot])
                    ++wrong;
            }
            return 0;
        });
        SlotTimings timings;
        timings.transfer = transfertest::FaultTimings();
        timings.devicePollMs = 5;
        timings.headRetryMs = 5;
        timings.nextRemoteMs = 60000; // one remote a round

        int neverEnded = 0;
        for (int round = 0; round < kRounds; ++round) {
            const Bytes& image = images[round % 2];
            std::vector<std::unique_ptr<SlotTransferThread>> threads;
            for (std::size_t slot = 0; slot < memories.size(); ++slot) {
                // Family 1 expects the image without its first 8 bytes, then its head patched with
                // the remote's current head, at dataAddress(). Family 0 expects the whole image
                // patched with the remote's own 32 bytes from address 16, stored at 16.
                if (family.family1) {
                    const auto& remote = static_cast<const EmulatedFamily1Remote&>(*memories[slot]);
                    const Bytes deviceHead = remote.head();
                    Bytes head(image.end() - 16, image.end());
                    PatchFamily1Head(std::span<std::uint8_t, 16>(head.data(), 16),
                                     std::span<const std::uint8_t, 16>(deviceHead.data(), 16));
                    expected[slot].assign(image.begin() + 8, image.end() - 16);
                    expected[slot].insert(expected[slot].end(), head.begin(), head.end());
                    expectedAt[slot] = remote.dataAddress();
                } else {
                    expected[slot] = image;
                    PatchImage(expected[slot],
                               std::span<const std::uint8_t, 32>(memories[slot]->memory(16, 32).data(), 32));
                    expectedAt[slot] = 16;
                }
                // The seed differs per slot and round: round 2, slot 3 gives 7000 + 20 + 3 = 7023.
                // The same faults therefore recur on every run.
                adapters[slot]->setFaults(
                    transfertest::SeededFaults(static_cast<std::uint32_t>(7000 + 10 * round) + slot));
                SlotJob job;
                job.image = image;
                job.family1 = family.family1;
                job.slot = static_cast<int>(slot);
                job.window = window.targetRef();
                threads.push_back(std::make_unique<SlotTransferThread>(devices, std::move(job), timings));
            }
            // Reset before the threads start, so each round's ends are counted from zero.
            std::fill(ends.begin(), ends.end(), 0);
            for (auto& thread : threads)
                thread->start();
            // Waits up to 20 s for every slot to send Done or Failed; slots still at 0 add to
            // neverEnded.
            testsupport::ServeEventsUntil(
                [&] { return std::all_of(ends.begin(), ends.end(), [](int n) { return n > 0; }); }, 20s);
            neverEnded += static_cast<int>(std::count(ends.begin(), ends.end(), 0));
            for (auto& thread : threads)
                thread->stopAndWait();
            // Faults are removed from every adapter before the next round.
            for (platform::EmulatedHidDevice* adapter : adapters)
                adapter->setFaults({});
        }
        // 12 rounds of 4 slots give 48 transfers; at least 48 / 20 = 2 must report done.
        const int transfers = kRounds * static_cast<int>(memories.size());
        EXPECT_EQ(wrong, 0) << done << " of " << transfers << " reported done";
        EXPECT_EQ(neverEnded, 0);
        EXPECT_GE(done, transfers / 20);
    }
}

// Images shorter than the protocol needs, or longer than any remote holds, are
// refused before anything reaches the device.
TEST(SlotTransferThread, ImagesOutsideTheLimitsAreRefused) {
    struct Case {
        bool family1;
        std::size_t size;
    };
    // Apart from 0 and 5, each refused size lies one byte outside the range that the SlotImageFits
    // checks below accept: 36 to 4097 for family 0, 24 to 15617 for family 1.
    for (const Case c : {Case{false, 0}, Case{false, 5}, Case{false, 35}, Case{false, 4098}, Case{true, 23},
                         Case{true, 15618}}) {
        SCOPED_TRACE(testing::Message() << "family " << c.family1 << ", " << c.size << " bytes");
        SlotsOnBus t(c.family1 ? 1 : 0);
        auto family0 = std::make_shared<EmulatedFamily0Remote>();
        auto family1 = std::make_shared<EmulatedFamily1Remote>(5);
        EmulatedRemoteMemory& memory = c.family1 ? static_cast<EmulatedRemoteMemory&>(*family1)
                                                 : static_cast<EmulatedRemoteMemory&>(*family0);
        platform::EmulatedHidDevice& device =
            c.family1 ? t.add("USB Kal5", family1) : t.add("USB Kal0", family0);
        // Snapshot of the whole remote memory, which must be unchanged after the refusal.
        const Bytes before = memory.memory(0, EmulatedRemoteMemory::kMemorySize);
        auto thread = t.thread(c.family1, Bytes(c.size, 0x5A));
        thread->start();
        ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return thread->finished(); }, 5s));
        // The refusal is a single Failed message, with no status before it.
        EXPECT_EQ(t.window.messages, std::vector<SlotMessage>{Failed()});
        EXPECT_TRUE(device.written().empty());
        EXPECT_EQ(memory.memory(0, EmulatedRemoteMemory::kMemorySize), before);
    }
    EXPECT_TRUE(SlotImageFits(false, 36));
    EXPECT_TRUE(SlotImageFits(false, 4097));
    EXPECT_TRUE(SlotImageFits(true, 24));
    EXPECT_TRUE(SlotImageFits(true, 15617));
}

} // namespace
