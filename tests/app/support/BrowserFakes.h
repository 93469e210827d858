#pragma once

#include "app/browser/CodeBrowserWindow.h"
#include "app/support/FakePorts.h"
#include "app/support/OfflineShare.h"
#include "support/FakeMessageService.h"

namespace apptest {

// No transfer dialog is ever open.
class NoTransferDialog : public app::TransferStatePort {
public:
    bool transferOpen() const override { return false; }
};

// A fake of every port the code database browser and its searches are made
// over, but its texts; the share service offline.
struct BrowserFakes {
    testsupport::FakeMessageService prompts;
    FakeDialogs dialogs;
    FakeWaitBox waitBox;
    OfflineShare offline;
    FakeDevice device;
    FakeImageBuilders builders;
    NoTransferDialog transfers;

    app::CodeBrowserLogic::Ports ports(app::TextPort& texts) { return {texts, prompts, dialogs, waitBox}; }
    app::CodeBrowserWindow::ShareParts share() { return {offline.share, offline.login}; }
    // The searches send and learn through the fake device.
    void serve(app::SearchServices& searches) {
        searches.device = &device;
        searches.builders = &builders;
        searches.transfers = &transfers;
    }
};

} // namespace apptest
