#pragma once

#include "app/online/ShareDownloadLogic.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace app {

// The view of the download dialog "Downloading share database".
class ShareDownloadDialog : public QDialog, private ShareDownloadView {
public:
    // The download starts this long after the dialog shows.
    static constexpr std::chrono::milliseconds StartDelay{1000};

    ShareDownloadDialog(ShareDownloadLogic::Ports ports, ShareDownloadMode mode, QString shareId,
                        std::chrono::milliseconds startDelay = StartDelay, QWidget* parent = nullptr);

    ShareDownloadLogic& logic() { return logic_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showStatus(const QString& text) override;
    void showProgress(qint64 received, qint64 total) override;
    void showCloseButton(const QString& text) override;
    void acceptDownload() override;

    ShareDownloadLogic logic_;
    QLabel* status_;
    QProgressBar* progress_;
    QPushButton* button_;
    bool shown_ = false;
};

// Serves a ShareDownloadRequest: true with the request's result once the
// download succeeded.
bool RunShareDownload(ShareDownloadRequest& request, QWidget* parent, ShareDownloadLogic::Ports ports);

} // namespace app
