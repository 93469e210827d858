#pragma once

#include "platform/HidTransport.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

// A USB bus in software, in place of the system's devices in tests. Devices sit
// in fixed ports in the order they were added (the enumeration order) and can be
// unplugged and plugged in again; what a device does with the reports written to
// it is up to its device-side program. Answers queue like the operating system's
// input buffer: an answer that arrives after a read gave up is taken by the next
// read. Every report either way is logged, and fault settings make writes or
// answers go missing, arrive late or corrupted, or unplug the device. Reports
// move at once, or one per USB frame each way as a real device's do.
namespace platform {

using HidReport = std::vector<std::uint8_t>;

class EmulatedHidDevice;

// The device side of an emulated device.
class DeviceProgram {
public:
    virtual ~DeviceProgram() = default;
    // A report the host wrote (report number first). Runs on the writing thread,
    // before the write returns; answers go out with device.answer().
    virtual void onReport(EmulatedHidDevice& device, const HidReport& report) = 0;
    virtual void onPlugged(EmulatedHidDevice&) {}
    virtual void onUnplugged(EmulatedHidDevice&) {}
};

// Faults at random, one report at a time: each written report and each answer
// goes missing, comes late, comes twice or has one payload byte changed with the
// given chance (in reports per thousand), at most one of these per report. The
// same seed gives the same faults for the same reports.
struct RandomHidFaults {
    std::uint32_t seed = 0;
    int lostPerMille = 0;
    // An answer arrives `lateBy` after it was given; a write takes longer than its
    // time limit, fails with 0 and is not delivered.
    int latePerMille = 0;
    int repeatedPerMille = 0;
    int changedPerMille = 0;
    std::chrono::milliseconds lateBy{0};
};

struct HidFaults {
    // The next n written reports are lost: the write succeeds, the program never sees them.
    int dropWrites = 0;
    // The next n answers are lost.
    int dropAnswers = 0;
    // The next n answers arrive with all bits of their last byte inverted.
    int corruptAnswers = 0;
    // The next n answers arrive twice.
    int repeatAnswers = 0;
    // Every answer arrives this long after the program gave it.
    std::chrono::milliseconds answerDelay{0};
    // Every write takes this long; one that takes longer than its time limit fails
    // with 0 and the report is not delivered.
    std::chrono::milliseconds writeDelay{0};
    // The device is unplugged right after the n-th report written from now on; 0: never.
    int unplugAfterWrites = 0;
    RandomHidFaults random{};
};

enum class HidEvent {
    HostWrote,      // a write delivered to the program
    WriteLost,      // a write dropped or timed out
    DeviceAnswered, // an answer queued for the host
    AnswerLost,     // an answer dropped
    HostRead,       // the host read a queued answer
    HostCancelled,  // the host cancelled its pending operations
    Plugged,
    Unplugged,
};

struct HidLogEntry {
    HidEvent event;
    HidReport report;
};

class EmulatedHidDevice {
public:
    // As enumerated; the path changes with every plug-in, the instance id never.
    HidDeviceInfo info() const;
    void setProgram(std::shared_ptr<DeviceProgram> program);
    void setFaults(const HidFaults& faults);
    bool plugged() const;
    // The system refuses to open the device, as it does for a user without
    // permission; it is still enumerated.
    void setAccessDenied(bool denied);
    // Reports move as on a real bus, one per frame of `frame` each way (a USB
    // HID device at full speed: 1 ms): a write returns when the frame that
    // carried it is over, and an answer can be read at the end of the first
    // frame after the device gave it that no other answer took. Frames count
    // from this call; 0 (the default) moves reports at once.
    void setFrameTiming(std::chrono::microseconds frame);

    // Queues a report for the host (from the program, or from a test on any thread).
    void answer(HidReport report);

    std::vector<HidLogEntry> log() const;
    // The reports the host wrote that reached the program, in order.
    std::vector<HidReport> written() const;
    // Answers queued and not read yet (also those still on their way).
    std::size_t queuedAnswers() const;
    void clearLog();

private:
    friend class EmulatedHidBus;
    friend class EmulatedDeviceHandle;
    using Clock = std::chrono::steady_clock;
    struct Queued {
        Clock::time_point arrives;
        HidReport report;
    };

    enum class RandomFault { None, Lost, Late, Repeated, Changed };

    explicit EmulatedHidDevice(HidDeviceInfo info) : info_(std::move(info)) {}
    // With mutex_ held.
    RandomFault drawFault();
    void changeOneByte(HidReport& report);
    void queueAnswer(HidReport report, Clock::time_point arrives);
    // The end of the frame that carries the next report in a direction whose
    // last frame was `last` (updated); now when reports move at once.
    Clock::time_point nextFrameEnd(long long& last);
    int hostWrite(unsigned connection, const std::uint8_t* data, std::size_t length, int timeoutMs);
    int hostRead(unsigned connection, std::uint8_t* buffer, std::size_t capacity, int timeoutMs);
    void hostCancel(unsigned connection);
    bool connected(unsigned connection) const { return plugged_ && connection == connection_; }
    // Returns whether the state changed.
    bool setPlugged(bool on);

    HidDeviceInfo info_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::shared_ptr<DeviceProgram> program_;
    HidFaults faults_;
    std::mt19937 random_;
    std::deque<Queued> input_;
    std::vector<HidLogEntry> log_;
    bool plugged_ = false;
    bool accessDenied_ = false;
    unsigned connection_ = 0; // counts plug-ins; handles of an earlier one are dead
    Clock::duration frame_{0};
    Clock::time_point firstFrame_{};
    long long lastWriteFrame_ = -1;
    long long lastAnswerFrame_ = -1;
    std::function<void()> unplugSelf_;
};

class EmulatedHidBus final : public HidTransport {
public:
    EmulatedHidBus();
    ~EmulatedHidBus() override;

    // Adds a device in the next port, plugged in (one change notification).
    EmulatedHidDevice& addDevice(const QString& productString, std::uint16_t vendorId = 0x04D9,
                                 std::uint16_t productId = 0xE002,
                                 std::shared_ptr<DeviceProgram> program = {});
    // Each raises one change notification when it changes the device's state.
    void plug(EmulatedHidDevice& device);
    void unplug(EmulatedHidDevice& device);
    // Change notifications raised so far.
    int changeCount() const;

    std::vector<HidDeviceInfo> enumerate() override;
    std::unique_ptr<HidDevice> open(const HidDeviceInfo& device) override;
    bool accessDenied(const HidDeviceInfo& device) override;
    std::unique_ptr<HidChangeNotifier::Subscription>
    watchChanges(HidChangeNotifier::Handler handler) override;

private:
    void setPlugged(EmulatedHidDevice& device, bool on);

    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<EmulatedHidDevice>> devices_;
    HidChangeNotifier notifier_;
    int changes_ = 0;
};

// Installs a bus as the transport in use for as long as it lives.
class ScopedHidBus {
public:
    ScopedHidBus() : previous_(SetHidTransport(&bus_)) {}
    ~ScopedHidBus() { SetHidTransport(previous_); }
    ScopedHidBus(const ScopedHidBus&) = delete;
    ScopedHidBus& operator=(const ScopedHidBus&) = delete;
    EmulatedHidBus& bus() { return bus_; }
    EmulatedHidBus* operator->() { return &bus_; }

private:
    EmulatedHidBus bus_;
    HidTransport* previous_;
};

} // namespace platform
