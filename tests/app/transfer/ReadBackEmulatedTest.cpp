// Programming a remote and reading it back through the main window's actions,
// with the program's image builders and read-back decoding, the transfer
// dialog's logic and the program's transfers, against remotes on the emulated
// bus: the model named by the remote's head and every page come back; data cut
// short never show a wrong page; a remote's arrival reads it once.
#include "app/shared/SharedDevice.h"
#include "app/support/FakePorts.h"
#include "app/support/FakeTransferActions.h"
#include "app/support/FakeTransfers.h"
#include "app/support/HeadlessTransferDialog.h"
#include "app/transfer/ProgramImageBuilders.h"
#include "app/transfer/ProgramReadBackDecoder.h"
#include "app/transfer/ThreadTransfers.h"
#include "app/transfer/TransferActionsLogic.h"

#include "ReadBackCodeSets.h"
#include "TransferFixtures.h"
#include "data/ModelLoading.h"
#include "device/DeviceManager.h"
#include "device/EmulatedRemotes.h"
#include "platform/EmulatedHidBus.h"
#include "support/DefaultCodeSets.h"
#include "support/EventLoop.h"
#include "support/FakeMessageService.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;
using app::TransferActionsLogic;
using apptest::FakeTexts;

// The main window as far as the actions reach it: a model is loaded from the
// default list into the code set, and the device object then accepts the
// products of the model's family.
class LoadingHost final : public apptest::RecordingTransferHost {
public:
    LoadingHost(CodeSet& codes, const app::RunOptions& options, const std::vector<RemoteModel>& models,
                app::DevicePort& device)
        : codes_(codes), options_(options), models_(models), device_(device) {}

    bool modelExists(std::int32_t id) override {
        return FindRemoteModel(models_, id, options_.UsbMode, false) != nullptr;
    }
    bool selectRemoteModel(std::int32_t id, bool load, bool fallback) override {
        RecordingTransferHost::selectRemoteModel(id, load, fallback);
        if (!load)
            return true;
        if (!LoadRemoteModel(codes_, models_, id, options_.UsbMode, fallback))
            return false;
        device_.setProductFilter(codes_.IsUsb ? 1 : 0);
        return true;
    }

private:
    CodeSet& codes_;
    const app::RunOptions& options_;
    const std::vector<RemoteModel>& models_;
    app::DevicePort& device_;
};

// The transfer dialog without its widget, counted and modal while it runs;
// the data of a read go to the actions.
class CountedDialog final : public app::TransferDialogPort, public app::ReadBackReceiver {
public:
    CountedDialog(apptest::HeadlessTransferDialog& dialog, apptest::FakeUiState& ui)
        : dialog_(dialog), ui_(ui) {
        dialog_.setReceiver(this);
    }
    void setActions(TransferActionsLogic& actions) { actions_ = &actions; }

    bool run(bool isWrite, bool isUsbModel) override {
        runs.push_back({isWrite, isUsbModel});
        ui_.modalOpen = true;
        const bool accepted = dialog_.run(isWrite, isUsbModel);
        ui_.modalOpen = false;
        return accepted;
    }
    bool showingWrite() const override { return dialog_.showingWrite(); }
    void cancelAndClose() override { dialog_.cancelAndClose(); }

    void applyReadBack(const std::vector<std::uint8_t>& data, int secondAreaOffset) override {
        reads.push_back({data, secondAreaOffset});
        actions_->ApplyReadBack(data, secondAreaOffset);
    }

    std::vector<apptest::FakeTransferDialog::Run> runs;
    std::vector<apptest::FakeReadBackReceiver::Call> reads;

private:
    apptest::HeadlessTransferDialog& dialog_;
    apptest::FakeUiState& ui_;
    TransferActionsLogic* actions_ = nullptr;
};

struct Family {
    const char* name;
    std::int32_t id;
    bool usb;
    int product;         // of the device the remote is reached through
    std::int32_t before; // the model shown before the read
};

std::ostream& operator<<(std::ostream& out, const Family& family) {
    return out << family.name;
}

app::AppContext ContextOf(CodeSet& codes, app::RunOptions& options) {
    app::AppContext context;
    context.codeSet = &codes;
    context.options = &options;
    return context;
}

class ReadBackEmulatedTest : public ::testing::TestWithParam<Family> {
protected:
    ReadBackEmulatedTest() {
        ReleaseSharedDeviceManager();
        options.UsbMode = GetParam().usb;
        options.AutoIdentify = true;
        options.IgnoreKey = false;
        dialog.setActions(actions);
    }
    ~ReadBackEmulatedTest() override { ReleaseSharedDeviceManager(); }

    // The remote on the bus, with the program's device object looking for it.
    platform::EmulatedHidDevice& addRemote() {
        const Family& family = GetParam();
        std::shared_ptr<platform::DeviceProgram> program;
        if (family.usb)
            program = std::make_shared<EmulatedFamily1Remote>(family.product,
                                                              static_cast<std::uint16_t>(family.id));
        else
            program = std::make_shared<EmulatedFamily0Remote>(static_cast<std::uint16_t>(family.id));
        platform::EmulatedHidDevice& remote =
            bus->addDevice(QString::fromLatin1(kProductTable[static_cast<std::size_t>(family.product)].name),
                           0x04D9, 0xE002, std::move(program));
        device.setProductFilter(family.usb ? 1 : 0);
        EXPECT_TRUE(testsupport::ServeEventsUntil([&] { return device.isOpen(); }, 5s));
        return remote;
    }

    // Writes the code set of the family's model with its three kinds of pages.
    void program() {
        codes = readbacktest::ProgrammedCodeSet(library.Models(), GetParam().id);
        ASSERT_EQ(codes.ModelId, GetParam().id);
        actions.StartTransfer(TransferActionsLogic::kProgram);
        ASSERT_EQ(history.recorded.size(), 1u) << "the write went through";
        EXPECT_EQ(host.tabsRead, 1);
        written = codes;
    }

    // Another model of the family, every page without a code.
    void showOtherModelCleared() {
        ASSERT_TRUE(host.selectRemoteModel(GetParam().before, true, false));
        for (int p = 0; p < kCodeSetPages; ++p)
            ClearPage(codes, p, true);
        ASSERT_EQ(codes.ModelId, GetParam().before);
    }

    // Programs the remote, shows another model without codes and reads the remote.
    void programClearAndRead() {
        ASSERT_TRUE(library.Loaded());
        addRemote();
        program();
        showOtherModelCleared();
        actions.StartTransfer(TransferActionsLogic::kRead);
    }

    std::string differences() const {
        std::string wrong;
        for (int p = 0; p < written.PageCount; ++p)
            wrong += readbacktest::PageDifferences(written, codes, p);
        return wrong;
    }

    int failedReadMessages() const {
        int count = 0;
        for (const auto& shown : prompts.shown)
            if (shown.text == FakeTexts::DefaultText(56) && shown.caption == QStringLiteral("Infomation"))
                ++count;
        return count;
    }

    testsupport::HangGuard guard{120s, "reading back through the main window's actions"};
    testsupport::ScopedFixtureLibrary library;
    platform::ScopedHidBus bus;
    CodeSet codes;
    CodeSet written;
    app::RunOptions options;
    app::AppContext context{ContextOf(codes, options)};
    FakeTexts texts;
    testsupport::FakeMessageService prompts;
    app::SharedDevice device;
    apptest::FakeWaitBox waitBox;
    apptest::FakeUiState ui;
    app::ProgramImageBuilders builders;
    app::ProgramReadBackDecoder decoder;
    app::ThreadTransfers threads{[]() -> DeviceManager& { return SharedDeviceManager(); }, texts, prompts,
                                 transfertest::FastTimings()};
    apptest::FakeHistory history;
    apptest::HeadlessTransferDialog headless{
        context, {texts, prompts, device, threads, history}, app::TransferDialogTimings{5, 10, 5, 2}, 20s};
    CountedDialog dialog{headless, ui};
    LoadingHost host{codes, options, library.Models(), device};
    app::DeferredCalls calls;
    TransferActionsLogic actions{
        context, {texts, prompts, device, waitBox, builders, dialog, ui, decoder}, host, calls};
};

TEST_P(ReadBackEmulatedTest, ProgramClearAndReadRestoresTheModelAndEveryPage) {
    programClearAndRead();
    ASSERT_EQ(dialog.reads.size(), 1u);
    EXPECT_GT(dialog.reads[0].secondAreaOffset, 0) << "the key code area was read";
    EXPECT_EQ(codes.ModelId, GetParam().id) << "the model named by the remote's head";
    EXPECT_EQ(host.selections.back(), (LoadingHost::Selection{GetParam().id, true, true}));
    EXPECT_EQ(differences(), "");
    for (int p = 0; p < written.PageCount; ++p) {
        const auto page = static_cast<std::size_t>(p);
        if (readbacktest::IsLibraryPage(written, p))
            EXPECT_EQ(codes.PageCodeNumber[page], written.PageCodeNumber[page]) << p;
        else
            EXPECT_EQ(codes.PageStatus[page], 3) << p;
    }
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_FALSE(actions.NeedModelSelect());
    EXPECT_EQ(host.readResults, 1);
    EXPECT_FALSE(waitBox.visible);

    // Without the key code area the head names the library pages only.
    options.IgnoreKey = true;
    showOtherModelCleared();
    actions.StartTransfer(TransferActionsLogic::kRead);
    ASSERT_EQ(dialog.reads.size(), 2u);
    EXPECT_EQ(dialog.reads[1].secondAreaOffset, 0);
    EXPECT_EQ(codes.ModelId, GetParam().id);
    EXPECT_EQ(readbacktest::HeadPagesOnly(written, codes), "");
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_P(ReadBackEmulatedTest, DataCutAtEveryLengthShowTheWrittenPagesOrTheFailedReadMessage) {
    programClearAndRead();
    ASSERT_EQ(dialog.reads.size(), 1u);
    ASSERT_EQ(differences(), "");
    const std::vector<std::uint8_t> full = dialog.reads[0].data;
    const int offset = dialog.reads[0].secondAreaOffset;
    ASSERT_GT(offset, 0);

    std::string wrong;
    int failed = 0;
    for (std::size_t length = 0; length <= full.size(); ++length) {
        for (int p = 0; p < kCodeSetPages; ++p)
            ClearPage(codes, p, true);
        prompts.shown.clear();
        actions.ApplyReadBack(std::span(full).first(length), offset);
        const bool failedRead = failedReadMessages() == 1;
        failed += failedRead ? 1 : 0;
        if (prompts.shown.size() != (failedRead ? 1u : 0u))
            wrong += std::to_string(length) + ": other messages; ";
        // A changed page comes only from a key code area that decoded whole;
        // the library pages come from the head, once the data hold it, and
        // always when they reach the key code area.
        const bool named = readbacktest::HeadPagesOnly(written, codes).empty();
        const bool allowed = !failedRead ? differences().empty()
                             : length >= static_cast<std::size_t>(offset)
                                 ? named
                                 : named || readbacktest::HeadPagesOnly(written, codes, false).empty();
        if (!allowed)
            wrong += std::to_string(length) + ": pages; ";
        if (wrong.size() > 400)
            break;
    }
    EXPECT_EQ(wrong, "");
    EXPECT_GT(failed, static_cast<int>(full.size()) - 8) << "only the whole data (and padding) decode";
    EXPECT_EQ(codes.ModelId, GetParam().id);
}

TEST_P(ReadBackEmulatedTest, ARemotesArrivalReadsItOnceAndNotUnderAModalDialog) {
    ASSERT_TRUE(library.Loaded());
    platform::EmulatedHidDevice& remote = addRemote();
    device.setChangeHandler([this](bool connected) { actions.UsbDeviceChanged(connected); });
    program();
    for (int p = 0; p < kCodeSetPages; ++p)
        ClearPage(codes, p, true);
    actions.setAutoReadArmed(true);

    // Unplugs the remote, plugs it in again and gives the program time to react.
    const auto replug = [&] {
        bus->unplug(remote);
        EXPECT_TRUE(testsupport::ServeEventsUntil([&] { return !device.isOpen(); }, 5s));
        bus->plug(remote);
        EXPECT_TRUE(testsupport::ServeEventsUntil([&] { return device.isOpen(); }, 5s));
        const std::size_t before = dialog.runs.size();
        testsupport::ServeEventsUntil([&] { return dialog.runs.size() > before; }, 600ms);
        // Whatever the device objects still detect afterwards starts nothing more.
        testsupport::ServeEventsUntil([] { return false; }, 300ms);
    };
    ASSERT_EQ(dialog.runs.size(), 1u);
    if (!GetParam().usb) {
        // Family-0 remotes come with the adapter: nothing reads them by itself.
        replug();
        EXPECT_EQ(dialog.runs.size(), 1u);
        return;
    }
    replug();
    ASSERT_EQ(dialog.runs.size(), 2u);
    EXPECT_FALSE(dialog.runs[1].isWrite);
    EXPECT_EQ(differences(), "") << "the automatic read restored the pages";

    // A device object made afresh, as before each family-1 transfer, with the
    // window's handler on it before its first, forced detection: no arrival.
    device.recreate(1);
    device.setChangeHandler([this](bool connected) { actions.UsbDeviceChanged(connected); });
    EXPECT_TRUE(testsupport::ServeEventsUntil([&] { return device.isOpen(); }, 5s));
    testsupport::ServeEventsUntil([] { return false; }, 300ms);
    EXPECT_EQ(dialog.runs.size(), 2u);

    ui.modalOpen = true;
    replug();
    EXPECT_EQ(dialog.runs.size(), 2u) << "no read under a modal dialog";
    ui.modalOpen = false;
    testsupport::ServeEventsUntil([] { return false; }, 100ms);
    EXPECT_EQ(dialog.runs.size(), 2u) << "nor after it closed";

    replug();
    EXPECT_EQ(dialog.runs.size(), 3u) << "the next arrival reads again";
    EXPECT_TRUE(actions.AutoReadArmed());
    EXPECT_TRUE(prompts.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Families, ReadBackEmulatedTest,
                         ::testing::Values(Family{"family0", 0x0A0A, false, 0, 0x0A0C},
                                           Family{"family1", 0x0A0B, true, 5, 0x0A0E}),
                         [](const ::testing::TestParamInfo<Family>& info) { return info.param.name; });

} // namespace
