/*
 * Forwards the dialog port to the attached TransferDialog through a QPointer. Each call answers
 * false or does nothing before attachment or once the dialog is destroyed.
 */
#include "app/transfer/ProgramTransferDialog.h"

#include "app/transfer/TransferDialog.h"

namespace app {

void ProgramTransferDialog::attach(TransferDialog* dialog) {
    dialog_ = dialog;
}

bool ProgramTransferDialog::run(bool isWrite, bool isUsbModel) {
    return dialog_ != nullptr && dialog_->runTransfer(isWrite, isUsbModel);
}

bool ProgramTransferDialog::showingWrite() const {
    return dialog_ != nullptr && dialog_->isVisible() && dialog_->logic().isWrite();
}

void ProgramTransferDialog::cancelAndClose() {
    if (dialog_ != nullptr)
        dialog_->logic().Button1Click(); // stops the transfer and closes the dialog
}

} // namespace app
