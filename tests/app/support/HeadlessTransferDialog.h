#pragma once

#include "app/mainwindow/MainWindowLogic.h"
#include "app/shared/AppContext.h"
#include "app/support/FakeTransfers.h"
#include "app/transfer/ReadBackPort.h"
#include "app/transfer/TransferDialogLogic.h"
#include "app/transfer/TransferDialogPort.h"

#include <chrono>
#include <map>
#include <optional>

// The main window's logic with the real transfer dialog's logic and no widget,
// for tests that program or read remotes on the emulated bus.
namespace apptest {

// The transfer dialog as the main window runs it, without its widget: run()
// prepares and "shows" the dialog's logic, serves events until it closes (a
// dialog still open after the time limit is cancelled) and closes it as every
// way of closing does. Read-back data go to the receiver.
class HeadlessTransferDialog : public app::TransferDialogPort, private app::ReadBackReceiver {
public:
    struct Ports {
        app::TextPort& texts;
        app::PromptPort& prompts;
        app::DevicePort& device;
        app::TransferPort& transfers;
        app::HistoryPort& history;
    };
    HeadlessTransferDialog(app::AppContext context, Ports ports, app::TransferDialogTimings timings,
                           std::chrono::milliseconds limit);

    // Usually the main window's logic.
    void setReceiver(app::ReadBackReceiver* receiver) { receiver_ = receiver; }

    bool run(bool isWrite, bool isUsbModel) override;
    bool showingWrite() const override { return showing_ && isWrite_; }
    void cancelAndClose() override;

    // What the last showing displayed.
    const RecordingTransferView& view() const { return view_; }

private:
    void applyReadBack(const std::vector<std::uint8_t>& data, int secondAreaOffset) override;

    app::AppContext context_;
    Ports ports_;
    app::TransferDialogTimings timings_;
    std::chrono::milliseconds limit_;
    app::ReadBackReceiver* receiver_ = nullptr;
    RecordingTransferView view_;
    std::optional<app::TransferDialogLogic> logic_;
    bool showing_ = false;
    bool isWrite_ = false;
};

// A main window view that keeps only the status texts and the device icon.
class QuietMainWindowView : public app::MainWindowView {
public:
    void showPicture(std::span<const std::uint8_t>, const QString&) override {}
    void setPictureHint(const QString&) override {}
    void setPictureMarks(const std::vector<app::PictureKeyMark>&) override {}
    void setStatusText(int panel, const QString& text) override { status[panel] = text; }
    void setMacroKeyItems(const std::vector<app::MacroKeyItem>&) override {}
    void setWindowWidth(int) override {}
    void setKeyTableEnabled(bool) override {}
    void setMacColumnVisible(bool) override {}
    void setPageTabs(app::PageTabRow, const QStringList&) override {}
    void setPageTabTexts(app::PageTabRow, int, const QString&, const QString&, const QString&) override {}
    void setPageInfo(app::PageTabRow, int, const QString&, const QString&) override {}
    void setPageCodeFound(int, bool) override {}
    void clearTypedCode(int) override {}
    void setActivePage(int) override {}
    void selectKeyRow(int) override {}
    void setDeviceConnected(bool connected) override { this->connected = connected; }

    std::map<int, QString> status;
    bool connected = false;
};

} // namespace apptest
