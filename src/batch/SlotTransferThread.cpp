/*
 * Runs the transfer of one batch slot on its own worker thread. SlotReportPort binds a fixed slot
 * number to the ReportPort interface, so MemoryTransfer drives that slot's device without knowing
 * the slot. The thread itself serves MemoryTransfer for both interfaces it privately implements,
 * turning accepted units, failed checks and progress into slot messages and main-thread progress
 * calls. run checks the image size, waits for the slot's device and then hands over to the
 * family-specific write.
 */
#include "batch/SlotTransferThread.h"

#include "batch/BatchDeviceManager.h"
#include "batch/MultiHidLink.h"
#include "device/TransferReports.h"
#include "platform/WindowMessages.h"

#include <algorithm>

namespace batchmsg = platform::messages::batchwindow;

namespace batch {

bool SlotReportPort::present() const {
    return link_.isPresent(slot_);
}

int SlotReportPort::write(std::span<const std::uint8_t> report) {
    return link_.writeReport(slot_, report);
}

int SlotReportPort::read(std::span<std::uint8_t> buffer, int timeMs) {
    return link_.readReport(slot_, buffer, timeMs);
}

void SlotReportPort::cancelPending() {
    link_.cancelPending(slot_);
}

int SlotReportPort::productNumber() const {
    return link_.nameIndex(slot_);
}

bool SlotImageFits(bool family1, std::size_t size) {
    return family1 ? size >= kMinFamily1Image && size <= kMaxFamily1Image
                   : size >= kMinFamily0Image && size <= kMaxFamily0Image;
}

SlotTransferThread::SlotTransferThread(MultiHidLink& devices, SlotJob job, SlotTimings timings)
    : devices_(devices), job_(std::move(job)), timings_(timings) {}

SlotTransferThread::~SlotTransferThread() {
    stopAndWait();
}

void SlotTransferThread::run() {
    if (!SlotImageFits(job_.family1, job_.image.size())) {
        send(batchmsg::kSlotFailed, 19);
        return;
    }
    // Polls until the slot holds an open device; when sleepFor returns false the thread ends here
    // without sending any slot message.
    while (!devices_.isPresent(job_.slot)) {
        if (!sleepFor(std::chrono::milliseconds(timings_.devicePollMs)))
            return;
    }
    send(batchmsg::kSlotStatus, job_.family1 ? 15 : 5);
    SlotReportPort port(devices_, job_.slot);
    // The thread is passed twice, once for each of the TransferReporter and TransferStop
    // interfaces it implements.
    MemoryTransfer transfer(port, *this, *this, timings_.transfer);
    if (job_.family1)
        writeFamily1(transfer);
    else
        writeFamily0(transfer);
}

// One remote: its head is read every 800 ms until it answers (a bounded number
// of times), then the image goes in with the remote's identity kept and is read
// back.
void SlotTransferThread::writeFamily1(MemoryTransfer& transfer) {
    const int count = transfer.WriteRemoteB(job_.image);
    if (!terminated())
        endMessage(count);
}

// Remote after remote through the same programmer: whatever remote answers the
// next head read is written.
void SlotTransferThread::writeFamily0(MemoryTransfer& transfer) {
    while (!terminated()) {
        MemoryTransfer::Family0Head head{};
        bool headRead = false;
        while (!terminated()) {
            send(batchmsg::kSlotStatus, 5);
            if (transfer.ReadHeaderA(head)) {
                headRead = true;
                break;
            }
            pause(timings_.headRetryMs);
        }
        // A fresh copy for each remote: PatchImage writes the head just read into the copy, so
        // job_.image stays unpatched for the next remote.
        std::vector<std::uint8_t> image = job_.image;
        int count = 0;
        // headRead stays false only when a stop ended the head loop, and the terminated() check
        // below then returns before any end message.
        if (headRead) {
            PatchImage(image, head);
            count = transfer.WriteAllA(image);
        }
        if (terminated())
            return;
        endMessage(count);
        pause(timings_.nextRemoteMs);
    }
}

void SlotTransferThread::send(platform::MessageId msg, int text) {
    platform::SendToTarget(job_.window, msg, static_cast<platform::WParam>(job_.slot), text);
}

void SlotTransferThread::endMessage(int count) {
    if (count > 0)
        send(batchmsg::kSlotDone, 72);
    else
        send(batchmsg::kSlotFailed, 19);
}

void SlotTransferThread::unitAccepted() {
    send(batchmsg::kSlotStatus, 66);
}

void SlotTransferThread::badAnswer(std::span<const std::uint8_t, 3>) {
    send(batchmsg::kSlotStatus, 19);
}

void SlotTransferThread::stepStarted(int maximum) {
    // Kept for progress(), whose calls carry only the position.
    maximum_ = maximum;
    if (job_.showProgress && !terminated())
        synchronize([&] { job_.showProgress(maximum, 0); });
}

void SlotTransferThread::progress(int position) {
    if (job_.showProgress && !terminated())
        synchronize([&] { job_.showProgress(maximum_, position); });
}

void SlotTransferThread::pause(int ms) {
    // sleepFor's result is dropped; the loops in this file test terminated() after each pause
    // themselves.
    sleepFor(std::chrono::milliseconds(ms));
}

std::unique_ptr<platform::WorkerThread> MakeSlotTransferThread(BatchDeviceManager& devices, SlotJob job) {
    return std::make_unique<SlotTransferThread>(devices, std::move(job));
}

} // namespace batch
