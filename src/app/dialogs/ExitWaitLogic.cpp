/*
 * Drives the wait-for-exit window. FormShow starts a ticking timer and a clock and takes over the
 * device change handler. Each tick closes the window on the time limit or on an answering remote,
 * and otherwise repaints. FormClose, which the destructor also runs, stops the timer and puts the
 * earlier handler back. The shown_ flag makes repeated shows and closes do nothing.
 */
#include "app/dialogs/ExitWaitLogic.h"

namespace app {

ExitWaitLogic::ExitWaitLogic(DevicePort& device, ExitWaitView& view, int tickMs, int limitMs, QObject* parent)
    : QObject(parent), device_(device), view_(view), limitMs_(limitMs) {
    timer_.setInterval(tickMs);
    connect(&timer_, &QTimer::timeout, this, &ExitWaitLogic::Timer1Timer);
}

ExitWaitLogic::~ExitWaitLogic() {
    FormClose();
}

void ExitWaitLogic::FormShow() {
    if (shown_)
        return;
    shown_ = true;
    timer_.start();
    shownFor_.start();
    // The handler's flag is ignored, so any change closes the window. The handler it replaces is
    // kept so it can be given back.
    previousHandler_ = device_.setChangeHandler([this](bool) {
        // The device object is inside its re-detection: close after it returned.
        QMetaObject::invokeMethod(
            this, [this] { close(); }, Qt::QueuedConnection);
    });
}

void ExitWaitLogic::Timer1Timer() {
    if (!shown_)
        return;
    // With the defaults of 30000 ms and 1000 ms ticks, the window closes at the first tick after
    // 30 seconds have passed.
    if (shownFor_.elapsed() > limitMs_) {
        close();
        return;
    }
    view_.repaintNow();
    // The conditions are checked in order, so readPacket is called only on an open device matched
    // to the answering product; any packet that is not empty closes the window.
    if (device_.isOpen() && device_.matchedIndex() == AnsweringProduct && !device_.readPacket().empty())
        close();
}

void ExitWaitLogic::FormClose() {
    if (!shown_)
        return;
    shown_ = false;
    timer_.stop();
    device_.setChangeHandler(std::move(previousHandler_));
    // A moved-from handler is in no defined state, so it is cleared explicitly.
    previousHandler_ = nullptr;
}

void ExitWaitLogic::close() {
    if (!shown_)
        return;
    // The handler is back in place before the view closes. The dialog's done() then calls
    // FormClose again, and that call does nothing.
    FormClose();
    view_.closeWindow();
}

} // namespace app
