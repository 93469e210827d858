/*
 * FetchUpdateFile turns one GET into an UpdateDownload. BackgroundUpdateCheck chains its steps:
 * the timer, then fetchIndex, then fetchShareCount, then reportWhenNotBusy. It keeps the running
 * request in call_ so the destructor can abort it. One timer is reused, through single-shot
 * connections, both for the start delay and for the busy retries.
 */
#include "online/UpdateClient.h"

namespace online {

NetworkCall* FetchUpdateFile(NetworkClient& network, const QString& name, const CallOptions& options,
                             QObject* receiver, std::function<void(const UpdateDownload&)> done) {
    NetworkCall* call = network.get(kUpdateServicePath + name, {}, options);
    // The context object is the receiver, or the call itself when there is none. Qt drops the
    // lambda once its context is destroyed, so `done` is not called after the receiver is gone.
    QObject::connect(
        call, &NetworkCall::finished, receiver ? receiver : call,
        [name, done = std::move(done)](const NetworkReply& reply) {
            if (!reply.ok())
                done({false, reply.error, {}});
            else if (reply.body.isEmpty())
                done({false, QStringLiteral("The update service sent \"%1\" empty.").arg(name), {}});
            else
                done({true, {}, reply.body});
        });
    return call;
}

BackgroundUpdateCheck::BackgroundUpdateCheck(NetworkClient& network, ShareClient& share,
                                             RecordedUpdateDate recorded, BusyPredicate busy,
                                             BackgroundCheckTimes times, QObject* parent)
    : QObject(parent), network_(network), share_(share), recorded_(std::move(recorded)),
      busy_(std::move(busy)), times_(times) {
    timer_.setSingleShot(true);
}

BackgroundUpdateCheck::~BackgroundUpdateCheck() {
    if (call_)
        call_->abort();
}

void BackgroundUpdateCheck::start() {
    // A second start() does nothing, so fetchIndex is never connected to the timer twice.
    if (started_)
        return;
    started_ = true;
    // The connection ends after it fires once, so the later retry connection on the same timer
    // does not call fetchIndex again.
    timer_.callOnTimeout(this, &BackgroundUpdateCheck::fetchIndex, Qt::SingleShotConnection);
    timer_.start(times_.startDelay);
}

void BackgroundUpdateCheck::fetchIndex() {
    const CallOptions options{.readTimeout = times_.indexTimeout, .maxReplyBytes = times_.maxIndexBytes};
    call_ = FetchUpdateFile(
        network_, QStringLiteral("up.txt"), options, this, [this](const UpdateDownload& index) {
            if (index.ok) {
                const UpdateCheck check = CheckNeedUpdate(UpdateIndex::Read(index.data), recorded_);
                report_.needUpdate = check.needUpdate;
                report_.message = check.message;
            }
            // The share count is fetched whether or not the index arrived; a failed index leaves
            // needUpdate false.
            fetchShareCount();
        });
}

void BackgroundUpdateCheck::fetchShareCount() {
    call_ = share_.GetShareFileCounts(this, [this](int count) {
        report_.shareCount = count;
        reportWhenNotBusy();
    });
}

void BackgroundUpdateCheck::reportWhenNotBusy() {
    // The share request has ended here, so the destructor has nothing to abort from now on.
    call_ = nullptr;
    // The busy predicate is asked only when an update is offered, and a null predicate reports at
    // once. Otherwise the check is retried every busyRetry, 2 s by default, until the window is
    // not busy.
    if (report_.needUpdate && busy_ && busy_()) {
        timer_.callOnTimeout(this, &BackgroundUpdateCheck::reportWhenNotBusy, Qt::SingleShotConnection);
        timer_.start(times_.busyRetry);
        return;
    }
    emit checkDone(report_);
}

} // namespace online
