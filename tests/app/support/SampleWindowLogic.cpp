/*
 * Holds the sample window's state and handlers. FormShow takes over the device port's change
 * handler and starts the device wait when no device is open. Device changes are answered later on
 * the event loop. FormClose stops the timer and gives back the earlier handler. When the wait runs
 * out, the logic closes itself and then tells the view to close.
 */
#include "app/support/SampleWindowLogic.h"

namespace apptest {

SampleWindowLogic::SampleWindowLogic(app::AppContext context, Ports ports, SampleView& view, int deviceWaitMs,
                                     QObject* parent)
    : QObject(parent), context_(context), ports_(ports), view_(view),
      keys_(*context.codeSet, {ports.texts.text(36), ports.texts.text(37), ports.texts.text(38)}) {
    deviceWait_.setSingleShot(true);
    deviceWait_.setInterval(deviceWaitMs);
    connect(&deviceWait_, &QTimer::timeout, this, &SampleWindowLogic::deviceWaitOver);
}

void SampleWindowLogic::FormShow() {
    shown_ = true;
    // The handler that was in place is kept so that FormClose can put it back.
    previousHandler_ = ports_.device.setChangeHandler([this](bool connected) { deviceChanged(connected); });
    showDeviceState();
    if (!ports_.device.isOpen())
        deviceWait_.start();
}

void SampleWindowLogic::FormClose() {
    // Without this check, a FormClose before FormShow, or a second one, would hand the port the
    // handler that was already moved out.
    if (!shown_)
        return;
    shown_ = false;
    deviceWait_.stop();
    ports_.device.setChangeHandler(std::move(previousHandler_));
}

void SampleWindowLogic::PageChanged(int page) {
    // This is the same range check as the model's, so page_ and the model's page stay in step.
    if (page < 0 || page >= context_.codeSet->PageCount)
        return;
    page_ = page;
    keys_.showPage(page);
}

void SampleWindowLogic::ClearClick() {
    // "... Replace them?", caption "Attention"
    if (!app::AskYesNo(ports_.prompts, ports_.texts.text(17), ports_.texts.text(44)))
        return;
    ports_.waitBox.show(ports_.texts.text(15)); // "Please wait..."
    // The captions are cleared in the code set itself, behind the model's back, so refresh must
    // follow.
    for (ColumnCode& entry : context_.codeSet->Keys[std::size_t(page_)])
        entry.Caption.clear();
    keys_.refresh();
    ports_.waitBox.hide();
}

void SampleWindowLogic::deviceChanged(bool) {
    // The device object is still inside its re-detection: answer after it
    // has returned, on this thread, so that nothing re-enters it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The queued call can run after the window closed; shown_ then drops it.
            if (!shown_)
                return;
            showDeviceState();
            if (ports_.device.isOpen())
                deviceWait_.stop();
        },
        Qt::QueuedConnection);
}

void SampleWindowLogic::showDeviceState() {
    // "Connect the remote control ..." or "The USB device is not connected. ..."
    view_.showDeviceState(ports_.device.isOpen() ? ports_.texts.text(76) : ports_.texts.text(6));
}

void SampleWindowLogic::deviceWaitOver() {
    // FormClose runs first, so the handler is back and the timer is stopped before the view
    // closes.
    FormClose();
    view_.closeWindow();
}

} // namespace apptest
