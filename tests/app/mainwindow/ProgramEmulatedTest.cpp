// Programming remotes of both families, reading them back and sending a test
// key from the main window's logic, with the program's image builders,
// read-back decoding, transfers, history and the transfer dialog's logic,
// against emulated remotes.
#include "app/dialogs/MacroKeyEditorLogic.h"
#include "app/dialogs/MainWindowRequests.h"
#include "app/mainwindow/MainWindowLogic.h"
#include "app/shared/SharedDevice.h"
#include "app/support/FakePorts.h"
#include "app/support/FakeTransferActions.h"
#include "app/support/HeadlessTransferDialog.h"
#include "app/transfer/HistoryPort.h"
#include "app/transfer/ProgramImageBuilders.h"
#include "app/transfer/ProgramReadBackDecoder.h"
#include "app/transfer/ThreadTransfers.h"

#include "TransferFixtures.h"
#include "device/DeviceManager.h"
#include "device/EmulatedRemotes.h"
#include "device/TransferReports.h"
#include "platform/EmulatedHidBus.h"
#include "support/DefaultCodeSets.h"
#include "support/EventLoop.h"
#include "support/FakeMessageService.h"
#include "support/ScopedAppPath.h"
#include "userdata/History.h"
#include "userdata/HistoryRecorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace std::chrono_literals;
using app::MainWindowLogic;
using app::TransferActionsLogic;
using Bytes = std::vector<std::uint8_t>;

// Builds a context that holds only pointers to the fixture's code set and run options, so the
// window, the dialog and the test all read and change the same CodeSet; both objects must outlive
// the context.
app::AppContext ContextOf(CodeSet& codes, app::RunOptions& options) {
    app::AppContext context;
    context.codeSet = &codes;
    context.options = &options;
    return context;
}

// Keeps the answers the program's transfers rejected.
class WatchedTransfers : public app::TransferPort {
public:
    // Only a reference to the wrapped port is kept, so that port must outlive this wrapper; here
    // threads_ is declared before transfers_.
    explicit WatchedTransfers(app::TransferPort& inner) : inner_(inner) {}
    // Forwards each request to the wrapped port and connects the run's answerRejected signal
    // before handing the run back, so answers rejected after start returns are appended to
    // `rejected`.
    std::unique_ptr<app::TransferRun> start(const app::TransferRequest& request) override {
        std::unique_ptr<app::TransferRun> run = inner_.start(request);
        QObject::connect(run.get(), &app::TransferRun::answerRejected,
                         [this](const QByteArray& answer) { rejected.push_back(answer); });
        return run;
    }
    // Rejected answers in arrival order, gathered over every run started through this port and
    // never cleared within a test.
    std::vector<QByteArray> rejected;

private:
    app::TransferPort& inner_;
};

// A remote on the programming adapter whose echo of the first data block
// numbered `block` is lost on the way.
class LosesOneEcho : public platform::DeviceProgram {
public:
    // `block` is the number matched against bytes 2 and 3 of each report the adapter receives.
    LosesOneEcho(std::shared_ptr<EmulatedFamily0Remote> remote, int block)
        : remote_(std::move(remote)), block_(block) {}
    // On the first report carrying the chosen data block, the device is told to drop one answer,
    // and the report is still passed to the remote. The remote therefore handles the block, but
    // its echo never arrives. dropped_ keeps this to one echo, so a resent block goes through
    // untouched.
    void onReport(platform::EmulatedHidDevice& device, const platform::HidReport& report) override {
        if (!dropped_ && IsDataBlock(report, block_)) {
            dropped_ = true;
            device.setFaults({.dropAnswers = 1});
        }
        remote_->onReport(device, report);
    }
    // A data block report has 0xAA in byte 1 and the block number in bytes 2 and 3, low byte
    // first: 0x03, 0x00 gives block 3. Reports shorter than 4 bytes never match, and byte 0 is not
    // looked at.
    static bool IsDataBlock(const platform::HidReport& report, int block) {
        return report.size() >= 4 && report[1] == 0xAA && (report[2] | report[3] << 8) == block;
    }

private:
    std::shared_ptr<EmulatedFamily0Remote> remote_;
    int block_;
    bool dropped_ = false;
};

class ProgramEmulatedTest : public ::testing::Test {
protected:
    // Releases any shared device manager left by an earlier test and creates the data folder under
    // the temporary folder that the app path points at.
    ProgramEmulatedTest() {
        ReleaseSharedDeviceManager();
        QDir(dir_.path()).mkpath(QStringLiteral("data"));
    }
    // The window goes first, then pending history recordings are awaited, both before members such
    // as the temporary folder are destroyed; the shared manager is released last.
    ~ProgramEmulatedTest() override {
        window_.reset();
        recorder_.waitForRecordings();
        ReleaseSharedDeviceManager();
    }

    // The window with model `id` loaded, the first factory code on page 0 and
    // the keys of the second as the user's own codes on page 1.
    MainWindowLogic& openWindow(std::int32_t id, bool usbMode) {
        // Set before the window is built, so the window's context already carries the mode when
        // the model is selected.
        options_.UsbMode = usbMode;
        window_ = std::make_unique<MainWindowLogic>(
            context_, MainWindowLogic::Ports{texts_, prompts_, device_, waitBox_, dialogs_},
            MainWindowLogic::TransferPorts{builders_, dialog_, uiState_, decoder_}, view_,
            [this] { return library_.Models(); });
        // The dialog reports its results to this window, so it is attached as soon as the window
        // exists and before any transfer.
        dialog_.setReceiver(window_.get());
        EXPECT_TRUE(window_->SelectRemoteModel(id, true, false));
        window_->ResetDevicePages();
        EXPECT_TRUE(window_->SetPageFromCodeNumber(0, 0));
        EXPECT_TRUE(window_->SetPageFromCodeNumber(1, 1));
        // Page 1 gets status 2 and no code number, which leaves its keys as the user's own codes
        // instead of a factory code.
        codes_.PageStatus[1] = 2;
        codes_.PageCodeNumber[1] = -1;
        // Both pages must hold at least one programmed key, otherwise a program transfer would
        // have nothing of either kind to write.
        EXPECT_GT(PageProgrammedKeyCount(codes_, 0), 0);
        EXPECT_GT(PageProgrammedKeyCount(codes_, 1), 0);
        return *window_;
    }

    // Waits for pending recordings first, so a count taken just after a transfer includes its
    // entry; `usb` chooses the USB list or the adapter's list.
    int historyEntries(bool usb) {
        recorder_.waitForRecordings();
        return static_cast<int>(LoadHistoryList(QString(), usb).size());
    }

    // Fails the test if it runs longer than 90 seconds, instead of letting a stalled transfer hang
    // the run.
    testsupport::HangGuard guard_{90s, "programming emulated remotes from the main window"};
    platform::ScopedHidBus bus_;
    testsupport::ScopedFixtureLibrary library_;
    QTemporaryDir dir_;
    // Constructed after dir_ because it takes dir_'s path; history files are written beneath that
    // folder.
    testsupport::ScopedAppPath appPath_{dir_.path()};
    CodeSet codes_;
    app::RunOptions options_;
    // Declared after codes_ and options_ because members are initialized in declaration order and
    // the context stores their addresses.
    app::AppContext context_ = ContextOf(codes_, options_);
    apptest::FakeTexts texts_;
    testsupport::FakeMessageService prompts_;
    app::SharedDevice device_;
    apptest::FakeWaitBox waitBox_;
    apptest::FakeDialogs dialogs_;
    app::ProgramImageBuilders builders_;
    apptest::FakeUiState uiState_;
    app::ProgramReadBackDecoder decoder_;
    // The lambda looks up SharedDeviceManager each time it is called, so a manager recreated
    // inside a test is the one that transfers use.
    app::ThreadTransfers threads_{[]() -> DeviceManager& { return SharedDeviceManager(); }, texts_, prompts_,
                                  transfertest::FastTimings()};
    // Transfers from the dialog go through the watcher, so rejected answers can be checked after a
    // run.
    WatchedTransfers transfers_{threads_};
    HistoryRecorder recorder_;
    app::RecorderHistory history_{recorder_, texts_, prompts_};
    apptest::HeadlessTransferDialog dialog_{context_,
                                            {texts_, prompts_, device_, transfers_, history_},
                                            app::TransferDialogTimings{5, 10, 5, 2},
                                            30s};
    apptest::QuietMainWindowView view_;
    std::unique_ptr<MainWindowLogic> window_;
};

TEST_F(ProgramEmulatedTest, Family1RemoteHoldsTheBuiltImageWithItsOwnHeadWords) {
    // The remote's model id 0x0A0B matches the model opened in the window, so programming accepts
    // it.
    auto remote = std::make_shared<EmulatedFamily1Remote>(5, 0x0A0B, 0x5A17);
    bus_->addDevice(QStringLiteral("USB Kal5"), 0x04D9, 0xE002, remote);
    MainWindowLogic& window = openWindow(0x0A0B, true);
    ASSERT_TRUE(codes_.IsUsb);
    const Bytes deviceHead = remote->head();
    const int recorded = historyEntries(true);

    // A clean run closes the dialog with true, shows no prompt, hides the wait box, releases the
    // image generator and completes exactly one write.
    window.actReadExecute(TransferActionsLogic::kProgram);
    ASSERT_EQ(dialog_.view().closed, std::optional<bool>(true)) << prompts_.shown.size();
    EXPECT_TRUE(prompts_.shown.empty());
    EXPECT_FALSE(waitBox_.visible);
    EXPECT_FALSE(builders_.holdsGenerator());
    EXPECT_EQ(remote->completedWrites(), 1);

    // The image's data block, its head taking the remote's model id, inverted
    // id and serial.
    const Bytes& image = codes_.ImageData;
    ASSERT_GT(image.size(), 24u);
    // The stored data block is the image minus its first 8 bytes; its last 16 bytes are the head.
    // The head is patched with the words read from the remote before programming and then compared
    // with the remote's head and its memory at the data address.
    Bytes stored(image.begin() + 8, image.end());
    const auto head = std::span<std::uint8_t, 16>(stored.data() + stored.size() - 16, 16);
    PatchFamily1Head(head, std::span<const std::uint8_t, 16>(deviceHead.data(), 16));
    EXPECT_EQ(remote->head(), Bytes(head.begin(), head.end()));
    EXPECT_EQ(remote->memory(remote->dataAddress(), stored.size()), stored);
    // Exactly one new entry lands in the USB history and none in the adapter's.
    EXPECT_EQ(historyEntries(true), recorded + 1);
    EXPECT_EQ(historyEntries(false), 0);
}

// The remote is programmed; that its codes could not be recorded is told
// with the history file and why.
TEST_F(ProgramEmulatedTest, AHistoryThatCannotBeWrittenIsToldAfterProgramming) {
    auto remote = std::make_shared<EmulatedFamily1Remote>(5, 0x0A0B, 0x5A17);
    bus_->addDevice(QStringLiteral("USB Kal5"), 0x04D9, 0xE002, remote);
    MainWindowLogic& window = openWindow(0x0A0B, true);
    const QString history = HistoryFileName(true);
    // A folder at the history file's path makes writing the history fail while programming still
    // succeeds.
    ASSERT_TRUE(QDir().mkpath(history)); // a folder where the file would be
    // Text 1005 gets two %s slots, filled with the history path in native separators and the
    // reason; only the prefix up to the reason is checked.
    texts_.texts[1005] = QStringLiteral("not recorded in %s: %s");

    window.actReadExecute(TransferActionsLogic::kProgram);
    ASSERT_EQ(dialog_.view().closed, std::optional<bool>(true));
    EXPECT_EQ(remote->completedWrites(), 1);
    // Waits for the recording, then processes events so an error reported through the event loop
    // is shown before the prompts are counted.
    recorder_.waitForRecordings();
    QCoreApplication::processEvents();
    ASSERT_EQ(prompts_.shown.size(), 1u);
    EXPECT_EQ(prompts_.shown[0].caption, QStringLiteral("Error"));
    EXPECT_TRUE(prompts_.shown[0].text.startsWith(QStringLiteral("not recorded in ") +
                                                  QDir::toNativeSeparators(history) + QStringLiteral(": ")))
        << prompts_.shown[0].text.toStdString();
}

TEST_F(ProgramEmulatedTest, Family0RemoteOnTheAdapterIsProgrammedDespiteALostEchoAndARestart) {
    auto remote = std::make_shared<EmulatedFamily0Remote>(0x0A0A, 0x5A17);
    platform::EmulatedHidDevice& adapter = bus_->addDevice(QStringLiteral("USB Kal0"), 0x04D9, 0xE002,
                                                           std::make_shared<LosesOneEcho>(remote, 3));
    MainWindowLogic& window = openWindow(0x0A0A, false);
    ASSERT_FALSE(codes_.IsUsb);
    // The remote's 32 bytes from offset 16 hold its head, used afterwards to patch the built image
    // before comparing.
    const Bytes deviceHead = remote->memory(16, 32);
    const int recorded = historyEntries(false);
    remote->askRestartAtBlock(2);

    window.actReadExecute(TransferActionsLogic::kProgram);
    ASSERT_EQ(dialog_.view().closed, std::optional<bool>(true));
    EXPECT_TRUE(prompts_.shown.empty());
    EXPECT_FALSE(waitBox_.visible);
    EXPECT_EQ(remote->completedWrites(), 1);

    // Both faults happened on the way: one echo lost, one restart asked for.
    const std::vector<platform::HidLogEntry> log = adapter.log();
    std::vector<platform::HidReport> lost;
    for (const platform::HidLogEntry& entry : log)
        if (entry.event == platform::HidEvent::AnswerLost)
            lost.push_back(entry.report);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_TRUE(LosesOneEcho::IsDataBlock(lost[0], 3));
    // Exactly one answer is rejected over the whole transfer, with these three bytes.
    EXPECT_EQ(transfers_.rejected, std::vector<QByteArray>{QByteArray::fromHex("AA0000")});

    // The image as built, with the remote's model id and identity in its head.
    Bytes stored = codes_.ImageData;
    ASSERT_GE(stored.size(), 36u);
    // The patched image must equal the remote's memory from offset 16 over the image's full
    // length.
    PatchImage(stored, std::span<const std::uint8_t, 32>(deviceHead.data(), 32));
    EXPECT_EQ(remote->memory(16, stored.size()), stored);
    EXPECT_EQ(historyEntries(false), recorded + 1);
    EXPECT_EQ(historyEntries(true), 0);
}

TEST_F(ProgramEmulatedTest, TestKeySendsItsPacketToTheRemote) {
    auto remote = std::make_shared<EmulatedFamily1Remote>(5);
    platform::EmulatedHidDevice& device = bus_->addDevice(QStringLiteral("USB Kal5"), 0x04D9, 0xE002, remote);
    DeviceTimings quick;
    quick.replyWaitMs = 50; // the remote does not answer a test key
    // The test key gets no answer, so the reply wait is shortened to 50 ms and the shared manager
    // is rebuilt with it before the window opens.
    RecreateSharedDeviceManager(1, quick);
    MainWindowLogic& window = openWindow(0x0A0B, true);
    // The shared device opens asynchronously; events are served for up to 10 s until it is open.
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return device_.isOpen(); }, 10s));
    const std::vector<app::KeyTableRow>& rows = window.keys().rows();
    const auto coded = std::find_if(rows.begin(), rows.end(),
                                    [&](const app::KeyTableRow& row) { return RowHasCode(codes_, row); });
    ASSERT_NE(coded, rows.end());
    // Reports written so far are counted, so only those sent by TransmitKey are checked.
    const std::size_t before = device.written().size();

    window.TransmitKey(static_cast<int>(coded - rows.begin()));
    EXPECT_TRUE(prompts_.shown.empty());
    EXPECT_FALSE(waitBox_.visible);
    const std::vector<platform::HidReport> written = device.written();
    ASSERT_GT(written.size(), before);
    const platform::HidReport& first = written[before];
    ASSERT_GE(first.size(), 4u);
    // The first report sent for the key carries 0xAA, 0xF1, 0xFF in bytes 1 to 3; byte 0 is not
    // checked.
    EXPECT_EQ(Bytes(first.begin() + 1, first.begin() + 4), (Bytes{0xAA, 0xF1, 0xFF}));
}

TEST_F(ProgramEmulatedTest, MacroSetInTheEditorSurvivesProgramReadAndProgramAgain) {
    auto remote = std::make_shared<EmulatedFamily1Remote>(5, 0x0A0D, 0x5A17);
    bus_->addDevice(QStringLiteral("USB Kal5"), 0x04D9, 0xE002, remote);
    MainWindowLogic& window = openWindow(0x0A0D, true); // the default macro model
    ASSERT_TRUE(codes_.HasMac);
    // Index of the key named M1; if there is none it equals the list size, which the assertion
    // below rejects.
    const auto m1 =
        static_cast<std::size_t>(std::find_if(codes_.KeyList.begin(), codes_.KeyList.end(),
                                              [](const ModelKeyEntry& key) { return key.Name == "M1"; }) -
                                 codes_.KeyList.begin());
    ASSERT_LT(m1, codes_.KeyList.size());
    // The macro is also checked at the entry KeyCount places past M1, on both pages.
    const std::size_t shift = m1 + static_cast<std::size_t>(codes_.KeyCount);

    // In the editor: the first coded key of page 0, then that of page 1, with
    // pauses of their own.
    dialogs_.answer<app::EditMacroKeyRequest>([this](app::EditMacroKeyRequest& edit) {
        // The editor puts the first coded key of tab 0, then that of tab 1, and sets pauses of 300
        // and 750 for steps 0 and 1; returning true accepts the edit.
        app::MacroKeyEditorLogic editor(codes_, edit.key);
        editor.LoadMacroKey();
        editor.PutKey(0);
        editor.TabChanged(1);
        editor.PutKey(0);
        editor.EditPause(0, QStringLiteral("300"));
        editor.EditPause(1, QStringLiteral("750"));
        editor.Store();
        return true;
    });
    window.MacKeyMenuClick(static_cast<int>(m1));
    ASSERT_TRUE(codes_.Keys[0][m1].MacroSet);
    ASSERT_GE(codes_.Keys[0][m1].FormatIndex, 0);
    ASSERT_GE(codes_.Keys[1][m1].FormatIndex, 0);
    // A copy taken before programming, used to compare what is read back.
    const CodeSet programmed = codes_;

    window.actReadExecute(TransferActionsLogic::kProgram);
    ASSERT_EQ(dialog_.view().closed, std::optional<bool>(true));
    EXPECT_EQ(remote->completedWrites(), 1);
    const Bytes first = codes_.ImageData;

    // Every page cleared, then the remote read back with its key code area.
    for (int p = 0; p < kCodeSetPages; ++p)
        ClearPage(codes_, p, true);
    // Clearing every page first ensures the read alone restores the keys; IgnoreKey false makes
    // the read take in the key code area.
    options_.IgnoreKey = false;
    window.actReadExecute(TransferActionsLogic::kRead);
    EXPECT_TRUE(prompts_.shown.empty())
        << (prompts_.shown.empty() ? "" : prompts_.shown[0].text.toStdString());
    for (const std::size_t page : {0u, 1u}) {
        for (const std::size_t entry : {m1, shift}) {
            const ColumnCode& was = programmed.Keys[page][entry];
            const ColumnCode& is = codes_.Keys[page][entry];
            EXPECT_EQ(is.FormatIndex, was.FormatIndex) << page << " " << entry;
            EXPECT_EQ(is.Params, was.Params) << page << " " << entry;
            // Both checked entries on a page carry that page's pause: 300 on page 0, 750 on page
            // 1.
            EXPECT_EQ(is.Delay, page == 0 ? 300 : 750) << page << " " << entry;
        }
    }
    EXPECT_TRUE(codes_.Keys[0][m1].MacroSet);

    // Programmed again from what was read: the same image.
    window.actReadExecute(TransferActionsLogic::kProgram);
    // Programming again from the read-back codes writes a second time and builds a byte-identical
    // image.
    EXPECT_EQ(remote->completedWrites(), 2);
    EXPECT_EQ(codes_.ImageData, first);
}

} // namespace
