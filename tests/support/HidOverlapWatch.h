#pragma once

#include "platform/HidTransport.h"

#include <atomic>

namespace testsupport {

// Passes everything on to another transport; its devices take a moment for every
// report and count being closed while one of their operations still runs.
class HidOverlapWatch final : public platform::HidTransport {
public:
    explicit HidOverlapWatch(platform::HidTransport& inner) : inner_(inner) {}
    std::atomic<int> closedDuringOperation = 0;

    std::vector<platform::HidDeviceInfo> enumerate() override { return inner_.enumerate(); }
    std::unique_ptr<platform::HidDevice> open(const platform::HidDeviceInfo& info) override;
    std::unique_ptr<platform::HidChangeNotifier::Subscription>
    watchChanges(platform::HidChangeNotifier::Handler handler) override {
        return inner_.watchChanges(std::move(handler));
    }

private:
    platform::HidTransport& inner_;
};

} // namespace testsupport
