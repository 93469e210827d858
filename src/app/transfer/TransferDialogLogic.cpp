/*
 * Drives the transfer dialog through a chain of timers. FormShow sets the first picture and starts
 * the single-shot start timer. Its tick, after waiting for a family-1 remote where needed, reaches
 * startTransfer and then launchTransfer once the device is open. launchTransfer gets a run from
 * the transfer port and routes its queued signals into the view, each guarded by a generation
 * number and the cancel flag. The run's finished signal ends in transferFinished, which either
 * closes the dialog or leaves it in the failure state; StopThread is the one place where a run is
 * stopped and released.
 */
#include "app/transfer/TransferDialogLogic.h"

#include "app/shared/DeviceAccess.h"

#include <algorithm>

namespace app {

namespace {

// Status label widths for family-1 and family-0 remotes, chosen by isUsbModel_ in FormShow.
constexpr int kFamily1StatusWidth = 394;
constexpr int kFamily0StatusWidth = 186;
// The product selection passed to both setProductFilter and recreate, so polling and reopening use
// the same filter.
constexpr int kFamily1Products = 1;

void SetUp(QTimer& timer, int intervalMs, bool singleShot) {
    timer.setInterval(intervalMs);
    timer.setSingleShot(singleShot);
}

} // namespace

// Each byte is formatted on its own, padded to two digits and upper-cased, with no blank after the
// colon; the bytes 0x0a and 0xff give "Error Code:0A FF ", with a trailing blank.
QString ErrorCodeText(const QByteArray& answer) {
    QString text = QStringLiteral("Error Code:");
    for (char byte : answer)
        text +=
            QStringLiteral("%1 ").arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

TransferDialogLogic::TransferDialogLogic(AppContext context, Ports ports, TransferDialogView& view,
                                         TransferDialogTimings timings, QObject* parent)
    : QObject(parent), context_(context), ports_(ports), view_(view) {
    // Only the start timer is single-shot; the animation and both wait timers repeat until they
    // are stopped explicitly.
    SetUp(timer1_, timings.startDelayMs, true);
    SetUp(timer2_, timings.animationMs, false);
    SetUp(remoteWait_, timings.remoteWaitMs, false);
    SetUp(deviceWait_, timings.deviceWaitMs, false);
    connect(&timer1_, &QTimer::timeout, this, &TransferDialogLogic::Timer1Timer);
    connect(&timer2_, &QTimer::timeout, this, &TransferDialogLogic::Timer2Timer);
    connect(&remoteWait_, &QTimer::timeout, this, &TransferDialogLogic::remoteWaitTick);
    connect(&deviceWait_, &QTimer::timeout, this, &TransferDialogLogic::deviceWaitTick);
}

TransferDialogLogic::~TransferDialogLogic() {
    // The flag is set first so that a timer tick or queued signal arriving during teardown is
    // ignored; StopThread then waits for the run before run_ is destroyed.
    cancelled_ = true;
    StopThread();
}

void TransferDialogLogic::Prepare(bool isWrite, bool isUsbModel) {
    isWrite_ = isWrite;
    isUsbModel_ = isUsbModel;
    cancelled_ = false;
    // generation_ is not reset here: it only grows, so a signal from a run of an earlier showing
    // can never match.
    deniedDeviceExplained_ = false;
}

// The first picture depends on whether the device is already open; the transfer itself waits for
// the start timer.
void TransferDialogLogic::FormShow() {
    view_.setStatusWidth(isUsbModel_ ? kFamily1StatusWidth : kFamily0StatusWidth);
    if (ports_.device.isOpen()) {
        view_.setStatusText(waitingText());
        view_.setPicture(TransferPicture::DevicePresent);
    } else {
        showNotConnected();
    }
    view_.setAdapterPictureVisible(!isUsbModel_);
    view_.setProgressPosition(0);
    timer1_.start();
}

void TransferDialogLogic::Timer1Timer() {
    if (cancelled_)
        return;
    // The family is read from the code set here, while every other decision uses isUsbModel_ from
    // Prepare.
    if (context_.codeSet->IsUsb) {
        // A family-1 remote is itself the device: wait until one is there, then
        // open it afresh through a new device object.
        ports_.device.setProductFilter(kFamily1Products);
        if (!ports_.device.isOpen()) {
            // Called directly so that the not-connected picture appears now rather than one
            // animation interval later.
            Timer2Timer();
            timer2_.start();
            remoteWait_.start();
            return;
        }
        ports_.device.recreate(kFamily1Products);
    }
    timer2_.start();
    startTransfer();
}

void TransferDialogLogic::remoteWaitTick() {
    if (cancelled_)
        return;
    // The filter is set again on every poll, before the device is asked whether it is open.
    ports_.device.setProductFilter(kFamily1Products);
    if (!ports_.device.isOpen())
        return;
    remoteWait_.stop();
    ports_.device.recreate(kFamily1Products);
    startTransfer();
}

// The animation tick: with the device gone it shows not-connected and perhaps the permission box;
// while running it alternates pictures, DevicePresent first because animationTag_ starts false.
void TransferDialogLogic::Timer2Timer() {
    if (!ports_.device.isOpen()) {
        showNotConnected();
        explainDeniedDevice();
    } else if (threadRunning_) {
        view_.setPicture(animationTag_ ? TransferPicture::Running : TransferPicture::DevicePresent);
        animationTag_ = !animationTag_;
    }
}

void TransferDialogLogic::startTransfer() {
    // After recreate the new device object may not be open yet; deviceWait_ then polls every few
    // milliseconds.
    if (ports_.device.isOpen()) {
        launchTransfer();
        return;
    }
    view_.setStatusText(notConnectedText());
    deviceWait_.start();
}

void TransferDialogLogic::deviceWaitTick() {
    if (cancelled_ || !ports_.device.isOpen())
        return;
    deviceWait_.stop();
    launchTransfer();
}

void TransferDialogLogic::launchTransfer() {
    view_.setStatusText(waitingText());
    view_.setProgressPosition(0);
    // Ends any earlier run, so only one run exists, and clears its reason so an old failure text
    // cannot appear.
    StopThread();
    failureText_.clear();

    TransferRequest request;
    request.readMode = !isWrite_;
    request.family1 = isUsbModel_;
    request.ignoreKey = context_.options->IgnoreKey;
    if (isWrite_)
        request.image = context_.codeSet->ImageData;
    run_ = ports_.transfers.start(request);
    threadRunning_ = true;

    // Queued with this object as the context: a signal of a run that was
    // stopped meanwhile is still delivered here and recognised by its number.
    const int generation = ++generation_;
    TransferRun* run = run_.get();
    const auto current = [this, generation] { return generation == generation_ && !cancelled_; };
    connect(
        run, &TransferRun::statusText, this,
        [this, current](const QString& text) {
            if (current())
                view_.setStatusText(text);
        },
        Qt::QueuedConnection);
    connect(
        run, &TransferRun::unitAccepted, this,
        [this, current] {
            if (current())
                view_.setUnitResult(ports_.texts.text(66)); // "Data accepted."
        },
        Qt::QueuedConnection);
    connect(
        run, &TransferRun::answerRejected, this,
        [this, current](const QByteArray& answer) {
            if (current())
                view_.setUnitResult(ErrorCodeText(answer));
        },
        Qt::QueuedConnection);
    connect(
        run, &TransferRun::progressMaximum, this,
        [this, current](int maximum) {
            if (current()) {
                view_.setProgressMaximum(maximum);
                view_.setProgressPosition(0);
            }
        },
        Qt::QueuedConnection);
    connect(
        run, &TransferRun::progressPosition, this,
        [this, current](int position) {
            if (current())
                view_.setProgressPosition(position);
        },
        Qt::QueuedConnection);
    connect(
        run, &TransferRun::failed, this,
        [this, current](const QString& reason) {
            if (current())
                failureText_ = reason;
        },
        Qt::QueuedConnection);
    connect(
        run, &TransferRun::finished, this,
        [this, current](int count, const QByteArray& data, int secondAreaOffset) {
            if (current())
                transferFinished(count, data, secondAreaOffset);
        },
        Qt::QueuedConnection);
}

void TransferDialogLogic::transferFinished(int count, const QByteArray& data, int secondAreaOffset) {
    // Count zero or below is a failure; the dialog stays open.
    if (count <= 0) {
        showFailure();
        return;
    }
    if (isWrite_) {
        view_.setStatusText(ports_.texts.text(41)); // "Programming completed successfully."
        view_.setPicture(TransferPicture::Finished);
        timer2_.stop();
        // History is recorded before closing, and only after a write reports a positive count.
        ports_.history.record(*context_.codeSet);
        view_.closeDialog(true);
        return;
    }
    // The smaller of the reported count and the data size is used; 4096 with 4000 bytes keeps
    // 4000, and 100 with 4096 bytes keeps the first 100.
    const auto size = static_cast<std::size_t>(std::min<qsizetype>(count, data.size()));
    const std::vector<std::uint8_t> bytes(data.begin(), data.begin() + static_cast<qsizetype>(size));
    ports_.readBack.applyReadBack(bytes, secondAreaOffset);
    // A read closes unaccepted, so runTransfer returns false after a successful read as well.
    view_.closeDialog(false);
}

// The dialog stays open, no longer running: the transfer has ended, the
// animation stops and the button closes the dialog.
void TransferDialogLogic::showFailure() {
    timer2_.stop();
    // Releases the finished run; afterwards StopAndTell finds nothing running and shows no
    // message.
    StopThread();
    // "Programming failed: ..." or "The remote control could not be read. ..."
    view_.setStatusText(!failureText_.isEmpty() ? failureText_ : ports_.texts.text(isWrite_ ? 1050 : 1053));
    view_.setPicture(TransferPicture::Failed);
    view_.setButtonText(ports_.texts.text(42)); // "&Close"
}

// Stops the transfer; true when it was a write stopped after it began to change
// the remote's memory and before its end.
bool TransferDialogLogic::StopThread() {
    if (!threadRunning_ || !run_)
        return false;
    threadRunning_ = false;
    // Bumped before stop() so that any signal still queued from this run fails its generation
    // check.
    ++generation_;
    run_->stop();
    // Read before reset, because the run object is gone afterwards.
    const bool midWrite = run_->stoppedMidWrite();
    run_.reset();
    return midWrite;
}

// The user's stop: a write cut short leaves part of an image in the remote,
// which the user is told.
void TransferDialogLogic::StopAndTell() {
    if (StopThread())
        Inform(ports_.prompts, ports_.texts.text(1054)); // "Programming was cancelled. ..."
}

void TransferDialogLogic::Button1Click() {
    // Set before stopping so that ticks and queued signals arriving meanwhile do nothing.
    cancelled_ = true;
    StopAndTell();
    view_.closeDialog(false);
}

void TransferDialogLogic::FormCloseQuery() {
    // Drops the device change callback before the timers stop, then stops all four timers so
    // nothing restarts the transfer.
    ports_.device.setChangeHandler({});
    cancelled_ = true;
    timer1_.stop();
    timer2_.stop();
    remoteWait_.stop();
    deviceWait_.stop();
    StopAndTell();
}

void TransferDialogLogic::Cancel() {
    // Unlike Button1Click, this leaves cancelled_, the timers and the dialog as they are and shows
    // no message.
    StopThread();
}

void TransferDialogLogic::showNotConnected() {
    view_.setStatusText(notConnectedText());
    view_.setPicture(TransferPicture::DeviceAbsent);
}

void TransferDialogLogic::explainDeniedDevice() {
    const QString denied = ports_.device.deniedDevice();
    // The box appears at most once per showing; Prepare clears the flag.
    if (denied.isEmpty() || deniedDeviceExplained_ || cancelled_)
        return;
    deniedDeviceExplained_ = true;
    ShowErrorBox(ports_.prompts, NoPermissionHelp(ports_.texts, denied));
}

QString TransferDialogLogic::notConnectedText() const {
    // A device the user may not open takes precedence over the plain not-connected texts.
    if (const QString denied = ports_.device.deniedDevice(); !denied.isEmpty())
        return NoPermissionText(ports_.texts, denied);
    // "The USB remote control is not connected." CR "Connect the remote control ..."
    if (isUsbModel_)
        return ports_.texts.text(67) + QChar(13) + ports_.texts.text(76);
    return ports_.texts.text(6); // "The USB device is not connected. ..."
}

QString TransferDialogLogic::waitingText() const {
    // "Please wait..." or "Waiting for the remote control on the programming adapter..."
    return isUsbModel_ ? ports_.texts.text(15) : ports_.texts.text(5);
}

} // namespace app
