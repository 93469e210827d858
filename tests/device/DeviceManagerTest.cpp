/*
 * Exercises DeviceManager over an emulated HID bus. Each test builds a bus with named devices,
 * constructs the manager with short timings and picks a product kind through setProductFilter. It
 * then checks which device was opened, which reports the emulated device saw written and what the
 * change callback recorded. The case-table tests loop with SCOPED_TRACE so that a failure names
 * its case. The learn-mode tests run the event loop through ServeEventsUntil, and the last test
 * covers the shared instance, its recreation and its release.
 */
#include "device/DeviceManager.h"

#include "platform/EmulatedHidBus.h"
#include "support/DevicePrograms.h"
#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace platform;
using namespace std::chrono_literals;
using testsupport::EchoProgram;
using testsupport::SilentProgram;

namespace {

// Waits in the tests are derived from these values. For example, a readPacket with nothing queued
// must take at least packetReadMs - 5 = 45 ms, and the idle-report check waits idleAfterMs * 2 =
// 300 ms.
const DeviceTimings kQuick{.link = {.listenReadMs = 20, .listenPauseMs = 5, .idleAfterMs = 150},
                           .afterFrameMs = 10,
                           .packetReadMs = 50,
                           .replyWaitMs = 150};

// Runs the event loop a few times so that queued device-change messages are delivered.
void Settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

long Count(const EmulatedHidDevice& device, HidEvent event, const HidReport& report) {
    // `const auto` makes the local a value, so both iterators below come from the same vector.
    const auto log = device.log();
    return std::count_if(log.begin(), log.end(),
                         [&](const HidLogEntry& e) { return e.event == event && e.report == report; });
}

// The library's report arrays are turned into HidReport vectors so they compare directly with
// logged and written entries.
const HidReport kIdle(HidLink::kIdleReport.begin(), HidLink::kIdleReport.end());
const HidReport kExit(DeviceManager::kExitReport.begin(), DeviceManager::kExitReport.end());
// Report ID 0, then AA F0 00, padded with zeros to 9 bytes; processReport accepts this and rejects
// AA F0 01.
const HidReport kAck = {0, 0xAA, 0xF0, 0x00, 0, 0, 0, 0, 0};

} // namespace

TEST(DeviceManager, ProductFilterOpensTheFirstPresentProductOfTheKindAtOnce) {
    // expectIndex is the product table index that should be opened. learner and headAtZero are the
    // expected results of isLearnerDevice and HeadAtAddressZero for the matched index.
    const struct Case {
        const char* name;
        std::vector<QString> present; // in enumeration order
        int kind;
        int expectIndex; // -1: nothing opened
        bool learner;
        bool headAtZero;
    } cases[] = {
        {"family-0 programmer", {"USB Kal0"}, 0, 0, false, false},
        {"second family-0 programmer", {"USB Kal1"}, 0, 1, false, false},
        {"family-0 learners", {"USB Kal2"}, 0, 2, true, false},
        {"", {"USB Kal4"}, 0, 4, true, false},
        {"", {"USB Kal7"}, 0, 7, true, false},
        {"family-1 remote with its head at the top", {"USB Kal3"}, 1, 3, true, false},
        {"family-1 remotes with their head at 0", {"USB Kal5"}, 1, 5, true, true},
        {"", {"USB Kal6"}, 1, 6, true, true},
        {"", {"USB Kal8"}, 1, 8, true, true},
        {"family-1 remote under kind 0", {"USB Kal3", "USB Kal5"}, 0, -1, false, false},
        {"family-0 device under kind 1", {"USB Kal0", "USB Kal7"}, 1, -1, false, false},
        {"the first present of the kind", {"USB Kal0", "USB Kal8", "USB Kal3"}, 1, 8, true, true},
        {"no other kind", {"USB Kal0", "USB Kal3"}, 2, -1, false, false},
    };
    // Each case gets a fresh bus and manager, so no open device or callback carries over between
    // cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" kind ") + std::to_string(c.kind));
        EmulatedHidBus bus;
        for (const QString& product : c.present)
            bus.addDevice(product);
        DeviceManager device(bus, kQuick);
        std::vector<bool> changes;
        device.setOnChange([&](bool connected) { changes.push_back(connected); });
        EXPECT_TRUE(device.enabledProducts().none()) << "nothing enabled before a filter is set";
        device.setProductFilter(c.kind);
        // setProductFilter detects synchronously: the open state and exactly one true change must
        // hold before any event is processed.
        EXPECT_EQ(device.isOpen(), c.expectIndex >= 0) << "detected without waiting for the event loop";
        EXPECT_EQ(changes, c.expectIndex >= 0 ? std::vector<bool>{true} : std::vector<bool>{});
        if (c.expectIndex >= 0) {
            EXPECT_EQ(device.matchedIndex(), c.expectIndex);
        }
        EXPECT_EQ(device.isLearnerDevice(), c.learner);
        // Also checked when nothing opened; those cases expect false for whatever matchedIndex
        // returns.
        EXPECT_EQ(HeadAtAddressZero(device.matchedIndex()), c.headAtZero);
    }
}

TEST(DeviceManager, SwitchingTheFilterClosesADeviceOfTheOtherKind) {
    EmulatedHidBus bus;
    bus.addDevice("USB Kal2");
    DeviceManager device(bus, kQuick);
    std::vector<bool> changes;
    device.setOnChange([&](bool connected) { changes.push_back(connected); });
    // The repeated kind 0 adds no change entry. Switching to kind 1 closes the family-0 "USB
    // Kal2", which yields {true, false}.
    device.setProductFilter(0);
    device.setProductFilter(0);
    device.setProductFilter(1);
    EXPECT_FALSE(device.isOpen());
    EXPECT_EQ(changes, (std::vector<bool>{true, false})) << "an unchanged state is not reported";
}

TEST(DeviceManager, ReadPacketTakesOneReportWithinItsTime) {
    EmulatedHidBus bus;
    EmulatedHidDevice& emulated = bus.addDevice("USB Kal3");
    DeviceManager device(bus, kQuick);
    std::vector<std::uint8_t> buffer;
    // With nothing open, readPacket returns 0 at once.
    EXPECT_EQ(device.readPacket(buffer), 0) << "no device open";

    device.setProductFilter(1);
    const HidReport reply = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    emulated.answer(reply);
    EXPECT_EQ(device.readPacket(buffer), 9);
    EXPECT_EQ(buffer, reply);

    QElapsedTimer timer;
    timer.start();
    // Nothing is queued, so the read waits out packetReadMs before returning 0.
    EXPECT_EQ(device.readPacket(buffer), 0);
    EXPECT_GE(timer.elapsed(), kQuick.packetReadMs - 5);
    EXPECT_EQ(buffer.size(), DeviceManager::kPacketBufferSize) << "left at its full size when nothing came";

    // The transfer thread reads through the same object.
    emulated.answer(reply);
    int readOnThread = 0;
    // Reads through the same manager from a second thread, the way the transfer thread does.
    std::thread transfer([&] {
        std::vector<std::uint8_t> own;
        readOnThread = device.readPacket(own);
    });
    transfer.join();
    EXPECT_EQ(readOnThread, 9);
}

TEST(DeviceManager, SendBytesWritesSlicesOfEightAndWaitsForOneReply) {
    const struct Case {
        const char* name;
        std::shared_ptr<DeviceProgram> program;
        std::chrono::milliseconds answerDelay;
        bool expect;
    } cases[] = {
        {"answered", std::make_shared<EchoProgram>(), 0ms, true},
        {"answered late but in time", std::make_shared<EchoProgram>(), 60ms, true},
        {"answered too late", std::make_shared<EchoProgram>(), 400ms, false},
        {"not answered", std::make_shared<SilentProgram>(), 0ms, false},
    };
    // 17 bytes, 0xA0 to 0xB0. They go out as three reports with report ID 0: two full slices of 8,
    // and 0xB0 alone, padded with zeros.
    std::vector<std::uint8_t> packet(17);
    for (std::size_t i = 0; i < packet.size(); ++i)
        packet[i] = static_cast<std::uint8_t>(0xA0 + i);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedHidBus bus;
        EmulatedHidDevice& emulated = bus.addDevice("USB Kal5", 0x04D9, 0xE002, c.program);
        // Against replyWaitMs = 150, a 60 ms delay is in time and a 400 ms delay is not. All three
        // reports are written in every case.
        emulated.setFaults({.answerDelay = c.answerDelay});
        DeviceManager device(bus, kQuick);
        device.setProductFilter(1);
        EXPECT_EQ(device.sendBytes(packet), c.expect);
        const std::vector<HidReport> written = emulated.written();
        ASSERT_EQ(written.size(), 3u);
        EXPECT_EQ(written[0], (HidReport{0, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7}));
        EXPECT_EQ(written[1], (HidReport{0, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF}));
        EXPECT_EQ(written[2], (HidReport{0, 0xB0, 0, 0, 0, 0, 0, 0, 0}));
    }

    EmulatedHidBus bus;
    DeviceManager closed(bus, kQuick);
    EXPECT_FALSE(closed.sendBytes(packet)) << "no device open";
}

TEST(DeviceManager, SendBytesStopsAtTheFirstFailedWrite) {
    EmulatedHidBus bus;
    EmulatedHidDevice& emulated = bus.addDevice("USB Kal5", 0x04D9, 0xE002, std::make_shared<EchoProgram>());
    DeviceManager device(bus, kQuick);
    device.setProductFilter(1);
    // 40 bytes would take five reports, but the device goes after the first write, so sendBytes
    // gives up with one report written.
    emulated.setFaults({.unplugAfterWrites = 1});
    EXPECT_FALSE(device.sendBytes(std::vector<std::uint8_t>(40, 1)));
    EXPECT_EQ(emulated.written().size(), 1u);
}

TEST(DeviceManager, SendExitWritesTheExitReportAndWaitsForAnAnswer) {
    const struct Case {
        const char* name;
        std::shared_ptr<DeviceProgram> program;
        bool expect;
    } cases[] = {
        {"answered", std::make_shared<EchoProgram>(), true},
        {"not answered", std::make_shared<SilentProgram>(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedHidBus bus;
        EmulatedHidDevice& emulated = bus.addDevice("USB Kal6", 0x04D9, 0xE002, c.program);
        DeviceManager device(bus, kQuick);
        device.setProductFilter(1);
        EXPECT_EQ(device.sendExit(), c.expect);
        // The write is the same whether or not an answer comes; only the return value differs.
        EXPECT_EQ(emulated.written(), std::vector<HidReport>{kExit});
    }
    EmulatedHidBus bus;
    DeviceManager closed(bus, kQuick);
    EXPECT_FALSE(closed.sendExit());
}

TEST(DeviceManager, LearnModeRunsTheListenerAndStartsWithTheIdleReport) {
    EmulatedHidBus bus;
    EmulatedHidDevice& emulated =
        bus.addDevice("USB Kal3", 0x04D9, 0xE002, std::make_shared<SilentProgram>());
    DeviceManager device(bus, kQuick);
    // Learn mode without an open device sets the flags but writes nothing.
    EXPECT_FALSE(device.learnMode());

    device.setLearnMode(true);
    EXPECT_TRUE(device.learnMode());
    EXPECT_TRUE(device.listening());
    EXPECT_TRUE(emulated.written().empty()) << "no idle report without an open device";
    device.setLearnMode(false);
    EXPECT_FALSE(device.listening());

    device.setProductFilter(1);
    device.setLearnMode(true);
    EXPECT_TRUE(device.listenerRunning());
    // A second switch-on writes no second idle report.
    device.setLearnMode(true);
    EXPECT_EQ(emulated.written(), std::vector<HidReport>{kIdle}) << "once, when switched on";
    device.setLearnMode(false);
    EXPECT_FALSE(device.listenerRunning());
    EXPECT_FALSE(device.learnMode());
}

TEST(DeviceManager, AcknowledgementIsAnsweredByTheIdleReportOnlyWhileLearning) {
    EmulatedHidBus bus;
    EmulatedHidDevice& emulated =
        bus.addDevice("USB Kal3", 0x04D9, 0xE002, std::make_shared<SilentProgram>());
    DeviceManager device(bus, kQuick);
    device.setProductFilter(1);

    // While not learning, the acknowledgement is accepted but no idle report answers it.
    EXPECT_TRUE(device.processReport(kAck));
    EXPECT_TRUE(emulated.written().empty());
    const HidReport almost = {0, 0xAA, 0xF0, 0x01, 0, 0, 0, 0, 0};
    EXPECT_FALSE(device.processReport(almost)) << "only AA F0 00 acknowledges";

    device.setLearnMode(true);
    // Drops the idle report written on switching learning on, so the count below only sees the
    // answer to the acknowledgement.
    emulated.clearLog();
    emulated.answer(kAck);
    EXPECT_TRUE(
        testsupport::ServeEventsUntil([&] { return Count(emulated, HidEvent::HostWrote, kIdle) == 1; }));
    // Handled: no further idle report follows the silence.
    testsupport::ServeEventsUntil([] { return false; },
                                  std::chrono::milliseconds(kQuick.link.idleAfterMs * 2));
    // Waiting twice the idle time shows the handled acknowledgement leaves no open exchange
    // behind.
    EXPECT_EQ(Count(emulated, HidEvent::HostWrote, kIdle), 1);
    device.setLearnMode(false);
}

TEST(SharedDeviceManager, RecreationGivesAFreshObjectWithTheKindEnabled) {
    ScopedHidBus bus;
    EmulatedHidDevice& emulated =
        bus->addDevice("USB Kal5", 0x04D9, 0xE002, std::make_shared<SilentProgram>());
    // Gone by the end of the test even when an assertion leaves it early.
    const struct Release {
        ~Release() { ReleaseSharedDeviceManager(); }
    } release;
    DeviceManager& first = SharedDeviceManager();
    EXPECT_EQ(&first, &SharedDeviceManager());
    EXPECT_FALSE(first.isOpen());
    int changes = 0;
    first.setOnChange([&](bool) { ++changes; });
    first.setOnLearned([](const DurationList&, int) {});
    first.setProductFilter(1);
    first.setLearnMode(true);
    ASSERT_TRUE(first.listenerRunning());
    emulated.answer(kAck); // keeps the old listener busy while it goes

    // The replacement is reachable through the same accessor. It opens "USB Kal5" (index 5) at
    // once, and has learning off and no handlers.
    DeviceManager& second = RecreateSharedDeviceManager(1, kQuick);
    EXPECT_EQ(&second, &SharedDeviceManager());
    EXPECT_TRUE(second.isOpen()) << "the remote is opened afresh at once";
    EXPECT_EQ(second.matchedIndex(), 5);
    EXPECT_FALSE(second.learnMode());
    EXPECT_FALSE(second.listenerRunning());
    EXPECT_FALSE(second.onChange());
    EXPECT_FALSE(second.onLearned());
    // The old handler counted only the first opening; recreation reports nothing through it.
    EXPECT_EQ(changes, 1) << "the old change handler is gone with its object";

    Settle(); // the new object's own first detection
    EXPECT_TRUE(second.isOpen());
    // Release runs twice here and once more in the guard's destructor, so repeated release must be
    // accepted.
    ReleaseSharedDeviceManager();
    ReleaseSharedDeviceManager();
}
