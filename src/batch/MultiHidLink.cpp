/*
 * Keeps the batch programmer's HID devices in numbered slots and lets transfer code read and write
 * reports by slot number. A DeviceChangeWindow reports device changes; on a "devices changed"
 * notice it runs rescan(false) through runCheck. rescan lists the devices with the fixed vendor
 * and product numbers and an enabled, matching product name. It then either replaces all slots (on
 * a full rescan or with no slots yet) or merges the new list so that a known device keeps its
 * slot. slotsMutex_ guards slots_, and onChange_ is called after a change, outside the lock.
 */
#include "batch/MultiHidLink.h"

#include "device/DeviceChangeWindow.h"
#include "device/HidLink.h"
#include "platform/WindowMessages.h"

#include <algorithm>
#include <utility>

namespace devmsg = platform::messages::devicelink;

namespace batch {

MultiHidLink::MultiHidLink(platform::HidTransport& transport)
    : transport_(transport),
      window_(std::make_unique<DeviceChangeWindow>(
          transport_, [this](platform::MessageId msg, platform::WParam wParam, platform::LParam) {
              // Only the devices-changed subtype of a device-change message starts a rescan;
              // lParam is not used.
              if (msg == devmsg::kDeviceChange && wParam == devmsg::kDevicesChanged)
                  window_->runCheck([this] { rescan(false); });
          })) {}

MultiHidLink::~MultiHidLink() {
    // The change window goes first, so its callback, which calls rescan, is gone before the slots
    // are emptied.
    window_.reset();
    std::vector<Slot> closing;
    {
        const std::lock_guard lock(slotsMutex_);
        // The slots leave the list under the lock; their handles are released when closing is
        // destroyed at the end of the destructor, after the lock.
        closing.swap(slots_);
    }
}

std::vector<MultiHidLink::Slot> MultiHidLink::enumerateDevices(std::uint16_t vendorId,
                                                               std::uint16_t productId) {
    std::vector<Slot> list;
    for (const platform::HidDeviceInfo& info : transport_.enumerate()) {
        // A device of another vendor or product number is never opened.
        if (info.vendorId != vendorId || info.productId != productId)
            continue;
        const QString product = TrimProductString(info.productString);
        // The index is bounded both by the list of names and by kProductSlots.
        for (int index = 0; index < static_cast<int>(productNames_.size()) && index < kProductSlots;
             ++index) {
            // An entry that is switched off is skipped even when its name matches; a device that
            // matches no enabled entry is never opened.
            if (!enabledProducts_.test(static_cast<std::size_t>(index)) ||
                product.compare(productNames_[static_cast<std::size_t>(index)], Qt::CaseInsensitive) != 0)
                continue;
            // One slot per device, for its first matching entry; a device that
            // cannot be opened is passed over.
            if (std::shared_ptr<platform::HidDevice> device = transport_.open(info))
                list.push_back({std::move(device), info.instanceId, index, info.inputReportLength,
                                info.outputReportLength, true});
            // The loop ends after the first matching entry even when opening failed, so each
            // device is tried only once per scan.
            break;
        }
    }
    return list;
}

bool MultiHidLink::mergeFound(std::vector<Slot>& found,
                              std::vector<std::shared_ptr<platform::HidDevice>>& closed) {
    bool changed = false;
    // Only slots whose device shows up again in this scan are marked below; found entries are
    // built with seen set to true.
    for (Slot& slot : slots_)
        slot.seen = false;
    for (Slot& device : found) {
        const auto same = std::find_if(slots_.begin(), slots_.end(), [&](const Slot& slot) {
            return slot.instanceId == device.instanceId;
        });
        if (same == slots_.end()) {
            // A new device: a slot of its own while there are fewer than eight;
            // otherwise it waits for the next full rescan.
            if (static_cast<int>(slots_.size()) < kMaxSlots)
                slots_.push_back(std::move(device));
            // When all slots are taken, the device stays in found and its handle is released when
            // rescan clears found; it still counts as a change.
            changed = true;
        } else if (!same->device) {
            *same = std::move(device); // back in its old slot
            changed = true;
        } else {
            // The newly opened handle stays in found and is released with it after the lock.
            same->seen = true; // held already; the second handle is let go
        }
    }
    // A slot whose device is gone keeps its place with a null handle, so the slots after it keep
    // their numbers.
    for (Slot& slot : slots_) {
        if (slot.seen)
            continue;
        // Counts as a change also when the slot was empty before.
        if (slot.device)
            closed.push_back(std::move(slot.device));
        changed = true;
    }
    return changed;
}

void MultiHidLink::rescan(bool full) {
    std::vector<Slot> found = enumerateDevices(kVendorId, kProductId);
    // Devices let go are closed after the lock is released: one that an operation
    // still holds closes when that operation ends, not under it.
    std::vector<std::shared_ptr<platform::HidDevice>> closed;
    // A full replacement always counts as a change.
    bool changed = true;
    {
        const std::lock_guard lock(slotsMutex_);
        // On this path, slot numbers follow the order of the enumeration.
        if (full || slots_.empty()) {
            for (Slot& slot : slots_)
                closed.push_back(std::move(slot.device));
            slots_ = std::move(found);
        } else {
            changed = mergeFound(found, closed);
        }
    }
    // The dropped handles are released here, outside the lock, before the callback runs.
    closed.clear();
    found.clear();
    // The callback is called with false on every path.
    if (changed && onChange_)
        onChange_(false);
}

int MultiHidLink::slotCount() const {
    const std::lock_guard lock(slotsMutex_);
    return static_cast<int>(slots_.size());
}

std::vector<DeviceSlot> MultiHidLink::deviceSlots() const {
    const std::lock_guard lock(slotsMutex_);
    std::vector<DeviceSlot> view;
    for (const Slot& slot : slots_)
        view.push_back(
            {slot.device != nullptr, slot.instanceId, slot.nameIndex, slot.inputLength, slot.outputLength});
    return view;
}

bool MultiHidLink::isPresent(int slot) const {
    return hold(slot).device != nullptr;
}

int MultiHidLink::nameIndex(int slot) const {
    const std::lock_guard lock(slotsMutex_);
    // An out-of-range slot gives 0.
    return slot >= 0 && slot < static_cast<int>(slots_.size())
               ? slots_[static_cast<std::size_t>(slot)].nameIndex
               : 0;
}

MultiHidLink::Held MultiHidLink::hold(int slot) const {
    const std::lock_guard lock(slotsMutex_);
    // An out-of-range slot gives an empty Held, so the report calls below return 0.
    if (slot < 0 || slot >= static_cast<int>(slots_.size()))
        return {};
    const Slot& held = slots_[static_cast<std::size_t>(slot)];
    // The copied shared pointer keeps the device open for the caller even if a rescan drops it
    // meanwhile.
    return {held.device, held.inputLength, held.outputLength};
}

int MultiHidLink::writeReport(int slot, std::span<const std::uint8_t> report) {
    const Held held = hold(slot);
    if (!held.device)
        return 0;
    // The report is padded or cut to the output length: with a length of 65, a 10-byte report is
    // sent as those 10 bytes followed by 55 zeros. A negative length gives an empty buffer.
    std::vector<std::uint8_t> whole(static_cast<std::size_t>(std::max(held.outputLength, 0)), 0);
    std::copy_n(report.begin(), std::min(report.size(), whole.size()), whole.begin());
    return held.device->write(whole.data(), whole.size(), kWriteTimeoutMs);
}

int MultiHidLink::readReport(int slot, std::span<std::uint8_t> buffer, int timeMs) {
    const Held held = hold(slot);
    if (!held.device)
        return 0;
    const std::size_t length =
        std::min(buffer.size(), static_cast<std::size_t>(std::max(held.inputLength, 0)));
    return held.device->read(buffer.data(), length, timeMs);
}

void MultiHidLink::cancelPending(int slot) {
    // A slot without a device has nothing to cancel, and the call does nothing.
    if (const Held held = hold(slot); held.device)
        held.device->cancelPending();
}

} // namespace batch
