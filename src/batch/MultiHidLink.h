#pragma once

#include "device/DeviceChangeWindow.h"
#include "platform/HidTransport.h"
#include "platform/MessageTarget.h"

#include <QString>

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

// The batch programmer's link to up to eight USB HID devices at once. Every
// enabled device of the batch's vendor and product number gets a numbered slot
// with its own open device and report lengths. A device that is unplugged keeps
// its slot without a device, and the same device plugged in again (the same
// instance id, i.e. the same port) gets its slot back; partial rescans never
// remove or renumber slots. Report operations take the slot number.
namespace batch {

// What a slot holds, as seen from outside.
struct DeviceSlot {
    bool present = false;   // the slot's device is open
    std::string instanceId; // of the slot's device; kept while it is gone
    int nameIndex = 0;      // index of the matched product string
    int inputLength = 0;    // bytes read per report
    int outputLength = 0;   // bytes written per report
};

// Create it on the main thread: its first rescan is queued at construction, and
// every later one runs there when devices come or go. Report operations may be
// called from any thread, each on its own slot. A rescan that closes a slot's
// device never waits for an operation on it: an operation holds the slot's device
// for as long as it runs, and the device is closed when the last holder lets go.
class MultiHidLink {
public:
    using ChangeHandler = std::function<void(bool connected)>;
    static constexpr std::uint16_t kVendorId = 0x04D9;
    static constexpr std::uint16_t kProductId = 0xE002;
    // Partial rescans add no slot beyond this many.
    static constexpr int kMaxSlots = 8;
    static constexpr int kWriteTimeoutMs = 300;
    static constexpr int kProductSlots = 256;

    explicit MultiHidLink(platform::HidTransport& transport = platform::HidTransportInUse());
    virtual ~MultiHidLink();
    MultiHidLink(const MultiHidLink&) = delete;
    MultiHidLink& operator=(const MultiHidLink&) = delete;

    // The accepted product strings; an entry's index is its product number.
    void setProductNames(std::vector<QString> names) { productNames_ = std::move(names); }
    const std::vector<QString>& productNames() const { return productNames_; }
    // Which product numbers may be opened.
    void setEnabledProducts(const std::bitset<kProductSlots>& enabled) { enabledProducts_ = enabled; }
    const std::bitset<kProductSlots>& enabledProducts() const { return enabledProducts_; }

    // Called with false on the main thread after every rescan that changed a slot;
    // the receiver looks at the slots itself.
    void setOnChange(ChangeHandler handler) { onChange_ = std::move(handler); }

    // A full rescan (or any rescan while there is no slot) closes every slot and
    // numbers the devices found anew, in enumeration order, also beyond eight. A
    // partial one gives returning devices their slots back, appends new devices
    // while there are fewer than eight slots and empties the slots of devices gone.
    void rescan(bool full);

    int slotCount() const;
    std::vector<DeviceSlot> deviceSlots() const;
    // The slot exists and holds an open device.
    bool isPresent(int slot) const;
    // The slot's product number; 0 for a slot that does not exist.
    int nameIndex(int slot) const;

    // Writes one report of the slot's output length (shorter data is padded with
    // zeros), waiting at most 300 ms; the bytes written, or 0 (at once when the
    // slot has no device).
    int writeReport(int slot, std::span<const std::uint8_t> report);
    // Reads one report of the slot's input length, report number first, waiting at
    // most `timeMs`; the bytes read, or 0.
    int readReport(int slot, std::span<std::uint8_t> buffer, int timeMs);
    // Cancels the calling thread's unfinished operations on the slot's device.
    void cancelPending(int slot);

private:
    struct Slot {
        std::shared_ptr<platform::HidDevice> device;
        std::string instanceId;
        int nameIndex = 0;
        int inputLength = 0;
        int outputLength = 0;
        bool seen = false;
    };
    struct Held {
        std::shared_ptr<platform::HidDevice> device;
        int inputLength = 0;
        int outputLength = 0;
    };

    // Every present device of the given vendor and product number whose product
    // string is enabled, opened, in enumeration order.
    std::vector<Slot> enumerateDevices(std::uint16_t vendorId, std::uint16_t productId);
    bool mergeFound(std::vector<Slot>& found, std::vector<std::shared_ptr<platform::HidDevice>>& closed);
    Held hold(int slot) const;

    platform::HidTransport& transport_;
    std::vector<QString> productNames_;
    std::bitset<kProductSlots> enabledProducts_;
    ChangeHandler onChange_;

    // Guards the slot table; held only to look at or change it, never during I/O.
    mutable std::mutex slotsMutex_;
    std::vector<Slot> slots_;

    std::unique_ptr<DeviceChangeWindow> window_;
};

} // namespace batch
