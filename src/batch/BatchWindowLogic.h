#pragma once

#include "batch/SlotTransfer.h"
#include "platform/MessageTarget.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace batch {

class BatchDeviceManager;

inline constexpr int kSlotCount = 8;

// The colour of a slot's status line.
enum class StatusColor {
    WindowText, // under way
    Failed,     // red
    Done,       // green, RGB(0, 128, 0)
};

// What the batch window's logic shows.
class BatchView {
public:
    virtual ~BatchView() = default;
    virtual void setSlotNumber(int slot, const QString& text) = 0;
    virtual void setSlotStatus(int slot, const QString& text, StatusColor color) = 0;
    virtual void setSlotProgress(int slot, int maximum, int position) = 0;
    virtual void setSlotEnabled(int slot, bool on) = 0;
    virtual void showMessage(const QString& text, const QString& caption) = 0;
};

// The batch programming window without its widgets. Until an image has arrived
// it asks the controlling program for one on every tick of its timer; with the
// image it selects the device family and from then on serves the eight slots:
// a device that comes gets a transfer thread, and each thread reports to the
// window by slot messages (status, failed, done with a message-text number).
//
// Runs on the main thread; the slot threads' messages are sent to it and
// handled there.
class BatchWindowLogic final : public QObject, public platform::MessageTarget {
    Q_OBJECT
public:
    struct Ports {
        BatchView& view;
        BatchDeviceManager& devices;
        // Makes a slot's transfer thread.
        SlotThreadFactory makeThread;
        // Asks the controlling program for the image.
        std::function<void()> requestData;
        // Message text by number.
        std::function<QString(int)> text;
    };

    explicit BatchWindowLogic(Ports ports, int timerMs = 500, QObject* parent = nullptr);
    ~BatchWindowLogic() override;

    void FormCreate();
    void FormShow();
    // False never: closing is always allowed, after every slot has stopped.
    bool FormCloseQuery();
    void FormClose();
    void Button1Click();
    void Timer1Timer();

    // An image from the controlling program. The first one is taken; a later one
    // replaces it for slots started afterwards unless its family differs from
    // the family selected at the hand-over, which stays.
    void HandOver(bool family1, std::vector<std::uint8_t> image);
    // A message box with the text and caption; never reachable from outside the
    // program.
    void ShowMessage(const QString& text, const QString& caption);

    void UpdateSlots();
    void StartSlot(int slot);
    // Stops the slot's thread and waits for it, serving its calls meanwhile.
    void StopSlot(int slot);
    void EnableSlot(int slot, bool on);

    const std::vector<std::uint8_t>& data() const { return data_; }
    bool mode() const { return mode_; }
    bool timerActive() const { return timer_.isActive(); }
    int timerInterval() const { return timer_.interval(); }
    bool busy(int slot) const { return slots_[static_cast<std::size_t>(slot)].busy; }
    bool hasThread(int slot) const { return slots_[static_cast<std::size_t>(slot)].thread != nullptr; }

    platform::MessageResult handleMessage(platform::MessageId msg, platform::WParam wParam,
                                          platform::LParam lParam) override;

signals:
    // Button1Click: the window closes.
    void closeRequested();

private:
    struct Slot {
        std::unique_ptr<platform::WorkerThread> thread;
        bool busy = false;
        bool ready = true;
    };
    void stopAllSlots();
    void slotMessage(int slot, int textNumber, StatusColor color, bool ends);

    Ports ports_;
    QTimer timer_;
    std::vector<std::uint8_t> data_;
    bool mode_ = false;
    // The family chosen at the hand-over; later images of the other are ignored.
    bool familySelected_ = false;
    std::array<Slot, kSlotCount> slots_;
};

} // namespace batch
