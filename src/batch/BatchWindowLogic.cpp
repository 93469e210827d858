/*
 * Drives the batch window. FormCreate resets the rows and the language, and FormShow starts the
 * timer. Each tick asks for the image through the requestData port until HandOver has stored one.
 * The first tick that finds an image stops the timer, sets the device family, registers
 * UpdateSlots as the device manager's change callback and runs it once. After that, every device
 * change runs UpdateSlots again, which enables or disables the rows and starts transfer threads
 * through the makeThread factory. Each thread gets its own copy of the image and reports through
 * window messages, which handleMessage turns into coloured status lines.
 */
#include "batch/BatchWindowLogic.h"

#include "batch/BatchDeviceManager.h"
#include "data/AppGlobals.h"
#include "data/LanguageTexts.h"
#include "platform/WindowMessages.h"

namespace batchmsg = platform::messages::batchwindow;

namespace batch {

BatchWindowLogic::BatchWindowLogic(Ports ports, int timerMs, QObject* parent)
    : QObject(parent), ports_(std::move(ports)) {
    timer_.setInterval(timerMs);
    connect(&timer_, &QTimer::timeout, this, &BatchWindowLogic::Timer1Timer);
}

BatchWindowLogic::~BatchWindowLogic() {
    // Threads still running report to this window: they are stopped first.
    stopReceiving();
    // With the callback gone, a device change during the stop cannot start a thread again.
    ports_.devices.setOnChange(nullptr);
    stopAllSlots();
}

void BatchWindowLogic::FormCreate() {
    const int language = ReadConfigInt(u"Config", u"lang");
    // A stored value of 0, a negative value or one above LanguageCount() gives language 1; with
    // two languages, 3 gives 1.
    CurLanguage = static_cast<std::uint8_t>(language <= 0 || language > LanguageCount() ? 1 : language);
    data_.clear();
    for (int n = 0; n < kSlotCount; ++n) {
        ports_.view.setSlotNumber(n, QString::number(n + 1));
        ports_.view.setSlotProgress(n, 100, 0);
        // Each slot starts ready and idle with no thread.
        slots_[static_cast<std::size_t>(n)] = Slot{};
    }
}

void BatchWindowLogic::FormShow() {
    timer_.start();
}

void BatchWindowLogic::Timer1Timer() {
    // Answers arrive on their own through the hand-over, so an image sent after this request is
    // seen at a later tick.
    if (data_.empty()) {
        if (ports_.requestData)
            ports_.requestData();
        return;
    }
    // The timer stops here, so the family is set and the callback registered only once.
    timer_.stop();
    // Family 1 selects device type 1 and family 0 selects type 0.
    ports_.devices.setDeviceType(mode_ ? 1 : 0);
    for (Slot& slot : slots_)
        slot.busy = false;
    ports_.devices.setOnChange([this](bool) { UpdateSlots(); });
    UpdateSlots();
}

void BatchWindowLogic::HandOver(bool family1, std::vector<std::uint8_t> image) {
    if (image.empty())
        return; // nothing to write: keep asking
    // A later image of the same family replaces data_. Threads already running keep the copy they
    // were given in StartSlot.
    if (familySelected_ && family1 != mode_)
        return; // the devices of the chosen family stay enabled
    data_ = std::move(image);
    mode_ = family1;
    familySelected_ = true;
}

void BatchWindowLogic::ShowMessage(const QString& text, const QString& caption) {
    ports_.view.showMessage(text, caption);
}

void BatchWindowLogic::UpdateSlots() {
    for (int n = 0; n < kSlotCount; ++n) {
        Slot& slot = slots_[static_cast<std::size_t>(n)];
        const bool present = ports_.devices.isPresent(n);
        EnableSlot(n, present);
        if (!present) {
            // Text 67 in family 1 and text 6 in family 0. Marking the slot ready lets a family-1
            // remote that is plugged in again get a new thread.
            ports_.view.setSlotStatus(n, ports_.text(mode_ ? 67 : 6), StatusColor::WindowText);
            slot.ready = true;
            ports_.view.setSlotProgress(n, 100, 0);
        } else if (mode_ ? slot.ready && !slot.busy : slot.thread == nullptr) {
            // A family-1 remote is written once per plug-in; a family-0 slot has
            // one thread that writes remote after remote.
            StartSlot(n);
        }
    }
}

void BatchWindowLogic::StartSlot(int n) {
    if (n < 0 || n >= kSlotCount)
        return;
    Slot& slot = slots_[static_cast<std::size_t>(n)];
    // The bar is reset before StopSlot waits, so the row shows the restart at once.
    ports_.view.setSlotProgress(n, 100, 0);
    // Any earlier thread is stopped and joined first, so a slot never has two threads.
    StopSlot(n);
    SlotJob job;
    // Each job holds its own copy of the image, taken from data_ at the time of the start.
    job.image = data_;
    job.family1 = mode_;
    job.slot = n;
    job.window = targetRef();
    job.showProgress = [this, n](int maximum, int position) {
        ports_.view.setSlotProgress(n, maximum, position);
    };
    slot.thread = ports_.makeThread(ports_.devices, std::move(job));
    slot.thread->start();
    // busy stays set until a failed or done message for this slot clears it. ready stays false
    // until the device is gone.
    slot.busy = true;
    slot.ready = false;
}

void BatchWindowLogic::StopSlot(int n) {
    Slot& slot = slots_[static_cast<std::size_t>(n)];
    if (slot.thread) {
        slot.thread->stopAndWait();
        slot.thread.reset();
    }
    // busy is cleared even when there was no thread, so a stopped slot counts as idle.
    slot.busy = false;
}

void BatchWindowLogic::EnableSlot(int n, bool on) {
    ports_.view.setSlotEnabled(n, on);
}

void BatchWindowLogic::stopAllSlots() {
    for (int n = 0; n < kSlotCount; ++n)
        StopSlot(n);
}

bool BatchWindowLogic::FormCloseQuery() {
    ports_.devices.setOnChange(nullptr);
    stopAllSlots();
    // Every slot has stopped by the time true is returned.
    return true;
}

void BatchWindowLogic::FormClose() {
    timer_.stop();
}

void BatchWindowLogic::Button1Click() {
    // The threads are stopped before the close is requested, so closeEvent's own stop finds none
    // running.
    stopAllSlots();
    emit closeRequested();
}

void BatchWindowLogic::slotMessage(int n, int textNumber, StatusColor color, bool ends) {
    if (n < 0 || n >= kSlotCount)
        return;
    ports_.view.setSlotStatus(n, ports_.text(textNumber), color);
    // Only failed and done end a transfer. A family-1 slot then stays idle until its device is
    // unplugged, which sets ready again.
    if (ends)
        slots_[static_cast<std::size_t>(n)].busy = false;
}

platform::MessageResult BatchWindowLogic::handleMessage(platform::MessageId msg, platform::WParam wParam,
                                                        platform::LParam lParam) {
    // Slot numbers and text numbers come as they are; slots outside 0 to 7 are ignored.
    const int slot = wParam < static_cast<platform::WParam>(kSlotCount) ? static_cast<int>(wParam) : -1;
    const int text = static_cast<int>(lParam);
    switch (msg) {
    case batchmsg::kSlotFailed:
        slotMessage(slot, text, StatusColor::Failed, true);
        break;
    case batchmsg::kSlotStatus:
        slotMessage(slot, text, StatusColor::WindowText, false);
        break;
    case batchmsg::kSlotDone:
        slotMessage(slot, text, StatusColor::Done, true);
        break;
    case batchmsg::kDeviceError:
        // A device error goes to a message box with text 6 rather than to a row.
        ShowMessage(ports_.text(6), QStringLiteral("Error"));
        break;
    default:
        break;
    }
    // Every message is answered with 0, handled or not.
    return 0;
}

} // namespace batch
