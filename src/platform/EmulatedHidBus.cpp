/*
 * Emulated devices and the bus that holds them, each device guarded by its own mutex. The host
 * side reaches a device through handles that carry the connection number current when they were
 * opened, while the device program answers through answer(), which queues reports with an arrival
 * time for hostRead to wait on. Plugging goes through EmulatedHidBus::setPlugged, which changes
 * the device state, then runs the program's plug callback and raises the change notification with
 * no lock held. Where both locks are taken, the bus mutex is taken before a device mutex.
 */
#include "platform/EmulatedHidBus.h"

#include <algorithm>
#include <thread>

namespace platform {

HidDeviceInfo EmulatedHidDevice::info() const {
    std::lock_guard lock(mutex_);
    return info_;
}

void EmulatedHidDevice::setProgram(std::shared_ptr<DeviceProgram> program) {
    std::lock_guard lock(mutex_);
    program_ = std::move(program);
}

// Both directions restart from frame 0 at this moment; -1 marks a direction with no frame used
// yet.
void EmulatedHidDevice::setFrameTiming(std::chrono::microseconds frame) {
    std::lock_guard lock(mutex_);
    frame_ = std::chrono::duration_cast<Clock::duration>(frame);
    firstFrame_ = Clock::now();
    lastWriteFrame_ = -1;
    lastAnswerFrame_ = -1;
}

// The frame of now is (now - firstFrame_) / frame_, but never the one already used. With 1 ms
// frames, a report at 2.4 ms takes frame 2 and ends at 3 ms, and a second one at 2.6 ms takes
// frame 3 and ends at 4 ms.
EmulatedHidDevice::Clock::time_point EmulatedHidDevice::nextFrameEnd(long long& last) {
    const Clock::time_point now = Clock::now();
    if (frame_.count() <= 0)
        return now;
    last = std::max(static_cast<long long>((now - firstFrame_) / frame_), last + 1);
    return firstFrame_ + (last + 1) * frame_;
}

void EmulatedHidDevice::setFaults(const HidFaults& faults) {
    std::lock_guard lock(mutex_);
    faults_ = faults;
    // Reseeding makes the random faults repeat from this call for the same reports; the countdown
    // fields are replaced as given.
    random_.seed(faults.random.seed);
}

// When all chances are zero no number is drawn, so the seeded sequence is not advanced by reports
// that cannot fault.
EmulatedHidDevice::RandomFault EmulatedHidDevice::drawFault() {
    const RandomHidFaults& chances = faults_.random;
    if (chances.lostPerMille + chances.latePerMille + chances.repeatedPerMille + chances.changedPerMille <= 0)
        return RandomFault::None;
    int roll = std::uniform_int_distribution<int>(0, 999)(random_);
    for (const auto& [chance, fault] : {std::pair{chances.lostPerMille, RandomFault::Lost},
                                        std::pair{chances.latePerMille, RandomFault::Late},
                                        std::pair{chances.repeatedPerMille, RandomFault::Repeated},
                                        std::pair{chances.changedPerMille, RandomFault::Changed}}) {
        // The roll walks the chances in order: with lost 10 and late 20, rolls 0 to 9 are Lost, 10
        // to 29 are Late and the rest go on to the next chances.
        if (roll < chance)
            return fault;
        roll -= chance;
    }
    return RandomFault::None;
}

// One payload byte (any byte after the report number) gets another value.
void EmulatedHidDevice::changeOneByte(HidReport& report) {
    // A report of only the report number has no payload byte to change.
    if (report.size() < 2)
        return;
    const auto at = std::uniform_int_distribution<std::size_t>(1, report.size() - 1)(random_);
    // XOR with 1 to 255 is never 0, so the chosen byte always gets a different value.
    report[at] ^= static_cast<std::uint8_t>(std::uniform_int_distribution<int>(1, 255)(random_));
}

void EmulatedHidDevice::queueAnswer(HidReport report, Clock::time_point arrives) {
    // Reports arrive in the order they were sent, however late.
    if (!input_.empty())
        arrives = std::max(arrives, input_.back().arrives);
    log_.push_back({HidEvent::DeviceAnswered, report});
    input_.push_back({arrives, std::move(report)});
}

bool EmulatedHidDevice::plugged() const {
    std::lock_guard lock(mutex_);
    return plugged_;
}

void EmulatedHidDevice::setAccessDenied(bool denied) {
    std::lock_guard lock(mutex_);
    accessDenied_ = denied;
}

// The fixed faults apply first, in order drop, corrupt, then repeat, and the random fault after
// them; each answer call takes one frame, and a repeated copy shares its arrival time.
void EmulatedHidDevice::answer(HidReport report) {
    {
        std::lock_guard lock(mutex_);
        if (!plugged_)
            return;
        if (faults_.dropAnswers > 0) {
            --faults_.dropAnswers;
            log_.push_back({HidEvent::AnswerLost, std::move(report)});
            return;
        }
        if (faults_.corruptAnswers > 0 && !report.empty()) {
            --faults_.corruptAnswers;
            report.back() ^= 0xFF;
        }
        Clock::time_point arrives = nextFrameEnd(lastAnswerFrame_) + faults_.answerDelay;
        if (faults_.repeatAnswers > 0) {
            --faults_.repeatAnswers;
            // The copy is queued before the random fault is drawn, so it carries any corruption
            // but not a random change or extra lateness.
            queueAnswer(report, arrives);
        }
        switch (drawFault()) {
        case RandomFault::Lost:
            log_.push_back({HidEvent::AnswerLost, std::move(report)});
            return;
        case RandomFault::Late:
            arrives += faults_.random.lateBy;
            break;
        case RandomFault::Repeated:
            queueAnswer(report, arrives);
            break;
        case RandomFault::Changed:
            changeOneByte(report);
            break;
        case RandomFault::None:
            break;
        }
        queueAnswer(std::move(report), arrives);
    }
    // Readers are woken after the lock is released, so they can take it at once.
    arrived_.notify_all();
}

std::vector<HidLogEntry> EmulatedHidDevice::log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

// A write delivered twice by a repeat fault appears twice here.
std::vector<HidReport> EmulatedHidDevice::written() const {
    std::lock_guard lock(mutex_);
    std::vector<HidReport> reports;
    for (const HidLogEntry& entry : log_)
        if (entry.event == HidEvent::HostWrote)
            reports.push_back(entry.report);
    return reports;
}

std::size_t EmulatedHidDevice::queuedAnswers() const {
    std::lock_guard lock(mutex_);
    return input_.size();
}

void EmulatedHidDevice::clearLog() {
    std::lock_guard lock(mutex_);
    log_.clear();
}

// Copies the report, waits for its frame and any write delay without the lock, then draws the
// faults and hands the report to the program. Returns the length on success, also for dropped
// writes, and 0 when the handle is dead or the write timed out.
int EmulatedHidDevice::hostWrite(unsigned connection, const std::uint8_t* data, std::size_t length,
                                 int timeoutMs) {
    HidReport report(data, data + length);
    std::chrono::milliseconds delay{};
    Clock::time_point sent{};
    {
        std::lock_guard lock(mutex_);
        if (!connected(connection))
            return 0;
        delay = faults_.writeDelay;
        sent = nextFrameEnd(lastWriteFrame_);
    }
    // Sleeping without the lock lets answers and reads go on meanwhile.
    std::this_thread::sleep_until(sent);
    if (delay.count() > 0) {
        const std::chrono::milliseconds limit{std::max(timeoutMs, 0)};
        std::this_thread::sleep_for(std::min(delay, limit));
        // The write has already slept the full time limit before it fails with 0.
        if (delay > limit) {
            std::lock_guard lock(mutex_);
            log_.push_back({HidEvent::WriteLost, std::move(report)});
            return 0;
        }
    }
    std::shared_ptr<DeviceProgram> program;
    bool unplugNow = false;
    int deliveries = 1;
    {
        std::lock_guard lock(mutex_);
        // The device may have been unplugged or plugged in again while the write slept.
        if (!connected(connection))
            return 0;
        // Dropped writes return before the unplug countdown, so only delivered writes count
        // towards it.
        if (faults_.dropWrites > 0) {
            --faults_.dropWrites;
            log_.push_back({HidEvent::WriteLost, std::move(report)});
            return static_cast<int>(length);
        }
        switch (drawFault()) {
        case RandomFault::Lost:
            log_.push_back({HidEvent::WriteLost, std::move(report)});
            return static_cast<int>(length);
        // A late write fails at once, without sleeping for lateBy.
        case RandomFault::Late:
            log_.push_back({HidEvent::WriteLost, std::move(report)});
            return 0;
        case RandomFault::Repeated:
            deliveries = 2;
            break;
        case RandomFault::Changed:
            changeOneByte(report);
            break;
        case RandomFault::None:
            break;
        }
        for (int i = 0; i < deliveries; ++i)
            log_.push_back({HidEvent::HostWrote, report});
        // The program is taken under the lock but called without it, because its onReport may call
        // answer(), which locks the same mutex.
        program = program_;
        // The countdown runs only while it is positive; with 1 the device unplugs after this
        // write.
        unplugNow = faults_.unplugAfterWrites > 0 && --faults_.unplugAfterWrites == 0;
    }
    for (int i = 0; program && i < deliveries; ++i)
        program->onReport(*this, report);
    // Unplugging goes through the bus so that the program's onUnplugged runs and a change is
    // notified; the write still reports success.
    if (unplugNow && unplugSelf_)
        unplugSelf_();
    return static_cast<int>(length);
}

// The deadline is fixed once, so waking for an answer that has not arrived yet or without cause
// does not extend the wait; a negative time limit polls once.
int EmulatedHidDevice::hostRead(unsigned connection, std::uint8_t* buffer, std::size_t capacity,
                                int timeoutMs) {
    std::unique_lock lock(mutex_);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        if (!connected(connection))
            return 0;
        const Clock::time_point now = Clock::now();
        if (!input_.empty() && input_.front().arrives <= now) {
            HidReport report = std::move(input_.front().report);
            input_.pop_front();
            // A report longer than the buffer is cut short and its rest is lost; the log keeps it
            // whole.
            const std::size_t stored = std::min(report.size(), capacity);
            std::copy_n(report.begin(), stored, buffer);
            log_.push_back({HidEvent::HostRead, std::move(report)});
            return static_cast<int>(stored);
        }
        if (now >= deadline)
            return 0;
        Clock::time_point wake = deadline;
        if (!input_.empty())
            wake = std::min(wake, input_.front().arrives);
        // Wakes at the front answer's arrival or the deadline, whichever comes first, or earlier
        // when answer() or a plug change notifies.
        arrived_.wait_until(lock, wake);
    }
}

// Only logs the cancellation; it wakes no waiting read.
void EmulatedHidDevice::hostCancel(unsigned connection) {
    std::lock_guard lock(mutex_);
    if (connected(connection))
        log_.push_back({HidEvent::HostCancelled, {}});
}

bool EmulatedHidDevice::setPlugged(bool on) {
    {
        std::lock_guard lock(mutex_);
        if (plugged_ == on)
            return false;
        plugged_ = on;
        if (on) {
            // A new connection number makes older handles fail connected(), and the new path keeps
            // older device infos from opening; the first plug-in of port 1 gives path
            // "emulated-port-1/1".
            ++connection_;
            info_.path = info_.instanceId + "/" + std::to_string(connection_);
        } else {
            input_.clear(); // what the device had sent is gone with it
        }
        log_.push_back({on ? HidEvent::Plugged : HidEvent::Unplugged, {}});
    }
    // Wakes waiting reads so that they notice the unplug and return 0.
    arrived_.notify_all();
    return true;
}

// A handle of one plug-in of a device; dead once the device is unplugged.
class EmulatedDeviceHandle final : public HidDevice {
public:
    // Holds a reference into the bus's device list, which keeps each device for the bus's
    // lifetime.
    EmulatedDeviceHandle(EmulatedHidDevice& device, unsigned connection)
        : device_(device), connection_(connection) {}
    int write(const std::uint8_t* data, std::size_t length, int timeoutMs) override {
        return device_.hostWrite(connection_, data, length, timeoutMs);
    }
    int read(std::uint8_t* buffer, std::size_t capacity, int timeoutMs) override {
        return device_.hostRead(connection_, buffer, capacity, timeoutMs);
    }
    void cancelPending() override { device_.hostCancel(connection_); }

private:
    EmulatedHidDevice& device_;
    unsigned connection_;
};

EmulatedHidBus::EmulatedHidBus() = default;
EmulatedHidBus::~EmulatedHidBus() = default;

EmulatedHidDevice& EmulatedHidBus::addDevice(const QString& productString, std::uint16_t vendorId,
                                             std::uint16_t productId,
                                             std::shared_ptr<DeviceProgram> program) {
    EmulatedHidDevice* device = nullptr;
    {
        std::lock_guard lock(mutex_);
        HidDeviceInfo info;
        // Port numbers start at 1 and follow the order of adding; devices are never removed, so
        // they stay unique.
        info.instanceId = "emulated-port-" + std::to_string(devices_.size() + 1);
        info.vendorId = vendorId;
        info.productId = productId;
        info.productString = productString;
        // Built with new, as the constructor is private to the device and its friends; the
        // unique_ptr keeps the device's address stable as the vector grows.
        devices_.push_back(std::unique_ptr<EmulatedHidDevice>(new EmulatedHidDevice(std::move(info))));
        device = devices_.back().get();
    }
    // Both are set before the first plug-in, so onPlugged already sees the program.
    device->program_ = std::move(program);
    device->unplugSelf_ = [this, device] { unplug(*device); };
    plug(*device);
    return *device;
}

void EmulatedHidBus::plug(EmulatedHidDevice& device) {
    setPlugged(device, true);
}

void EmulatedHidBus::unplug(EmulatedHidDevice& device) {
    setPlugged(device, false);
}

void EmulatedHidBus::setPlugged(EmulatedHidDevice& device, bool on) {
    // An unchanged state raises no callback and no notification.
    if (!device.setPlugged(on))
        return;
    std::shared_ptr<DeviceProgram> program;
    {
        std::lock_guard lock(device.mutex_);
        program = device.program_;
    }
    // Callbacks run with no lock held, so a program may call back into the device.
    if (program) {
        if (on)
            program->onPlugged(device);
        else
            program->onUnplugged(device);
    }
    {
        std::lock_guard lock(mutex_);
        ++changes_;
    }
    notifier_.notify();
}

int EmulatedHidBus::changeCount() const {
    std::lock_guard lock(mutex_);
    return changes_;
}

// Devices come out in port order; each device's lock is taken inside the bus lock.
std::vector<HidDeviceInfo> EmulatedHidBus::enumerate() {
    std::lock_guard lock(mutex_);
    std::vector<HidDeviceInfo> present;
    for (const auto& device : devices_)
        if (device->plugged())
            present.push_back(device->info());
    return present;
}

std::unique_ptr<HidDevice> EmulatedHidBus::open(const HidDeviceInfo& wanted) {
    std::lock_guard lock(mutex_);
    for (const auto& device : devices_) {
        std::lock_guard deviceLock(device->mutex_);
        // The path includes the connection number, so info from an earlier plug-in gets nullptr,
        // as does a device that refuses access.
        if (device->plugged_ && !device->accessDenied_ && device->info_.path == wanted.path)
            return std::make_unique<EmulatedDeviceHandle>(*device, device->connection_);
    }
    return nullptr;
}

bool EmulatedHidBus::accessDenied(const HidDeviceInfo& wanted) {
    std::lock_guard lock(mutex_);
    for (const auto& device : devices_) {
        std::lock_guard deviceLock(device->mutex_);
        // An unplugged or unknown path is reported as not denied.
        if (device->plugged_ && device->info_.path == wanted.path)
            return device->accessDenied_;
    }
    return false;
}

std::unique_ptr<HidChangeNotifier::Subscription>
EmulatedHidBus::watchChanges(HidChangeNotifier::Handler handler) {
    return notifier_.subscribe(std::move(handler));
}

} // namespace platform
