// The transmitting search against a family-1 remote on the emulated bus, with
// the program's device object and test packets: what each step delivers to
// the remote, and that a packet too long for the remote never reaches it.
#include "app/search/SearchKeyTable.h"
#include "app/search/TransmittingSearchLogic.h"
#include "app/shared/SharedDevice.h"
#include "app/support/FakePorts.h"
#include "app/support/FakeSearchRecords.h"
#include "app/transfer/ProgramImageBuilders.h"

#include "device/DeviceManager.h"
#include "device/EmulatedRemotes.h"
#include "platform/EmulatedHidBus.h"
#include "support/DefaultCodeSets.h"
#include "support/EventLoop.h"
#include "support/FakeMessageService.h"
#include "support/ScopedAppPath.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// Never reports a transfer as open, so no step is held back for one.
class NoTransfer : public app::TransferStatePort {
public:
    bool transferOpen() const override { return false; }
};

// Discards every request to show candidates; only what reaches the remote is checked.
class QuietBaseView : public app::SearchBaseView {
public:
    void showCandidates() override {}
};

// Ignores every display request from the transmitting search.
class QuietView : public app::TransmittingSearchView {
public:
    void showCodeNumber(const QString&) override {}
    void showChecked(bool) override {}
    void showSelectedRow(int) override {}
    void redrawPicture() override {}
    void flashActiveKey() override {}
    void updateActions() override {}
};

// Codes 10 to 12 in the NEC format, POWER sending command 0x40 + code.
KeyDatabaseContent ThreeNecCodes() {
    // One group with three blocks, code texts "10" to "12", each holding a single POWER item (key
    // number 0).
    KeyDatabaseContent content;
    content.Groups.resize(1);
    for (int code = 10; code <= 12; ++code) {
        LibraryKey power;
        power.Pid = "PID0295";
        power.KeyNumber = 0;
        // The third parameter tells the codes apart: code 11 sends 0x4B and code 12 sends 0x4C.
        power.Params = {0, 0xBF, 0x40 + code, 0};
        content.Groups[0].Slots.push_back(StoredKeyBlock{std::to_string(code), {power}});
    }
    return content;
}

// The data bytes of the reports written from `from` on, as the remote received them.
Bytes Delivered(const std::vector<platform::HidReport>& written, std::size_t from) {
    Bytes bytes;
    for (std::size_t r = from; r < written.size(); ++r)
        bytes.insert(bytes.end(), written[r].begin() + 1, written[r].end());
    return bytes;
}

class TransmittingSearchEmulatedTest : public ::testing::Test {
protected:
    TransmittingSearchEmulatedTest() {
        // Releases any manager left from an earlier test before creating one for family 1; the
        // destructor releases it again so the next test starts from none.
        ReleaseSharedDeviceManager();
        DeviceTimings quick;
        quick.replyWaitMs = 50; // the remote does not answer a test packet
        RecreateSharedDeviceManager(1, quick);
    }
    ~TransmittingSearchEmulatedTest() override { ReleaseSharedDeviceManager(); }

    // The packet of the candidate's POWER code as the program builds it.
    Bytes packetOf(int code) {
        app::KeyPacketRequest request;
        // Uses the same format and parameters as the candidate's POWER item and the real builders,
        // so the expected bytes are exactly what the search should deliver.
        request.FormatIndex = FindFormatByPid("PID0295");
        request.Params = {0, 0xBF, 0x40 + code, 0};
        Bytes packet;
        EXPECT_TRUE(programBuilders_.buildKeyPacket(request, packet));
        return packet;
    }

    testsupport::HangGuard guard_{60s, "the transmitting search against an emulated remote"};
    // Declared before remoteDevice_, because members initialise in declaration order and the
    // device is added to this bus.
    platform::ScopedHidBus bus_;
    testsupport::ScopedFixtureLibrary library_;
    // Declared before appPath_, which is initialised from this directory's path.
    QTemporaryDir dir_;
    testsupport::ScopedAppPath appPath_{dir_.path()};
    std::shared_ptr<EmulatedFamily1Remote> remote_ = std::make_shared<EmulatedFamily1Remote>(5);
    platform::EmulatedHidDevice& remoteDevice_ =
        bus_->addDevice(QStringLiteral("USB Kal5"), 0x04D9, 0xE002, remote_);
    apptest::FakeTexts texts_;
    testsupport::FakeMessageService prompts_;
    apptest::FakeWaitBox waitBox_;
    apptest::FakeSearchRecords records_{ThreeNecCodes(), {}};
    app::SharedDevice device_;
    app::ProgramImageBuilders programBuilders_;
    NoTransfer transfers_;
    QuietBaseView baseView_;
    app::SearchBaseLogic base_{{texts_, waitBox_, records_}, baseView_};
    // The same keys as the search key table, in table order, so index 0 is POWER.
    KeyAreaModel keys_ = [] {
        KeyAreaModel keys;
        for (const app::SearchKeyEntry& key : app::SearchKeyTable)
            keys.AddKey(key.KeyNumber, QPoint(), QString::fromLatin1(key.Name));
        return keys;
    }();
    QuietView view_;
    // The clock the logic reads; the test moves it by hand to make the next step due.
    std::uint32_t now_ = 0;
};

TEST_F(TransmittingSearchEmulatedTest, EachStepDeliversOnePacketWithTheCandidatesCode) {
    ASSERT_TRUE(library_.Loaded());
    app::TransmittingSearchLogic logic(
        {texts_, prompts_, waitBox_, records_, device_, programBuilders_, transfers_}, base_, keys_, view_,
        [this] { return now_; }, 3600 * 1000);
    // The shared device opens through the event loop, so events are served until it is open or 10
    // s pass.
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return device_.isOpen(); }, 10s));
    base_.setCandidates(app::CandidateSource::Factory, {{1, 10, true}, {1, 11, true}, {1, 12, true}});
    // Lists the three matching candidates and selects the first, code 10, so the steps send 11 and
    // then 12.
    logic.RefreshResults();
    keys_.SetActive(0); // POWER

    for (int code = 11; code <= 12; ++code) {
        SCOPED_TRACE(code);
        const std::size_t before = remoteDevice_.written().size();
        // Starting with a 4 s interval steps at once to code 11; code 12 follows a poll once the
        // clock is 4000 ms further on.
        if (code == 11)
            logic.AutoStartClick(4);
        else {
            now_ += 4000;
            emit logic.stepper().pollDue();
        }
        const Bytes packet = packetOf(code);
        ASSERT_GE(packet.size(), 8u);
        const std::vector<platform::HidReport> written = remoteDevice_.written();
        // One packet: as many reports as its bytes need, starting AA F1 FF.
        ASSERT_EQ(written.size() - before, (packet.size() + 7) / 8);
        const Bytes delivered = Delivered(written, before);
        // Only the packet's own length is compared, since the last report may hold bytes past the
        // packet.
        EXPECT_EQ(Bytes(delivered.begin(), delivered.begin() + static_cast<std::ptrdiff_t>(packet.size())),
                  packet);
        EXPECT_EQ(Bytes(delivered.begin(), delivered.begin() + 3), (Bytes{0xAA, 0xF1, 0xFF}));
    }
    EXPECT_TRUE(prompts_.shown.empty());
    // The end of stepping is announced from the event loop, so autoRunning turns off only after
    // events are processed.
    QCoreApplication::processEvents();
    EXPECT_FALSE(logic.autoRunning()); // the last candidate was reached
}

TEST_F(TransmittingSearchEmulatedTest, APacketOverTheRemotesLimitReachesNothing) {
    apptest::FakeImageBuilders builders;
    // One byte over the 561 that the logic still sends, so every attempt is refused before any
    // report is written.
    builders.packetSize = 562;
    app::TransmittingSearchLogic logic(
        {texts_, prompts_, waitBox_, records_, device_, builders, transfers_}, base_, keys_, view_,
        [this] { return now_; }, 3600 * 1000);
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return device_.isOpen(); }, 10s));
    base_.setCandidates(app::CandidateSource::Factory, {{1, 10, true}, {1, 11, true}});
    logic.RefreshResults();
    const std::size_t before = remoteDevice_.written().size();
    // The key press and the Next click each try to send; neither writes a report, and each shows
    // one prompt.
    logic.KeyPressed(0);
    logic.NextClick();
    EXPECT_EQ(remoteDevice_.written().size(), before);
    ASSERT_EQ(prompts_.shown.size(), 2u);
    EXPECT_EQ(prompts_.shown[0].text, QStringLiteral("Sorry! Cannt Transimite."));
    EXPECT_EQ(prompts_.shown[0].caption, QStringLiteral("Info"));
}

} // namespace
