#pragma once

#include "device/DeviceChangeWindow.h"
#include "platform/HidTransport.h"
#include "platform/MessageTarget.h"
#include "platform/WorkerThread.h"

#include <QString>

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

class HidLink;

// A product string as it is compared: blanks and control characters at both ends
// do not count.
QString TrimProductString(const QString& text);

// How often the listener polls and when it gives up on an open exchange; tests
// shorten these.
struct HidLinkTimings {
    int listenReadMs = 60;
    int listenPauseMs = 30;
    int idleAfterMs = 1000;
    int writeTimeoutMs = 300;
};

// Polls the link's device while it is open and hands every report to the main
// thread; sends the idle report once when an exchange stayed open too long.
class HidListener final : public platform::WorkerThread {
public:
    explicit HidListener(HidLink& owner);
    ~HidListener() override;

private:
    void run() override;

    HidLink& owner_;
    // True after start and after the idle report went out; false while the last
    // report handled left an exchange open.
    bool quiet_ = true;
    std::vector<std::uint8_t> buffer_;
};

// The program's link to one USB HID device: the programming adapter, a remote
// that is itself a USB device, or a learning device. It finds the device by its
// product string among the enabled entries of a product list, keeps it open,
// writes and reads 9-byte reports with time limits, re-detects when devices come
// or go (reporting through the change handler), and on request runs a listener
// that hands every report to handleReport on the main thread.
//
// Create it on the main thread. The first detection is queued at construction
// and runs when the event loop takes it; until then no device is open. Report
// operations may be called from any thread. Each holds the device it started on
// until it ends, so a re-detection that replaces the device never waits for an
// operation of another thread (a stalled device cannot freeze the window): the
// old device is closed when the last operation on it has ended, never under it.
class HidLink {
public:
    using ChangeHandler = std::function<void(bool connected)>;
    static constexpr std::array<std::uint8_t, 9> kIdleReport = {0x00, 0xAA, 0xF0, 0xFF, 0xFF,
                                                                0xFF, 0xFF, 0xFF, 0xFF};
    static constexpr int kProductSlots = 256;

    explicit HidLink(platform::HidTransport& transport = platform::HidTransportInUse(),
                     HidLinkTimings timings = {});
    virtual ~HidLink();
    HidLink(const HidLink&) = delete;
    HidLink& operator=(const HidLink&) = delete;

    // The accepted product strings; an entry's index is its product number.
    void setProductNames(std::vector<QString> names) { productNames_ = std::move(names); }
    const std::vector<QString>& productNames() const { return productNames_; }
    // Which product numbers may be opened; numbers from 256 up never are.
    void setEnabledProducts(const std::bitset<kProductSlots>& enabled) { enabledProducts_ = enabled; }
    const std::bitset<kProductSlots>& enabledProducts() const { return enabledProducts_; }
    bool isEnabled(int index) const;

    void setOnChange(ChangeHandler handler) { onChange_ = std::move(handler); }
    const ChangeHandler& onChange() const { return onChange_; }

    bool isOpen() const { return open_.load(); }
    // Product number of the device last matched; -1 before any match. Read by a
    // transfer thread while the main thread may detect again.
    int matchedIndex() const { return matchedIndex_.load(); }
    // Instance id of the open device; empty when none is open.
    const std::string& instanceId() const { return instanceId_; }
    // The product string of an enabled device the last detection found but the
    // system would not open for lack of permission; empty when there was none.
    const QString& deniedProduct() const { return deniedProduct_; }
    int readLength() const { return readLength_.load(); }
    int writeLength() const { return writeLength_.load(); }
    // Wait time of the report operation started last.
    int lastTimeout() const { return lastTimeout_.load(); }
    const HidLinkTimings& timings() const { return timings_; }

    // Re-detection: fires the change handler when a device came, went or was
    // replaced, and always after a forced check (change parameter -1).
    void checkDevice();
    // Closes the device and opens the first enabled one; true when one is open.
    bool reopen();

    // Writes one report (shorter data is padded with zeros); bytes written, or 0.
    int writeReport(std::span<const std::uint8_t> report);
    // Reads one report, report number first, into `buffer`; bytes read, or 0 when
    // none arrived within `timeMs`.
    int readReport(std::span<std::uint8_t> buffer, int timeMs);
    // Cancels the calling thread's unfinished operations on the device.
    void cancelPending();
    // Cancels pending operations and writes the idle report; true when it went out.
    bool sendIdle();

    // Whether the listener should run while a device is open.
    void setListening(bool on);
    bool listening() const { return listening_; }
    bool listenerRunning() const { return listener_ != nullptr; }
    void startListening();
    void stopListening();

protected:
    // A report the listener read, on the main thread; `report` holds a whole
    // report of readLength() bytes, report number first. Set `handled` true when it
    // completed an exchange, false while an exchange is still open. The base class
    // leaves `handled` as it is.
    virtual void handleReport(std::span<const std::uint8_t> report, bool& handled);

private:
    friend class HidListener;

    struct Found {
        std::unique_ptr<platform::HidDevice> device;
        platform::HidDeviceInfo info;
        int index = -1;
    };
    Found findDevice();
    void deviceChangeMessage(platform::MessageId msg, platform::WParam wParam, platform::LParam lParam);
    void reapRetiredListeners();
    void runHandleReport(std::span<const std::uint8_t> report, bool& handled);

    platform::HidTransport& transport_;
    const HidLinkTimings timings_;
    std::vector<QString> productNames_;
    std::bitset<kProductSlots> enabledProducts_;
    ChangeHandler onChange_;

    // The open device, for one report operation: the operation keeps it open
    // until it ends, whatever a re-detection does meanwhile.
    std::shared_ptr<platform::HidDevice> hold() const;
    // Puts `device` in place of the open one; the old one is closed here unless a
    // report operation still holds it, and then when that operation ends.
    void replaceDevice(std::shared_ptr<platform::HidDevice> device);
    // Guards the device pointer only; never held during I/O.
    mutable std::mutex deviceMutex_;
    std::shared_ptr<platform::HidDevice> device_;
    std::atomic<bool> open_ = false;
    std::string instanceId_;
    std::atomic<int> matchedIndex_ = -1;
    QString deniedProduct_;
    std::atomic<int> readLength_ = 0;
    std::atomic<int> writeLength_ = 0;
    std::atomic<int> lastTimeout_;

    platform::LParam changeParam_ = 0;
    bool listening_ = false;
    std::unique_ptr<HidListener> listener_;
    // Listeners stopped from inside their own report hand-over: they end once it
    // returns, and are waited for and freed afterwards.
    std::vector<std::unique_ptr<HidListener>> retired_;
    int handlingReports_ = 0;

    std::unique_ptr<DeviceChangeWindow> window_;
};
