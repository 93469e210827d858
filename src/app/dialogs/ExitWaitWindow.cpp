/*
 * The Qt side of the wait-for-exit window: it starts the logic when shown, stops it however the
 * dialog finishes, and gives the logic a repaint and a reject to call.
 */
#include "app/dialogs/ExitWaitWindow.h"

#include "data/LanguageTexts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace app {

ExitWaitWindow::ExitWaitWindow(DevicePort& device, QWidget* parent, int tickMs, int limitMs)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      logic_(device, *this, tickMs, limitMs) {
    setObjectName(QStringLiteral("frmUSBMsg"));
    setWindowTitle(QStringLiteral("Infomation"));
    auto* text = new QLabel(
        QStringLiteral(
            "Please waiting for exit of the remote control till the led is off or plug USB cable again!"),
        this);
    text->setObjectName(QStringLiteral("Label1"));
    text->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    setFixedSize(360, 90);
    LocalizeForm(this);
}

void ExitWaitWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The logic starts after the base show and ignores any show after the first.
    logic_.FormShow();
}

void ExitWaitWindow::done(int result) {
    // Every way of finishing passes through done, so the change handler is restored before the
    // dialog closes, even when the logic itself asked to close.
    logic_.FormClose();
    QDialog::done(result);
}

void ExitWaitWindow::repaintNow() {
    repaint();
}

void ExitWaitWindow::closeWindow() {
    // The window always ends as rejected, and ShowExitWait ignores the result.
    reject();
}

bool ShowExitWait(ExitWaitRequest&, QWidget* parent, DevicePort& device) {
    ExitWaitWindow window(device, parent);
    window.exec();
    return true;
}

} // namespace app
