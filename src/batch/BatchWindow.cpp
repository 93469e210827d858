/*
 * Builds the fixed-size "Programming" dialog and serves as the BatchView of a BatchWindowLogic,
 * which it owns together with a BatchHandOver. The constructor wires the two together: an image
 * that arrives at the hand-over endpoint goes to the logic's HandOver, the logic's requestData
 * port sends a hand-over request, and texts come from LangText. Widget events are passed on to the
 * logic. Showing the dialog starts the logic's timer, Close and closing run its slot shutdown, and
 * its closeRequested signal closes the dialog. The setters only change the widgets of the given
 * slot's row.
 */
#include "batch/BatchWindow.h"

#include "batch/BatchTexts.h"
#include "data/LanguageTexts.h"
#include "platform/MessageService.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace batch {

BatchWindow::BatchWindow(BatchDeviceManager& devices, Options options, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmDownProcMul"));
    buildControls();
    // Each answer's family flag and image go on unchanged to the logic's HandOver.
    handOver_ = std::make_unique<BatchHandOver>(
        [this](bool family1, std::vector<std::uint8_t> image) {
            logic_->HandOver(family1, std::move(image));
        },
        options.controller);
    handOver_->listen();
    // The dialog is the view, the request port sends one hand-over request per call, and texts are
    // looked up by number in the current language.
    logic_ = std::make_unique<BatchWindowLogic>(
        BatchWindowLogic::Ports{*this, devices, std::move(options.makeThread),
                                [this] { handOver_->request(); }, [](int id) { return LangText(id); }},
        options.timerMs);
    connect(logic_.get(), &BatchWindowLogic::closeRequested, this, &QWidget::close);
    // FormCreate sets CurLanguage from the configuration and numbers the rows before the form's
    // texts are localized.
    logic_->FormCreate();
    LocalizeForm(this);
}

BatchWindow::~BatchWindow() {
    // The slot threads report to the widgets: they end before anything goes.
    logic_->FormCloseQuery();
    // The logic, whose destructor clears the device callback and stops the slots again, goes
    // before the row widgets it writes to; QWidget deletes those later, as children.
    logic_.reset();
}

void BatchWindow::buildControls() {
    setWindowTitle(QStringLiteral("Programming"));
    setFixedSize(578, 253);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    bevel->setGeometry(4, 4, 572, 205);
    QFont labelFont(QStringLiteral("Microsoft Sans Serif"));
    labelFont.setPixelSize(12);
    for (int n = 0; n < kSlotCount; ++n) {
        // Rows are 24 pixels apart from y = 12, so row 7 starts at 180, inside the bevel that ends
        // at 209.
        const int top = 12 + 24 * n;
        Row& row = rows_[static_cast<std::size_t>(n)];
        row.number = new QLabel(this);
        // Object names count from 0, while the visible numbers set by FormCreate count from 1.
        row.number->setObjectName(QStringLiteral("labBJ%1").arg(n));
        row.number->setFont(labelFont);
        row.number->setGeometry(14, top, 12, 15);
        row.progress = new QProgressBar(this);
        row.progress->setObjectName(QStringLiteral("ProgressBar%1").arg(n));
        row.progress->setGeometry(29, top, 244, 17);
        row.progress->setTextVisible(false);
        row.status = new QLabel(QStringLiteral("Synchronising"), this);
        row.status->setObjectName(QStringLiteral("labStatus%1").arg(n));
        row.status->setTextFormat(Qt::PlainText); // texts of the language file
        row.status->setFont(labelFont);
        // As wide as the frame leaves: the texts are longer than the status field.
        row.status->setGeometry(281, top, 572 + 4 - 281 - 6, 15);
    }
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("Button1"));
    close->setGeometry(501, 214, 75, 25);
    // Button1Click stops every slot and then emits closeRequested, which closes the dialog through
    // closeEvent.
    connect(close, &QPushButton::clicked, this, [this] { logic_->Button1Click(); });
}

void BatchWindow::setSlotNumber(int slot, const QString& text) {
    rows_[static_cast<std::size_t>(slot)].number->setText(text);
}

void BatchWindow::setSlotStatus(int slot, const QString& text, StatusColor color) {
    QLabel* label = rows_[static_cast<std::size_t>(slot)].status;
    label->setText(text);
    QPalette palette = label->palette();
    // The array is indexed by StatusColor (0 WindowText, 1 red, 2 green). The first entry is read
    // from the dialog's palette at every call.
    const QColor colors[] = {this->palette().color(QPalette::WindowText), QColor(255, 0, 0),
                             QColor(0, 128, 0)};
    palette.setColor(QPalette::WindowText, colors[static_cast<int>(color)]);
    label->setPalette(palette);
}

void BatchWindow::setSlotProgress(int slot, int maximum, int position) {
    QProgressBar* bar = rows_[static_cast<std::size_t>(slot)].progress;
    // A maximum of 0 or less becomes 1, so setSlotProgress(n, 0, 5) shows a full bar at value 1.
    bar->setMaximum(std::max(maximum, 1));
    bar->setValue(std::clamp(position, 0, bar->maximum()));
}

void BatchWindow::setSlotEnabled(int slot, bool on) {
    const Row& row = rows_[static_cast<std::size_t>(slot)];
    // The number label stays enabled, so all eight numbers remain readable.
    row.progress->setEnabled(on);
    row.status->setEnabled(on);
}

void BatchWindow::showMessage(const QString& text, const QString& caption) {
    platform::Messages().show(text, caption, platform::MessageButtons::Ok, platform::MessageIcon::None);
}

void BatchWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    logic_->FormShow();
}

void BatchWindow::closeEvent(QCloseEvent* event) {
    if (!logic_->FormCloseQuery()) {
        event->ignore();
        return;
    }
    // FormCloseQuery has already stopped every slot; FormClose stops the timer, so no further
    // requests go out.
    logic_->FormClose();
    QDialog::closeEvent(event);
}

} // namespace batch
