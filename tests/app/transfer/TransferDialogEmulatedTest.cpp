// The transfer dialog's logic with the program's transfers and device object,
// against remotes on the emulated bus.
#include "app/shared/SharedDevice.h"
#include "app/support/FakePorts.h"
#include "app/support/FakeTransfers.h"
#include "app/transfer/ThreadTransfers.h"
#include "app/transfer/TransferDialogLogic.h"

#include "TransferFixtures.h"
#include "device/DeviceManager.h"
#include "device/EmulatedRemotes.h"
#include "device/TransferThread.h"
#include "platform/EmulatedHidBus.h"
#include "support/CodeSets.h"
#include "support/EventLoop.h"
#include "support/FakeMessageService.h"
#include "support/ScopedAppPath.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Keeps what each run the program's transfers started reported at its end.
class RecordingTransfers : public app::TransferPort {
public:
    // Passes each request to the program's transfers and records what every run reports on
    // finishing, so a test can compare the thread's result with what the receiver got.
    explicit RecordingTransfers(app::TransferPort& inner) : inner_(inner) {}
    std::unique_ptr<app::TransferRun> start(const app::TransferRequest& request) override {
        std::unique_ptr<app::TransferRun> run = inner_.start(request);
        // The connection is made before the run is handed back, so its finished report is recorded
        // whenever it arrives.
        QObject::connect(run.get(), &app::TransferRun::finished,
                         [this](int count, const QByteArray& data, int offset) {
                             finished.push_back({count, data, offset});
                         });
        return run;
    }
    struct Finished {
        int count;
        QByteArray data;
        // The offset argument of finished, compared with the one the read-back receiver gets.
        int secondAreaOffset;
    };
    std::vector<Finished> finished;

private:
    app::TransferPort& inner_;
};

class TransferDialogEmulatedTest : public ::testing::Test {
protected:
    // Releases the shared device manager so each test starts with a new one; the destructor
    // destroys the logic first and releases the manager after it.
    TransferDialogEmulatedTest() {
        ReleaseSharedDeviceManager();
        codes = testsupport::CodeSetWithKeys(4, false);
        context.codeSet = &codes;
        context.options = &options;
    }
    ~TransferDialogEmulatedTest() override {
        logic.reset();
        ReleaseSharedDeviceManager();
    }

    // Shows the dialog as the main window does and waits until it closes.
    bool runDialog(bool isWrite, bool family1) {
        logic.emplace(context,
                      app::TransferDialogLogic::Ports{texts, prompts, device, transfers, history, readBack},
                      view, app::TransferDialogTimings{5, 10, 5, 2});
        logic->Prepare(isWrite, family1);
        logic->FormShow();
        const bool closed = testsupport::ServeEventsUntil([&] { return view.closed.has_value(); }, 20s);
        logic->FormCloseQuery();
        return closed;
    }

    // Ends a hung test after 60 s with this description.
    testsupport::HangGuard guard{60s, "transfer dialog against the emulated bus"};
    platform::ScopedHidBus bus;
    CodeSet codes;
    app::RunOptions options;
    app::AppContext context;
    apptest::FakeTexts texts;
    testsupport::FakeMessageService prompts;
    app::SharedDevice device;
    // The thread transfers get the device manager through a callback instead of holding one,
    // matching the manager's release and re-creation around each test.
    app::ThreadTransfers threads{[]() -> DeviceManager& { return SharedDeviceManager(); }, texts, prompts,
                                 transfertest::FastTimings()};
    RecordingTransfers transfers{threads};
    apptest::FakeHistory history;
    apptest::FakeReadBackReceiver readBack;
    apptest::RecordingTransferView view;
    // Optional so each test builds the logic only after arranging the bus and code set.
    std::optional<app::TransferDialogLogic> logic;
};

// A family-1 write completes once, records the code set with its image and page count, hands
// nothing to the read-back receiver, and leaves neither of the handlers set beforehand on the
// device object.
TEST_F(TransferDialogEmulatedTest, Family1WriteOnAFreshDeviceObjectRecordsHistoryAndClosesAccepted) {
    auto remote = std::make_shared<EmulatedFamily1Remote>(5);
    bus->addDevice(QStringLiteral("USB Kal5"), 0x04D9, 0xE002, remote);
    codes.IsUsb = true;
    codes.ImageData = transfertest::Family1Image(true);
    codes.PageCount = 2;
    // Handlers of the window that opened the dialog, on the device object as it was.
    device.setChangeHandler([](bool) {});
    device.setLearnedHandler([](const DurationList&, int) {});

    ASSERT_TRUE(runDialog(true, true));
    EXPECT_EQ(view.closed, std::optional<bool>(true));
    EXPECT_EQ(remote->completedWrites(), 1);
    ASSERT_EQ(history.recorded.size(), 1u);
    EXPECT_EQ(history.recorded[0].ImageData, codes.ImageData);
    EXPECT_EQ(history.recorded[0].PageCount, 2);
    EXPECT_TRUE(readBack.calls.empty());
    EXPECT_FALSE(device.setChangeHandler({})) << "the old object's handlers went with it";
    EXPECT_FALSE(device.setLearnedHandler({}));
}

// The remote took the write twice but holds one byte changed: the dialog stops on
// the failure, naming where, stays open until the user closes it, and records nothing.
TEST_F(TransferDialogEmulatedTest, Family1WriteThatDoesNotReadBackStopsOnTheFailure) {
    auto remote = std::make_shared<EmulatedFamily1Remote>(5);
    // The third data report (data-block bytes 16 to 23) reaches the remote changed, in both passes.
    bus->addDevice(QStringLiteral("USB Kal5"), 0x04D9, 0xE002,
                   std::make_shared<transfertest::FaultOnTheWay>(
                       remote, transfertest::FaultOnTheWay::Fault::Changed, 6, true));
    codes.IsUsb = true;
    codes.ImageData = transfertest::Family1Image(true);
    logic.emplace(context,
                  app::TransferDialogLogic::Ports{texts, prompts, device, transfers, history, readBack}, view,
                  app::TransferDialogTimings{5, 10, 5, 2});
    logic->Prepare(true, true);
    logic->FormShow();
    // Waits for the Failed picture rather than for a close, as a failed write keeps the dialog
    // open.
    ASSERT_TRUE(testsupport::ServeEventsUntil(
        [&] { return !view.pictures.empty() && view.pictures.back() == app::TransferPicture::Failed; }, 20s));
    // The final status names a Differs failure at 0x317.
    EXPECT_EQ(view.statusTexts.back(), transfermsg::FailureText({TransferFailure::Kind::Differs, 0x317}));
    EXPECT_FALSE(view.closed.has_value());
    EXPECT_FALSE(logic->threadRunning());
    EXPECT_EQ(remote->completedWrites(), 2);
    EXPECT_TRUE(history.recorded.empty());
    // Closing after the failure closes without acceptance and shows no message.
    logic->Button1Click();
    logic->FormCloseQuery();
    EXPECT_EQ(view.closed, std::optional<bool>(false));
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(TransferDialogEmulatedTest, RemoteTheUserMayNotOpenIsNamedWithTheFixUntilAccessIsGiven) {
    QTemporaryDir userFolder;
    // An install path with a blank and an apostrophe, so the fix in the prompt must quote it for
    // the shell: inside single quotes the apostrophe becomes '\''.
    testsupport::ScopedAppPath app(QStringLiteral("/opt/quz tool's"), userFolder.path());
    // The status line uses the plain text 1060 and the prompt text 1061, which adds the fix; the
    // device name fills %s in quotes.
    texts.texts[1060] = QStringLiteral("no permission for %s");
    texts.texts[1061] = QStringLiteral("no permission for %s; fix: %s");
    auto remote = std::make_shared<EmulatedFamily1Remote>(5);
    platform::EmulatedHidDevice& plugged = bus->addDevice(QStringLiteral("USB Kal5"), 0x04D9, 0xE002, remote);
    plugged.setAccessDenied(true);
    codes.IsUsb = true;
    codes.ImageData = transfertest::Family1Image(true);

    logic.emplace(context,
                  app::TransferDialogLogic::Ports{texts, prompts, device, transfers, history, readBack}, view,
                  app::TransferDialogTimings{5, 10, 5, 2});
    logic->Prepare(true, true);
    logic->FormShow();
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return !prompts.shown.empty(); }, 5s));
    EXPECT_EQ(prompts.shown[0].text,
              QStringLiteral("no permission for \"USB Kal5\"; fix: "
                             "sudo cp '/opt/quz tool'\\''s/data/70-quztool-hid.rules' /etc/udev/rules.d/"));
    EXPECT_EQ(view.statusTexts.back(), QStringLiteral("no permission for \"USB Kal5\""));
    // Serving 100 ms more lets the dialog keep polling; the denial must still have been shown
    // once.
    const auto later = std::chrono::steady_clock::now() + 100ms;
    testsupport::ServeEventsUntil([&] { return std::chrono::steady_clock::now() >= later; }, 1s);
    EXPECT_EQ(prompts.shown.size(), 1u) << "said once a showing";
    EXPECT_EQ(remote->completedWrites(), 0);

    // Access given, the remote plugged in again: the write goes on.
    plugged.setAccessDenied(false);
    // Unplugging and plugging again with access allowed lets the waiting write go on and close
    // accepted.
    bus->unplug(plugged);
    bus->plug(plugged);
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return view.closed.has_value(); }, 20s));
    logic->FormCloseQuery();
    EXPECT_EQ(view.closed, std::optional<bool>(true));
    EXPECT_EQ(remote->completedWrites(), 1);
    EXPECT_EQ(prompts.shown.size(), 1u);
}

TEST_F(TransferDialogEmulatedTest, Family0ReadHandsTheThreadsBytesAndKeyAreaOffsetToTheReceiver) {
    auto remote = std::make_shared<EmulatedFamily0Remote>();
    bus->addDevice(QStringLiteral("USB Kal0"), 0x04D9, 0xE002, remote);
    const transfertest::Bytes image = transfertest::Family0Image(true);
    // The image is placed at offset 16 of the remote's memory; the read result carries its first
    // 32 bytes from offset 8.
    remote->setMemory(16, image);
    options.IgnoreKey = false;
    SharedDeviceManager().setProductFilter(0); // as the main window does for a family-0 model
    codes.IsUsb = false;

    ASSERT_TRUE(runDialog(false, false));
    EXPECT_EQ(view.closed, std::optional<bool>(false));
    ASSERT_EQ(transfers.finished.size(), 1u);
    ASSERT_EQ(readBack.calls.size(), 1u);
    const RecordingTransfers::Finished& sent = transfers.finished[0];
    const std::vector<std::uint8_t>& received = readBack.calls[0].data;
    // The receiver gets exactly the bytes, count and offset the thread reported, not a reworked
    // copy.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(received.data()), qsizetype(received.size())),
              sent.data);
    EXPECT_EQ(static_cast<int>(received.size()), sent.count);
    EXPECT_EQ(readBack.calls[0].secondAreaOffset, sent.secondAreaOffset);
    // With IgnoreKey off the key code area is read, so the offset must exceed 44.
    EXPECT_GT(sent.secondAreaOffset, 44) << "the key code area was read";
    ASSERT_GE(received.size(), 40u);
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 32, received.begin() + 8)) << "the head";
    EXPECT_TRUE(history.recorded.empty());
    EXPECT_EQ(remote->endOfReadCount(), 2);
}

} // namespace
