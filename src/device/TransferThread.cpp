/*
 * Runs one TransferJob on its own thread and acts as both the transfer's reporter and its stop
 * source, turning each event into a message for the transfer dialog. run binds a LinkReportPort
 * over device_ and a MemoryTransfer to this object, so the reporter callbacks arrive on this
 * thread. Progress changes reach the display through synchronize; everything else goes out with
 * SendToTarget. The transfermsg helpers unpack, on the receiving side, the pointers those messages
 * carry in wParam and lParam.
 */
#include "device/TransferThread.h"

#include "data/LanguageTexts.h"
#include "device/DeviceManager.h"
#include "device/ReportPort.h"
#include "platform/WindowMessages.h"

#include <chrono>

namespace msg = platform::messages::transferdialog;

namespace transfermsg {

// wParam holds a pointer to UTF-16 text with no length, so fromUtf16 reads up to the terminating
// zero; 0 gives an empty string.
QString TransferStatusText(platform::WParam wParam) {
    if (wParam == 0)
        return {};
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(wParam));
}

// The pointer comes in wParam and the byte count in lParam; a null pointer or a count of 0 or less
// gives an empty span.
std::span<const std::uint8_t> TransferAnswerBytes(platform::WParam wParam, platform::LParam lParam) {
    if (wParam == 0 || lParam <= 0)
        return {};
    return {reinterpret_cast<const std::uint8_t*>(wParam), static_cast<std::size_t>(lParam)};
}

// lParam carries the ReadBack's address, or 0 for a write, which gives a null pointer here.
const ReadBack* TransferReadBack(platform::LParam lParam) {
    return reinterpret_cast<const ReadBack*>(lParam);
}

QString FailureText(const TransferFailure& failure) {
    switch (failure.kind) {
    case TransferFailure::Kind::NotWritten:
        return LangText(1050);
    case TransferFailure::Kind::Differs:
        // The %s placeholder becomes 0x and at least four upper-case hex digits, so address 0x1a2
        // shows as 0x01A2.
        return LangText(1051).replace(
            QStringLiteral("%s"),
            QStringLiteral("0x") + QStringLiteral("%1")
                                       .arg(static_cast<unsigned>(failure.address), 4, 16, QLatin1Char('0'))
                                       .toUpper());
    case TransferFailure::Kind::NotVerified:
        return LangText(1052);
    case TransferFailure::Kind::NotRead:
        return LangText(1053);
    }
    // Reached only for a value outside the enum, which falls back to the not-written text.
    return LangText(1050);
}

} // namespace transfermsg

TransferThread::TransferThread(TransferJob job, DeviceManager& device, ProgressDisplay* progress,
                               platform::TargetRef notify, TransferTimings timings)
    : job_(std::move(job)), device_(device), progress_(progress), notify_(std::move(notify)),
      timings_(timings) {}

TransferThread::~TransferThread() {
    stopAndWait();
}

void TransferThread::run() {
    // The port and the transfer live on this thread's stack for one Run, and this object is passed
    // as both reporter and stop.
    LinkReportPort port(device_);
    MemoryTransfer transfer(port, *this, *this, timings_);
    transfer.Run(job_);
}

void TransferThread::pause(int ms) {
    // The transfer's waits go through sleepFor for the milliseconds asked.
    sleepFor(std::chrono::milliseconds(ms));
}

void TransferThread::status(TransferStatus status) {
    QString text;
    // The not-identified text is fixed; the waiting text is language text 15 for family 1 and 5
    // for family 0.
    if (status == TransferStatus::NotIdentified)
        text = QStringLiteral("Cannt be Identified!");
    else
        text = job_.family1 ? LangText(15) : LangText(5);
    // The buffer of the local QString goes out as wParam, so it lives only while this call runs;
    // kStatusText in lParam tells the receiver what wParam holds.
    platform::SendToTarget(notify_, msg::kTransferStatus, reinterpret_cast<platform::WParam>(text.utf16()),
                           transfermsg::kStatusText);
}

void TransferThread::unitAccepted() {
    // wParam 0 with kUnitResult means an accepted unit; badAnswer sends the same message with a
    // pointer to three bytes.
    platform::SendToTarget(notify_, msg::kTransferStatus, 0, transfermsg::kUnitResult);
}

void TransferThread::badAnswer(std::span<const std::uint8_t, 3> answer) {
    // The three answer bytes are copied into a local array whose address goes out in wParam.
    const std::uint8_t bytes[3] = {answer[0], answer[1], answer[2]};
    platform::SendToTarget(notify_, msg::kTransferStatus, reinterpret_cast<platform::WParam>(bytes),
                           transfermsg::kUnitResult);
}

void TransferThread::stepStarted(int maximum) {
    // Without a progress display, step events are dropped; with one, the changes run through
    // synchronize with the values captured by copy.
    if (progress_)
        synchronize([this, maximum] {
            progress_->setMaximum(maximum);
            progress_->setPosition(0);
        });
}

void TransferThread::progress(int position) {
    if (progress_)
        synchronize([this, position] { progress_->setPosition(position); });
}

void TransferThread::writeBegun() {
    platform::SendToTarget(notify_, msg::kTransferStatus, 0, transfermsg::kWriteBegun);
}

void TransferThread::failed(const TransferFailure& failure) {
    const QString text = transfermsg::FailureText(failure);
    platform::SendToTarget(notify_, msg::kTransferStatus, reinterpret_cast<platform::WParam>(text.utf16()),
                           transfermsg::kFailureText);
}

void TransferThread::done(int count, const ReadBack& readBack) {
    // Only a read passes the ReadBack's address, and a write sends 0; count travels in wParam.
    const platform::LParam data = job_.readMode ? reinterpret_cast<platform::LParam>(&readBack) : 0;
    platform::SendToTarget(notify_, msg::kTransferDone, static_cast<platform::WParam>(count), data);
}
