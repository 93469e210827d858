#pragma once

#include "batch/SlotTransfer.h"
#include "device/MemoryTransfer.h"
#include "device/ReportPort.h"
#include "platform/WorkerThread.h"

namespace batch {

class MultiHidLink;

// The report port of one slot of the multi-device link.
class SlotReportPort final : public ReportPort {
public:
    SlotReportPort(MultiHidLink& link, int slot) : link_(link), slot_(slot) {}
    bool present() const override;
    int write(std::span<const std::uint8_t> report) override;
    int read(std::span<std::uint8_t> buffer, int timeMs) override;
    void cancelPending() override;
    int productNumber() const override;

private:
    MultiHidLink& link_;
    const int slot_;
};

// Waits of a slot thread, in milliseconds; tests shorten them.
struct SlotTimings {
    TransferTimings transfer;
    int devicePollMs = 50;  // while the slot has no device
    int headRetryMs = 200;  // between family-0 head reads
    int nextRemoteMs = 800; // family 0: after a remote, before the next one
};

// The smallest and largest images a slot writes: a family-0 image holds its
// 32-byte head and its end sum, a family-1 image its 8-byte prefix and 16-byte
// head; the largest are what the image builders may deliver.
inline constexpr std::size_t kMinFamily0Image = 36;
inline constexpr std::size_t kMaxFamily0Image = 4097;
inline constexpr std::size_t kMinFamily1Image = 24;
inline constexpr std::size_t kMaxFamily1Image = 15617;
bool SlotImageFits(bool family1, std::size_t size);

// Writes the image into the remote of one slot, reporting to the batch window
// by slot messages with message-text numbers: status 15 (family 1) or 5 (family
// 0) at the start, 5 before each family-0 head read, 66 for each accepted
// family-0 unit, 19 for an answer that failed its check; then done 72 when
// something was written, failed 19 when nothing was. A family-1 thread writes
// one remote and ends; a family-0 thread writes remote after remote through the
// same programmer until it is stopped. A stopped thread sends no end message.
// An image outside the sizes above is refused with failed 19 before anything is
// sent to the device.
class SlotTransferThread final : public platform::WorkerThread,
                                 private TransferReporter,
                                 private TransferStop {
public:
    SlotTransferThread(MultiHidLink& devices, SlotJob job, SlotTimings timings = {});
    ~SlotTransferThread() override;

private:
    void run() override;
    void writeFamily1(MemoryTransfer& transfer);
    void writeFamily0(MemoryTransfer& transfer);
    void send(platform::MessageId msg, int text);
    void endMessage(int count);

    void status(TransferStatus) override {}
    void unitAccepted() override;
    void badAnswer(std::span<const std::uint8_t, 3> answer) override;
    void stepStarted(int maximum) override;
    void progress(int position) override;
    void writeBegun() override {}
    void failed(const TransferFailure&) override {}
    void done(int, const ReadBack&) override {}
    bool stopRequested() const override { return terminated(); }
    void pause(int ms) override;

    MultiHidLink& devices_;
    const SlotJob job_;
    const SlotTimings timings_;
    int maximum_ = 0;
};

// The factory the batch window uses.
std::unique_ptr<platform::WorkerThread> MakeSlotTransferThread(BatchDeviceManager& devices, SlotJob job);

} // namespace batch
