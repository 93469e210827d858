/*
 * Builds the download dialog's widgets and serves as the view that its ShareDownloadLogic member
 * drives. The logic sets the status line, the progress bar and the button's text, and asks the
 * dialog to close with OK. Clicking the button aborts through the logic and rejects the dialog.
 * RunShareDownload runs the dialog modally and hands back the result only for an accepted,
 * successful download.
 */
#include "app/online/ShareDownloadDialog.h"

#include "app/online/DownloadProgress.h"
#include "data/LanguageTexts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

// logic_ only keeps a reference to this view here; the view is first used in FormCreate, which is
// why that call comes last, once status_ exists.
ShareDownloadDialog::ShareDownloadDialog(ShareDownloadLogic::Ports ports, ShareDownloadMode mode,
                                         QString shareId, std::chrono::milliseconds startDelay,
                                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint),
      logic_(ports, mode, std::move(shareId), *this, startDelay) {
    setObjectName(QStringLiteral("frmDownShare"));
    setWindowTitle(QStringLiteral("Downloading share database"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("labStatus"));
    status_->setTextFormat(Qt::PlainText); // the service's own message among its texts
    status_->setWordWrap(true);
    status_->setMinimumWidth(360);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("Gauge_process"));
    progress_->setTextVisible(false);
    progress_->hide();
    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    auto* tips = new QLabel(this);
    tips->setObjectName(QStringLiteral("labTips"));
    tips->setTextFormat(Qt::PlainText);
    button_ = new QPushButton(QStringLiteral("&Abort"), this);
    button_->setObjectName(QStringLiteral("BitBtn1"));
    // The same handler serves after a failure, when the button carries the close text: aborting
    // then finds no call and no running timer, and reject closes the dialog.
    connect(button_, &QPushButton::clicked, this, [this] {
        logic_.BitBtn1Click();
        reject();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(tips, 1);
    buttons->addWidget(button_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(status_);
    layout->addWidget(progress_);
    layout->addWidget(bevel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    LocalizeForm(this);
    logic_.FormCreate();
}

void ShareDownloadDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show starts the delay, so showing the dialog again never starts a second
    // download.
    if (shown_)
        return;
    shown_ = true;
    logic_.FormShow();
}

void ShareDownloadDialog::showStatus(const QString& text) {
    status_->setText(text);
}

void ShareDownloadDialog::showProgress(qint64 received, qint64 total) {
    // Maximum and value both go through ProgressUnits with the same total, so they share one
    // scale; received is clamped to total so the bar never passes its end.
    progress_->setMaximum(ProgressUnits(total, total));
    progress_->setValue(ProgressUnits(std::min(received, total), total));
    progress_->show();
}

void ShareDownloadDialog::showCloseButton(const QString& text) {
    button_->setText(text);
}

void ShareDownloadDialog::acceptDownload() {
    button_->hide();
    accept();
}

bool RunShareDownload(ShareDownloadRequest& request, QWidget* parent, ShareDownloadLogic::Ports ports) {
    ShareDownloadDialog dialog(ports, request.mode, request.shareId, ShareDownloadDialog::StartDelay, parent);
    // A cancel and a failed download both give false and leave request.result as it was.
    if (dialog.exec() != QDialog::Accepted || !dialog.logic().succeeded())
        return false;
    request.result = dialog.logic().result();
    return true;
}

} // namespace app
