/*
 * Wraps each device that the inner transport opens so that a test can see whether a device was
 * destroyed while one of its reads or writes was still running. Each operation holds a busy count
 * for the length of the call plus an extra millisecond, which widens the window in which a close
 * from another thread can overlap it.
 */
#include "support/HidOverlapWatch.h"

#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {
namespace {

class Watched final : public platform::HidDevice {
public:
    Watched(std::unique_ptr<platform::HidDevice> inner, std::atomic<int>& overlaps)
        : inner_(std::move(inner)), overlaps_(overlaps) {}
    ~Watched() override {
        // A nonzero busy count at destruction means another thread is still inside write or read,
        // and the shared counter records that.
        if (busy_ > 0)
            ++overlaps_;
    }
    int write(const std::uint8_t* data, std::size_t length, int timeoutMs) override {
        return slowly([&] { return inner_->write(data, length, timeoutMs); });
    }
    int read(std::uint8_t* buffer, std::size_t capacity, int timeoutMs) override {
        return slowly([&] { return inner_->read(buffer, capacity, timeoutMs); });
    }
    void cancelPending() override { inner_->cancelPending(); }

private:
    int slowly(const std::function<int()>& operation) {
        ++busy_;
        const int result = operation();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        --busy_;
        return result;
    }
    std::unique_ptr<platform::HidDevice> inner_;
    std::atomic<int>& overlaps_;
    std::atomic<int> busy_ = 0;
};

} // namespace

std::unique_ptr<platform::HidDevice> HidOverlapWatch::open(const platform::HidDeviceInfo& info) {
    auto device = inner_.open(info);
    // A failed open passes through as null and is not wrapped.
    return device ? std::make_unique<Watched>(std::move(device), closedDuringOperation) : nullptr;
}

} // namespace testsupport
