/*
 * Forwards each DevicePort call to whatever object SharedDeviceManager returns at that moment, so
 * a recreate never leaves the port tied to a replaced manager. The device queries answer as closed
 * (-1, false) when nothing is open. The handler setters return the handler they replaced, so a
 * window can put it back.
 */
#include "app/shared/SharedDevice.h"

#include "device/DeviceManager.h"

#include <utility>

namespace app {

bool SharedDevice::isOpen() const {
    return SharedDeviceManager().isOpen();
}

int SharedDevice::matchedIndex() const {
    const DeviceManager& device = SharedDeviceManager();
    // Without an open device the index is -1, not the manager's value.
    return device.isOpen() ? device.matchedIndex() : -1;
}

bool SharedDevice::isLearnerDevice() const {
    const DeviceManager& device = SharedDeviceManager();
    return device.isOpen() && device.isLearnerDevice();
}

QString SharedDevice::deniedDevice() const {
    const DeviceManager& device = SharedDeviceManager();
    // The denied product is reported only while no device is open; an open device gives an empty
    // name.
    return device.isOpen() ? QString() : device.deniedProduct();
}

void SharedDevice::setProductFilter(int kind) {
    SharedDeviceManager().setProductFilter(kind);
}

bool SharedDevice::learnMode() const {
    return SharedDeviceManager().learnMode();
}

void SharedDevice::setLearnMode(bool on) {
    SharedDeviceManager().setLearnMode(on);
}

bool SharedDevice::sendBytes(const std::vector<std::uint8_t>& data) {
    return SharedDeviceManager().sendBytes(data);
}

bool SharedDevice::sendExit() {
    return SharedDeviceManager().sendExit();
}

std::vector<std::uint8_t> SharedDevice::readPacket() {
    std::vector<std::uint8_t> packet;
    // A zero result from the manager means no packet, so any bytes left in the vector are dropped.
    if (SharedDeviceManager().readPacket(packet) == 0)
        packet.clear();
    return packet;
}

DevicePort::ChangeHandler SharedDevice::setChangeHandler(ChangeHandler handler) {
    DeviceManager& device = SharedDeviceManager();
    // The old handler is copied before the new one is moved in, so the caller can restore it
    // later.
    ChangeHandler previous = device.onChange();
    device.setOnChange(std::move(handler));
    return previous;
}

DevicePort::LearnedHandler SharedDevice::setLearnedHandler(LearnedHandler handler) {
    DeviceManager& device = SharedDeviceManager();
    LearnedHandler previous = device.onLearned();
    device.setOnLearned(std::move(handler));
    return previous;
}

void SharedDevice::recreate(int kind) {
    RecreateSharedDeviceManager(kind);
}

} // namespace app
