#pragma once

#include "app/shared/AppContext.h"
#include "app/shared/DevicePort.h"
#include "app/shared/Prompts.h"
#include "app/shared/TextPort.h"
#include "app/shared/WaitBoxPort.h"
#include "app/support/SampleKeyModel.h"

#include <QObject>
#include <QTimer>

// A small window that shows how every window is built: this logic class holds
// the handlers and the state and reaches the outside world only through ports;
// SampleKeyModel serves its grid; SampleWindow (the view) lays out the controls
// and forwards to the handlers. The window lists the keys of a page with their
// captions, clears the captions of the page after asking, shows whether a device
// is present and closes itself when no device came within a time limit.
namespace apptest {

// What the logic reports to its view.
class SampleView {
public:
    virtual ~SampleView() = default;
    virtual void showDeviceState(const QString& text) = 0;
    virtual void closeWindow() = 0;
};

class SampleWindowLogic : public QObject {
    Q_OBJECT
public:
    struct Ports {
        app::TextPort& texts;
        app::PromptPort& prompts;
        app::DevicePort& device;
        app::WaitBoxPort& waitBox;
    };
    SampleWindowLogic(app::AppContext context, Ports ports, SampleView& view, int deviceWaitMs,
                      QObject* parent = nullptr);

    SampleKeyModel& keys() { return keys_; }
    int page() const { return page_; }

    // Handlers, one per event of the window.
    void FormShow();
    void FormClose();
    void PageChanged(int page);
    void ClearClick();

private:
    void deviceChanged(bool connected);
    void showDeviceState();
    void deviceWaitOver();

    app::AppContext context_;
    Ports ports_;
    SampleView& view_;
    SampleKeyModel keys_;
    QTimer deviceWait_;
    app::DevicePort::ChangeHandler previousHandler_;
    bool shown_ = false;
    int page_ = 0;
};

} // namespace apptest
