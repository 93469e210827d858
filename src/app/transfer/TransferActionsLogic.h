#pragma once

#include "app/shared/AppContext.h"
#include "app/shared/DeferredCalls.h"
#include "app/shared/DevicePort.h"
#include "app/shared/Prompts.h"
#include "app/shared/TextPort.h"
#include "app/shared/UiStatePort.h"
#include "app/shared/WaitBoxPort.h"
#include "app/transfer/ImageBuilderPort.h"
#include "app/transfer/ReadBackDecoderPort.h"
#include "app/transfer/TransferDialogPort.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <span>

// The main window's actions that reach the remote: programming it with the
// code set, reading it back, sending one key as a test, the learning mode
// (no visible control) and the automatic read when a remote arrives.
namespace app {

// What the actions ask of the main window.
class TransferActionsHost {
public:
    virtual ~TransferActionsHost() = default;
    // Status bar panel 2: the activity or the page name.
    virtual void setActivityText(const QString& text) = 0;
    // The activity ended: panel 2 shows the current page's name again.
    virtual void activityEnded() = 0;
    // The read-only page tabs show what the remote now holds.
    virtual void refreshDeviceTabsRead() = 0;
    // Opens the remote model selector.
    virtual void openModelSelector() = 0;
    // The status bar's device icon.
    virtual void refreshDeviceState() = 0;
    // The wait-for-exit window, shown until the remote has left learning.
    virtual void showExitWait() = 0;
    // The model list has a model of this id.
    virtual bool modelExists(std::int32_t id) = 0;
    // Shows the model from page 0 on, loading model `id` first with `load`;
    // false when no model could be loaded.
    virtual bool selectRemoteModel(std::int32_t id, bool load, bool fallback) = 0;
    // After a read: the page name in the status bar, both rows of page tabs
    // and the key table shown anew.
    virtual void showReadResult() = 0;
};

class TransferActionsLogic : public QObject {
    Q_OBJECT
public:
    struct Ports {
        TextPort& texts;
        PromptPort& prompts;
        DevicePort& device;
        WaitBoxPort& waitBox;
        ImageBuilderPort& builders;
        TransferDialogPort& transferDialog;
        UiStatePort& uiState;
        ReadBackDecoderPort& decoder;
    };
    // The action tags of "Read" and "Program".
    static constexpr int kRead = 4;
    static constexpr int kProgram = 5;
    // The product whose remote leaves learning on the exit report.
    static constexpr int kExitReportProduct = 6;
    // The text of a test packet that is not sent.
    static constexpr const char* kCannotTransmit = "Sorry! Cannt Transmitte.";
    // The question when a read-back model is not identified.
    static constexpr const char* kUnidentifiedModel =
        "This remote control model can't be identified automatically, please select remote control "
        "model set by hand";

    // `calls` are the main window's: the automatic read waits there until no
    // handler of the window runs.
    TransferActionsLogic(AppContext context, Ports ports, TransferActionsHost& host, DeferredCalls& calls,
                         QObject* parent = nullptr);

    // "Read" and "Program" (the action's tag): refused while learning mode is on.
    void actReadExecute(int tag);
    void StartTransfer(int kind);
    // The checks and the image before a write; true when the image is ready.
    // The wait box is hidden again on every way out.
    bool PrepareProgramImage();
    // Shows the transfer dialog with the device changes detached, then opens
    // the model selector when the read asked for it.
    void RunTransferDialog(bool isWrite);

    // Sends the code of key-table entry `entry` of page `page` once.
    void TransmitKey(int page, int entry);

    // Learning mode.
    bool learningOn() const { return learning_; }
    bool actLearnedUpdate() const;
    void actLearnedExecute();
    void StopLearning();

    // The data of a finished read (called while the transfer dialog is open):
    // the model is identified from the head and the pages are decoded.
    void ApplyReadBack(std::span<const std::uint8_t> data, int secondAreaOffset);

    // The device arrived or left (the device object's change handler).
    void UsbDeviceChanged(bool connected);
    // Asks for the automatic read, which runs after the caller returned and
    // once no handler of the window runs (a read inside a handler would reload
    // the model under it).
    void PostAutoRead();
    // The automatic read itself.
    void AutoRead();
    // An automatic read is asked for and has not started yet.
    bool AutoReadPending() const { return autoReadPending_; }
    bool AutoReadArmed() const { return autoReadArmed_; }
    void setAutoReadArmed(bool armed) { autoReadArmed_ = armed; }

    // Set while a read's data could not name a model that loads; the selector
    // opens after the dialog.
    bool NeedModelSelect() const { return needModelSelect_; }
    void setNeedModelSelect(bool on) { needModelSelect_ = on; }

private:
    void Program();
    void Read();
    void learnedSignal(const DurationList&, int) {}

    AppContext context_;
    Ports ports_;
    TransferActionsHost& host_;
    DeferredCalls& calls_;
    bool learning_ = false;
    bool needModelSelect_ = false;
    bool autoReadArmed_ = false;
    // An automatic read is asked for and has not started yet.
    bool autoReadPending_ = false;
    // The device was last seen present: a further "connected" is no arrival.
    bool deviceSeen_ = false;
};

} // namespace app
