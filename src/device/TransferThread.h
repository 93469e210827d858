#pragma once

#include "device/MemoryTransfer.h"
#include "platform/MessageTarget.h"
#include "platform/WorkerThread.h"

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

class DeviceManager;

// The progress bar a transfer drives; called on the main thread.
class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    virtual void setMaximum(int maximum) = 0;
    virtual void setPosition(int position) = 0;
};

// What the transfer thread sends to the transfer dialog (the numbers are
// platform::messages::transferdialog's kTransferStatus and kTransferDone):
//
// kTransferStatus, lParam kStatusText: wParam points to a zero-terminated UTF-16
//     status text (TransferStatusText reads it).
// kTransferStatus, wParam 0, lParam kUnitResult: a family-0 word or block was accepted.
// kTransferStatus, wParam not 0, lParam kUnitResult: wParam points to payload
//     bytes 1 to 3 of an answer that failed its check (TransferAnswerBytes).
// kTransferStatus, wParam 0, lParam kWriteBegun: a write is about to change the
//     remote's memory.
// kTransferStatus, lParam kFailureText: wParam points to a zero-terminated UTF-16
//     text that says why the transfer failed; sent just before kTransferDone 0.
// kTransferDone: wParam the byte count, 0 when the transfer failed; lParam for a
//     read points to the ReadBack (TransferReadBack), for a write 0. Sent once at
//     the end, never after the thread was asked to stop.
//
// Every message is sent and waits for its handler; pointers are valid only
// during the call.
namespace transfermsg {
inline constexpr platform::LParam kStatusText = 255;
inline constexpr platform::LParam kFailureText = 254;
inline constexpr platform::LParam kWriteBegun = 253;
inline constexpr platform::LParam kUnitResult = 3;

// The text the user reads for a failed transfer: message texts 1050 to 1053, the
// address of a differing byte as 0x and four hexadecimal digits.
QString FailureText(const TransferFailure& failure);

QString TransferStatusText(platform::WParam wParam);
std::span<const std::uint8_t> TransferAnswerBytes(platform::WParam wParam, platform::LParam lParam);
const ReadBack* TransferReadBack(platform::LParam lParam);
} // namespace transfermsg

// Writes an image into the remote on the main program's device, or reads one
// back, on a thread of its own under the transfer dialog, which it tells what
// happens by the messages above. The status texts are message texts 15 (family
// 1) and 5 (family 0), and "Cannt be Identified!". Create it on the main thread
// and start() it; stop it only with stopAndWait() (the destructor does).
class TransferThread final : public platform::WorkerThread, private TransferReporter, private TransferStop {
public:
    // `device` and `progress` (which may be null) must outlive the thread.
    TransferThread(TransferJob job, DeviceManager& device, ProgressDisplay* progress,
                   platform::TargetRef notify, TransferTimings timings = {});
    ~TransferThread() override;

private:
    void run() override;

    void status(TransferStatus status) override;
    void unitAccepted() override;
    void badAnswer(std::span<const std::uint8_t, 3> answer) override;
    void stepStarted(int maximum) override;
    void progress(int position) override;
    void writeBegun() override;
    void failed(const TransferFailure& failure) override;
    void done(int count, const ReadBack& readBack) override;
    bool stopRequested() const override { return terminated(); }
    void pause(int ms) override;

    const TransferJob job_;
    DeviceManager& device_;
    ProgressDisplay* const progress_;
    const platform::TargetRef notify_;
    const TransferTimings timings_;
};
