/*
 * Builds the sample dialog with one tab per page of the code set, a grid on the logic's key model,
 * a device label and a Clear button. It connects the tab bar and the button to the logic's
 * handlers. The dialog's show and done events call FormShow and FormClose, and the logic answers
 * through showDeviceState and closeWindow.
 */
#include "app/support/SampleWindow.h"

#include "platform/TextCodec.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace apptest {

SampleWindow::SampleWindow(app::AppContext context, SampleWindowLogic::Ports ports, int deviceWaitMs,
                           QWidget* parent)
    : QDialog(parent), logic_(context, ports, *this, deviceWaitMs), pages_(new QTabBar(this)),
      grid_(new QTableView(this)), deviceState_(new QLabel(this)) {
    setObjectName(QStringLiteral("frmSample"));
    pages_->setObjectName(QStringLiteral("tabPages"));
    // Tabs are added in page order, so a tab's index is the page number that PageChanged receives.
    for (int p = 0; p < context.codeSet->PageCount; ++p)
        pages_->addTab(platform::FromCp936(context.codeSet->PageNames[std::size_t(p)]));
    grid_->setObjectName(QStringLiteral("tsGrid1"));
    grid_->setModel(&logic_.keys());
    grid_->verticalHeader()->hide();
    deviceState_->setObjectName(QStringLiteral("labDevice"));
    auto* clear = new QPushButton(QStringLiteral("Clear"), this);
    clear->setObjectName(QStringLiteral("btnClear"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addWidget(grid_);
    layout->addWidget(deviceState_);
    layout->addWidget(clear);

    connect(pages_, &QTabBar::currentChanged, &logic_, &SampleWindowLogic::PageChanged);
    connect(clear, &QPushButton::clicked, &logic_, &SampleWindowLogic::ClearClick);
}

void SampleWindow::showEvent(QShowEvent* event) {
    // The base class runs first, so the window is shown before the logic reads the device state
    // and starts its wait.
    QDialog::showEvent(event);
    logic_.FormShow();
}

void SampleWindow::done(int result) {
    // The logic gives back the device handler before the dialog closes; a second FormClose does
    // nothing.
    logic_.FormClose();
    QDialog::done(result);
}

void SampleWindow::showDeviceState(const QString& text) {
    deviceState_->setText(text);
}

// reject goes through done, so FormClose runs again here; the logic's shown_ flag makes that call
// do nothing.
void SampleWindow::closeWindow() {
    reject();
}

} // namespace apptest
