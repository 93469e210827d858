#pragma once

#include "platform/MessageTarget.h"
#include "platform/WorkerThread.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace batch {

class BatchDeviceManager;

// What the batch window gives the transfer thread of one slot.
struct SlotJob {
    std::vector<std::uint8_t> image;
    bool family1 = false;
    int slot = 0;
    // Takes the slot messages (status, failed, done; wParam the slot, lParam a
    // message-text number), sent and waited for.
    platform::TargetRef window;
    // Shows the slot's progress; the thread runs it on the main thread.
    std::function<void(int maximum, int position)> showProgress;
};

// Makes the (not yet started) transfer thread of a slot.
using SlotThreadFactory =
    std::function<std::unique_ptr<platform::WorkerThread>(BatchDeviceManager& devices, SlotJob job)>;

} // namespace batch
