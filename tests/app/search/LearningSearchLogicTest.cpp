// The learning search without its widget: the picture's keys in a key model,
// the result list in the search base's logic, and the device either scripted
// or the program's device object over the emulated learning device.
#include "app/search/LearningSearchLogic.h"
#include "SearchFixtures.h"
#include "app/search/LearnedKeys.h"
#include "app/search/PictureKeys.h"
#include "app/search/SearchBaseLogic.h"
#include "app/search/SearchKeyTable.h"
#include "app/shared/SharedDevice.h"
#include "app/support/FakePorts.h"
#include "app/support/FakeSearchRecords.h"

#include "device/DeviceManager.h"
#include "platform/EmulatedHidBus.h"
#include "platform/EmulatedLearner.h"
#include "support/DecodingFixtures.h"
#include "support/DefaultCodeSets.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using apptest::FakeTexts;
using searchtest::Block;
using searchtest::Item;

// This is the third NEC value of POWER. Code 12 has 0x11 in that place, so a learned POWER keeps
// only codes 10 and 11.
constexpr std::int32_t kPower = 0x10;

// Codes 10 and 11 have the same NEC code on POWER, code 12 another.
KeyDatabaseContent ThreeCodes() {
    return searchtest::KeyDatabase({Block("10", {Item("PID0295", 0, {0x00, 0xBF, kPower, 0xEF})}),
                                    Block("11", {Item("PID0295", 0, {0x00, 0xBF, kPower, 0xEF})}),
                                    Block("12", {Item("PID0295", 0, {0x00, 0xBF, 0x11, 0xEE})})});
}

// The search as its widget puts it together: the keys of the search picture
// with POWER active, the result list over three factory candidates, and the
// learning logic over the device given.
class LearningHarness : public app::LearningSearchView, public app::SearchBaseView {
public:
    // Members are initialised in declaration order: texts and waitBox, then records_, then base_.
    // So base_ is given ports that are already built, and reordering the fields would break that.
    explicit LearningHarness(app::DevicePort& device, app::AppContext context = {})
        : records_(ThreeCodes(), {}), base_({texts, waitBox, records_}, *this),
          keys(searchtest::SearchKeys()) {
        // The guide's pattern, in which the logic puts the active key's name, as in Press "POWER"
        // below.
        texts.texts[73] = QStringLiteral("Press \"%s\"");
        // Key 0, POWER, is made active before the logic exists, so its first guide already names
        // it.
        keys.SetActive(0);
        // One factory candidate for each code of ThreeCodes, so the list can narrow from three
        // codes to two.
        base_.setCandidates(app::CandidateSource::Factory, {{1, 10, true}, {1, 11, true}, {1, 12, true}});
        // The logic is the last field to be made, after the keys and candidates it reads. It is
        // held by pointer and declared after keys and base_, so it is destroyed before them.
        logic = std::make_unique<app::LearningSearchLogic>(
            context, app::LearningSearchLogic::Ports{texts, device}, *this);
    }

    // These overrides answer the logic from the key model and record what it shows, so the tests
    // can read the guide, the connection and the filter state.
    int activeKey() const override { return keys.Active(); }
    bool keyHasCode(int key) const override { return keys.GetKeyCode(key).HasCode(); }
    bool keyMarked(int key) const override { return keys.KeyChecked(key); }
    void markKey(int key, const app::LearnedKeyCode& code) override { app::MarkLearnedKey(keys, key, code); }
    void unmarkKey(int key) override { app::UnmarkLearnedKey(keys, key); }
    void showGuideText(const QString& text) override { guide = text; }
    void showGuideConnected(bool connected) override { guideConnected = connected; }
    void showKeyFilter(bool checked, bool enabled) override {
        filterChecked = checked;
        filterEnabled = enabled;
    }
    void refreshResults() override {
        // The counter lets SignalsThatChangeNothing prove that an ignored signal caused no new
        // filtering.
        ++refreshes;
        base_.refreshList(app::EstablishedKeys(keys, false, ProtocolTable));
    }
    void showCandidates() override {}

    // The codes that pass the filter, read from the search base's list.
    std::vector<std::int32_t> listed() const { return base_.list().ListedCodes(); }

    FakeTexts texts;
    apptest::FakeWaitBox waitBox;

private:
    apptest::FakeSearchRecords records_;
    app::SearchBaseLogic base_;

public:
    KeyAreaModel keys;
    std::unique_ptr<app::LearningSearchLogic> logic;
    QString guide;
    // Stays empty until the logic first reports, so "never told" can be told apart from false.
    std::optional<bool> guideConnected;
    bool filterChecked = false;
    bool filterEnabled = false;
    int refreshes = 0;
};

// What a learning device records of the NEC code of POWER, in whole microseconds.
std::vector<std::int32_t> PowerSignalMicroseconds() {
    const int nec = FindFormatByPid("PID0295");
    // EXPECT rather than ASSERT, because gtest's ASSERT can only be used in functions that return
    // void.
    EXPECT_GE(nec, 0);
    const DurationList learned = decodingtest::EncodeLearned(
        *ProtocolTable[static_cast<std::size_t>(nec)].Tree, {0x00, 0xBF, kPower, 0xEF});
    std::vector<std::int32_t> microseconds;
    for (const std::int32_t d : learned)
        microseconds.push_back(d / 10);
    return microseconds;
}

// Undoes PowerSignalMicroseconds for the fake device, for example 560 becomes 5600.
DurationList InTenths(const std::vector<std::int32_t>& microseconds) {
    DurationList tenths;
    for (const std::int32_t d : microseconds)
        tenths.push_back(d * 10);
    return tenths;
}

// The program's device object over an emulated learning device of product 5,
// open, with the main window's change handler installed.
class EmulatedLearnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fresh shared device manager for each test, so no state carries over from one test to
        // the next; TearDown releases it.
        RecreateSharedDeviceManager(
            1, {.link = {.listenReadMs = 20, .listenPauseMs = 2, .idleAfterMs = 150}, .afterFrameMs = 5});
        // The device opens through the event loop, so events are served until it reports open.
        // Only then is the main window's handler set.
        ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return device.isOpen(); }));
        // Entries here show that the main window's handler ran; while a search holds the device,
        // none should arrive.
        device.setChangeHandler([this](bool connected) { mainWindowChanges.push_back(connected); });
    }
    void TearDown() override { ReleaseSharedDeviceManager(); }

    platform::ScopedHidBus bus;
    std::shared_ptr<platform::EmulatedLearner> learner = std::make_shared<platform::EmulatedLearner>();
    // Declared after bus and learner, which its initialiser uses; the fixture's members exist
    // before SetUp runs, so the device is on the bus when the manager opens.
    platform::EmulatedHidDevice& emulated = bus->addDevice("USB Kal5", 0x04D9, 0xE002, learner);
    app::SharedDevice device;
    // What the main window's handler heard.
    std::vector<bool> mainWindowChanges;
};

TEST_F(EmulatedLearnerTest, LearnedCodeMarksPowerAndTheDeviceChangesStayWithTheSearch) {
    // PowerSignalMicroseconds looks up PID0295, so the library must be loaded before the signal is
    // built.
    const testsupport::ScopedFixtureLibrary library;
    ASSERT_TRUE(library.Loaded());

    auto search = std::make_unique<LearningHarness>(device);
    // FormShow puts the device into learn mode and shows the guide for the active key.
    search->logic->FormShow();
    EXPECT_TRUE(device.learnMode());
    EXPECT_EQ(search->guide, QStringLiteral("Press \"POWER\""));
    EXPECT_EQ(search->guideConnected, true);
    EXPECT_EQ(search->listed(), (std::vector<std::int32_t>{10, 11, 12})) << "nothing marked: every candidate";

    // The signal goes in as a frame from the emulated device, so the whole path from the bus to
    // the key mark is exercised.
    const auto frame = platform::LearnedFrameFromMicroseconds(PowerSignalMicroseconds(), 343);
    ASSERT_TRUE(frame);
    platform::EmulatedLearner::SendFrame(emulated, platform::EncodeLearnedFrame(*frame));
    // The mark arrives through the event loop, so events are served until POWER is checked.
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return search->keys.KeyChecked(0); }));
    const KeyCode power = search->keys.GetKeyCode(0);
    EXPECT_EQ(power.FormatIndex, FindFormatByPid("PID0295"));
    EXPECT_EQ(power.ValueCount, 4);
    EXPECT_EQ((std::vector<std::int32_t>(power.Values.begin(), power.Values.begin() + 4)),
              (std::vector<std::int32_t>{0x00, 0xBF, kPower, 0xEF}));
    EXPECT_TRUE(search->filterChecked);
    EXPECT_TRUE(search->filterEnabled);
    // Only codes 10 and 11 carry the learned POWER, so code 12 leaves the list.
    EXPECT_EQ(search->listed(), (std::vector<std::int32_t>{10, 11}));

    // Unplugging and plugging back go to the search's handler, not the main window's, and learn
    // mode follows the plug.
    bus->unplug(emulated);
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return search->guideConnected == false; }));
    EXPECT_EQ(search->guide, FakeTexts::DefaultText(6)) << "a model of infrared remotes";
    EXPECT_FALSE(device.learnMode());
    bus->plug(emulated);
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return search->guideConnected == true; }));
    EXPECT_TRUE(device.learnMode());
    EXPECT_EQ(search->guide, QStringLiteral("Press \"POWER\""));
    EXPECT_TRUE(mainWindowChanges.empty())
        << "the main window's handler does not run while the search exists";

    // Destroying the search ends learn mode, sends one exit report and puts the main window's
    // handler back, which then hears the next unplug as false.
    search.reset();
    EXPECT_FALSE(device.learnMode());
    EXPECT_EQ(learner->exitReports(), 1) << "product 5 is told to leave learning";
    bus->unplug(emulated);
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return !mainWindowChanges.empty(); }));
    EXPECT_EQ(mainWindowChanges, std::vector<bool>{false}) << "the main window's handler is back";
}

// The browser closed while the search stays embedded: hidden, the search
// lets go of the learner at once, and the main window hears the device again
// until the search shows once more.
TEST_F(EmulatedLearnerTest, HiddenSearchGivesTheLearnerBackUntilItShowsAgain) {

    auto search = std::make_unique<LearningHarness>(device);
    search->logic->FormShow();
    ASSERT_TRUE(device.learnMode());

    // WindowHidden alone, with the logic still alive, releases the learner.
    search->logic->WindowHidden();
    EXPECT_FALSE(device.learnMode());
    EXPECT_EQ(learner->exitReports(), 1) << "product 5 is told to leave learning";
    bus->unplug(emulated);
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return !mainWindowChanges.empty(); }));
    bus->plug(emulated);
    // The main window hears both changes in order: false on unplug, then true on plug.
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return mainWindowChanges.size() == 2; }));
    EXPECT_EQ(mainWindowChanges, (std::vector<bool>{false, true})) << "the main window hears every change";
    EXPECT_FALSE(device.learnMode()) << "nothing of the hidden search answers the arrival";

    // A second WindowHidden sends no further exit report, so the learner is released only once per
    // hide.
    search->logic->WindowHidden();
    EXPECT_EQ(learner->exitReports(), 1) << "hidden twice: the learner is let go once";

    // FormShow again takes back learn mode and the device changes from the main window.
    search->logic->FormShow();
    EXPECT_TRUE(device.learnMode()) << "shown again, it starts as when it was opened";
    bus->unplug(emulated);
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return search->guideConnected == false; }));
    EXPECT_EQ(mainWindowChanges.size(), 2u) << "the search has the device changes again";

    bus->plug(emulated);
    // Waits until learn mode is back after the plug, so the reset below has learning to leave and
    // sends the second exit report.
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return device.learnMode(); }));
    search.reset();
    EXPECT_EQ(learner->exitReports(), 2);
    bus->unplug(emulated);
    // A third change reaching the main window shows that its handler was put back by the reset.
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return mainWindowChanges.size() == 3; }));
}

TEST(LearningSearch, SignalsThatChangeNothing) {
    const testsupport::ScopedFixtureLibrary library;
    ASSERT_TRUE(library.Loaded());
    const DurationList power = InTenths(PowerSignalMicroseconds());
    apptest::FakeDevice device;
    device.open = true;
    LearningHarness search(device);
    search.logic->FormShow();
    // The refreshes so far, caused by FormShow; none of the signals below may add one.
    const int refreshes = search.refreshes;

    // With no active key, the learned POWER is dropped. Making key 0 active again afterwards lets
    // the check below show that nothing was stored on it.
    search.keys.SetActive(-1);
    device.learn(power, 38000);
    search.keys.SetActive(0);
    EXPECT_FALSE(search.keys.GetKeyCode(0).HasCode()) << "no key active: the signal is dropped";
    // Three durations that no format decodes: the key stays without a code and the list is not
    // refreshed.
    device.learn({5000, -5000, 5000}, 38000);
    EXPECT_FALSE(search.keys.GetKeyCode(0).HasCode()) << "no format decodes it";
    EXPECT_FALSE(search.keys.KeyChecked(0));
    EXPECT_EQ(search.refreshes, refreshes);
}

TEST(LearningSearch, MarkIsUndoneByTheCheckBoxOrADoubleClick) {
    const testsupport::ScopedFixtureLibrary library;
    ASSERT_TRUE(library.Loaded());
    apptest::FakeDevice device;
    device.open = true;
    LearningHarness search(device);
    search.logic->FormShow();
    const DurationList power = InTenths(PowerSignalMicroseconds());

    // Both ways of undoing run in turn on one harness; each round learns POWER again, so the first
    // undo must leave the state the second round starts from.
    for (const bool byDoubleClick : {false, true}) {
        SCOPED_TRACE(byDoubleClick ? "double click" : "check box");
        device.learn(power, 38000);
        ASSERT_TRUE(search.keys.KeyChecked(0));
        ASSERT_EQ(search.listed(), (std::vector<std::int32_t>{10, 11}));
        const auto values = search.keys.GetKeyCode(0).Values;
        if (byDoubleClick)
            search.logic->PictureDoubleClicked();
        else
            search.logic->CancelKeyExecute();
        EXPECT_FALSE(search.keys.KeyChecked(0));
        EXPECT_EQ(search.keys.GetKeyCode(0).FormatIndex, -1);
        EXPECT_EQ(search.keys.GetKeyCode(0).Values, values) << "the values stay";
        EXPECT_FALSE(search.filterChecked);
        EXPECT_FALSE(search.logic->CancelKeyEnabled());
        // With no key marked, every candidate passes the filter again.
        EXPECT_EQ(search.listed(), (std::vector<std::int32_t>{10, 11, 12}));
    }

    // Another key picked: the check box follows the key's code.
    device.learn(power, 38000);
    // Key 1, OK, has no learned code: choosing it unchecks the filter, and a double click undoes
    // nothing, so POWER stays marked.
    search.keys.SetActive(1);
    search.logic->KeyPressed();
    EXPECT_FALSE(search.filterChecked);
    EXPECT_EQ(search.guide, QStringLiteral("Press \"OK\""));
    search.logic->PictureDoubleClicked();
    EXPECT_TRUE(search.keys.KeyChecked(0)) << "OK is not marked: nothing to undo";
    // Back on POWER, the check box is checked and enabled again, following the mark the key kept.
    search.keys.SetActive(0);
    search.logic->KeyPressed();
    EXPECT_TRUE(search.filterChecked);
    EXPECT_TRUE(search.filterEnabled);
}

TEST(LearningSearch, WithoutADeviceTheGuideNamesWhatIsMissingAndTheExitReportOnlyGoesAboveProduct3) {
    // Runs once for an infrared code set and once for a USB one, since the guide shown without a
    // device differs between the two; the fake device is matched as product 3.
    for (const bool usbModel : {false, true}) {
        CodeSet codes;
        codes.IsUsb = usbModel;
        app::AppContext context;
        context.codeSet = &codes;
        apptest::FakeDevice device;
        device.matched = 3;
        {
            LearningHarness search(device, context);
            search.logic->FormShow();
            EXPECT_EQ(search.guide, FakeTexts::DefaultText(usbModel ? 67 : 6));
            EXPECT_EQ(search.guideConnected, false);
            search.texts.texts[usbModel ? 67 : 6] = QStringLiteral("in another language");
            // LanguageChanged reads the guide from the texts again, so the replaced text shows at
            // once.
            search.logic->LanguageChanged();
            EXPECT_EQ(search.guide, QStringLiteral("in another language"));
            EXPECT_FALSE(device.learning);
            device.open = true;
            // The plug is answered through the event loop, not inside the device's handling, so
            // learning starts only once events are served.
            device.plug(true);
            EXPECT_FALSE(device.learning) << "the change is answered after the device's handling returned";
            ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return device.learning; }));
            EXPECT_TRUE(device.hasLearnedHandler());
        }
        // Leaving the block destroyed the harness: learning stops and both handlers are removed,
        // but product 3 gets no exit report.
        EXPECT_FALSE(device.learning);
        EXPECT_FALSE(device.hasLearnedHandler());
        EXPECT_FALSE(device.hasChangeHandler()) << "none was installed before";
        EXPECT_EQ(device.exits, 0) << "product 3 keeps no learning state to leave";
    }
}

} // namespace
