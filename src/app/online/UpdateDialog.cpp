/*
 * Builds the update dialog's widgets and serves as the view that its UpdateDialogLogic member
 * drives. The button aborts through the logic and rejects the dialog. RunUpdateDialog runs the
 * dialog modally, using the request's autoStart.
 */
#include "app/online/UpdateDialog.h"

#include "app/online/DownloadProgress.h"
#include "data/LanguageTexts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

UpdateDialog::UpdateDialog(UpdateDialogLogic::Ports ports, UpdateDialogTimes times, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), logic_(ports, *this, times) {
    setObjectName(QStringLiteral("frmUpdate"));
    setWindowTitle(QStringLiteral("Update data"));
    status_ = new QLabel(QStringLiteral("Please wait..."), this);
    status_->setObjectName(QStringLiteral("Label1"));
    status_->setTextFormat(Qt::PlainText); // names sent by the update server among its lines
    status_->setWordWrap(true);
    status_->setMinimumWidth(380);
    // The status can be selected with the mouse; it can hold the kept installer's path.
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("Gauge_process"));
    progress_->setTextVisible(false);
    progress_->hide();
    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    button_ = new QPushButton(QStringLiteral("&Abort"), this);
    button_->setObjectName(QStringLiteral("BitBtn1"));
    // Hidden until showUpdateStarted; with autoStart off, FormShow starts nothing and the dialog
    // shows only its first status line.
    button_->hide();
    connect(button_, &QPushButton::clicked, this, [this] {
        logic_.BitBtn1Click();
        reject();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(button_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(status_);
    layout->addWidget(progress_);
    layout->addWidget(bevel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    LocalizeForm(this);
}

void UpdateDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show reaches FormShow, so showing again does not start another update.
    if (shown_)
        return;
    shown_ = true;
    logic_.FormShow();
}

void UpdateDialog::showStatus(const QString& text) {
    status_->setText(text);
    // Painted at once, because the data files are installed synchronously right after their status
    // is set, and no event loop runs meanwhile to paint it.
    status_->repaint();
}

void UpdateDialog::showUpdateStarted() {
    // A run starts the bar at zero, whatever an earlier file left in it.
    progress_->setValue(0);
    progress_->show();
    button_->show();
}

void UpdateDialog::showProgress(qint64 received, qint64 total) {
    progress_->setMaximum(ProgressUnits(total, total));
    // Maximum and value share one scale through ProgressUnits; received is clamped to total.
    progress_->setValue(ProgressUnits(std::min(received, total), total));
}

void UpdateDialog::showCloseButton(const QString& text) {
    button_->setText(text);
}

bool RunUpdateDialog(UpdateDataRequest& request, QWidget* parent, UpdateDialogLogic::Ports ports) {
    UpdateDialog dialog(ports, {}, parent);
    // Set before exec, because showing the dialog calls FormShow, which reads it.
    dialog.logic().setAutoStart(request.autoStart);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace app
