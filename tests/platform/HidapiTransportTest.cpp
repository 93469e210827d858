/*
 * Tests the hidapi-based HidTransport through FakeLayer, a scripted HidapiLayer given to
 * MakeHidapiTransport in place of the real library. The fake answers from its fields and records
 * what the transport asks of it: read lengths, written reports, the count of open handles and
 * write calls. Each test therefore checks how the transport turns enumeration, report numbering,
 * reads and writes into layer calls. One smoke test runs against a virtual uhid device when the
 * machine allows it, and the last checks which transport HidTransportInUse returns with and
 * without a ScopedHidBus.
 */
#include "platform/HidapiTransport.h"

#include "platform/EmulatedHidBus.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/input.h>
#include <linux/uhid.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <thread>

using namespace platform;

namespace {

// hidraw as hidapi passes it on: reads deliver what the device sent, without the
// report number when the device does not number its reports.
class FakeLayer final : public HidapiLayer {
public:
    std::vector<Found> devices;
    // Looked up with operator[], so a path with no entry yields an empty descriptor; instances
    // works the same way and yields an empty id.
    std::map<std::string, std::vector<std::uint8_t>> descriptors;
    std::map<std::string, std::string> instances;
    // Each read takes the oldest report; when none is left, reads return readResult.
    std::deque<std::vector<std::uint8_t>> incoming;
    int readResult = 0; // used when nothing is incoming: 0 time-out, -1 error
    // The buffer length of every read, which shows how much the transport asked of hidraw.
    std::vector<std::size_t> readLengths;
    std::vector<std::vector<std::uint8_t>> writes;
    // Returned by every write; 9 is the full length of the 9-byte reports the tests write.
    int writeResult = 9;
    // How long the device holds each write before taking it.
    std::chrono::milliseconds writeStall{0};
    // Atomic because the transport may call write and close on a thread of its own, as the
    // held-write test shows.
    std::atomic<int> writeCalls = 0;
    // open raises it and close lowers it, so 0 means every handle is closed.
    std::atomic<int> open_ = 0;

    std::vector<Found> enumerate() override { return devices; }
    std::set<std::string> denied; // paths the user may not open
    void* open(const std::string& path) override {
        if (denied.count(path))
            return nullptr;
        ++open_;
        // The layer itself serves as the handle; the fake ignores handles, so any non-null value
        // works.
        return this;
    }
    bool accessDenied(const std::string& path) override { return denied.count(path) > 0; }
    void close(void*) override { --open_; }
    int write(void*, const std::uint8_t* data, std::size_t length) override {
        ++writeCalls;
        std::this_thread::sleep_for(writeStall);
        writes.emplace_back(data, data + length);
        return writeResult;
    }
    int readTimeout(void*, std::uint8_t* buffer, std::size_t length, int) override {
        readLengths.push_back(length);
        if (incoming.empty())
            return readResult;
        const auto report = incoming.front();
        incoming.pop_front();
        // A report longer than the buffer is cut to the buffer's length; the time-out argument is
        // ignored.
        const std::size_t n = std::min(length, report.size());
        std::memcpy(buffer, report.data(), n);
        return static_cast<int>(n);
    }
    std::string instanceId(const std::string& path) override { return instances[path]; }
    std::vector<std::uint8_t> reportDescriptor(const std::string& path) override { return descriptors[path]; }
    // No change notifications are ever given.
    std::shared_ptr<void> watch(std::function<void()>) override { return nullptr; }
};

// Vendor-defined 8-byte input and output reports, optionally numbered 2.
std::vector<std::uint8_t> VendorDescriptor(bool numbered) {
    std::vector<std::uint8_t> d = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01};
    // The only difference between the two forms is the two bytes inserted here.
    if (numbered)
        d.insert(d.end(), {0x85, 0x02});
    d.insert(d.end(), {0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x08, 0x09, 0x01, 0x81, 0x02, 0x09,
                       0x01, 0x91, 0x02, 0xC0});
    return d;
}

} // namespace

// As the expectations show, a report-number item counts only where an item starts, not inside
// another item's data or a long item. A descriptor cut off part way ends the scan with false, as
// does an empty one.
TEST(HidapiTransport, ReportIdsFoundInDescriptors) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> descriptor;
        bool numbered;
    };
    const std::vector<Case> cases = {
        {"empty", {}, false},
        {"unnumbered", VendorDescriptor(false), false},
        {"numbered", VendorDescriptor(true), true},
        {"report id with a two-byte value", {0x06, 0x00, 0xFF, 0x86, 0x01, 0x00}, true},
        {"0x85 as data of another item", {0x26, 0x85, 0x00, 0xC0}, false},
        {"0x85 inside a long item", {0xFE, 0x02, 0x10, 0x85, 0x01, 0xC0}, false},
        {"cut off inside a long item", {0xC0, 0xFE}, false},
        {"cut off inside an item's data", {0x27, 0x85}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DescriptorUsesReportIds(c.descriptor), c.numbered) << c.name;
}

// Product strings keep their spaces, and the wide character comes through as the same code point.
// An instance id from the layer is used as given; an empty one is replaced by the path. The first
// device reports 9-byte reports each way although its layer gives it an empty descriptor.
TEST(HidapiTransport, EnumerationTakesStringsIdsAndNumbering) {
    auto layer = std::make_unique<FakeLayer>();
    layer->devices = {{"/dev/hidraw0", 0x04D9, 0xE002, L" USB Kal3 "}, {"/dev/hidraw1", 1, 2, L"\x4E2D"}};
    layer->instances["/dev/hidraw0"] = "usb:1-1.2:1.0";
    layer->descriptors["/dev/hidraw1"] = VendorDescriptor(true);
    auto transport = MakeHidapiTransport(std::move(layer));

    const auto devices = transport->enumerate();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].productString, " USB Kal3 ");
    EXPECT_EQ(devices[0].instanceId, "usb:1-1.2:1.0");
    EXPECT_EQ(devices[0].vendorId, 0x04D9);
    EXPECT_EQ(devices[0].productId, 0xE002);
    EXPECT_FALSE(devices[0].numberedReports);
    EXPECT_EQ(devices[0].inputReportLength, 9);
    EXPECT_EQ(devices[0].outputReportLength, 9);
    EXPECT_EQ(devices[1].productString, QString(QChar(0x4E2D)));
    EXPECT_EQ(devices[1].instanceId, "/dev/hidraw1") << "no port known: the path stands in";
    EXPECT_TRUE(devices[1].numberedReports);
}

// A denied device is still listed; open fails, and accessDenied tells that failure apart.
TEST(HidapiTransport, DeviceTheUserMayNotOpenIsToldApart) {
    auto layer = std::make_unique<FakeLayer>();
    layer->devices = {{"/dev/hidraw0", 0x04D9, 0xE002, L"USB Kal3"},
                      {"/dev/hidraw1", 0x04D9, 0xE002, L"USB Kal5"}};
    layer->denied = {"/dev/hidraw1"};
    auto transport = MakeHidapiTransport(std::move(layer));
    const auto devices = transport->enumerate();
    ASSERT_EQ(devices.size(), 2u) << "a device the user may not open is still listed";
    EXPECT_TRUE(transport->open(devices[0]));
    EXPECT_FALSE(transport->accessDenied(devices[0]));
    EXPECT_FALSE(transport->open(devices[1]));
    EXPECT_TRUE(transport->accessDenied(devices[1]));
}

// hidraw drops the report number of unnumbered devices; reads put it back, and
// never store more than the caller's buffer holds.
TEST(HidapiTransport, ReadsReturnTheReportNumberFirst) {
    struct Case {
        const char* name;
        bool numbered;
        std::vector<std::uint8_t> fromHidraw; // empty: nothing arrives
        int errorResult;
        std::size_t capacity;
        std::vector<std::uint8_t> expect;
        std::size_t expectAsked; // bytes asked of hidraw
    };
    const std::vector<std::uint8_t> payload = {1, 2, 3, 4, 5, 6, 7, 8};
    // With capacity 9, an unnumbered device is asked for 8 bytes and gets a 0 put first, while a
    // numbered one is asked for all 9. A buffer of 4 still asks hidraw for 8 and keeps only the
    // first 4, and a 2-byte report gives 3 bytes. A time-out or error stores nothing.
    const std::vector<Case> cases = {
        {"unnumbered", false, payload, 0, 9, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 8},
        {"numbered", true, {2, 1, 2, 3, 4, 5, 6, 7, 8}, 0, 9, {2, 1, 2, 3, 4, 5, 6, 7, 8}, 9},
        {"short buffer", false, payload, 0, 4, {0, 1, 2, 3}, 8},
        {"short report", false, {9, 8}, 0, 9, {0, 9, 8}, 8},
        {"time-out", false, {}, 0, 9, {}, 8},
        {"error", false, {}, -1, 9, {}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto layer = std::make_unique<FakeLayer>();
        FakeLayer& fake = *layer;
        fake.devices = {{"/dev/hidraw0", 0x04D9, 0xE002, L"USB Kal0"}};
        fake.descriptors["/dev/hidraw0"] = VendorDescriptor(c.numbered);
        if (!c.fromHidraw.empty())
            fake.incoming.push_back(c.fromHidraw);
        fake.readResult = c.errorResult;
        auto transport = MakeHidapiTransport(std::move(layer));
        auto device = transport->open(transport->enumerate().at(0));
        ASSERT_TRUE(device);

        std::array<std::uint8_t, 16> buffer;
        // Any byte still 0xEE past the expected ones shows nothing was written beyond them.
        buffer.fill(0xEE);
        const int got = device->read(buffer.data(), c.capacity, 60);
        // max keeps a negative result from making the range run backwards; it compares as empty.
        EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + std::max(got, 0)), c.expect);
        EXPECT_TRUE(
            std::all_of(buffer.begin() + c.expect.size(), buffer.end(), [](auto b) { return b == 0xEE; }));
        // Exactly one layer read per call: the transport does not retry a time-out or error.
        ASSERT_EQ(fake.readLengths.size(), 1u);
        EXPECT_EQ(fake.readLengths[0], c.expectAsked);
    }
}

TEST(HidapiTransport, WritesGoOutAsGivenAndFailuresGiveZero) {
    auto layer = std::make_unique<FakeLayer>();
    FakeLayer& fake = *layer;
    fake.devices = {{"/dev/hidraw0", 0x04D9, 0xE002, L"USB Kal0"}};
    auto transport = MakeHidapiTransport(std::move(layer));
    {
        auto device = transport->open(transport->enumerate().at(0));
        ASSERT_TRUE(device);
        EXPECT_EQ(fake.open_, 1);
        const std::vector<std::uint8_t> idle = {0x00, 0xAA, 0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        // The report goes out unchanged, its first byte included, and the layer's count is
        // returned.
        EXPECT_EQ(device->write(idle.data(), idle.size(), 300), 9);
        ASSERT_EQ(fake.writes.size(), 1u);
        EXPECT_EQ(fake.writes[0], idle);
        fake.writeResult = -1;
        // A layer failure of -1 comes back as 0.
        EXPECT_EQ(device->write(idle.data(), idle.size(), 300), 0);
    }
    EXPECT_EQ(fake.open_, 0) << "the device is closed with its handle";
}

// A device that holds a write far beyond its limit (the kernel would wait for
// seconds) costs the caller no more than the limit, and closing it costs nothing.
TEST(HidapiTransport, WritesTheDeviceHoldsEndAtTheirLimit) {
    using namespace std::chrono_literals;
    auto layer = std::make_unique<FakeLayer>();
    FakeLayer& fake = *layer;
    fake.devices = {{"/dev/hidraw0", 0x04D9, 0xE002, L"USB Kal0"}};
    // 700 ms is far beyond both the 50 and the 300 limits used below.
    fake.writeStall = 700ms;
    auto transport = MakeHidapiTransport(std::move(layer));
    auto device = transport->open(transport->enumerate().at(0));
    ASSERT_TRUE(device);
    const std::vector<std::uint8_t> report(9, 0);
    const auto took = [](const std::function<void()>& call) {
        const auto start = std::chrono::steady_clock::now();
        call();
        return std::chrono::steady_clock::now() - start;
    };

    // The write gives up at its 50 limit and returns 0 while the layer is still sleeping in it.
    EXPECT_LT(took([&] { EXPECT_EQ(device->write(report.data(), report.size(), 50), 0); }), 500ms);
    // Until the device has taken that report, writes fail at once and go nowhere.
    EXPECT_LT(took([&] { EXPECT_EQ(device->write(report.data(), report.size(), 300), 0); }), 500ms);
    // Only the first write reached the layer.
    EXPECT_EQ(fake.writeCalls, 1);
    // Closing does not wait for the held write; the handle closes once it is back.
    EXPECT_LT(took([&] { device.reset(); }), 500ms);
    // The held write still has the handle, so it is not yet closed.
    EXPECT_EQ(fake.open_, 1);
    // Waits up to 5 s for the held write to return and the handle to close.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (fake.open_ != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(fake.open_, 0);

    // A device that takes its reports in time writes as before.
    fake.writeStall = 0ms;
    // A new handle after the stall writes normally and returns the full 9.
    device = transport->open(transport->enumerate().at(0));
    EXPECT_EQ(device->write(report.data(), report.size(), 300), 9);
}

// Over a virtual device made with uhid, where this machine lets us make one.
TEST(HidapiTransport, VirtualDeviceSmoke) {
    const int uhid = ::open("/dev/uhid", O_RDWR | O_CLOEXEC);
    // Skipped where this process may not open /dev/uhid.
    if (uhid < 0)
        GTEST_SKIP() << "/dev/uhid cannot be opened here";
    // The process id in the name lets the search below find this run's device only.
    const QString name = QStringLiteral("USB Kal3 smoke %1").arg(getpid());
    uhid_event create{};
    create.type = UHID_CREATE2;
    // Copying at most size minus 1 bytes into the zeroed event keeps the name null-terminated.
    std::strncpy(reinterpret_cast<char*>(create.u.create2.name), name.toUtf8().constData(),
                 sizeof create.u.create2.name - 1);
    const auto descriptor = VendorDescriptor(false);
    std::memcpy(create.u.create2.rd_data, descriptor.data(), descriptor.size());
    create.u.create2.rd_size = static_cast<__u16>(descriptor.size());
    create.u.create2.bus = BUS_BLUETOOTH; // hidapi takes the name as the product string
    create.u.create2.vendor = 0x04D9;
    create.u.create2.product = 0xE002;
    ASSERT_EQ(::write(uhid, &create, sizeof create), static_cast<ssize_t>(sizeof create));

    auto transport = MakeHidapiTransport();
    std::optional<HidDeviceInfo> found;
    const QDeadlineTimer deadline(3000);
    // The new device may not be listed at once, so enumeration is retried every 50 ms for up to
    // 3000 ms.
    while (!found && !deadline.hasExpired()) {
        for (const HidDeviceInfo& info : transport->enumerate())
            if (info.productString == name)
                found = info;
        if (!found)
            QThread::msleep(50);
    }
    // Skipped only when no hidraw nodes exist at all; otherwise a device that is not found fails
    // the test.
    if (!found &&
        QDir(QStringLiteral("/dev")).entryList({QStringLiteral("hidraw*")}, QDir::System).isEmpty()) {
        ::close(uhid);
        GTEST_SKIP() << "no hidraw device nodes appear here";
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(found->vendorId, 0x04D9);
    EXPECT_FALSE(found->numberedReports);
    auto device = transport->open(*found);
    ASSERT_TRUE(device);

    const std::vector<std::uint8_t> report = {0, 0xAA, 0xF0, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(device->write(report.data(), report.size(), 300), 9);
    bool sawOutput = false;
    // Up to 20 polls of 100 ms for the device to receive the output report.
    for (int i = 0; i < 20 && !sawOutput; ++i) {
        pollfd fd{uhid, POLLIN, 0};
        if (poll(&fd, 1, 100) <= 0)
            continue;
        uhid_event event{};
        if (::read(uhid, &event, sizeof event) <= 0)
            break;
        // Only the last 8 bytes are compared with the report minus its first byte, so the check
        // holds whether or not the report number reaches the device.
        sawOutput = event.type == UHID_OUTPUT && event.u.output.size >= 8 &&
                    std::memcmp(event.u.output.data + event.u.output.size - 8, report.data() + 1, 8) == 0;
    }
    EXPECT_TRUE(sawOutput);

    uhid_event input{};
    input.type = UHID_INPUT2;
    const std::array<std::uint8_t, 8> payload = {0xAA, 0xF0, 0x00, 9, 8, 7, 6, 5};
    std::memcpy(input.u.input2.data, payload.data(), payload.size());
    input.u.input2.size = payload.size();
    ASSERT_EQ(::write(uhid, &input, sizeof input), static_cast<ssize_t>(sizeof input));
    std::array<std::uint8_t, 9> buffer{};
    // The unnumbered device's 8 bytes come back as 9, with a 0 report number first.
    ASSERT_EQ(device->read(buffer.data(), buffer.size(), 1000), 9);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), buffer.begin() + 1));

    // The handle is closed before the virtual device is destroyed.
    device.reset();
    uhid_event destroy{};
    destroy.type = UHID_DESTROY;
    // The result is not checked; closing uhid below ends the device anyway.
    [[maybe_unused]] const auto destroyed = ::write(uhid, &destroy, sizeof destroy);
    ::close(uhid);
}

// By default the system transport is in use, not an EmulatedHidBus. A ScopedHidBus puts its bus in
// use for its scope, and the earlier transport returns when it ends.
TEST(HidapiTransport, SystemDevicesUnlessABusIsInstalled) {
    HidTransport* system = &HidTransportInUse();
    EXPECT_EQ(dynamic_cast<EmulatedHidBus*>(system), nullptr);
    {
        ScopedHidBus bus;
        EXPECT_EQ(&HidTransportInUse(), &bus.bus());
    }
    EXPECT_EQ(&HidTransportInUse(), system);
}
