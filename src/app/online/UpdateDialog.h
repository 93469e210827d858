#pragma once

#include "app/online/UpdateDialogLogic.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace app {

// The view of the "Update data" dialog.
class UpdateDialog : public QDialog, private UpdateDialogView {
public:
    UpdateDialog(UpdateDialogLogic::Ports ports, UpdateDialogTimes times = {}, QWidget* parent = nullptr);

    UpdateDialogLogic& logic() { return logic_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showStatus(const QString& text) override;
    void showUpdateStarted() override;
    void showProgress(qint64 received, qint64 total) override;
    void showCloseButton(const QString& text) override;

    UpdateDialogLogic logic_;
    QLabel* status_;
    QProgressBar* progress_;
    QPushButton* button_;
    bool shown_ = false;
};

// Serves an UpdateDataRequest; true only when the dialog ended with OK, which
// it never does by itself.
bool RunUpdateDialog(UpdateDataRequest& request, QWidget* parent, UpdateDialogLogic::Ports ports);

} // namespace app
