#pragma once

#include "batch/BatchHandOver.h"
#include "batch/BatchWindowLogic.h"

#include <QDialog>

#include <array>
#include <memory>

class QLabel;
class QProgressBar;

namespace batch {

class BatchDeviceManager;

// The batch programmer's window "Programming": eight rows of slot number,
// progress bar and status line, and Close. It asks the controlling program for
// the image over its hand-over endpoint and then serves the slots (see
// BatchWindowLogic). Closing stops every slot's thread first.
class BatchWindow final : public QDialog, public BatchView {
    Q_OBJECT
public:
    struct Options {
        SlotThreadFactory makeThread;
        QString controller = ControllerAddress();
        int timerMs = 500;
    };

    BatchWindow(BatchDeviceManager& devices, Options options, QWidget* parent = nullptr);
    ~BatchWindow() override;

    BatchWindowLogic& logic() { return *logic_; }
    BatchHandOver& handOver() { return *handOver_; }

    void setSlotNumber(int slot, const QString& text) override;
    void setSlotStatus(int slot, const QString& text, StatusColor color) override;
    void setSlotProgress(int slot, int maximum, int position) override;
    void setSlotEnabled(int slot, bool on) override;
    void showMessage(const QString& text, const QString& caption) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Row {
        QLabel* number = nullptr;
        QProgressBar* progress = nullptr;
        QLabel* status = nullptr;
    };
    void buildControls();

    std::array<Row, kSlotCount> rows_;
    std::unique_ptr<BatchHandOver> handOver_;
    std::unique_ptr<BatchWindowLogic> logic_;
    bool closed_ = false;
};

} // namespace batch
