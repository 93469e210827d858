#pragma once

#include "app/shared/DialogPort.h"
#include "app/shared/Prompts.h"
#include "app/shared/TextPort.h"
#include "app/shared/UiStatePort.h"
#include "online/UpdateClient.h"

#include <QObject>

#include <functional>
#include <memory>

// The main window's side of the updates: it owns the background update check of
// the run, answers whether it is busy, tells the user of an update the check
// found and runs the "Update data" dialog.
namespace app {

class UpdateNotices : public QObject {
    Q_OBJECT
public:
    struct Ports {
        TextPort& texts;
        PromptPort& prompts;
        DialogPort& dialogs;
        UiStatePort& uiState;
    };
    // `closeWindow` closes the main window, which ends the program.
    UpdateNotices(Ports ports, std::function<void()> closeWindow, QObject* parent = nullptr);
    ~UpdateNotices() override;

    // Takes the background check of the run, sends its report to
    // AutoUpdateNotify and starts it.
    void StartUpdateCheck(std::unique_ptr<online::BackgroundUpdateCheck> check);
    // Whether the background check still exists (it ends with "Update").
    bool checking() const { return check_ != nullptr; }
    // Where the report's count of shared remotes goes (the code database
    // browser's new-entry badge), before the rest of the report is handled.
    void setShareCountHandler(std::function<void(int)> handler) { shareCount_ = std::move(handler); }

    // What the background check waits on: 1 while a modal dialog is open or
    // the main window is not the active window, else 0.
    int QueryBusy() const;
    // The background check's report: its share count goes to the handler;
    // when an update is offered, the user is asked with its message (text 27
    // when it has none) and Yes runs the update once this call has returned.
    void AutoUpdateNotify(const online::BackgroundCheckReport& report);
    // "Update": ends the background check and runs the update dialog; the main
    // window closes when the dialog ends with OK.
    void UpdateCatlogure1Click();

private:
    Ports ports_;
    std::function<void()> closeWindow_;
    std::unique_ptr<online::BackgroundUpdateCheck> check_;
    std::function<void(int)> shareCount_;
};

} // namespace app
