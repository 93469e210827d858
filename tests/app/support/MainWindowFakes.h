#pragma once

#include "app/mainwindow/MainWindow.h"
#include "app/support/FakePorts.h"
#include "app/support/FakeTransferActions.h"
#include "app/support/FakeTransfers.h"
#include "support/FakeMessageService.h"

namespace apptest {

// A fake of every port the main window's view is made over, with short
// timings for its transfer dialog.
struct MainWindowFakes {
    FakeTexts texts;
    testsupport::FakeMessageService prompts;
    FakeDevice device;
    FakeWaitBox waitBox;
    FakeDialogs dialogs;
    FakeImageBuilders builders;
    FakeReadBackDecoder decoder;
    FakeTransfers transfers;
    FakeHistory history;

    app::MainWindowLogic::Ports ports() { return {texts, prompts, device, waitBox, dialogs}; }
    app::MainWindow::Transfers transferParts() {
        return {builders, decoder, transfers, history, app::TransferDialogTimings{5, 10, 5, 2}};
    }
};

} // namespace apptest
