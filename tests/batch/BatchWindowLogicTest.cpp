/*
 * Drives BatchWindowLogic with a RecordingView that keeps each view call per slot, a real
 * BatchDeviceManager over an emulated HID bus, and a thread factory that starts ScriptedSlotThread
 * in place of real slot work. The fixture creates the form and serves one round of events before
 * each test, and closes the form when the test ends. Tests plug or unplug emulated devices, hand
 * over an image and tick the timer, then serve the Qt event loop until the view shows the expected
 * text. Threads report through SendToTarget with text ids, and the tests check the text and colour
 * those ids reach on screen.
 */
#include "batch/BatchWindowLogic.h"

#include "batch/BatchDeviceManager.h"
#include "device/DeviceManager.h"
#include "platform/EmulatedHidBus.h"
#include "platform/WindowMessages.h"
#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <map>

using namespace batch;
using namespace platform;
using namespace std::chrono_literals;
namespace batchmsg = platform::messages::batchwindow;

namespace {

// One status line as it reached the view; the defaulted == lets whole maps and cases compare.
struct Shown {
    QString text;
    StatusColor color;
    bool operator==(const Shown&) const = default;
};

// Keeps the latest value per slot; calls counts every call of any kind, so a test can prove a
// message changed nothing.
class RecordingView final : public BatchView {
public:
    std::map<int, QString> numbers;
    std::map<int, Shown> status;
    std::map<int, std::pair<int, int>> progress;
    std::map<int, bool> enabled;
    std::vector<std::pair<QString, QString>> messages;
    int calls = 0;

    void setSlotNumber(int slot, const QString& text) override {
        ++calls;
        numbers[slot] = text;
    }
    void setSlotStatus(int slot, const QString& text, StatusColor color) override {
        ++calls;
        status[slot] = {text, color};
    }
    void setSlotProgress(int slot, int maximum, int position) override {
        ++calls;
        progress[slot] = {maximum, position};
    }
    void setSlotEnabled(int slot, bool on) override {
        ++calls;
        enabled[slot] = on;
    }
    void showMessage(const QString& text, const QString& caption) override {
        ++calls;
        messages.emplace_back(text, caption);
    }
};

// A slot thread as the window sees one: it reports its start, shows some
// progress, and then ends with done (family 1) or runs until stopped (family 0).
class ScriptedSlotThread final : public WorkerThread {
public:
    // running is shared with the fixture and counts threads that are inside run.
    ScriptedSlotThread(SlotJob job, std::atomic<int>& running) : job_(std::move(job)), running_(running) {}
    // Calls stopAndWait before the members are destroyed, as run uses job_ and running_.
    ~ScriptedSlotThread() override { stopAndWait(); }

private:
    // Reports status 15 for family 1 or 5 for family 0, shows progress 5 of 10, then family 1
    // sends done with 72 and ends, while family 0 sleeps in 10 ms steps until sleepFor returns
    // false.
    void run() override {
        ++running_;
        SendToTarget(job_.window, batchmsg::kSlotStatus, static_cast<WParam>(job_.slot),
                     job_.family1 ? 15 : 5);
        synchronize([&] { job_.showProgress(10, 5); });
        if (job_.family1)
            SendToTarget(job_.window, batchmsg::kSlotDone, static_cast<WParam>(job_.slot), 72);
        else
            while (sleepFor(10ms)) {
            }
        --running_;
    }
    SlotJob job_;
    std::atomic<int>& running_;
};

// Turns an id into "text <id>", so id 72 shows as "text 72" and a test can read which id the logic
// asked for.
QString Text(int id) {
    return QStringLiteral("text %1").arg(id);
}

class BatchWindowLogicTest : public ::testing::Test {
protected:
    // FormCreate fills the slot numbers; the single processEvents serves the device link's first
    // rescan.
    BatchWindowLogicTest() {
        logic.FormCreate();
        QCoreApplication::processEvents(); // the link's first rescan
    }
    // Stops any slot thread still running before the fixture's members go.
    ~BatchWindowLogicTest() override { logic.FormCloseQuery(); }

    EmulatedHidDevice& plugIn(const char* product) {
        EmulatedHidDevice& device = bus.addDevice(product);
        settle();
        return device;
    }
    void settle() {
        // Three rounds let queued work set off by a plug or unplug be served.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // The image arrives and the next tick takes it.
    void handOver(bool family1) {
        // The image is 64 bytes of 0x11; the tick right after lets the logic take it at once.
        logic.HandOver(family1, std::vector<std::uint8_t>(64, 0x11));
        logic.Timer1Timer();
        settle();
    }
    EmulatedHidBus bus;
    BatchDeviceManager devices{bus};
    RecordingView view;
    std::vector<QString> requests;
    std::map<int, int> starts;
    std::atomic<int> running = 0;
    // Declared after the bus, manager, view and running, which it uses. The factory counts starts
    // per slot, and each image request is recorded; the timer period is 20 ms.
    BatchWindowLogic logic{{view, devices,
                            [this](BatchDeviceManager&, SlotJob job) {
                                ++starts[job.slot];
                                return std::make_unique<ScriptedSlotThread>(std::move(job), running);
                            },
                            [this] { requests.push_back("request"); }, Text},
                           /*timerMs=*/20};
};

TEST_F(BatchWindowLogicTest, AsksForTheImageOnEveryTickUntilOneArrives) {
    // Slots 0 to 7 are numbered "1" to "8".
    EXPECT_EQ(view.numbers[0], "1");
    EXPECT_EQ(view.numbers[7], "8");
    logic.FormShow();
    // Three requests show the timer asks again on each tick while no image has come.
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return requests.size() >= 3; }, 2s));
    logic.HandOver(true, {1, 2, 3});
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return !logic.timerActive(); }, 2s));
    const std::size_t asked = requests.size();
    // Serves events for 60 ms, three timer periods, to show no further request is made.
    testsupport::ServeEventsUntil([] { return false; }, 60ms);
    EXPECT_EQ(requests.size(), asked) << "no request once the image is there";
    EXPECT_EQ(logic.data(), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_TRUE(logic.mode());
}

TEST_F(BatchWindowLogicTest, TheFamilyFlagSelectsTheProducts) {
    for (const bool family1 : {false, true}) {
        BatchDeviceManager manager(bus);
        BatchWindowLogic other({view,
                                manager,
                                [&](BatchDeviceManager&, SlotJob job) {
                                    return std::make_unique<ScriptedSlotThread>(std::move(job), running);
                                },
                                {},
                                Text});
        other.FormCreate();
        settle();
        other.HandOver(family1, {1});
        other.Timer1Timer();
        // Family 1 enables the products of kind 1, family 0 those of kind 0.
        EXPECT_EQ(manager.enabledProducts(), ProductsOfKind(family1 ? 1 : 0)) << family1;
        other.FormCloseQuery();
    }
}

TEST_F(BatchWindowLogicTest, SlotMessagesShowTheirTextInTheirColour) {
    struct Case {
        MessageId msg;
        WParam slot;
        LParam text;
        Shown shown;
        bool busyAfter;
    };
    const Case cases[] = {
        {batchmsg::kSlotStatus, 3, 66, {Text(66), StatusColor::WindowText}, true},
        {batchmsg::kSlotFailed, 3, 19, {Text(19), StatusColor::Failed}, false},
        {batchmsg::kSlotStatus, 0, 5, {Text(5), StatusColor::WindowText}, true},
        {batchmsg::kSlotDone, 0, 72, {Text(72), StatusColor::Done}, false},
    };
    for (const Case& c : cases) {
        // Each case starts the slot afresh and marks it under way with status 15 before the
        // message under test.
        logic.StartSlot(static_cast<int>(c.slot));
        logic.StopSlot(static_cast<int>(c.slot));
        logic.handleMessage(batchmsg::kSlotStatus, c.slot, 15); // under way
        logic.StartSlot(static_cast<int>(c.slot));
        logic.handleMessage(c.msg, c.slot, c.text);
        EXPECT_EQ(view.status[static_cast<int>(c.slot)], c.shown) << c.msg;
        EXPECT_EQ(logic.busy(static_cast<int>(c.slot)), c.busyAfter) << c.msg;
    }
    // Slots outside 0 to 7 change nothing.
    const int calls = view.calls;
    // Slots 8, 100 and WParam(-1) are tried with each slot message.
    for (MessageId msg : {batchmsg::kSlotStatus, batchmsg::kSlotFailed, batchmsg::kSlotDone})
        for (WParam slot : {WParam(8), WParam(100), WParam(-1)})
            logic.handleMessage(msg, slot, 72);
    EXPECT_EQ(view.calls, calls);
    // A device error shows text 6 in a message box captioned "Error".
    logic.handleMessage(batchmsg::kDeviceError, 0, 0);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0], std::make_pair(Text(6), QStringLiteral("Error")));
}

TEST_F(BatchWindowLogicTest, EmptySlotsShowTheirFamilysText) {
    for (const bool family1 : {true, false}) {
        BatchDeviceManager manager(bus);
        RecordingView shown;
        BatchWindowLogic other({shown, manager, {}, {}, Text});
        other.FormCreate();
        settle();
        other.HandOver(family1, {1});
        other.Timer1Timer();
        for (int n = 0; n < kSlotCount; ++n) {
            // With no device plugged, every slot shows text 67 for family 1 or 6 for family 0,
            // with progress position 0 and the slot disabled.
            EXPECT_EQ(shown.status[n], (Shown{Text(family1 ? 67 : 6), StatusColor::WindowText}));
            EXPECT_EQ(shown.progress[n].second, 0);
            EXPECT_FALSE(shown.enabled[n]);
        }
    }
}

// A family-1 remote is written once per plug-in: not again when another slot
// changes, again after it was unplugged and plugged in.
TEST_F(BatchWindowLogicTest, AFamily1RemoteIsWrittenOncePerPlugIn) {
    EmulatedHidDevice& first = plugIn("USB Kal3");
    handOver(true);
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return view.status[0].text == Text(72); }, 2s));
    EXPECT_EQ(starts, (std::map<int, int>{{0, 1}}));

    plugIn("USB Kal5");
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return view.status[1].text == Text(72); }, 2s));
    EXPECT_EQ(starts, (std::map<int, int>{{0, 1}, {1, 1}})) << "slot 0 stays done";
    // Slot 0 keeps its done text and colour while slot 1 is written.
    EXPECT_EQ(view.status[0], (Shown{Text(72), StatusColor::Done}));

    bus.unplug(first);
    settle();
    // Unplugging puts slot 0 back to the family-1 empty text and disables it.
    EXPECT_EQ(view.status[0], (Shown{Text(67), StatusColor::WindowText}));
    EXPECT_FALSE(view.enabled[0]);
    bus.plug(first);
    settle();
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return view.status[0].text == Text(72); }, 2s));
    // Plugging the same device back in starts slot 0 a second time.
    EXPECT_EQ(starts, (std::map<int, int>{{0, 2}, {1, 1}}));
}

// A family-0 slot keeps its one thread while devices come and go.
TEST_F(BatchWindowLogicTest, AFamily0SlotKeepsItsThread) {
    EmulatedHidDevice& adapter = plugIn("USB Kal0");
    handOver(false);
    EXPECT_TRUE(logic.hasThread(0));
    bus.unplug(adapter);
    settle();
    bus.plug(adapter);
    settle();
    plugIn("USB Kal7");
    // Each slot is started once, though slot 0's device was unplugged and plugged back in.
    EXPECT_EQ(starts, (std::map<int, int>{{0, 1}, {1, 1}}));
}

TEST_F(BatchWindowLogicTest, ALaterImageOfTheOtherFamilyIsIgnored) {
    logic.HandOver(true, {1, 2});
    // A family-0 image after a family-1 image is dropped; data and mode keep the first.
    logic.HandOver(false, {3, 4});
    EXPECT_EQ(logic.data(), (std::vector<std::uint8_t>{1, 2}));
    EXPECT_TRUE(logic.mode());
    logic.HandOver(true, {5});
    EXPECT_EQ(logic.data(), (std::vector<std::uint8_t>{5})) << "the same family replaces the image";
    logic.HandOver(true, {});
    EXPECT_EQ(logic.data(), (std::vector<std::uint8_t>{5})) << "an empty image is no image";
}

TEST_F(BatchWindowLogicTest, ClosingStopsEveryRunningThread) {
    // Eight devices, Kal4 and Kal1 in turn, fill all eight slots.
    for (int i = 0; i < 8; ++i)
        bus.addDevice(i % 2 ? "USB Kal1" : "USB Kal4");
    settle();
    handOver(false);
    // Family-0 threads loop until stopped, so all eight are inside run at once.
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return running == 8; }, 5s));
    QElapsedTimer clock;
    clock.start();
    // Closing must stop all eight within 2 s and leave no thread behind.
    EXPECT_TRUE(logic.FormCloseQuery());
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(running, 0);
    for (int n = 0; n < kSlotCount; ++n)
        EXPECT_FALSE(logic.hasThread(n));
}

} // namespace
