/*
 * Handles the report of the background update check. When an update is offered, it asks the user
 * and then runs the update dialog. StartUpdateCheck owns the check and routes its checkDone signal
 * to AutoUpdateNotify. A Yes answer queues UpdateCatlogure1Click, which destroys the check before
 * running the dialog.
 */
#include "app/mainwindow/UpdateNotices.h"

#include "app/online/UpdateDialogLogic.h"

namespace app {

UpdateNotices::UpdateNotices(Ports ports, std::function<void()> closeWindow, QObject* parent)
    : QObject(parent), ports_(ports), closeWindow_(std::move(closeWindow)) {}

UpdateNotices::~UpdateNotices() = default;

void UpdateNotices::StartUpdateCheck(std::unique_ptr<online::BackgroundUpdateCheck> check) {
    check_ = std::move(check);
    connect(check_.get(), &online::BackgroundUpdateCheck::checkDone, this, &UpdateNotices::AutoUpdateNotify);
    check_->start();
}

int UpdateNotices::QueryBusy() const {
    // Any open modal dialog counts as busy, and so does a main window that is not active. Both
    // cases return 1.
    return ports_.uiState.modalDialogOpen() || !ports_.uiState.mainWindowActive() ? 1 : 0;
}

void UpdateNotices::AutoUpdateNotify(const online::BackgroundCheckReport& report) {
    if (shareCount_)
        shareCount_(report.shareCount);
    // The share count is passed on even when the report offers no update.
    if (!report.needUpdate)
        return;
    const QString message = report.message.trimmed().isEmpty() ? ports_.texts.text(27) : report.message;
    if (!AskYesNo(ports_.prompts, message, ports_.texts.text(44)))
        return;
    // The check that reported is ended by the update: not inside its own signal.
    QMetaObject::invokeMethod(this, &UpdateNotices::UpdateCatlogure1Click, Qt::QueuedConnection);
}

void UpdateNotices::UpdateCatlogure1Click() {
    // Destroying the check makes checking() false. The main window is closed only when the dialog
    // returns true and a close function was given.
    check_.reset();
    UpdateDataRequest request;
    request.autoStart = true;
    if (ports_.dialogs.run(request) && closeWindow_)
        closeWindow_();
}

} // namespace app
