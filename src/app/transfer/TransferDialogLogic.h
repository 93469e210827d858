#pragma once

#include "app/shared/AppContext.h"
#include "app/shared/DevicePort.h"
#include "app/shared/Prompts.h"
#include "app/shared/TextPort.h"
#include "app/transfer/HistoryPort.h"
#include "app/transfer/ReadBackPort.h"
#include "app/transfer/TransferPort.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

// The modal dialog under which every memory transfer runs: it waits for the
// device, starts the transfer, shows its status texts, unit results and
// progress, and ends it. After a successful write it starts the history
// recording and closes accepted; after a successful read it hands the data to
// the main window and closes. A failed transfer stops and leaves it open,
// showing why (the transfer's reason, else a text of its direction) with the
// failure picture, until the user closes it with its button, now "Close". A
// write the user stops after it began to change the remote's memory is
// followed by a message that the remote now holds an incomplete image.
//
// Everything happens on timers and queued signals: showing starts the transfer
// after a short delay; a family-1 transfer first waits for a remote (selecting
// the family-1 products again on every poll) and then replaces the device
// object; the transfer starts once a device is open. Cancelling or closing
// stops every timer and the transfer, so nothing starts afterwards.
namespace app {

struct TransferDialogTimings {
    int startDelayMs = 200; // from showing to the start
    int animationMs = 800;  // state picture and not-connected text
    int remoteWaitMs = 500; // polls for a family-1 remote before the device object is replaced
    int deviceWaitMs = 20;  // polls for the device before the transfer starts
};

enum class TransferPicture { DeviceAbsent, DevicePresent, Running, Finished, Failed };

// What the logic shows in its dialog.
class TransferDialogView {
public:
    virtual ~TransferDialogView() = default;
    virtual void setStatusText(const QString& text) = 0;
    virtual void setStatusWidth(int width) = 0;
    // The result of the last family-0 word or block.
    virtual void setUnitResult(const QString& text) = 0;
    virtual void setPicture(TransferPicture picture) = 0;
    // The picture of the programming adapter, shown for family-0 remotes.
    virtual void setAdapterPictureVisible(bool visible) = 0;
    virtual void setProgressMaximum(int maximum) = 0;
    virtual void setProgressPosition(int position) = 0;
    // The caption of the button that stops the transfer and closes the dialog.
    virtual void setButtonText(const QString& text) = 0;
    // Closes the dialog, accepted after a successful write.
    virtual void closeDialog(bool accepted) = 0;
};

// "Error Code:" followed by each answer byte as two upper-case hexadecimal
// digits and a blank.
QString ErrorCodeText(const QByteArray& answer);

class TransferDialogLogic : public QObject {
    Q_OBJECT

public:
    struct Ports {
        TextPort& texts;
        PromptPort& prompts;
        DevicePort& device;
        TransferPort& transfers;
        HistoryPort& history;
        ReadBackReceiver& readBack;
    };
    TransferDialogLogic(AppContext context, Ports ports, TransferDialogView& view,
                        TransferDialogTimings timings = {}, QObject* parent = nullptr);
    ~TransferDialogLogic() override;

    // Set by the main window before each showing; clears the cancel flag.
    void Prepare(bool isWrite, bool isUsbModel);
    bool isWrite() const { return isWrite_; }
    bool isUsbModel() const { return isUsbModel_; }
    bool cancelled() const { return cancelled_; }
    // A transfer was started and not stopped yet.
    bool threadRunning() const { return threadRunning_; }

    // Handlers of the dialog.
    void FormShow();
    void Button1Click();
    // Every way of closing passes here: stops the transfer and every timer.
    void FormCloseQuery();
    // Stops a running transfer (the main window's call).
    void Cancel();

private:
    void Timer1Timer();
    void Timer2Timer();
    void remoteWaitTick();
    void deviceWaitTick();
    void startTransfer();
    void launchTransfer();
    bool StopThread();
    void StopAndTell();
    void transferFinished(int count, const QByteArray& data, int secondAreaOffset);
    void showFailure();
    void showNotConnected();
    QString notConnectedText() const;
    // Once a showing: a device is there that the user may not open; says how
    // to give the user access.
    void explainDeniedDevice();
    QString waitingText() const;

    AppContext context_;
    Ports ports_;
    TransferDialogView& view_;
    QTimer timer1_;
    QTimer timer2_;
    QTimer remoteWait_;
    QTimer deviceWait_;
    std::unique_ptr<TransferRun> run_;
    // The reason the running transfer gave for its failure.
    QString failureText_;
    // Counts the transfers started; a signal of an earlier one is ignored.
    int generation_ = 0;
    bool isWrite_ = false;
    bool isUsbModel_ = false;
    bool cancelled_ = false;
    bool threadRunning_ = false;
    // Which running picture shows next.
    bool animationTag_ = false;
    bool deniedDeviceExplained_ = false;
};

} // namespace app
