#pragma once

#include "platform/HidTransport.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// The system's HID devices through hidapi's hidraw backend, with libudev for
// stable instance ids, report descriptors and device-change notifications.
//
// hidraw hands the reports of a device without numbered reports over without the
// report number; reads put the 0 back in front, so callers always get the report
// number first. Writes go out as given (report number first), which hidraw takes.
//
// Time limits: reads honour theirs. A hidraw write blocks in the kernel until the
// device takes the report (for a stalled device, until the kernel's own USB time
// limit of several seconds), so each device writes on a thread of its own and the
// caller waits no longer than its limit: a write still held by the device then
// gives 0 and finishes in the background, later writes give 0 at once until it
// has, and the device is closed only after it. Cancelling has nothing to do.
namespace platform {

// The calls the backend makes below it: hidapi and the udev/sysfs look-ups.
// Tests put a fake layer here.
class HidapiLayer {
public:
    struct Found {
        std::string path;
        std::uint16_t vendorId = 0;
        std::uint16_t productId = 0;
        std::wstring product;
    };

    virtual ~HidapiLayer() = default;
    virtual std::vector<Found> enumerate() = 0;
    // An opaque open device, nullptr on failure.
    virtual void* open(const std::string& path) = 0;
    // After open() failed: the user has no permission to read and write `path`.
    virtual bool accessDenied(const std::string& path) = 0;
    virtual void close(void* device) = 0;
    // As hid_write and hid_read_timeout: the byte count, -1 on error.
    virtual int write(void* device, const std::uint8_t* data, std::size_t length) = 0;
    virtual int readTimeout(void* device, std::uint8_t* buffer, std::size_t length, int timeoutMs) = 0;
    // An id of the port the device at `path` is plugged into; empty when unknown.
    virtual std::string instanceId(const std::string& path) = 0;
    // The device's HID report descriptor; empty when it cannot be read.
    virtual std::vector<std::uint8_t> reportDescriptor(const std::string& path) = 0;
    // Calls `changed` on a thread of its own whenever hidraw devices come or go,
    // until the returned object is destroyed; nullptr when that cannot be watched.
    virtual std::shared_ptr<void> watch(std::function<void()> changed) = 0;
};

// True when a HID report descriptor declares report numbers (a Report ID item).
bool DescriptorUsesReportIds(std::span<const std::uint8_t> descriptor);

// The backend over the given layer, and over the real one.
std::unique_ptr<HidTransport> MakeHidapiTransport(std::unique_ptr<HidapiLayer> layer);
std::unique_ptr<HidTransport> MakeHidapiTransport();

} // namespace platform
