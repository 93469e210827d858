/*
 * Implements DeviceManager on top of HidLink. The product table supplies the link's product names
 * and its filter of enabled products. Learning-device reports are assembled into frames, decoded,
 * and handed to the learned handler, while raw packets go out split into 8-byte reports. The
 * program's single DeviceManager lives in a function-local static slot: SharedDeviceManager
 * creates it on demand, RecreateSharedDeviceManager replaces it, and ReleaseSharedDeviceManager
 * frees it.
 */
#include "device/DeviceManager.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace {

constexpr std::size_t kSliceSize = 8;

// Lets the main thread's events run once, so a window stays responsive while
// a packet goes out; nothing on another thread.
void RunPendingEvents() {
    const QCoreApplication* application = QCoreApplication::instance();
    // processEvents runs only on the application's thread; it is skipped when there is no
    // application or when called from any other thread.
    if (application && QThread::currentThread() == application->thread())
        QCoreApplication::processEvents();
}

std::unique_ptr<DeviceManager>& SharedSlot() {
    static std::unique_ptr<DeviceManager> shared;
    return shared;
}

} // namespace

std::bitset<HidLink::kProductSlots> ProductsOfKind(int kind) {
    std::bitset<HidLink::kProductSlots> products;
    // Example: kind 1 sets bits 3, 5, 6 and 8.
    for (std::size_t index = 0; index < kProductTable.size(); ++index)
        if (kProductTable[index].kind == kind)
            products.set(index);
    return products;
}

bool HeadAtAddressZero(int index) {
    // An index of -1 (nothing matched) or one past the table gives false.
    return index >= 0 && index < static_cast<int>(kProductTable.size()) &&
           kProductTable[static_cast<std::size_t>(index)].headAtZero;
}

DeviceManager::DeviceManager(platform::HidTransport& transport, DeviceTimings timings)
    : HidLink(transport, timings.link), deviceTimings_(timings) {
    std::vector<QString> names;
    // Names are passed in table order, so a name's position equals its product number.
    for (const ProductEntry& entry : kProductTable)
        names.push_back(QString::fromLatin1(entry.name));
    setProductNames(std::move(names));
}

DeviceManager::~DeviceManager() {
    // The listener hands reports to handleReport of this class: it must end
    // before this part of the object does.
    stopListening();
}

void DeviceManager::setProductFilter(int kind) {
    setEnabledProducts(ProductsOfKind(kind));
    checkDevice();
}

bool DeviceManager::isLearnerDevice() const {
    // Products 2 to 8 are exactly the table entries whose learner flag is set; an unmatched -1
    // gives false.
    return matchedIndex() >= 2 && matchedIndex() <= 8;
}

void DeviceManager::setLearnMode(bool on) {
    if (on == learnMode_)
        return;
    learnMode_ = on;
    setListening(on);
    if (on && isOpen())
        sendIdle();
}

void DeviceManager::handleReport(std::span<const std::uint8_t> report, bool& handled) {
    handled = processReport(report);
}

bool DeviceManager::processReport(std::span<const std::uint8_t> report) {
    // Byte 0 is the report number, so the acknowledgement is compared at bytes 1 to 3, and a
    // report needs at least 4 bytes to match; an acknowledgement is never fed to the frame.
    if (report.size() > kAcknowledgement.size() &&
        std::equal(kAcknowledgement.begin(), kAcknowledgement.end(), report.begin() + 1)) {
        if (learnMode_)
            sendIdle();
        return true;
    }
    // The report number is stripped before feeding; an empty report adds nothing but still lets a
    // frame complete here.
    if (!report.empty())
        frame_.feed(report.subspan(1));
    if (!frame_.complete())
        return false;
    decodeLearnedFrame();
    // Blocks the thread handling this report for afterFrameMs (500 ms by default) before sending
    // the idle report.
    std::this_thread::sleep_for(std::chrono::milliseconds(deviceTimings_.afterFrameMs));
    sendIdle();
    // Clears the frame so the next report starts a new one.
    frame_.reset();
    return true;
}

void DeviceManager::decodeLearnedFrame() {
    std::optional<LearnedSignal> signal = DecodeLearnedFrame(frame_.bytes());
    // A frame that fails to decode leaves the previous signal and calls no handler.
    if (!signal)
        return;
    signal_ = std::move(*signal);
    if (!onLearned_)
        return;
    // A handler may replace itself; the call runs on a copy.
    const LearnedHandler handler = onLearned_;
    try {
        handler(signal_.durations, signal_.carrierHz);
    } catch (...) {
        // A failing window must not take the device's report handling with it.
    }
}

int DeviceManager::readPacket(std::vector<std::uint8_t>& buffer) {
    // When nothing is read, the buffer stays 32 zero bytes.
    buffer.assign(kPacketBufferSize, 0);
    const int count = readReport(buffer, deviceTimings_.packetReadMs);
    if (count > 0)
        buffer.resize(static_cast<std::size_t>(count));
    return count;
}

bool DeviceManager::sendBytes(std::span<const std::uint8_t> data) {
    if (!isOpen())
        return false;
    cancelPending();
    // Example: 20 bytes go out as reports carrying 8, 8 and 4 bytes, the last padded with zeros,
    // and byte 0 of each report stays 0. A failed write stops the loop, but the reply is still
    // awaited.
    for (std::size_t position = 0; position < data.size(); position += kSliceSize) {
        std::array<std::uint8_t, platform::kHidReportSize> report{};
        const std::size_t count = std::min(kSliceSize, data.size() - position);
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(position), count, report.begin() + 1);
        if (writeReport(report) == 0)
            break;
        RunPendingEvents();
    }
    std::array<std::uint8_t, kPacketBufferSize> reply{};
    return readReport(reply, deviceTimings_.replyWaitMs) > 0;
}

bool DeviceManager::sendExit() {
    cancelPending();
    // Fails when the write returns less than 1.
    if (writeReport(kExitReport) < 1)
        return false;
    std::array<std::uint8_t, kPacketBufferSize> reply{};
    return readReport(reply, deviceTimings_.packetReadMs) > 0;
}

DeviceManager& SharedDeviceManager() {
    std::unique_ptr<DeviceManager>& shared = SharedSlot();
    if (!shared)
        shared = std::make_unique<DeviceManager>();
    return *shared;
}

DeviceManager& RecreateSharedDeviceManager(int kind, const DeviceTimings& timings) {
    ReleaseSharedDeviceManager();
    std::unique_ptr<DeviceManager>& shared = SharedSlot();
    // The old object is freed before this one is made, so there are never two at once.
    shared = std::make_unique<DeviceManager>(platform::HidTransportInUse(), timings);
    shared->setProductFilter(kind);
    return *shared;
}

void ReleaseSharedDeviceManager() {
    std::unique_ptr<DeviceManager>& shared = SharedSlot();
    if (!shared)
        return;
    // Clears the change handler before the object is destroyed, in the order the header states.
    shared->setOnChange({});
    shared.reset();
}
