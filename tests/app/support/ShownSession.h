#pragma once

#include "app/mainwindow/MainWindow.h"
#include "app/session/ProgramSession.h"
#include "app/support/ProgramFolder.h"
#include "platform/EmulatedHidBus.h"
#include "support/FakeMessageService.h"

#include <memory>

// A whole session of the program as quztoolLite starts it, on a program folder
// and user folders of its own and an emulated bus without devices, its messages
// kept: its first window shown and exposed.
namespace apptest {

class ShownSession {
public:
    // For USB remote models or the others; `model` is the id of the last model
    // config.ini names for the mode, 0 for none (the default model).
    explicit ShownSession(bool usbMode, int model = 0);

    // Started, and its first window exposed.
    bool ok() const { return session_ != nullptr && exposed_; }
    app::ProgramSession& session() { return *session_; }
    app::MainWindow& window() { return session_->mainWindow(); }
    const testsupport::FakeMessageService& messages() const { return messages_; }

private:
    ProgramFolder folder_;
    platform::ScopedHidBus bus_;
    testsupport::FakeMessageService messages_;
    std::unique_ptr<app::ProgramSession> session_;
    bool exposed_ = false;
};

} // namespace apptest
