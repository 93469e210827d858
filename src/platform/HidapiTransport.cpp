#include "platform/HidapiTransport.h"

#include <hidapi/hidapi.h>
#include <libudev.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

namespace platform {

bool DescriptorUsesReportIds(std::span<const std::uint8_t> descriptor) {
    constexpr std::uint8_t kLongItem = 0xFE;
    constexpr std::uint8_t kReportIdTag = 0x84; // global item 8, any size
    std::size_t at = 0;
    while (at < descriptor.size()) {
        const std::uint8_t prefix = descriptor[at];
        if (prefix == kLongItem) {
            if (at + 1 >= descriptor.size())
                return false;
            at += 3 + descriptor[at + 1];
            continue;
        }
        if ((prefix & 0xFC) == kReportIdTag)
            return true;
        static constexpr std::array<std::size_t, 4> kDataSizes{0, 1, 2, 4};
        at += 1 + kDataSizes[prefix & 3];
    }
    return false;
}

namespace {

// The open handle of one device and the thread its writes run on. The device
// and the thread each own it; the handle is closed when the last of them lets go,
// so a write the device still holds keeps it open after the device was closed.
struct DeviceHandle {
    DeviceHandle(std::shared_ptr<HidapiLayer> layer, void* handle)
        : layer(std::move(layer)), handle(handle) {}
    ~DeviceHandle() { layer->close(handle); }

    const std::shared_ptr<HidapiLayer> layer;
    void* const handle;

    std::mutex mutex;
    std::condition_variable wake;     // a write to do, or the device was closed
    std::condition_variable finished; // the write in hand came back
    std::vector<std::uint8_t> pending;
    bool hasJob = false;
    bool busy = false; // a write was handed over and has not come back
    bool closed = false;
    int result = 0;
};

// Runs the writes of one device until the device is closed and no write is left.
void RunWrites(std::shared_ptr<DeviceHandle> handle) {
    std::unique_lock lock(handle->mutex);
    for (;;) {
        handle->wake.wait(lock, [&] { return handle->hasJob || handle->closed; });
        if (!handle->hasJob)
            return;
        handle->hasJob = false;
        const std::vector<std::uint8_t> report = std::move(handle->pending);
        lock.unlock();
        const int written = handle->layer->write(handle->handle, report.data(), report.size());
        lock.lock();
        handle->result = std::max(written, 0);
        handle->busy = false;
        handle->finished.notify_all();
    }
}

class HidapiDevice final : public HidDevice {
public:
    HidapiDevice(std::shared_ptr<HidapiLayer> layer, void* handle, const HidDeviceInfo& info)
        : handle_(std::make_shared<DeviceHandle>(std::move(layer), handle)),
          inputLength_(static_cast<std::size_t>(info.inputReportLength)), numbered_(info.numberedReports) {}

    ~HidapiDevice() override {
        bool writing = false;
        {
            std::lock_guard lock(handle_->mutex);
            handle_->closed = true;
            writing = handle_->busy;
        }
        handle_->wake.notify_all();
        if (!writer_.joinable())
            return;
        // A write the device still holds may take seconds: the thread closes the
        // handle when it comes back, and the caller does not wait for it.
        if (writing)
            writer_.detach();
        else
            writer_.join();
    }

    int write(const std::uint8_t* data, std::size_t length, int timeoutMs) override {
        std::unique_lock lock(handle_->mutex);
        if (handle_->busy)
            return 0; // the device has not taken the last report yet
        if (!writer_.joinable())
            writer_ = std::thread(RunWrites, handle_);
        handle_->pending.assign(data, data + length);
        handle_->hasJob = true;
        handle_->busy = true;
        handle_->wake.notify_all();
        const bool done = handle_->finished.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                                                     [&] { return !handle_->busy; });
        return done ? handle_->result : 0;
    }

    int read(std::uint8_t* buffer, std::size_t capacity, int timeoutMs) override {
        if (capacity == 0 || inputLength_ == 0)
            return 0;
        // A device without numbered reports delivers the payload alone: it goes
        // behind a report number 0 that we put back.
        std::vector<std::uint8_t> report(inputLength_, 0);
        const std::size_t offset = numbered_ ? 0 : 1;
        const int got = handle_->layer->readTimeout(handle_->handle, report.data() + offset,
                                                    report.size() - offset, timeoutMs);
        if (got <= 0)
            return 0;
        const std::size_t length = std::min(offset + static_cast<std::size_t>(got), report.size());
        const std::size_t stored = std::min(length, capacity);
        std::copy_n(report.begin(), stored, buffer);
        return static_cast<int>(stored);
    }

    // Reads finish before they return and a write is never cancelled: nothing to do.
    void cancelPending() override {}

private:
    const std::shared_ptr<DeviceHandle> handle_;
    std::thread writer_;
    std::size_t inputLength_;
    bool numbered_;
};

class HidapiBackend final : public HidTransport {
public:
    explicit HidapiBackend(std::shared_ptr<HidapiLayer> layer) : layer_(std::move(layer)) {}

    std::vector<HidDeviceInfo> enumerate() override {
        std::vector<HidDeviceInfo> devices;
        for (const HidapiLayer::Found& found : layer_->enumerate()) {
            HidDeviceInfo info;
            info.path = found.path;
            info.instanceId = layer_->instanceId(found.path);
            if (info.instanceId.empty())
                info.instanceId = found.path;
            info.vendorId = found.vendorId;
            info.productId = found.productId;
            info.productString = QString::fromStdWString(found.product);
            // hidapi of this release cannot read the report lengths; every device
            // served has 9-byte reports.
            info.numberedReports = DescriptorUsesReportIds(layer_->reportDescriptor(found.path));
            devices.push_back(std::move(info));
        }
        return devices;
    }

    std::unique_ptr<HidDevice> open(const HidDeviceInfo& device) override {
        void* handle = layer_->open(device.path);
        if (!handle)
            return nullptr;
        return std::make_unique<HidapiDevice>(layer_, handle, device);
    }

    bool accessDenied(const HidDeviceInfo& device) override { return layer_->accessDenied(device.path); }

    std::unique_ptr<HidChangeNotifier::Subscription>
    watchChanges(HidChangeNotifier::Handler handler) override {
        {
            std::lock_guard lock(watchMutex_);
            if (!watch_)
                watch_ = layer_->watch([this] { notifier_.notify(); });
        }
        return notifier_.subscribe(std::move(handler));
    }

private:
    // Shared with the devices' write threads, which may outlive the backend.
    std::shared_ptr<HidapiLayer> layer_;
    HidChangeNotifier notifier_;
    std::mutex watchMutex_;
    std::shared_ptr<void> watch_; // last member: stops the watching thread first
};

// Watches udev for hidraw devices that come or go, on a thread of its own.
class UdevWatch {
public:
    UdevWatch(udev* context, std::function<void()> changed) : changed_(std::move(changed)) {
        monitor_ = udev_monitor_new_from_netlink(context, "udev");
        stop_ = eventfd(0, EFD_CLOEXEC);
        if (!monitor_ || stop_ < 0 ||
            udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) < 0 ||
            udev_monitor_enable_receiving(monitor_) < 0)
            return;
        thread_ = std::thread([this] { loop(); });
    }
    ~UdevWatch() {
        if (thread_.joinable()) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write(stop_, &one, sizeof one);
            thread_.join();
        }
        if (stop_ >= 0)
            ::close(stop_);
        if (monitor_)
            udev_monitor_unref(monitor_);
    }
    bool running() const { return thread_.joinable(); }

private:
    void loop() {
        std::array<pollfd, 2> fds{pollfd{udev_monitor_get_fd(monitor_), POLLIN, 0}, pollfd{stop_, POLLIN, 0}};
        while (poll(fds.data(), fds.size(), -1) >= 0 && !(fds[1].revents & POLLIN)) {
            if (!(fds[0].revents & POLLIN))
                continue;
            if (udev_device* device = udev_monitor_receive_device(monitor_)) {
                udev_device_unref(device);
                changed_();
            }
        }
    }

    std::function<void()> changed_;
    udev_monitor* monitor_ = nullptr;
    int stop_ = -1;
    std::thread thread_;
};

class SystemLayer final : public HidapiLayer {
public:
    SystemLayer() : udev_(udev_new()) { hid_init(); }
    ~SystemLayer() override {
        hid_exit();
        if (udev_)
            udev_unref(udev_);
    }

    std::vector<Found> enumerate() override {
        std::vector<Found> found;
        hid_device_info* list = hid_enumerate(0, 0);
        for (const hid_device_info* d = list; d; d = d->next)
            found.push_back({d->path ? d->path : "", d->vendor_id, d->product_id,
                             d->product_string ? d->product_string : L""});
        hid_free_enumeration(list);
        return found;
    }
    void* open(const std::string& path) override { return hid_open_path(path.c_str()); }
    bool accessDenied(const std::string& path) override {
        return ::access(path.c_str(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM);
    }
    void close(void* device) override { hid_close(static_cast<hid_device*>(device)); }
    int write(void* device, const std::uint8_t* data, std::size_t length) override {
        return hid_write(static_cast<hid_device*>(device), data, length);
    }
    int readTimeout(void* device, std::uint8_t* buffer, std::size_t length, int timeoutMs) override {
        return hid_read_timeout(static_cast<hid_device*>(device), buffer, length, timeoutMs);
    }

    // The USB interface's name ("1-1.2:1.0") names the port; a device on no USB
    // port (a virtual one) is named by its HID physical path and unique id.
    std::string instanceId(const std::string& path) override {
        udev_device* hidraw = hidrawDevice(path);
        if (!hidraw)
            return {};
        std::string id;
        if (udev_device* usb =
                udev_device_get_parent_with_subsystem_devtype(hidraw, "usb", "usb_interface")) {
            id = std::string("usb:") + udev_device_get_sysname(usb);
        } else if (udev_device* hid = udev_device_get_parent_with_subsystem_devtype(hidraw, "hid", nullptr)) {
            const char* phys = udev_device_get_property_value(hid, "HID_PHYS");
            const char* uniq = udev_device_get_property_value(hid, "HID_UNIQ");
            const char* hidId = udev_device_get_property_value(hid, "HID_ID");
            id = std::string("hid:") + (hidId ? hidId : "") + "|" + (phys ? phys : "") + "|" +
                 (uniq ? uniq : "");
        }
        udev_device_unref(hidraw);
        return id;
    }

    std::vector<std::uint8_t> reportDescriptor(const std::string& path) override {
        udev_device* hidraw = hidrawDevice(path);
        if (!hidraw)
            return {};
        std::vector<std::uint8_t> bytes;
        if (udev_device* hid = udev_device_get_parent_with_subsystem_devtype(hidraw, "hid", nullptr)) {
            std::ifstream file(std::string(udev_device_get_syspath(hid)) + "/report_descriptor",
                               std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        udev_device_unref(hidraw);
        return bytes;
    }

    std::shared_ptr<void> watch(std::function<void()> changed) override {
        if (!udev_)
            return nullptr;
        auto watch = std::make_shared<UdevWatch>(udev_, std::move(changed));
        return watch->running() ? watch : nullptr;
    }

private:
    udev_device* hidrawDevice(const std::string& path) {
        if (!udev_)
            return nullptr;
        const std::size_t slash = path.rfind('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        return udev_device_new_from_subsystem_sysname(udev_, "hidraw", name.c_str());
    }

    udev* udev_;
};

} // namespace

std::unique_ptr<HidTransport> MakeHidapiTransport(std::unique_ptr<HidapiLayer> layer) {
    return std::make_unique<HidapiBackend>(std::move(layer));
}

std::unique_ptr<HidTransport> MakeHidapiTransport() {
    return MakeHidapiTransport(std::make_unique<SystemLayer>());
}

} // namespace platform
