#include "device/HidLink.h"

#include "platform/EmulatedHidBus.h"
#include "support/DevicePrograms.h"
#include "support/EventLoop.h"
#include "support/HidOverlapWatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace platform;
using namespace std::chrono_literals;
using testsupport::EchoProgram;

namespace {

const std::vector<QString> kProducts = {"USB Kal0", "USB Kal1", "USB Kal2", "USB Kal3", "USB Kal4",
                                        "USB Kal5", "USB Kal6", "USB Kal7", "USB Kal8"};

// Reports whose byte 1 is 0x01 leave an exchange open; all others complete one.
class RecordingLink final : public HidLink {
public:
    using HidLink::HidLink;
    std::vector<HidReport> reports;
    std::function<void()> onReport;

protected:
    void handleReport(std::span<const std::uint8_t> report, bool& handled) override {
        reports.emplace_back(report.begin(), report.end());
        handled = report[1] != 0x01;
        if (onReport)
            onReport();
    }
};

std::bitset<HidLink::kProductSlots> Enabled(std::initializer_list<int> indexes) {
    std::bitset<HidLink::kProductSlots> set;
    for (int i : indexes)
        set.set(static_cast<std::size_t>(i));
    return set;
}

// A link over the bus with the product table and the given products enabled,
// whose change events are counted.
struct LinkUnderTest {
    explicit LinkUnderTest(HidTransport& bus, std::initializer_list<int> enabled = {0, 3},
                           HidLinkTimings timings = {.listenReadMs = 20,
                                                     .listenPauseMs = 5,
                                                     .idleAfterMs = 150})
        : link(bus, timings) {
        link.setProductNames(kProducts);
        link.setEnabledProducts(Enabled(enabled));
        link.setOnChange([this](bool connected) { changes.push_back(connected); });
    }
    // Lets the queued device-change messages run.
    void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    RecordingLink link;
    std::vector<bool> changes;
};

HidReport Report(std::uint8_t first) {
    return {0, first, 0, 0, 0, 0, 0, 0, 0};
}

long Count(const std::vector<HidLogEntry>& log, HidEvent event, const HidReport& report) {
    return std::count_if(log.begin(), log.end(),
                         [&](const HidLogEntry& e) { return e.event == event && e.report == report; });
}

const HidReport kIdle(HidLink::kIdleReport.begin(), HidLink::kIdleReport.end());

} // namespace

TEST(HidLink, FirstDetectionIsQueuedAndAlwaysReported) {
    EmulatedHidBus bus;
    bus.addDevice("USB Kal3");
    LinkUnderTest withDevice(bus);
    EXPECT_FALSE(withDevice.link.isOpen()) << "nothing is open before the event loop runs";
    EmulatedHidBus empty;
    LinkUnderTest without(empty);
    withDevice.settle();
    without.settle();
    EXPECT_TRUE(withDevice.link.isOpen());
    EXPECT_EQ(withDevice.link.matchedIndex(), 3);
    EXPECT_EQ(withDevice.changes, std::vector<bool>{true});
    EXPECT_EQ(without.changes, std::vector<bool>{false}) << "forced: reported though nothing changed";
}

TEST(HidLink, ProductStringsMatchEnabledEntriesOnly) {
    struct Case {
        const char* name;
        QString product;
        std::vector<int> enabled;
        int expectIndex; // -1: not opened
    };
    const std::vector<Case> cases = {
        {"exact", "USB Kal3", {3}, 3},
        {"letter case", "usb KAL3", {3}, 3},
        {"blanks and control characters around", " \tUSB Kal3\r\n ", {3}, 3},
        {"blank inside differs", "USB  Kal3", {3}, -1},
        {"not enabled", "USB Kal3", {0, 1, 2}, -1},
        {"first enabled entry in table order", "USB Kal5", {5, 8}, 5},
        {"entry past 255 never enabled", "USB Kal999", {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedHidBus bus;
        bus.addDevice(c.product);
        HidLink link(bus);
        std::vector<QString> names = kProducts;
        names.resize(300, "unused");
        names[280] = "USB Kal999";
        link.setProductNames(names);
        std::bitset<HidLink::kProductSlots> enabled;
        for (int i : c.enabled)
            enabled.set(static_cast<std::size_t>(i));
        link.setEnabledProducts(enabled);
        EXPECT_FALSE(link.isEnabled(280));
        EXPECT_EQ(link.reopen(), c.expectIndex >= 0);
        if (c.expectIndex >= 0) {
            EXPECT_EQ(link.matchedIndex(), c.expectIndex);
        }
    }
}

TEST(HidLink, DeviceTheUserMayNotOpenIsNamedUntilAccessIsGiven) {
    struct Case {
        const char* name;
        std::vector<std::pair<QString, bool>> devices; // product string, access denied
        int expectIndex;                               // -1: none opened
        QString expectDenied;
    };
    const std::vector<Case> cases = {
        {"enabled, denied", {{" usb KAL3 ", true}}, -1, "usb KAL3"},
        {"not enabled, denied", {{"USB Kal5", true}}, -1, ""},
        {"not of the table, denied", {{"Keyboard", true}}, -1, ""},
        {"denied, then one that opens", {{"USB Kal3", true}, {"USB Kal0", false}}, 0, "USB Kal3"},
        {"opens", {{"USB Kal3", false}}, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedHidBus bus;
        for (const auto& [product, denied] : c.devices)
            bus.addDevice(product).setAccessDenied(denied);
        LinkUnderTest t(bus);
        t.settle();
        EXPECT_EQ(t.link.isOpen(), c.expectIndex >= 0);
        if (c.expectIndex >= 0) {
            EXPECT_EQ(t.link.matchedIndex(), c.expectIndex);
        }
        EXPECT_EQ(t.link.deniedProduct(), c.expectDenied);
    }

    // The user was given access and plugs the device in again.
    EmulatedHidBus bus;
    EmulatedHidDevice& device = bus.addDevice("USB Kal3");
    device.setAccessDenied(true);
    LinkUnderTest t(bus);
    t.settle();
    ASSERT_EQ(t.link.deniedProduct(), "USB Kal3");
    device.setAccessDenied(false);
    bus.unplug(device);
    bus.plug(device);
    t.settle();
    EXPECT_TRUE(t.link.isOpen());
    EXPECT_TRUE(t.link.deniedProduct().isEmpty());
    EXPECT_EQ(t.changes, (std::vector<bool>{false, true}));
}

TEST(HidLink, SecondEnabledDeviceChangesNothing) {
    EmulatedHidBus bus;
    bus.addDevice("USB Kal0");
    LinkUnderTest t(bus);
    t.settle();
    const std::string instance = t.link.instanceId();
    bus.addDevice("USB Kal3");
    t.settle();
    EXPECT_EQ(t.changes, std::vector<bool>{true});
    EXPECT_EQ(t.link.instanceId(), instance);
    EXPECT_EQ(t.link.matchedIndex(), 0);
}

TEST(HidLink, UnplugAndReplugReportOnceEachAndRestartTheListener) {
    EmulatedHidBus bus;
    EmulatedHidDevice& device = bus.addDevice("USB Kal0");
    LinkUnderTest t(bus);
    t.settle();
    t.link.setListening(true);
    ASSERT_TRUE(t.link.listenerRunning());

    bus.unplug(device);
    t.settle();
    EXPECT_FALSE(t.link.isOpen());
    EXPECT_TRUE(t.link.instanceId().empty());
    bus.addDevice("USB Kal7"); // not enabled: no change while nothing is open
    t.settle();
    bus.plug(device);
    t.settle();
    EXPECT_EQ(t.changes, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(t.link.isOpen());
    EXPECT_TRUE(t.link.listenerRunning());
    // The new listener takes the reports of the new plug-in.
    device.answer(Report(0x02));
    EXPECT_TRUE(testsupport::ServeEventsUntil([&] { return t.link.reports.size() == 1; }));
}

// A report that leaves an exchange open and no further report: one idle report
// after the idle time; completed exchanges never lead to one.
TEST(HidLink, OneIdleReportAfterAnOpenExchangeFallsSilent) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> reportsBytes; // byte 1 of each report sent by the device
        long expectIdle;
        int idleAfterMs;
    };
    const std::vector<Case> cases = {
        {"open exchange, the program's timings", {0x01}, 1, 1000},
        {"open exchange", {0x01}, 1, 200},
        {"completed exchange", {0x02}, 0, 200},
        {"open, then completed", {0x01, 0x02}, 0, 200},
        {"two open reports", {0x01, 0x01}, 1, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedHidBus bus;
        EmulatedHidDevice& device = bus.addDevice("USB Kal0");
        LinkUnderTest t(bus, {0}, HidLinkTimings{.idleAfterMs = c.idleAfterMs});
        t.settle();
        t.link.setListening(true);
        QElapsedTimer clock;
        clock.start();
        for (std::uint8_t b : c.reportsBytes)
            device.answer(Report(b));
        ASSERT_TRUE(
            testsupport::ServeEventsUntil([&] { return t.link.reports.size() == c.reportsBytes.size(); }));
        const qint64 lastReportMs = clock.elapsed();
        // Wait for the first idle report or well past the time it would be due.
        testsupport::ServeEventsUntil([&] { return Count(device.log(), HidEvent::HostWrote, kIdle) > 0; },
                                      std::chrono::milliseconds(c.idleAfterMs * 3 / 2));
        const qint64 idleMs = clock.elapsed();
        testsupport::ServeEventsUntil([] { return false; },
                                      std::chrono::milliseconds(c.idleAfterMs)); // no second one
        t.link.setListening(false);
        EXPECT_EQ(Count(device.log(), HidEvent::HostWrote, kIdle), c.expectIdle);
        if (c.expectIdle) {
            EXPECT_GE(idleMs - lastReportMs, c.idleAfterMs * 9 / 10);
        }
    }
}

TEST(HidLink, IdleReportCancelsPendingOperationsFirstAndKeepsQueuedInput) {
    EmulatedHidBus bus;
    EmulatedHidDevice& device = bus.addDevice("USB Kal0");
    LinkUnderTest t(bus, {0});
    t.settle();
    device.answer(Report(0x05));
    EXPECT_TRUE(t.link.sendIdle());
    const auto log = device.log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2].event, HidEvent::HostCancelled);
    EXPECT_EQ(log.back().event, HidEvent::HostWrote);
    EXPECT_EQ(log.back().report, kIdle);
    EXPECT_EQ(device.queuedAnswers(), 1u);
}

TEST(HidLink, ReportOperations) {
    EmulatedHidBus bus;
    EmulatedHidDevice& device = bus.addDevice("USB Kal0", 0x04D9, 0xE002, std::make_shared<EchoProgram>());
    LinkUnderTest t(bus, {0});
    std::array<std::uint8_t, 9> buffer{};
    EXPECT_EQ(t.link.writeReport(Report(1)), 0) << "nothing open yet";
    EXPECT_EQ(t.link.readReport(buffer, 100), 0);
    t.settle();
    EXPECT_EQ(t.link.readLength(), 9);
    EXPECT_EQ(t.link.writeLength(), 9);

    // Short data goes out padded to a whole report.
    const std::array<std::uint8_t, 3> shortReport = {0, 0x30, 0x31};
    EXPECT_EQ(t.link.writeReport(shortReport), 9);
    EXPECT_EQ(device.written().back(), (HidReport{0, 0x30, 0x31, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(t.link.lastTimeout(), 300);
    // A small buffer takes what fits, and nothing more.
    std::array<std::uint8_t, 6> small{};
    EXPECT_EQ(t.link.readReport(std::span(small).first(4), 100), 4);
    EXPECT_EQ(small, (std::array<std::uint8_t, 6>{0, 0x31, 0x31, 0, 0, 0}));
    // A read that times out gives 0 and leaves nothing behind to steal a later answer.
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(t.link.readReport(buffer, 50), 0);
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(t.link.lastTimeout(), 50);
    EXPECT_EQ(t.link.writeReport(Report(0x40)), 9);
    EXPECT_EQ(t.link.readReport(buffer, 100), 9);
    EXPECT_EQ(buffer[1], 0x41);
}

// The transfer thread reads and writes while the main thread re-detects and
// replaces the device: operations give whole reports or 0, the device is never
// closed under a running operation, and exchanges work again after each replug.
TEST(HidLink, RedetectionWhileAnotherThreadReadsAndWrites) {
    EmulatedHidBus bus;
    EmulatedHidDevice& device = bus.addDevice("USB Kal0", 0x04D9, 0xE002, std::make_shared<EchoProgram>());
    testsupport::HidOverlapWatch watch(bus);
    LinkUnderTest t(watch, {0});
    t.settle();
    ASSERT_TRUE(t.link.isOpen());

    std::atomic<bool> stop = false;
    std::atomic<int> exchanges = 0;
    std::atomic<int> badResults = 0;
    std::thread transfer([&] {
        std::array<std::uint8_t, 9> buffer{};
        for (std::uint8_t n = 0; !stop; n = static_cast<std::uint8_t>(n + 2)) {
            const int written = t.link.writeReport(Report(n));
            const int read = t.link.readReport(buffer, 20);
            if ((written != 0 && written != 9) || (read != 0 && read != 9) ||
                (read == 9 && buffer[1] % 2 != 1))
                ++badResults;
            if (written == 9 && read == 9)
                ++exchanges;
        }
    });
    for (int round = 0; round < 15; ++round) {
        bus.unplug(device);
        t.settle();
        bus.plug(device);
        t.settle();
        testsupport::ServeEventsUntil([] { return false; }, 5ms);
    }
    const int before = exchanges;
    testsupport::ServeEventsUntil([&] { return exchanges > before + 3; }, 5s);
    stop = true;
    transfer.join();
    EXPECT_EQ(badResults, 0);
    EXPECT_EQ(watch.closedDuringOperation, 0);
    EXPECT_GT(exchanges, before) << "exchanges go on after the last replug";
    EXPECT_EQ(t.changes.size(), 31u);
    EXPECT_TRUE(t.changes.back());
}

// A device that stops taking reports: a write stays in the device until it is
// let go (or for at most three seconds).
class StallingProgram final : public platform::DeviceProgram {
public:
    std::atomic<bool> entered = false;
    void letGo() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        wake_.notify_all();
    }
    void onReport(EmulatedHidDevice&, const HidReport&) override {
        entered = true;
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, 3s, [this] { return released_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool released_ = false;
};

// The transfer thread's write hangs in a stalled device while the main thread
// detects again: the re-detection does not wait for it, and the stalled device
// is closed only once the write has come back.
TEST(HidLink, RedetectionNeverWaitsForAStalledReportOperation) {
    EmulatedHidBus bus;
    auto stalling = std::make_shared<StallingProgram>();
    bus.addDevice("USB Kal0", 0x04D9, 0xE002, stalling);
    testsupport::HidOverlapWatch watch(bus);
    LinkUnderTest t(watch, {0});
    t.settle();
    ASSERT_TRUE(t.link.isOpen());

    std::thread transfer([&] { t.link.writeReport(Report(1)); });
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return stalling->entered.load(); }, 2s));
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(t.link.reopen());
    EXPECT_LT(clock.elapsed(), 1000) << "the main thread waited for the stalled write";
    stalling->letGo();
    transfer.join();
    EXPECT_EQ(watch.closedDuringOperation, 0);
    EXPECT_TRUE(t.link.isOpen());
}

// A change handler that runs the event loop (as a message box does) while more
// device changes arrive is not entered again; the change that arrived meanwhile
// is checked once it has returned.
TEST(HidLink, ChangesDuringAChangeHandlerDoNotReenterIt) {
    EmulatedHidBus bus;
    EmulatedHidDevice& device = bus.addDevice("USB Kal0");
    LinkUnderTest t(bus, {0});
    int depth = 0;
    int deepest = 0;
    std::vector<bool> calls;
    t.link.setOnChange([&](bool connected) {
        calls.push_back(connected);
        deepest = std::max(deepest, ++depth);
        if (calls.size() == 1) {
            bus.unplug(device);
            QCoreApplication::processEvents();
            EXPECT_EQ(calls.size(), 1u);
        }
        --depth;
    });
    t.settle();
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
    EXPECT_FALSE(t.link.isOpen());
}

// A link with one device open and its listener running.
class ListeningLink : public ::testing::Test {
protected:
    void SetUp() override {
        t.settle();
        t.link.setListening(true);
    }
    EmulatedHidBus bus;
    EmulatedHidDevice& device = bus.addDevice("USB Kal0");
    LinkUnderTest t{bus, {0}};
};

// The listener has a report and waits for the main thread to handle it, while the
// main thread stops the listener: the stop serves the hand-over and ends.
TEST_F(ListeningLink, StopWhileTheListenerWaitsForTheMainThread) {
    device.answer(Report(0x02));
    // The main thread handles no events here, so the listener, once it took the
    // report, is blocked in its hand-over.
    const auto taken = [&] { return Count(device.log(), HidEvent::HostRead, Report(0x02)) == 1; };
    for (int i = 0; i < 500 && !taken(); ++i)
        std::this_thread::sleep_for(2ms);
    ASSERT_TRUE(taken());
    std::this_thread::sleep_for(20ms);
    {
        testsupport::HangGuard guard(10s, "stopping a listener that waits for the main thread");
        t.link.setListening(false);
    }
    EXPECT_FALSE(t.link.listenerRunning());
    EXPECT_EQ(t.link.reports.size(), 1u) << "the waiting hand-over was served";
}

// A report handler may switch listening off (learning ends with this report):
// the listener it runs on ends after the handler returns.
TEST_F(ListeningLink, ReportHandlerMayStopItsOwnListener) {
    t.link.onReport = [&] { t.link.setListening(false); };
    device.answer(Report(0x02));
    {
        testsupport::HangGuard guard(10s, "a listener stopped from its own report handler");
        ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return !t.link.reports.empty(); }));
        t.settle();
    }
    EXPECT_FALSE(t.link.listening());
    EXPECT_FALSE(t.link.listenerRunning());
    device.answer(Report(0x02));
    testsupport::ServeEventsUntil([] { return false; }, 100ms);
    EXPECT_EQ(t.link.reports.size(), 1u);
}
