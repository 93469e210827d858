#pragma once

#include "app/transfer/TransferDialogPort.h"

#include <QPointer>

// The transfer dialog as the main window's actions run it: the program's
// TransferDialogPort over the one TransferDialog.
namespace app {

class TransferDialog;

class ProgramTransferDialog final : public TransferDialogPort {
public:
    // The dialog is attached after it is made; until then nothing runs.
    void attach(TransferDialog* dialog);

    bool run(bool isWrite, bool isUsbModel) override;
    bool showingWrite() const override;
    void cancelAndClose() override;

private:
    QPointer<TransferDialog> dialog_;
};

} // namespace app
