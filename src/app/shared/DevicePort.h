#pragma once

#include "ircode/Durations.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// The program's one USB device object as a window's logic uses it: whether a
// device is open and which, the product filter, learning, raw packets, the
// exit report, the change and learned-signal handlers, and replacing the object
// before a transfer. Every call runs on the main thread, and so do the handlers.
namespace app {

class DevicePort {
public:
    // Called with the new connected state after a re-detection found a change.
    using ChangeHandler = std::function<void(bool connected)>;
    // Called with each learned signal: its durations and carrier frequency.
    using LearnedHandler = std::function<void(const DurationList& durations, int carrierHz)>;

    virtual ~DevicePort() = default;

    virtual bool isOpen() const = 0;
    // The position of the open device's product string in the product table; -1 when none.
    virtual int matchedIndex() const = 0;
    // The open device is one of the learning devices.
    virtual bool isLearnerDevice() const = 0;
    // The product string of a device of the product filter that is plugged in
    // but that this user has no permission to open; empty when there is none.
    virtual QString deniedDevice() const = 0;
    // Accepts the products of a kind (0 the family-0 programmers, 1 the family-1
    // remotes) and detects again.
    virtual void setProductFilter(int kind) = 0;

    virtual bool learnMode() const = 0;
    virtual void setLearnMode(bool on) = 0;

    // Sends a packet as output reports and waits for the reply; false when none came.
    virtual bool sendBytes(const std::vector<std::uint8_t>& data) = 0;
    // Sends the leave-learning report; true when the device answered.
    virtual bool sendExit() = 0;
    // One report read within the device's time limit; empty when nothing arrived.
    virtual std::vector<std::uint8_t> readPacket() = 0;

    // Installs a handler and returns the one it replaces, so a window that
    // takes the device changes for a while can put the previous handler back.
    virtual ChangeHandler setChangeHandler(ChangeHandler handler) = 0;
    virtual LearnedHandler setLearnedHandler(LearnedHandler handler) = 0;

    // Replaces the device object with a new one that accepts the products of
    // `kind`: the device is opened afresh, learning is off and the handlers of
    // the old object are gone.
    virtual void recreate(int kind) = 0;
};

} // namespace app
