#pragma once

#include "app/shared/Prompts.h"
#include "app/shared/TextPort.h"
#include "app/transfer/TransferPort.h"
#include "device/MemoryTransfer.h"
#include "platform/MessageTarget.h"

#include <functional>

class DeviceManager;

// The program's transfers: each runs on a TransferThread over the device
// object, and the thread's messages become the signals of its run.
namespace app {

// Turns the messages of a transfer thread into the signals of a run, copying
// what the message points to. A status message is read in this order: a
// question (answered Yes or No by the user), a status text, the reason of a
// failure, a write that began (noted on the run), an accepted unit, the bytes
// of a rejected answer (at most 32; a longer one is ignored). The end is noted
// on the run before its signal goes out.
class TransferMessages final : public platform::MessageTarget {
public:
    // The lParam of a status message that asks the user.
    static constexpr platform::LParam kQuestion = 0x10000;
    static constexpr platform::LParam kMaxAnswerBytes = 32;

    TransferMessages(TransferRun& run, const TextPort& texts, PromptPort& prompts)
        : run_(run), texts_(texts), prompts_(prompts) {}
    ~TransferMessages() override { stopReceiving(); }

    platform::MessageResult handleMessage(platform::MessageId msg, platform::WParam wParam,
                                          platform::LParam lParam) override;

private:
    platform::MessageResult status(platform::WParam wParam, platform::LParam lParam);

    TransferRun& run_;
    const TextPort& texts_;
    PromptPort& prompts_;
};

class ThreadTransfers final : public TransferPort {
public:
    // `device` gives the device object as it is when a transfer starts.
    ThreadTransfers(std::function<DeviceManager&()> device, const TextPort& texts, PromptPort& prompts,
                    TransferTimings timings = {})
        : device_(std::move(device)), texts_(texts), prompts_(prompts), timings_(timings) {}

    std::unique_ptr<TransferRun> start(const TransferRequest& request) override;

private:
    std::function<DeviceManager&()> device_;
    const TextPort& texts_;
    PromptPort& prompts_;
    TransferTimings timings_;
};

} // namespace app
