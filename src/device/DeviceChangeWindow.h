#pragma once

#include "platform/HidTransport.h"
#include "platform/MessageTarget.h"

#include <functional>
#include <memory>

// The hidden window of a device link. Every notification of the transport that
// devices came or went posts it a device change (0x219 with wParam 7); the first
// one, posted at construction, is forced (lParam -1). It belongs to the thread
// that creates it, whose event loop hands every message to the handler.
class DeviceChangeWindow {
public:
    using Handler =
        std::function<void(platform::MessageId msg, platform::WParam wParam, platform::LParam lParam)>;

    DeviceChangeWindow(platform::HidTransport& transport, Handler handler);
    ~DeviceChangeWindow();
    DeviceChangeWindow(const DeviceChangeWindow&) = delete;
    DeviceChangeWindow& operator=(const DeviceChangeWindow&) = delete;

    platform::TargetRef targetRef() const { return window_.targetRef(); }

    // Runs a re-detection unless one runs already (its change handler may run an
    // event loop): a change that arrives meanwhile is not lost but posted again
    // once the running one is done.
    void runCheck(const std::function<void()>& check);

private:
    platform::FunctionTarget window_;
    bool busy_ = false;
    bool changeMissed_ = false;
    std::unique_ptr<platform::HidChangeNotifier::Subscription> subscription_;
};
