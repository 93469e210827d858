/*
 * Drives the real transfer dialog logic with no widget. Each run builds fresh logic over a new
 * recording view and serves events until the view reports a close or the limit passes. It then
 * runs the close query. Read-back data are passed on only when a receiver is set.
 */
#include "app/support/HeadlessTransferDialog.h"

#include "support/EventLoop.h"

namespace apptest {

HeadlessTransferDialog::HeadlessTransferDialog(app::AppContext context, Ports ports,
                                               app::TransferDialogTimings timings,
                                               std::chrono::milliseconds limit)
    : context_(context), ports_(ports), timings_(timings), limit_(limit) {}

bool HeadlessTransferDialog::run(bool isWrite, bool isUsbModel) {
    // A fresh view and fresh logic for each run keep the previous showing's records and state out
    // of this one. The dialog itself is given as the logic's read-back receiver.
    view_ = RecordingTransferView();
    logic_.emplace(context_,
                   app::TransferDialogLogic::Ports{ports_.texts, ports_.prompts, ports_.device,
                                                   ports_.transfers, ports_.history, *this},
                   view_, timings_);
    isWrite_ = isWrite;
    showing_ = true;
    logic_->Prepare(isWrite, isUsbModel);
    logic_->FormShow();
    // If the limit passes with no close reported, the dialog's button is pressed to end the
    // showing.
    if (!testsupport::ServeEventsUntil([this] { return view_.closed.has_value(); }, limit_))
        logic_->Button1Click();
    // The close query runs on both paths, as every way of closing the real dialog goes through it.
    logic_->FormCloseQuery();
    showing_ = false;
    // A showing that never reported a close counts as rejected.
    return view_.closed.value_or(false);
}

void HeadlessTransferDialog::cancelAndClose() {
    // Outside a run the logic may be absent or left from an earlier showing, so a cancel then does
    // nothing.
    if (showing_)
        logic_->Button1Click();
}

void HeadlessTransferDialog::applyReadBack(const std::vector<std::uint8_t>& data, int secondAreaOffset) {
    if (receiver_ != nullptr)
        receiver_->applyReadBack(data, secondAreaOffset);
}

} // namespace apptest
