/*
 * Tests MultiHidLink against an emulated HID bus. The tests cover which devices become slots, how
 * a slot outlives an unplug and replug, when partial and full rescans may add slots, how slot
 * numbers outside the range behave, when the change callback fires, and that reports reach each
 * slot's own device even from several threads. Each test builds an EmulatedHidBus and wraps it in
 * LinkUnderTest, which consumes the construction-time rescan and then sets the product names and
 * the enabled bitset. Plug and unplug notifications arrive through the Qt event queue, so tests
 * call settle() after each bus change before they look at the slots. OpenCounter and
 * HidOverlapWatch sit between the link and the bus as transports and observe the calls that pass
 * through them.
 */
#include "batch/MultiHidLink.h"

#include "platform/EmulatedHidBus.h"
#include "support/DevicePrograms.h"
#include "support/EventLoop.h"
#include "support/HidOverlapWatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <map>
#include <random>
#include <thread>

using namespace platform;
using batch::MultiHidLink;
using namespace std::chrono_literals;
using testsupport::EchoProgram;

namespace {

// A device's nameIndex is its position in this table, so "USB Kal9", which has no entry here, can
// never be listed.
const std::vector<QString> kProducts = {"USB Kal0", "USB Kal1", "USB Kal2", "USB Kal3", "USB Kal4",
                                        "USB Kal5", "USB Kal6", "USB Kal7", "USB Kal8"};

// Passes everything on to the bus and counts the devices opened, by instance id.
class OpenCounter final : public HidTransport {
public:
    // Holds only a reference, so the wrapped transport must outlive the counter.
    explicit OpenCounter(HidTransport& inner) : inner_(inner) {}
    // Number of open calls per instance id; a missing key means the device was never opened.
    std::map<std::string, int> opened;

    std::vector<HidDeviceInfo> enumerate() override { return inner_.enumerate(); }
    std::unique_ptr<HidDevice> open(const HidDeviceInfo& info) override {
        // Counted before forwarding, so an open that fails is still counted.
        ++opened[info.instanceId];
        return inner_.open(info);
    }
    std::unique_ptr<HidChangeNotifier::Subscription>
    watchChanges(HidChangeNotifier::Handler handler) override {
        return inner_.watchChanges(std::move(handler));
    }

private:
    HidTransport& inner_;
};

// A link with the product table, kind-1 products enabled, its changes counted.
struct LinkUnderTest {
    // Each index in `enabled` sets one bit; an index at or above kProductSlots makes
    // std::bitset::set throw std::out_of_range.
    explicit LinkUnderTest(HidTransport& transport, std::initializer_list<int> enabled = {3, 5, 6, 8})
        : link(transport) {
        // Every change notified in these tests must pass false; each call raises `changes`, and
        // tests compare that running total.
        link.setOnChange([this](bool connected) {
            EXPECT_FALSE(connected);
            ++changes;
        });
        // The first rescan, queued at construction, runs with no product enabled
        // and finds nothing, as in the program before the image arrives.
        settle();
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(link.slotCount(), 0);
        // Reset here so that tests count only the changes that happen after setup.
        changes = 0;
        std::bitset<MultiHidLink::kProductSlots> set;
        for (int i : enabled)
            set.set(static_cast<std::size_t>(i));
        link.setProductNames(kProducts);
        link.setEnabledProducts(set);
    }
    // Three passes, so that events posted while earlier events are handled also get to run.
    void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // "-" marks a slot without a present device, so one vector comparison checks the whole slot
    // layout.
    std::vector<std::string> instances() const {
        std::vector<std::string> ids;
        for (const batch::DeviceSlot& slot : link.deviceSlots())
            ids.push_back(slot.present ? slot.instanceId : "-");
        return ids;
    }
    MultiHidLink link;
    int changes = 0;
};

// Nine bytes: a leading 0x00, the caller's byte, then fixed filler. EchoProgram answers with the
// second byte plus one (0x40 comes back as 0x41).
HidReport Report(std::uint8_t first) {
    return {0x00, first, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
}

// The emulated bus numbers ports from 1 in the order devices are added. In the first test, the
// devices at positions 0, 1 and 6 get Port(1), Port(2) and Port(7).
std::string Port(int n) {
    return "emulated-port-" + std::to_string(n);
}

// Only devices with vendor 0x04D9, product 0xE002 and an enabled name become slots. " usb kal5\t"
// still matches index 5, so case and surrounding whitespace are ignored. Kal4 is not enabled and
// Kal9 has no table entry.
TEST(MultiHidLink, ListsEnabledDevicesOfTheBatchVendorAndProductOnly) {
    struct Device {
        const char* product;
        std::uint16_t vendor;
        std::uint16_t productId;
        int nameIndex; // -1: not listed
    };
    const Device devices[] = {
        {"USB Kal3", 0x04D9, 0xE002, 3},  {" usb kal5\t", 0x04D9, 0xE002, 5},
        {"USB Kal3", 0x04D8, 0xE002, -1}, {"USB Kal3", 0x04D9, 0xE003, -1},
        {"USB Kal4", 0x04D9, 0xE002, -1}, {"USB Kal9", 0x04D9, 0xE002, -1},
        {"USB Kal8", 0x04D9, 0xE002, 8},
    };
    EmulatedHidBus bus;
    for (const Device& d : devices)
        bus.addDevice(d.product, d.vendor, d.productId);
    OpenCounter counter(bus);
    LinkUnderTest t(counter);
    t.link.rescan(true);

    std::vector<int> listed;
    for (const batch::DeviceSlot& slot : t.link.deviceSlots())
        listed.push_back(slot.nameIndex);
    EXPECT_EQ(listed, (std::vector<int>{3, 5, 8}));
    EXPECT_EQ(t.instances(), (std::vector<std::string>{Port(1), Port(2), Port(7)}));
    // Ports 3 to 6 are the four devices that were not listed; the link must not open them even to
    // inspect them.
    for (int port : {3, 4, 5, 6})
        EXPECT_EQ(counter.opened.count(Port(port)), 0u) << "never opened: port " << port;
    // Both report lengths come out as 9, the size of the bus's HidReport.
    EXPECT_EQ(t.link.deviceSlots()[0].inputLength, 9);
    EXPECT_EQ(t.link.deviceSlots()[0].outputLength, 9);
}

// Four devices in slots 0 to 3; the device of slot 2 is unplugged and plugged in
// again at the same port.
TEST(MultiHidLink, AReturningDeviceGetsItsSlotBack) {
    EmulatedHidBus bus;
    std::vector<EmulatedHidDevice*> devices;
    for (const char* product : {"USB Kal3", "USB Kal5", "USB Kal6", "USB Kal8"})
        devices.push_back(&bus.addDevice(product, 0x04D9, 0xE002, std::make_shared<EchoProgram>()));
    LinkUnderTest t(bus);
    // The first full rescan finds four devices and reports one change.
    t.link.rescan(true);
    EXPECT_EQ(t.changes, 1);
    const std::vector<std::string> all = {Port(1), Port(2), Port(3), Port(4)};
    ASSERT_EQ(t.instances(), all);

    bus.unplug(*devices[2]);
    t.settle();
    EXPECT_EQ(t.instances(), (std::vector<std::string>{Port(1), Port(2), "-", Port(4)}));
    // The absent slot keeps its instance id, which lets the same port claim it again.
    EXPECT_EQ(t.link.deviceSlots()[2].instanceId, Port(3)) << "kept while the device is gone";
    EXPECT_FALSE(t.link.isPresent(2));
    // The unplug notification triggers a rescan that counts as a change.
    EXPECT_EQ(t.changes, 2);

    bus.plug(*devices[2]);
    t.settle();
    EXPECT_EQ(t.instances(), all);
    // Slot 2 again holds the Kal6 device, name index 6.
    EXPECT_EQ(t.link.nameIndex(2), 6);
    EXPECT_EQ(t.changes, 3);

    // The returning device is reached on its new connection, the others on theirs.
    std::array<std::uint8_t, 9> buffer{};
    for (int slot = 0; slot < 4; ++slot) {
        // Slot n writes 0x10*n and expects 0x10*n+1 back. Each device must record exactly one
        // written report, so no write went to another slot's device.
        ASSERT_EQ(t.link.writeReport(slot, Report(static_cast<std::uint8_t>(0x10 * slot))), 9);
        ASSERT_EQ(t.link.readReport(slot, buffer, 200), 9) << slot;
        EXPECT_EQ(buffer[1], 0x10 * slot + 1);
        EXPECT_EQ(devices[static_cast<std::size_t>(slot)]->written().size(), 1u);
    }
}

// Eight devices, alternating Kal3 and Kal5, fill eight slots before slot 3 is emptied.
TEST(MultiHidLink, PartialRescansAddNoNinthSlot) {
    EmulatedHidBus bus;
    std::vector<EmulatedHidDevice*> devices;
    for (int i = 0; i < 8; ++i)
        devices.push_back(&bus.addDevice(i % 2 ? "USB Kal5" : "USB Kal3"));
    LinkUnderTest t(bus);
    t.link.rescan(true);
    ASSERT_EQ(t.link.slotCount(), 8);
    bus.unplug(*devices[3]);
    t.settle();

    // The partial rescan caused by this arrival neither appends a ninth slot nor hands the
    // reserved slot 3 to the newcomer.
    EmulatedHidDevice& ninth = bus.addDevice("USB Kal6");
    t.settle();
    EXPECT_EQ(t.link.slotCount(), 8);
    for (const batch::DeviceSlot& slot : t.link.deviceSlots())
        EXPECT_NE(slot.instanceId, ninth.info().instanceId);
    EXPECT_FALSE(t.link.isPresent(8));
    EXPECT_FALSE(t.link.isPresent(3)) << "the empty slot is kept for its own device";

    // A full rescan numbers every present device anew, nine of them here.
    bus.plug(*devices[3]);
    // Device 3 is plugged back in before this full rescan, so nine devices are present and the
    // newcomer lands in slot 8 with name index 6.
    t.link.rescan(true);
    EXPECT_EQ(t.link.slotCount(), 9);
    EXPECT_TRUE(t.link.isPresent(8));
    EXPECT_EQ(t.link.nameIndex(8), 6);
}

TEST(MultiHidLink, SlotsThatDoNotExist) {
    EmulatedHidBus bus;
    for (int i = 0; i < 8; ++i)
        bus.addDevice("USB Kal3", 0x04D9, 0xE002, std::make_shared<EchoProgram>());
    LinkUnderTest t(bus);
    t.link.rescan(true);
    ASSERT_EQ(t.link.slotCount(), 8);
    std::array<std::uint8_t, 9> buffer{};
    // -1, 8 and 100 all lie outside the eight slots 0..7.
    for (int slot : {-1, 8, 100}) {
        EXPECT_FALSE(t.link.isPresent(slot)) << slot;
        EXPECT_EQ(t.link.nameIndex(slot), 0) << slot;
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(t.link.writeReport(slot, Report(1)), 0);
        // The 1000 ms timeout must not be waited out; the clock check below allows under 500 ms
        // for all three calls.
        EXPECT_EQ(t.link.readReport(slot, buffer, 1000), 0);
        t.link.cancelPending(slot);
        EXPECT_LT(clock.elapsed(), 500) << "no wait for a slot without a device";
    }
    EXPECT_TRUE(t.link.isPresent(7));
    // Slot 7 is unaffected: it is present and holds a Kal3 device.
    EXPECT_EQ(t.link.nameIndex(7), 3);
}

TEST(MultiHidLink, ChangesAreReportedOncePerRescanThatChangedSomething) {
    EmulatedHidBus bus;
    EmulatedHidDevice& first = bus.addDevice("USB Kal3");
    EmulatedHidDevice& second = bus.addDevice("USB Kal5");
    LinkUnderTest t(bus);
    struct Step {
        const char* what;
        std::function<void()> act;
        int changes;
    };
    // The `changes` values are running totals. A full rescan counts even when the devices are the
    // same (1 to 2). Each partial rescan counts while a slot is empty (4, 5) and does not count
    // once none is (6 stays 6).
    const Step steps[] = {
        {"first rescan", [&] { t.link.rescan(false); }, 1}, // no slot yet: counted as full
        {"the same devices, no empty slot", [&] { t.link.rescan(false); }, 1},
        {"a full rescan", [&] { t.link.rescan(true); }, 2},
        {"unplugged",
         [&] {
             bus.unplug(second);
             t.settle();
         },
         3},
        {"again with an empty slot", [&] { t.link.rescan(false); }, 4},
        {"and again", [&] { t.link.rescan(false); }, 5},
        {"plugged in again",
         [&] {
             bus.plug(second);
             t.settle();
         },
         6},
        {"nothing changed", [&] { t.link.rescan(false); }, 6},
        {"a device of another vendor",
         [&] {
             // Vendor 0x04D8 is not the batch vendor, so its arrival leaves the count unchanged.
             bus.addDevice("USB Kal6", 0x04D8);
             t.settle();
         },
         6},
        {"a new device",
         [&] {
             // With no empty slot, the partial rescan appends this device as a third slot at port
             // 4, since port 3 went to the other vendor's device.
             bus.addDevice("USB Kal6");
             t.settle();
         },
         7},
        // Two notifications, two rescans: the first empties both slots, the
        // second finds them empty again.
        {"both unplugged in one go",
         [&] {
             bus.unplug(first);
             bus.unplug(second);
             t.settle();
         },
         9},
    };
    // Each step acts and then checks the running total it names.
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(t.changes, step.changes) << step.what;
    }
    // Both original slots stay as empty placeholders; only the new Kal6 device at port 4 is
    // present.
    EXPECT_EQ(t.instances(), (std::vector<std::string>{"-", "-", Port(4)}));
}

TEST(MultiHidLink, ReportsGoToTheSlotsDevice) {
    EmulatedHidBus bus;
    EmulatedHidDevice& first = bus.addDevice("USB Kal3", 0x04D9, 0xE002, std::make_shared<EchoProgram>());
    EmulatedHidDevice& second = bus.addDevice("USB Kal5");
    LinkUnderTest t(bus);
    t.link.rescan(true);
    // The two-byte report is padded with zeros to the 9-byte output length, and the padded length
    // is returned.
    EXPECT_EQ(t.link.writeReport(0, std::vector<std::uint8_t>{0x00, 0x40}), 9)
        << "padded to the report length";
    EXPECT_EQ(first.written(), (std::vector<HidReport>{{0x00, 0x40, 0, 0, 0, 0, 0, 0, 0}}));
    EXPECT_TRUE(second.written().empty());

    // Queues an answer on the second device, which has no program, for slot 1 to read.
    second.answer(Report(0x77));
    std::array<std::uint8_t, 9> buffer{};
    EXPECT_EQ(t.link.readReport(1, buffer, 200), 9);
    EXPECT_EQ(buffer[1], 0x77);
    // Slot 0's echo program answers the 0x40 it was sent with 0x41.
    EXPECT_EQ(t.link.readReport(0, buffer, 200), 9);
    EXPECT_EQ(buffer[1], 0x41);

    QElapsedTimer clock;
    clock.start();
    // Nothing is queued for slot 1 now, so the read returns 0 after about its 50 ms timeout; the
    // bounds allow 40 ms to 1 s.
    EXPECT_EQ(t.link.readReport(1, buffer, 50), 0);
    EXPECT_GE(clock.elapsed(), 40);
    EXPECT_LT(clock.elapsed(), 1000);
}

// Eight threads exchange reports with their slots while the main thread unplugs,
// plugs in and rescans: every operation gives a whole report or 0, no device is
// closed under a running operation, and every slot works again at the end.
TEST(MultiHidLink, SlotThreadsRunWhileDevicesComeAndGo) {
    EmulatedHidBus bus;
    std::vector<EmulatedHidDevice*> devices;
    for (int i = 0; i < 8; ++i)
        devices.push_back(
            &bus.addDevice(i % 2 ? "USB Kal5" : "USB Kal3", 0x04D9, 0xE002, std::make_shared<EchoProgram>()));
    // The watch sits between link and bus and counts devices closed while an operation on them is
    // running.
    testsupport::HidOverlapWatch watch(bus);
    LinkUnderTest t(watch);
    t.link.rescan(true);
    ASSERT_EQ(t.link.slotCount(), 8);

    std::atomic<bool> stop = false;
    std::atomic<int> badResults = 0;
    std::array<std::atomic<int>, 8> exchanges{};
    std::vector<std::thread> threads;
    for (int slot = 0; slot < 8; ++slot) {
        threads.emplace_back([&, slot] {
            std::array<std::uint8_t, 9> buffer{};
            // n steps by 2 and stays even when it wraps at 256, so a genuine echo answer is always
            // odd. A read whose second byte is even is counted as bad.
            for (std::uint8_t n = 0; !stop; n = static_cast<std::uint8_t>(n + 2)) {
                const int written = t.link.writeReport(slot, Report(n));
                const int read = t.link.readReport(slot, buffer, 20);
                if ((written != 0 && written != 9) || (read != 0 && read != 9) ||
                    (read == 9 && buffer[1] % 2 != 1))
                    ++badResults;
                if (written == 9 && read == 9)
                    ++exchanges[static_cast<std::size_t>(slot)];
                // After a write that failed, cancelPending is called before the next write.
                if (written == 0)
                    t.link.cancelPending(slot);
            }
        });
    }
    // A fixed seed gives the same unplug order on every run.
    std::mt19937 random(38);
    // In each of the 40 rounds, one random device is unplugged, a partial rescan runs while its
    // slot is empty, and the device comes back. The threads then get about 2 ms of served events.
    for (int round = 0; round < 40; ++round) {
        EmulatedHidDevice& device = *devices[random() % devices.size()];
        bus.unplug(device);
        t.settle();
        t.link.rescan(false);
        bus.plug(device);
        t.settle();
        // The predicate is never true, so this serves events for the whole 2 ms.
        testsupport::ServeEventsUntil([] { return false; }, 2ms);
    }
    // Exchange counts after the last replug; within 5 s every slot must exceed its count by more
    // than 3.
    std::array<int, 8> before{};
    for (std::size_t i = 0; i < 8; ++i)
        before[i] = exchanges[i];
    const bool allGoOn = testsupport::ServeEventsUntil(
        [&] {
            for (std::size_t i = 0; i < 8; ++i)
                if (exchanges[i] <= before[i] + 3)
                    return false;
            return true;
        },
        5s);
    // The threads are stopped and joined before the checks, so none of them touches the link while
    // it is inspected.
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(allGoOn) << "every slot exchanges reports after the last replug";
    EXPECT_EQ(badResults, 0);
    EXPECT_EQ(watch.closedDuringOperation, 0);
    // After all the replugs, every device sits in its original slot again.
    EXPECT_EQ(t.instances(), (std::vector<std::string>{Port(1), Port(2), Port(3), Port(4), Port(5), Port(6),
                                                       Port(7), Port(8)}));
}

} // namespace
