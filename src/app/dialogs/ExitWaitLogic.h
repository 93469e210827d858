#pragma once

#include "app/shared/DevicePort.h"
#include "app/shared/DialogPort.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// The wait-for-exit window: asks the user to wait until a remote leaves its
// USB mode. It closes on any device change, after a time limit, or when the
// remote of product number 3 answers a report; while it is shown it takes the
// device changes and gives them back to the previous handler when it closes.
namespace app {

struct ExitWaitRequest : DialogRequest {};

class ExitWaitView {
public:
    virtual ~ExitWaitView() = default;
    virtual void repaintNow() = 0;
    virtual void closeWindow() = 0;
};

class ExitWaitLogic : public QObject {
public:
    static constexpr int DefaultTickMs = 1000;
    static constexpr int DefaultLimitMs = 30000;
    // The product whose remote answers reports while it waits.
    static constexpr int AnsweringProduct = 3;

    ExitWaitLogic(DevicePort& device, ExitWaitView& view, int tickMs = DefaultTickMs,
                  int limitMs = DefaultLimitMs, QObject* parent = nullptr);
    // A window freed while shown gives the device changes back too.
    ~ExitWaitLogic() override;

    // Handlers, one per event of the window.
    void FormShow();
    void Timer1Timer();
    void FormClose(); // puts the previous change handler back; nothing when not shown

private:
    void close();

    DevicePort& device_;
    ExitWaitView& view_;
    int limitMs_;
    QTimer timer_;
    QElapsedTimer shownFor_;
    DevicePort::ChangeHandler previousHandler_;
    bool shown_ = false;
};

} // namespace app
