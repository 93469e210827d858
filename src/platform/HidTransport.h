#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// USB HID devices as the program sees them: a list of present devices, open
// devices that write and read fixed-size reports with time limits, and a
// notification whenever devices come or go. The system's devices are reached
// through hidapi (MakeHidapiTransport); tests put an emulated bus in its place
// (EmulatedHidBus, SetHidTransport).
namespace platform {

// Every device the program serves has reports of 9 bytes: report number 0, then 8 payload bytes.
inline constexpr std::size_t kHidReportSize = 9;

struct HidDeviceInfo {
    // What open() takes; may change when the device is plugged in again.
    std::string path;
    // The same as long as the device is plugged into the same port.
    std::string instanceId;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    QString productString;
    int inputReportLength = static_cast<int>(kHidReportSize);
    int outputReportLength = static_cast<int>(kHidReportSize);
    // The device numbers its reports; otherwise the report number is always 0.
    bool numberedReports = false;
};

// An open device. Operations never throw: failures, time-outs and a device that
// is gone give 0.
class HidDevice {
public:
    virtual ~HidDevice() = default;
    // Writes one report, report number first; the bytes written, or 0.
    virtual int write(const std::uint8_t* data, std::size_t length, int timeoutMs) = 0;
    // Reads one report, report number first, into `buffer` (never more than
    // `capacity` bytes); the bytes stored, or 0 when none arrived in time.
    virtual int read(std::uint8_t* buffer, std::size_t capacity, int timeoutMs) = 0;
    // Cancels the calling thread's unfinished operations; reports already
    // received stay queued for the next read.
    virtual void cancelPending() = 0;
};

// Calls the handlers of a change notification. A handler is never called once
// its subscription is destroyed.
class HidChangeNotifier {
public:
    using Handler = std::function<void()>;

    class Subscription {
    public:
        ~Subscription();
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;

    private:
        friend class HidChangeNotifier;
        struct Shared;
        Subscription(std::shared_ptr<Shared> shared, int id) : shared_(std::move(shared)), id_(id) {}
        std::shared_ptr<Shared> shared_;
        int id_;
    };

    HidChangeNotifier();
    ~HidChangeNotifier();
    std::unique_ptr<Subscription> subscribe(Handler handler);
    void notify();

private:
    std::shared_ptr<Subscription::Shared> shared_;
};

class HidTransport {
public:
    virtual ~HidTransport() = default;
    // The present devices, in the system's order.
    virtual std::vector<HidDeviceInfo> enumerate() = 0;
    // Opens a device for reading and writing; nullptr when that fails.
    virtual std::unique_ptr<HidDevice> open(const HidDeviceInfo& device) = 0;
    // After open() of `device` failed: true when the system refused it for lack
    // of permission (the device is there, but this user may not use it).
    virtual bool accessDenied(const HidDeviceInfo&) { return false; }
    // Calls `handler`, on any thread, each time devices were added or removed,
    // for as long as the subscription lives.
    virtual std::unique_ptr<HidChangeNotifier::Subscription>
    watchChanges(HidChangeNotifier::Handler handler) = 0;
};

// The transport in use: the one installed by SetHidTransport, else the system's.
HidTransport& HidTransportInUse();
// Installs a transport (nullptr restores the system's); returns the previous one.
HidTransport* SetHidTransport(HidTransport* transport);

} // namespace platform
