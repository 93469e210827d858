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
    previousHandler_ = ports_.device.setChangeHandler([this](bool connected) { deviceChanged(connected); });
    showDeviceState();
    if (!ports_.device.isOpen())
        deviceWait_.start();
}

void SampleWindowLogic::FormClose() {
    if (!shown_)
        return;
    shown_ = false;
    deviceWait_.stop();
    ports_.device.setChangeHandler(std::move(previousHandler_));
}

void SampleWindowLogic::PageChanged(int page) {
    if (page < 0 || page >= context_.codeSet->PageCount)
        return;
    page_ = page;
    keys_.showPage(page);
}

void SampleWindowLogic::ClearClick() {
    if (!app::AskYesNo(ports_.prompts, ports_.texts.text(ClearQuestion), ports_.texts.text(QuestionCaption)))
        return;
    ports_.waitBox.show(ports_.texts.text(Working));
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
            if (!shown_)
                return;
            showDeviceState();
            if (ports_.device.isOpen())
                deviceWait_.stop();
        },
        Qt::QueuedConnection);
}

void SampleWindowLogic::showDeviceState() {
    view_.showDeviceState(ports_.texts.text(ports_.device.isOpen() ? DevicePresent : DeviceAbsent));
}

void SampleWindowLogic::deviceWaitOver() {
    FormClose();
    view_.closeWindow();
}

} // namespace apptest
