/*
 * Runs one share download for the dialog: FormCreate shows the first status, FormShow starts a
 * single-shot delay, and its timeout starts the list or file call, whose end downloadEnded
 * handles. call_ is a guarded pointer, so abort is only reached while the call object exists.
 */
#include "app/online/ShareDownloadLogic.h"

namespace app {

ShareDownloadLogic::ShareDownloadLogic(Ports ports, ShareDownloadMode mode, QString shareId,
                                       ShareDownloadView& view, std::chrono::milliseconds startDelay,
                                       QObject* parent)
    : QObject(parent), ports_(ports), mode_(mode), shareId_(std::move(shareId)), view_(view) {
    timer_.setSingleShot(true);
    timer_.setInterval(startDelay);
    connect(&timer_, &QTimer::timeout, this, &ShareDownloadLogic::Timer1Timer);
}

ShareDownloadLogic::~ShareDownloadLogic() {
    if (call_)
        call_->abort();
}

void ShareDownloadLogic::FormCreate() {
    view_.showStatus(ports_.texts.text(71));
}

void ShareDownloadLogic::FormShow() {
    timer_.start();
}

// A call still running is aborted and the previous outcome cleared before the new call starts.
void ShareDownloadLogic::Timer1Timer() {
    if (call_)
        call_->abort();
    succeeded_ = false;
    result_.clear();
    auto done = [this](const online::ShareDownload& download) { downloadEnded(download); };
    call_ = mode_ == ShareDownloadMode::List ? ports_.share.GetShareList(this, done)
                                             : ports_.share.GetShareFile(shareId_, this, done);
    // A reply of unknown length (total 0 or less) never reaches the view, so the bar stays hidden.
    connect(call_, &online::NetworkCall::progress, this, [this](qint64 received, qint64 total) {
        if (total > 0)
            view_.showProgress(received, total);
    });
}

void ShareDownloadLogic::downloadEnded(const online::ShareDownload& download) {
    // Cleared first: the call has ended, so the destructor and the abort button leave it alone.
    call_.clear();
    if (!download.ok) {
        view_.showStatus(download.message);
        view_.showCloseButton(ports_.texts.text(42));
        return;
    }
    result_ = download.data;
    succeeded_ = true;
    view_.showStatus(ports_.texts.text(72));
    // The dialog closes after this call returned, as a posted message would.
    QMetaObject::invokeMethod(
        this, [this] { view_.acceptDownload(); }, Qt::QueuedConnection);
}

void ShareDownloadLogic::BitBtn1Click() {
    // Stopping the timer keeps a click made before the delay ran out from starting the download at
    // all.
    timer_.stop();
    if (call_)
        call_->abort();
}

} // namespace app
