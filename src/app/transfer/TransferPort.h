#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// Memory transfers as the transfer dialog starts them: a request, and a running
// transfer that reports through signals. The program runs each transfer on the
// transfer thread over the device object; tests script the signals.
namespace app {

struct TransferRequest {
    bool readMode = false;
    // A family-1 remote (a USB device itself); otherwise family 0 through the adapter.
    bool family1 = false;
    // A read skips the remote's key code area.
    bool ignoreKey = true;
    // The image a write sends; empty for a read.
    std::vector<std::uint8_t> image;
};

// A transfer under way. Its signals are emitted on the main thread and carry
// copies; the receiver connects them queued with the run itself as context, so
// that what is still queued when the run is destroyed is dropped with it.
class TransferRun : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Asks the transfer to stop and waits for its end; it emits nothing afterwards.
    virtual void stop() = 0;

    // What the transfer did to the remote, as known on the main thread: a write
    // began to change its memory, and the transfer came to its end.
    void noteWriteBegun() { writeBegun_ = true; }
    void noteEnded() { ended_ = true; }
    // A write began and never came to its end: the remote may hold part of an image.
    bool stoppedMidWrite() const { return writeBegun_ && !ended_; }

signals:
    void statusText(const QString& text);
    // A family-0 word or block was accepted.
    void unitAccepted();
    // A family-0 answer failed its check: the answer bytes the transfer reports.
    void answerRejected(const QByteArray& answer);
    // A step of `maximum` units begins.
    void progressMaximum(int maximum);
    void progressPosition(int position);
    // Why the transfer failed, just before finished() with count 0.
    void failed(const QString& reason);
    // The end: the byte count (0 when the transfer failed) and, for a read, the
    // data read back with the offset of its key code area (0 when not read).
    void finished(int count, const QByteArray& data, int secondAreaOffset);

private:
    bool writeBegun_ = false;
    bool ended_ = false;
};

class TransferPort {
public:
    virtual ~TransferPort() = default;
    // Starts a transfer on the program's device object as it is now.
    virtual std::unique_ptr<TransferRun> start(const TransferRequest& request) = 0;
};

} // namespace app
