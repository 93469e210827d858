/*
 * Links the transport's change notifications to a hidden message target: each notification posts a
 * device-change message to it, and runCheck keeps re-detections from running inside one another.
 */
#include "device/DeviceChangeWindow.h"

#include "platform/WindowMessages.h"

#include <utility>

namespace devmsg = platform::messages::devicelink;

DeviceChangeWindow::DeviceChangeWindow(platform::HidTransport& transport, Handler handler)
    : window_([handler = std::move(handler)](platform::MessageId msg, platform::WParam wParam,
                                             platform::LParam lParam) {
          handler(msg, wParam, lParam);
          // The handler's own result is ignored, and every message is answered with 0.
          return platform::MessageResult(0);
      }) {
    const platform::TargetRef window = window_.targetRef();
    // The callback captures only the target reference, not this object.
    subscription_ = transport.watchChanges(
        [window] { platform::PostToTarget(window, devmsg::kDeviceChange, devmsg::kDevicesChanged, 0); });
    // The first detection is forced, so it always reports the state it finds.
    platform::PostToTarget(window, devmsg::kDeviceChange, devmsg::kDevicesChanged, devmsg::kForceReopen);
}

DeviceChangeWindow::~DeviceChangeWindow() {
    // Drops the subscription first, so no notification arrives while the window is torn down.
    subscription_.reset();
}

void DeviceChangeWindow::runCheck(const std::function<void()>& check) {
    if (busy_) {
        changeMissed_ = true;
        return;
    }
    busy_ = true;
    check();
    busy_ = false;
    // Clears the flag and posts one ordinary, unforced change for everything missed meanwhile.
    if (std::exchange(changeMissed_, false))
        platform::PostToTarget(window_.targetRef(), devmsg::kDeviceChange, devmsg::kDevicesChanged, 0);
}
