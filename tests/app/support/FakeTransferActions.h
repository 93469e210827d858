#pragma once

#include "app/DevicePort.h"
#include "app/TransferActionsLogic.h"
#include "app/TransferDialogPort.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Fakes of what the main window's transfer actions reach: the transfer dialog
// and the main window itself.
namespace apptest {

// Records each showing; `during` runs while the dialog is "open" (a test looks
// at the device handlers there or plays a read), and the dialog then closes
// with `accept`.
class FakeTransferDialog : public app::TransferDialogPort {
public:
    struct Run {
        bool isWrite;
        bool isUsbModel;
    };
    bool run(bool isWrite, bool isUsbModel) override;
    bool showingWrite() const override { return writeShown; }
    void cancelAndClose() override;

    bool accept = true;
    bool writeShown = false;
    std::function<void()> during;
    std::vector<Run> runs;
    int cancels = 0;
};

class RecordingTransferHost : public app::TransferActionsHost {
public:
    void setActivityText(const QString& text) override { activity.push_back(text); }
    void refreshDeviceTabsRead() override { ++tabsRead; }
    void openModelSelector() override { ++selectorOpened; }
    void refreshDeviceState() override { ++deviceStates; }
    void showExitWait() override { ++exitWaits; }

    QStringList activity;
    int tabsRead = 0;
    int selectorOpened = 0;
    int deviceStates = 0;
    int exitWaits = 0;
};

} // namespace apptest
