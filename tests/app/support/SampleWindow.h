/*
 * Declares the sample dialog, which serves as its logic's SampleView through private inheritance
 * and forwards the dialog's show and done events to that logic.
 */
#pragma once

#include "app/support/SampleWindowLogic.h"

#include <QDialog>

class QLabel;
class QTabBar;
class QTableView;

namespace apptest {

// The view of the sample window: layout, object names, and forwarding.
class SampleWindow : public QDialog, private SampleView {
public:
    SampleWindow(app::AppContext context, SampleWindowLogic::Ports ports, int deviceWaitMs,
                 QWidget* parent = nullptr);

    SampleWindowLogic& logic() { return logic_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void showDeviceState(const QString& text) override;
    void closeWindow() override;

    // Declared before the widget pointers, so it is built first in the constructor's initializer
    // list.
    SampleWindowLogic logic_;
    QTabBar* pages_;
    QTableView* grid_;
    QLabel* deviceState_;
};

} // namespace apptest
