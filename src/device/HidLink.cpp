/*
 * Finds the HID device whose trimmed product string matches an enabled product name, holds it in a
 * shared pointer that reads and writes borrow under a mutex, and reopens it when a device-change
 * message shows it came, went or changed instance. An optional listener thread reads reports,
 * passes them to handleReport through runHandleReport, and sends the idle report after a quiet
 * spell. A listener stopped from inside report handling is retired, then stopped and waited for
 * when the next window message arrives.
 */
#include "device/HidLink.h"

#include "platform/WindowMessages.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <utility>

namespace devmsg = platform::messages::devicelink;

// Strips characters up to 0x20 (spaces and control characters) from both ends: ' Remote\t' gives
// 'Remote', and an all-blank string gives an empty one.
QString TrimProductString(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= 0x20)
        ++first;
    while (last > first && text[last - 1].unicode() <= 0x20)
        --last;
    return text.mid(first, last - first);
}

namespace {

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

HidListener::HidListener(HidLink& owner) : owner_(owner) {}

HidListener::~HidListener() {
    stopAndWait();
}

void HidListener::run() {
    const HidLinkTimings& timings = owner_.timings();
    std::int64_t openSince = 0;
    while (!terminated() && owner_.isOpen()) {
        // The buffer is at least kHidReportSize bytes even when the device reports a shorter input
        // length.
        buffer_.assign(
            std::max<std::size_t>(static_cast<std::size_t>(owner_.readLength()), platform::kHidReportSize),
            0);
        if (owner_.readReport(buffer_, timings.listenReadMs) > 0) {
            const std::span<const std::uint8_t> report(buffer_.data(),
                                                       static_cast<std::size_t>(owner_.readLength()));
            synchronize([&] { owner_.runHandleReport(report, quiet_); });
            // The handler may set quiet_; while it stays false, each report restarts the idle
            // countdown. After idleAfterMs without one, the idle report goes out and quiet_ stops
            // any further idle reports.
            if (!quiet_)
                openSince = NowMs();
        }
        if (!quiet_ && NowMs() - openSince > timings.idleAfterMs) {
            owner_.sendIdle();
            quiet_ = true;
        }
        sleepFor(std::chrono::milliseconds(timings.listenPauseMs));
    }
}

HidLink::HidLink(platform::HidTransport& transport, HidLinkTimings timings)
    : transport_(transport), timings_(timings), lastTimeout_(timings.writeTimeoutMs),
      window_(std::make_unique<DeviceChangeWindow>(
          transport_, [this](platform::MessageId msg, platform::WParam wParam, platform::LParam lParam) {
              deviceChangeMessage(msg, wParam, lParam);
          })) {}

// The listener reads through this link, so it is stopped before the device is released; the window
// goes last.
HidLink::~HidLink() {
    stopListening();
    reapRetiredListeners();
    replaceDevice(nullptr);
    window_.reset();
}

// Returning a copy keeps a device that replaceDevice swaps out alive until the caller drops it.
std::shared_ptr<platform::HidDevice> HidLink::hold() const {
    std::lock_guard lock(deviceMutex_);
    return device_;
}

void HidLink::replaceDevice(std::shared_ptr<platform::HidDevice> device) {
    std::shared_ptr<platform::HidDevice> old;
    {
        std::lock_guard lock(deviceMutex_);
        old = std::exchange(device_, std::move(device));
        open_ = device_ != nullptr;
    }
    // `old` goes here, outside the lock: closing a device may take a moment.
}

bool HidLink::isEnabled(int index) const {
    return index >= 0 && index < kProductSlots && enabledProducts_.test(static_cast<std::size_t>(index));
}

HidLink::Found HidLink::findDevice() {
    deniedProduct_.clear();
    for (const platform::HidDeviceInfo& info : transport_.enumerate()) {
        const QString product = TrimProductString(info.productString);
        for (int index = 0; index < static_cast<int>(productNames_.size()); ++index) {
            if (!isEnabled(index) || product.compare(productNames_[index], Qt::CaseInsensitive) != 0)
                continue;
            // A device we cannot open for reading and writing is passed over;
            // one the user may not open is noted, so the user can be told why.
            if (auto device = transport_.open(info)) {
                matchedIndex_.store(index);
                return {std::move(device), info, index};
            }
            // Only the first denied product is kept; the break stops trying other names for a
            // device that matched but did not open.
            if (deniedProduct_.isEmpty() && transport_.accessDenied(info))
                deniedProduct_ = product;
            break;
        }
    }
    return {};
}

bool HidLink::reopen() {
    if (isOpen()) {
        stopListening();
        replaceDevice(nullptr);
    }
    Found found = findDevice();
    // With nothing found, the instance id is cleared and the report lengths come from the default
    // info.
    instanceId_ = found.device ? found.info.instanceId : std::string();
    readLength_ = found.info.inputReportLength;
    writeLength_ = found.info.outputReportLength;
    replaceDevice(std::move(found.device));
    if (isOpen() && listening_)
        startListening();
    return isOpen();
}

void HidLink::checkDevice() {
    const bool forced = changeParam_ == devmsg::kForceReopen;
    // The probe only compares: its device is released at once, and reopen searches again.
    Found probe = findDevice();
    const bool found = probe.device != nullptr;
    probe.device.reset();
    const bool changed = forced || isOpen() != found || (found && probe.info.instanceId != instanceId_);
    if (!changed)
        return;
    const bool connected = reopen();
    if (onChange_)
        onChange_(connected);
}

void HidLink::deviceChangeMessage(platform::MessageId msg, platform::WParam wParam, platform::LParam lParam) {
    reapRetiredListeners();
    // Every message reaps retired listeners first, including the empty one stopListening posts for
    // that purpose.
    if (msg != devmsg::kDeviceChange || wParam != devmsg::kDevicesChanged)
        return;
    window_->runCheck([&] {
        changeParam_ = lParam;
        checkDevice();
    });
}

int HidLink::writeReport(std::span<const std::uint8_t> report) {
    const std::shared_ptr<platform::HidDevice> device = hold();
    if (!device)
        return 0;
    lastTimeout_ = timings_.writeTimeoutMs;
    // The report is cut or zero-padded to the output length: 9 bytes against a length of 65 go out
    // with 56 zeros, and a negative length gives an empty buffer.
    std::vector<std::uint8_t> whole(static_cast<std::size_t>(std::max(writeLength_.load(), 0)), 0);
    std::copy_n(report.begin(), std::min(report.size(), whole.size()), whole.begin());
    return device->write(whole.data(), whole.size(), timings_.writeTimeoutMs);
}

int HidLink::readReport(std::span<std::uint8_t> buffer, int timeMs) {
    const std::shared_ptr<platform::HidDevice> device = hold();
    if (!device)
        return 0;
    lastTimeout_ = timeMs;
    const std::size_t length =
        std::min(buffer.size(), static_cast<std::size_t>(std::max(readLength_.load(), 0)));
    return device->read(buffer.data(), length, timeMs);
}

void HidLink::cancelPending() {
    if (const std::shared_ptr<platform::HidDevice> device = hold())
        device->cancelPending();
}

bool HidLink::sendIdle() {
    // Pending I/O on the device is cancelled before the idle report is written.
    cancelPending();
    return writeReport(kIdleReport) > 0;
}

void HidLink::setListening(bool on) {
    if (on == listening_)
        return;
    if (on)
        startListening();
    else
        stopListening();
    // listening_ is set from whether a listener now exists.
    listening_ = listener_ != nullptr;
}

void HidLink::startListening() {
    stopListening();
    listener_ = std::make_unique<HidListener>(*this);
    listener_->start();
}

void HidLink::stopListening() {
    if (!listener_)
        return;
    if (handlingReports_ > 0) {
        // Called from inside a report hand-over: the listener waits for this very
        // call to return, so it cannot be waited for here.
        listener_->terminate();
        retired_.push_back(std::move(listener_));
        platform::PostToTarget(window_->targetRef(), 0);
        return;
    }
    listener_->stopAndWait();
    listener_.reset();
}

void HidLink::reapRetiredListeners() {
    // A retired listener may be the one running the current handler, and waiting for it here would
    // never return.
    if (handlingReports_ > 0)
        return;
    for (auto& listener : retired_)
        listener->stopAndWait();
    retired_.clear();
}

void HidLink::runHandleReport(std::span<const std::uint8_t> report, bool& handled) {
    // The count goes back down even if handleReport throws, so stopListening and
    // reapRetiredListeners see it only while a handler runs.
    struct Count {
        int& count;
        explicit Count(int& c) : count(c) { ++count; }
        ~Count() { --count; }
    } inside(handlingReports_);
    handleReport(report, handled);
}

// The base handler ignores reports and leaves handled as it is.
void HidLink::handleReport(std::span<const std::uint8_t>, bool&) {}
