/*
 * A fixed-size modal Qt dialog for one transfer: status text, unit result, state picture, adapter
 * picture, progress bar and a cancel button. TransferDialogLogic owns the behaviour and drives the
 * widgets through the setters. runTransfer resets the button text, prepares the logic and blocks
 * in exec. The first non-spontaneous show starts the logic through FormShow, and every close that
 * passes through done calls FormCloseQuery first.
 */
#include "app/transfer/TransferDialog.h"

#include "app/transfer/TransferPictures.h"
#include "data/LanguageTexts.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <algorithm>

namespace app {

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QRect place) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    // Plain text keeps any markup in language texts or device names from being interpreted.
    label->setTextFormat(Qt::PlainText); // language texts, device names
    label->setGeometry(place);
    return label;
}

} // namespace

TransferDialog::TransferDialog(AppContext context, TransferDialogLogic::Ports ports,
                               TransferDialogTimings timings, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      logic_(context, ports, *this, timings) {
    setObjectName(QStringLiteral("frmDownProc"));
    setWindowTitle(QStringLiteral("Infomation"));
    setModal(true);
    setFixedSize(512, 207);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Bevel1"));
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setGeometry(4, 4, 503, 165);

    MakeLabel(this, "Label2", QStringLiteral("Progress"), QRect(23, 123, 60, 15));
    unitResult_ = MakeLabel(this, "Label3", QStringLiteral("Synchronising"), QRect(94, 77, 190, 15));
    status_ = MakeLabel(this, "Label4", QString(), QRect(95, 23, 186, 48));
    status_->setWordWrap(true);
    status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    statePicture_ = MakeLabel(this, "Image2", QString(), QRect(15, 23, 73, 65));
    adapterPicture_ = MakeLabel(this, "Image1", QString(), QRect(290, 8, 210, 128));
    // The adapter picture is drawn once here; later calls only show or hide it.
    adapterPicture_->setPixmap(QPixmap::fromImage(DrawAdapterPicture()));

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("ProgressBar1"));
    progress_->setGeometry(17, 144, 483, 17);
    progress_->setTextVisible(false);
    progress_->setRange(0, 100);

    cancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel_->setObjectName(QStringLiteral("Button1"));
    cancel_->setGeometry(431, 174, 75, 25);
    cancel_->setAutoDefault(false);
    // Cancel goes to the logic and does not reject the dialog directly.
    connect(cancel_, &QPushButton::clicked, &logic_, &TransferDialogLogic::Button1Click);

    // Read after localizing, so cancelText_ holds the localized caption to restore on each run.
    LocalizeForm(this);
    cancelText_ = cancel_->text();
}

bool TransferDialog::runTransfer(bool isWrite, bool isUsbModel) {
    // Restores the caption that setButtonText may have changed during the previous run.
    cancel_->setText(cancelText_);
    logic_.Prepare(isWrite, isUsbModel);
    // True only when the dialog closed with Accepted, for example through closeDialog(true).
    return exec() == QDialog::Accepted;
}

void TransferDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows, such as a restore by the window system, do not start the logic again.
    if (!event->spontaneous())
        logic_.FormShow();
}

void TransferDialog::done(int result) {
    // Cancel, closeDialog, the close button and Escape all reach done through QDialog, so
    // FormCloseQuery sees every close.
    logic_.FormCloseQuery();
    QDialog::done(result);
}

void TransferDialog::setStatusText(const QString& text) {
    status_->setText(text);
}

void TransferDialog::setStatusWidth(int width) {
    status_->resize(width, status_->height());
}

void TransferDialog::setUnitResult(const QString& text) {
    unitResult_->setText(text);
}

void TransferDialog::setPicture(TransferPicture picture) {
    statePicture_->setPixmap(QPixmap::fromImage(DrawTransferPicture(picture)));
}

void TransferDialog::setAdapterPictureVisible(bool visible) {
    adapterPicture_->setVisible(visible);
}

void TransferDialog::setProgressMaximum(int maximum) {
    // The maximum is at least 1: a maximum of 0 becomes 1, so the range is never empty.
    progress_->setMaximum(std::max(maximum, 1));
}

void TransferDialog::setProgressPosition(int position) {
    // Positions are kept in range: 150 with a maximum of 100 shows 100.
    progress_->setValue(std::clamp(position, progress_->minimum(), progress_->maximum()));
}

void TransferDialog::setButtonText(const QString& text) {
    cancel_->setText(text);
}

void TransferDialog::closeDialog(bool accepted) {
    // A hidden dialog is not closed again, so a late call after exec returned does not reach done.
    if (isVisible())
        done(accepted ? QDialog::Accepted : QDialog::Rejected);
}

} // namespace app
