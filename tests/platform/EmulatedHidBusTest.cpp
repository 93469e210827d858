/*
 * Tests the emulated HID bus: devices added, unplugged and plugged back with change notifications,
 * and handles that go dead with their plug-in. It also covers report exchanges through
 * EchoProgram, which in these cases answers a report with its second byte plus one. Faults and
 * frame timing set on a device change how writes and answers go through. The helpers write and
 * read nine-byte reports whose first byte is 0.
 */
#include "platform/EmulatedHidBus.h"
#include "support/DevicePrograms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>

using namespace platform;
using namespace std::chrono_literals;
using testsupport::EchoProgram;

namespace {

// Byte 1 is the one EchoProgram's answer raises by one; Report(0x10) is answered with
// Report(0x11).
HidReport Report(std::uint8_t first) {
    return {0, first, 2, 3, 4, 5, 6, 7, 8};
}

int Write(HidDevice& device, const HidReport& report, int timeoutMs = 300) {
    return device.write(report.data(), report.size(), timeoutMs);
}

HidReport Read(HidDevice& device, int timeoutMs) {
    // Filled with 0xEE, then cut to the count read; a count of 0 or less leaves an empty report.
    HidReport buffer(kHidReportSize, 0xEE);
    buffer.resize(
        static_cast<std::size_t>(std::max(device.read(buffer.data(), buffer.size(), timeoutMs), 0)));
    return buffer;
}

std::unique_ptr<HidDevice> OpenFirst(EmulatedHidBus& bus) {
    const auto devices = bus.enumerate();
    // nullptr when no device is listed.
    return devices.empty() ? nullptr : bus.open(devices.front());
}

} // namespace

TEST(EmulatedHidBus, DevicesComeAndGoWithOneNotificationEach) {
    EmulatedHidBus bus;
    std::atomic<int> notified = 0;
    auto subscription = bus.watchChanges([&] { ++notified; });
    EmulatedHidDevice& first = bus.addDevice("USB Kal0");
    EmulatedHidDevice& second = bus.addDevice("USB Kal3", 0x1234, 0x5678);
    // One notification for each addDevice.
    EXPECT_EQ(notified, 2);

    auto listed = bus.enumerate();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].productString, "USB Kal0");
    EXPECT_EQ(listed[1].vendorId, 0x1234);
    EXPECT_EQ(listed[1].productId, 0x5678);
    EXPECT_NE(listed[0].instanceId, listed[1].instanceId);
    // Kept to open and to compare against after the device is plugged back in.
    const HidDeviceInfo before = listed[0];

    auto handle = bus.open(before);
    ASSERT_TRUE(handle);
    bus.unplug(first);
    bus.unplug(first); // already out: no notification
    EXPECT_EQ(notified, 3);
    ASSERT_EQ(bus.enumerate().size(), 1u);
    EXPECT_EQ(bus.enumerate()[0].productString, "USB Kal3");
    // A write through a handle of the unplugged device returns 0 bytes written, and a read through
    // it finds nothing.
    EXPECT_EQ(Write(*handle, Report(1)), 0);
    EXPECT_TRUE(Read(*handle, 10).empty());

    bus.plug(first);
    EXPECT_EQ(notified, 4);
    listed = bus.enumerate();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].instanceId, before.instanceId) << "same port, same instance";
    EXPECT_NE(listed[0].path, before.path);
    EXPECT_FALSE(bus.open(before)) << "a path of the earlier plug-in";
    EXPECT_EQ(Write(*handle, Report(1)), 0) << "a handle of the earlier plug-in stays dead";
    EXPECT_TRUE(bus.open(listed[0]));

    // Dropping the subscription stops notifications, yet changeCount still counts this unplug:
    // five changes in all, from two adds, two unplugs and one plug.
    subscription.reset();
    bus.unplug(second);
    EXPECT_EQ(notified, 4);
    EXPECT_EQ(bus.changeCount(), 5);
}

// A read that gave up before the answer arrived leaves it queued for the next
// read, as the system's input buffer does; cancelling keeps it too.
TEST(EmulatedHidBus, LateAnswersAreTakenByTheNextRead) {
    EmulatedHidBus bus;
    EmulatedHidDevice& device = bus.addDevice("USB Kal0", 0x04D9, 0xE002, std::make_shared<EchoProgram>());
    // Each answer comes 80 ms after its write, longer than the 20 ms the first read below waits.
    device.setFaults({.answerDelay = 80ms});
    auto handle = OpenFirst(bus);
    ASSERT_TRUE(handle);

    ASSERT_EQ(Write(*handle, Report(0x10)), 9);
    ASSERT_EQ(Write(*handle, Report(0x20)), 9);
    EXPECT_TRUE(Read(*handle, 20).empty());
    // Cancelling the pending read leaves both answers queued, as queuedAnswers shows.
    handle->cancelPending();
    EXPECT_EQ(device.queuedAnswers(), 2u);
    EXPECT_EQ(Read(*handle, 500), Report(0x11));
    EXPECT_EQ(Read(*handle, 500), Report(0x21));
    // With both answers taken, a read that does not wait finds nothing.
    EXPECT_TRUE(Read(*handle, 0).empty());

    const auto log = device.log();
    const auto cancelled = std::count_if(
        log.begin(), log.end(), [](const HidLogEntry& e) { return e.event == HidEvent::HostCancelled; });
    // Exactly one HostCancelled entry, from the single cancelPending call.
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(device.written(), (std::vector<HidReport>{Report(0x10), Report(0x20)}));
}

TEST(EmulatedHidBus, ReadsStopAtTheCallersBuffer) {
    EmulatedHidBus bus;
    EmulatedHidDevice& device = bus.addDevice("USB Kal0");
    auto handle = OpenFirst(bus);
    // Queues the answer directly, with no program behind the device.
    device.answer(Report(7));
    std::array<std::uint8_t, 6> buffer{};
    // Only 4 of the 9 bytes are copied, so the last two bytes of the buffer stay zero.
    EXPECT_EQ(handle->read(buffer.data(), 4, 100), 4);
    EXPECT_EQ(buffer, (std::array<std::uint8_t, 6>{0, 7, 2, 3, 0, 0}));
}

TEST(EmulatedHidBus, FaultsTakeEffectAsSet) {
    struct Case {
        const char* name;
        HidFaults faults;
        int writeLimitMs;
        int expectWritten;        // what the write returns
        bool expectProgramSeesIt; // the report reached the device
        std::optional<HidReport> expectAnswer;
        bool expectPluggedAfter;
    };
    HidReport corrupted = Report(0x31);
    // The corrupted answer expected below has every bit of its last byte flipped.
    corrupted.back() ^= 0xFF;
    // A 60 ms write delay against a 20 ms limit makes the write return 0 and never reach the
    // program; a 20 ms delay within a 300 ms limit goes through. The follow-up exchange runs only
    // for a device still plugged in and with no write delay.
    const std::vector<Case> cases = {
        {"no fault", {}, 300, 9, true, Report(0x31), true},
        {"write dropped", {.dropWrites = 1}, 300, 9, false, std::nullopt, true},
        {"answer dropped", {.dropAnswers = 1}, 300, 9, true, std::nullopt, true},
        {"answer corrupted", {.corruptAnswers = 1}, 300, 9, true, corrupted, true},
        {"write slower than its limit", {.writeDelay = 60ms}, 20, 0, false, std::nullopt, true},
        {"write slow within its limit", {.writeDelay = 20ms}, 300, 9, true, Report(0x31), true},
        {"unplugged after the first write", {.unplugAfterWrites = 1}, 300, 9, true, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedHidBus bus;
        EmulatedHidDevice& device =
            bus.addDevice("USB Kal0", 0x04D9, 0xE002, std::make_shared<EchoProgram>());
        device.setFaults(c.faults);
        auto handle = OpenFirst(bus);
        ASSERT_TRUE(handle);
        EXPECT_EQ(Write(*handle, Report(0x30), c.writeLimitMs), c.expectWritten);
        EXPECT_EQ(device.written().size(), c.expectProgramSeesIt ? 1u : 0u);
        // 30 ms is long enough for the undelayed echo; a dropped write or answer leaves this read
        // empty.
        const HidReport answer = Read(*handle, 30);
        if (c.expectAnswer) {
            EXPECT_EQ(answer, *c.expectAnswer);
        } else {
            EXPECT_TRUE(answer.empty());
        }
        EXPECT_EQ(device.plugged(), c.expectPluggedAfter);
        // A counted fault is used up: the next exchange goes through.
        if (c.expectPluggedAfter && c.faults.writeDelay.count() == 0) {
            EXPECT_EQ(Write(*handle, Report(0x40)), 9);
            EXPECT_EQ(Read(*handle, 100), Report(0x41));
        }
    }
}

// At the pace of a real bus a report takes a frame each way: a stream of writes
// a frame each, a request and its answer two, and an answer is not there before
// the frame that carries it is over.
TEST(EmulatedHidBus, FramesCarryOneReportEachWay) {
    using Clock = std::chrono::steady_clock;
    // Ten writes in a row take at least nine frames, and ten request-and-answer pairs at least
    // nineteen, since the first frame may already be under way.
    constexpr auto kFrame = 2ms;
    EmulatedHidBus bus;
    EmulatedHidDevice& device = bus.addDevice("USB Kal0", 0x04D9, 0xE002, std::make_shared<EchoProgram>());
    auto handle = OpenFirst(bus);
    ASSERT_TRUE(handle);
    device.setFrameTiming(kFrame);

    auto started = Clock::now();
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(Write(*handle, Report(static_cast<std::uint8_t>(i))), 9);
    EXPECT_GE(Clock::now() - started, 9 * kFrame) << "the first frame may have begun before the write";
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Read(*handle, 100), Report(static_cast<std::uint8_t>(i + 1))) << "every answer, in order";

    started = Clock::now();
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(Write(*handle, Report(0x30)), 9);
        EXPECT_TRUE(Read(*handle, 0).empty()) << "the answer's frame has not passed yet";
        EXPECT_EQ(Read(*handle, 100), Report(0x31));
    }
    EXPECT_GE(Clock::now() - started, 19 * kFrame);
}
