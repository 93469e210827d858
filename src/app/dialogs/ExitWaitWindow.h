#pragma once

#include "app/dialogs/ExitWaitLogic.h"

#include <QDialog>

namespace app {

// The view of the wait-for-exit window ("Infomation"): one line of text, no
// title-bar buttons, above the other windows.
class ExitWaitWindow : public QDialog, private ExitWaitView {
public:
    ExitWaitWindow(DevicePort& device, QWidget* parent = nullptr, int tickMs = ExitWaitLogic::DefaultTickMs,
                   int limitMs = ExitWaitLogic::DefaultLimitMs);

    ExitWaitLogic& logic() { return logic_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void repaintNow() override;
    void closeWindow() override;

    ExitWaitLogic logic_;
};

// Serves an ExitWaitRequest: shows the window modally until it closes.
bool ShowExitWait(ExitWaitRequest& request, QWidget* parent, DevicePort& device);

} // namespace app
