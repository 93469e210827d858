#pragma once

#include "app/transfer/TransferDialogLogic.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace app {

// The transfer progress dialog: layout and forwarding to TransferDialogLogic.
// The program makes it once and runs it for every transfer.
class TransferDialog : public QDialog, private TransferDialogView {
    Q_OBJECT

public:
    TransferDialog(AppContext context, TransferDialogLogic::Ports ports, TransferDialogTimings timings = {},
                   QWidget* parent = nullptr);

    TransferDialogLogic& logic() { return logic_; }

    // Runs one transfer modally; true when it closed accepted (a write went through).
    bool runTransfer(bool isWrite, bool isUsbModel);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void setStatusText(const QString& text) override;
    void setStatusWidth(int width) override;
    void setUnitResult(const QString& text) override;
    void setPicture(TransferPicture picture) override;
    void setAdapterPictureVisible(bool visible) override;
    void setProgressMaximum(int maximum) override;
    void setProgressPosition(int position) override;
    void setButtonText(const QString& text) override;
    void closeDialog(bool accepted) override;

    TransferDialogLogic logic_;
    QLabel* status_;
    QLabel* unitResult_;
    QLabel* statePicture_;
    QLabel* adapterPicture_;
    QProgressBar* progress_;
    QPushButton* cancel_;
    // The button's caption as translated; a failure shows "Close" until the next transfer.
    QString cancelText_;
};

} // namespace app
