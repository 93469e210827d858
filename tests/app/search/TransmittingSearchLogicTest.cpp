// The transmitting search without its window: stepping by hand and
// automatically on a clock the test moves, the test packets it sends, the keys
// confirmed with "Checked ok", and what arrives while one of its steps runs.
#include "app/search/TransmittingSearchLogic.h"
#include "app/search/SearchKeyTable.h"
#include "app/support/FakePorts.h"
#include "app/support/FakeSearchRecords.h"

#include "SearchFixtures.h"
#include "support/FakeMessageService.h"
#include "support/ScopedProtocolTable.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>

namespace {

using app::TransmittingSearchLogic;
using searchtest::Item;

constexpr int kPower = 0; // picture key 0, key number 0
constexpr int kVolUp = 4; // picture key 4, key number 27

class RecordingBaseView : public app::SearchBaseView {
public:
    void showCandidates() override { ++shown; }
    int shown = 0;
};

class RecordingView : public app::TransmittingSearchView {
public:
    void showCodeNumber(const QString& text) override { codeNumbers.push_back(text); }
    void showChecked(bool value) override { checked = value; }
    void showSelectedRow(int row) override { selectedRows.push_back(row); }
    void redrawPicture() override { ++redraws; }
    void flashActiveKey() override { ++flashes; }
    void updateActions() override { ++updates; }

    std::vector<QString> codeNumbers;
    bool checked = false;
    std::vector<int> selectedRows;
    int redraws = 0;
    int flashes = 0;
    int updates = 0;
};

class FakeTransferState : public app::TransferStatePort {
public:
    bool transferOpen() const override { return open; }
    bool open = false;
};

// Five factory codes 10 to 14 in format 0: POWER is (1, 2) for 10, 12 and 14
// and (1, 3) for 11 and 13; VOL+ is (5, code) for each; 14 has (1, 1) on VOL+.
KeyDatabaseContent FiveCodes() {
    std::vector<std::optional<StoredKeyBlock>> blocks;
    for (int code = 10; code <= 14; ++code) {
        const std::int32_t power = code % 2 == 0 ? 2 : 3;
        blocks.push_back(searchtest::Block(std::to_string(code),
                                           {Item("PID0001", 0, {1, power}), Item("PID0001", 27, {5, code})}));
    }
    return searchtest::KeyDatabase(std::move(blocks));
}

std::vector<app::SearchCandidate> Candidates() {
    std::vector<app::SearchCandidate> candidates;
    for (int code = 10; code <= 14; ++code)
        candidates.push_back({1, code, true});
    return candidates;
}

class TransmittingSearchLogicTest : public ::testing::Test {
protected:
    TransmittingSearchLogicTest() {
        device_.open = true;
        base_.setCandidates(app::CandidateSource::Factory, Candidates());
        logic_.RefreshResults();
        device_.sent.clear();
    }

    // A poll of the stepper at `ms` on the clock.
    void pollAt(std::uint32_t ms) {
        now_ = ms;
        emit logic_.stepper().pollDue();
    }
    int selected() const { return base_.list().SelectedRow(); }
    // The second value of the last packet's request: the code's value that
    // tells the candidates apart.
    std::int64_t lastSentValue() const {
        return builders_.packetRequests.empty() ? -1 : builders_.packetRequests.back().Params[1];
    }

    testsupport::ScopedProtocolTable table_{searchtest::TwoFormats()};
    apptest::FakeTexts texts_;
    testsupport::FakeMessageService prompts_;
    apptest::FakeWaitBox waitBox_;
    apptest::FakeSearchRecords records_{FiveCodes(), {}};
    apptest::FakeDevice device_;
    apptest::FakeImageBuilders builders_;
    FakeTransferState transfers_;
    RecordingBaseView baseView_;
    app::SearchBaseLogic base_{{texts_, waitBox_, records_}, baseView_};
    KeyAreaModel keys_ = searchtest::SearchKeys();
    RecordingView view_;
    std::uint32_t now_ = 0;
    // Polls come only from the test.
    TransmittingSearchLogic logic_{{texts_, prompts_, waitBox_, records_, device_, builders_, transfers_},
                                   base_,
                                   keys_,
                                   view_,
                                   [this] { return now_; },
                                   3600 * 1000};
};

TEST_F(TransmittingSearchLogicTest, TheFirstCandidateIsShownWithItsCodesAndNothingIsSent) {
    EXPECT_EQ(base_.list().RowCount(), 5);
    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(view_.codeNumbers.back(), QString::fromStdString(DisplayedCode(1, 10)));
    EXPECT_EQ(keys_.GetKeyCode(kPower), searchtest::Code(0, {1, 2}));
    EXPECT_EQ(keys_.GetKeyCode(kVolUp), searchtest::Code(0, {5, 10}));
    EXPECT_FALSE(keys_.GetKeyCode(1).HasCode());
    EXPECT_TRUE(device_.sent.empty());
    EXPECT_FALSE(waitBox_.visible);
    // Nothing is active yet: "Checked ok" stays off.
    EXPECT_FALSE(logic_.enabling().checkBox);
    EXPECT_TRUE(logic_.enabling().next);
    EXPECT_FALSE(logic_.enabling().prior);
}

TEST_F(TransmittingSearchLogicTest, AutomaticSteppingStepsAtOnceThenEveryIntervalAndEndsAtTheLast) {
    logic_.ListClick(2);
    logic_.KeyPressed(kVolUp);
    ASSERT_EQ(device_.sent.size(), 1u);
    EXPECT_EQ(lastSentValue(), 12);
    device_.sent.clear();

    now_ = 100000;
    logic_.AutoStartClick(4);
    EXPECT_TRUE(logic_.autoRunning());
    EXPECT_EQ(selected(), 3); // at once
    EXPECT_EQ(device_.sent.size(), 1u);
    EXPECT_EQ(lastSentValue(), 13);
    EXPECT_EQ(view_.flashes, 1);
    EXPECT_EQ(keys_.Active(), kVolUp);
    const TransmittingSearchLogic::Enabling running = logic_.enabling();
    EXPECT_FALSE(running.next || running.prior || running.checkBox || running.picking);
    EXPECT_TRUE(running.stop);

    for (std::uint32_t t = 100500; t < 104000; t += 500)
        pollAt(t);
    pollAt(103999);
    EXPECT_EQ(selected(), 3);
    EXPECT_EQ(device_.sent.size(), 1u);

    pollAt(104000); // 4 s after the start of the previous step
    EXPECT_EQ(selected(), 4);
    EXPECT_EQ(device_.sent.size(), 2u);
    EXPECT_EQ(lastSentValue(), 14);
    EXPECT_FALSE(logic_.stepper().running()); // the end is seen right after the step
    EXPECT_TRUE(logic_.autoRunning());        // and announced from the event loop
    QCoreApplication::processEvents();
    EXPECT_FALSE(logic_.autoRunning());
    const TransmittingSearchLogic::Enabling idle = logic_.enabling();
    EXPECT_TRUE(idle.prior && idle.picking && idle.checkBox);
    EXPECT_FALSE(idle.next || idle.stop);
    pollAt(200000);
    EXPECT_EQ(device_.sent.size(), 2u);
}

TEST_F(TransmittingSearchLogicTest, TheIntervalCountsFromTheStartOfTheStepAcrossTheClocksWrap) {
    logic_.KeyPressed(kPower);
    device_.sent.clear();
    now_ = 0xFFFFF000u; // 4096 ms before the tick count wraps
    // The step itself takes 3 s of the 5 s interval.
    device_.duringSend = [this] { now_ += 3000; };
    logic_.AutoStartClick(5);
    ASSERT_EQ(selected(), 1);
    pollAt(0xFFFFF000u + 4999);
    EXPECT_EQ(selected(), 1);
    pollAt(0xFFFFF000u + 5000); // wrapped past zero
    EXPECT_EQ(selected(), 2);
}

TEST_F(TransmittingSearchLogicTest, SteppingEndsAtTheNextTurnWhenTheDeviceGoesAway) {
    logic_.KeyPressed(kPower);
    logic_.AutoStartClick(4);
    ASSERT_EQ(selected(), 1);
    device_.sent.clear();
    device_.open = false;
    pollAt(4000);
    EXPECT_EQ(selected(), 1);
    EXPECT_FALSE(logic_.stepper().running());
    QCoreApplication::processEvents();
    EXPECT_FALSE(logic_.autoRunning());
    EXPECT_TRUE(device_.sent.empty());
    EXPECT_TRUE(prompts_.shown.empty()); // no box while nobody pressed anything
}

TEST_F(TransmittingSearchLogicTest, NoStepRunsWhileATransferHoldsTheDevice) {
    logic_.KeyPressed(kPower);
    device_.sent.clear();
    transfers_.open = true;
    logic_.AutoStartClick(4);
    EXPECT_EQ(selected(), 0);
    pollAt(9000);
    EXPECT_EQ(selected(), 0);
    EXPECT_TRUE(logic_.autoRunning());
    transfers_.open = false;
    pollAt(9500);
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(device_.sent.size(), 1u);

    // A key pressed by hand sends nothing either while a transfer runs.
    logic_.StopClick();
    transfers_.open = true;
    logic_.KeyPressed(kVolUp);
    EXPECT_EQ(device_.sent.size(), 1u);
}

TEST_F(TransmittingSearchLogicTest, AutoStartNeedsADeviceAndAnActiveKey) {
    device_.open = false;
    logic_.AutoStartClick(4);
    keys_.SetActive(-1);
    device_.open = true;
    logic_.AutoStartClick(4);
    ASSERT_EQ(prompts_.shown.size(), 2u);
    EXPECT_EQ(prompts_.shown[0].text, apptest::FakeTexts::DefaultText(6));
    EXPECT_EQ(prompts_.shown[1].text, apptest::FakeTexts::DefaultText(65));
    EXPECT_EQ(prompts_.shown[1].caption, QStringLiteral("Info"));
    EXPECT_FALSE(logic_.autoRunning());
    EXPECT_EQ(selected(), 0);
}

TEST_F(TransmittingSearchLogicTest, NextAndPriorSendTheSameKeyOfTheNextCandidate) {
    logic_.KeyPressed(kVolUp);
    EXPECT_EQ(view_.flashes, 0); // a press sends without the flash
    logic_.NextClick();
    logic_.NextClick();
    EXPECT_EQ(selected(), 2);
    logic_.PriorClick();
    EXPECT_EQ(selected(), 1);
    ASSERT_EQ(builders_.packetRequests.size(), 4u);
    EXPECT_EQ(lastSentValue(), 11);
    const app::KeyPacketRequest& request = builders_.packetRequests.back();
    EXPECT_EQ(request.FormatIndex, 0);
    EXPECT_EQ(request.Mode, 2);
    EXPECT_FALSE(request.CodeOnly);
    EXPECT_EQ(device_.sent.size(), 4u);
    EXPECT_EQ(view_.flashes, 3);
    EXPECT_EQ(view_.codeNumbers.back(), QString::fromStdString(DisplayedCode(1, 11)));
    EXPECT_FALSE(waitBox_.visible);

    // A failed send: no flash.
    device_.sendResult = false;
    logic_.NextClick();
    EXPECT_EQ(view_.flashes, 3);

    // No key active (no key has the remembered caption): Next makes key 0
    // active and sends nothing.
    keys_.SetActive(-1);
    logic_.NextClick();
    EXPECT_EQ(selected(), 3);
    EXPECT_EQ(keys_.Active(), 0);
    EXPECT_EQ(device_.sent.size(), 5u);
}

TEST_F(TransmittingSearchLogicTest, WhatCannotBeSentIsNotSent) {
    struct Case {
        const char* name;
        bool open;
        bool built;
        int packetSize;
        const char* message; // nullptr: none
    };
    const Case cases[] = {
        {"no device", false, true, 40, "text 6"},
        {"not built", true, false, 40, nullptr},
        {"561 bytes", true, true, 561, nullptr},
        {"562 bytes", true, true, 562, "Sorry! Cannt Transimite."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device_.open = c.open;
        device_.sent.clear();
        prompts_.shown.clear();
        builders_.succeed = c.built;
        builders_.packetSize = c.packetSize;
        logic_.KeyPressed(kPower);
        const bool sent = c.open && c.built && c.packetSize <= 561;
        EXPECT_EQ(device_.sent.size(), sent ? 1u : 0u);
        ASSERT_EQ(prompts_.shown.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(prompts_.shown[0].text, QString::fromLatin1(c.message));
            EXPECT_EQ(prompts_.shown[0].caption, QStringLiteral("Info"));
        }
        EXPECT_FALSE(waitBox_.visible);
    }

    // A value above 2^31 goes out as an unsigned 32-bit value.
    builders_.succeed = true;
    builders_.packetSize = 40;
    device_.open = true;
    keys_.SetKeyCode(1, searchtest::Code(0, {-1, 7}));
    logic_.KeyPressed(1);
    EXPECT_EQ(builders_.packetRequests.back().Params[0], 0xFFFFFFFFLL);
    // A key without a code sends nothing.
    const std::size_t before = builders_.packetRequests.size();
    logic_.KeyPressed(2);
    EXPECT_EQ(builders_.packetRequests.size(), before);
}

TEST_F(TransmittingSearchLogicTest, CheckedOkKeepsTheCandidatesWithTheSameCodeOnThatKey) {
    logic_.CheckBoxClicked(true); // before any key press: nothing
    EXPECT_EQ(keys_.CheckedCount(), 0);

    logic_.KeyPressed(kPower);
    ASSERT_TRUE(logic_.enabling().checkBox);
    logic_.CheckBoxClicked(true);
    ASSERT_EQ(base_.list().RowCount(), 3); // 10, 12, 14
    EXPECT_EQ(base_.list().RowText(1), QString::fromStdString(DisplayedCode(1, 12)));
    EXPECT_EQ(view_.codeNumbers.back(), QString::fromStdString(DisplayedCode(1, 10))); // shown at once
    EXPECT_TRUE(keys_.KeyChecked(kPower));
    EXPECT_TRUE(view_.checked);

    // VOL+ of 10 as well: only 10 stays; unticking POWER keeps the VOL+ mark.
    keys_.SetActive(kVolUp);
    logic_.CheckBoxClicked(true);
    EXPECT_EQ(base_.list().RowCount(), 1);
    keys_.SetActive(kPower);
    logic_.CheckBoxClicked(false);
    ASSERT_EQ(keys_.CheckedCount(), 1);
    EXPECT_EQ(keys_.CheckedKeyAt(0).Caption, QStringLiteral("VOL+"));
    EXPECT_EQ(base_.list().RowCount(), 1);
    EXPECT_FALSE(keys_.KeyChecked(kPower));

    // New candidates from the browser forget the marks.
    base_.setCandidates(app::CandidateSource::Factory, Candidates());
    logic_.RefreshResults();
    EXPECT_EQ(keys_.CheckedCount(), 0);
    EXPECT_EQ(base_.list().RowCount(), 5);
}

TEST_F(TransmittingSearchLogicTest, WhatArrivesInsideAStepWaitsUntilItReturned) {
    logic_.KeyPressed(kPower);
    logic_.AutoStartClick(4);
    ASSERT_EQ(selected(), 1);
    // Inside the next step's send: a poll, a click on Next and on Stop.
    bool stillRunningInside = false;
    device_.duringSend = [this, &stillRunningInside] {
        emit logic_.stepper().pollDue();
        logic_.NextClick();
        logic_.StopClick();
        stillRunningInside = logic_.autoRunning();
        EXPECT_TRUE(logic_.busy());
    };
    pollAt(4000);
    EXPECT_TRUE(stillRunningInside);
    EXPECT_EQ(selected(), 2); // one step only
    QCoreApplication::processEvents();
    EXPECT_FALSE(logic_.autoRunning());
    EXPECT_FALSE(logic_.busy());
    EXPECT_EQ(selected(), 2); // Next found the stepping on and did nothing
}

TEST_F(TransmittingSearchLogicTest, ARetiredSearchRunsNothingMoreAndHandsOverOnceItsStepReturned) {
    logic_.KeyPressed(kPower);
    logic_.AutoStartClick(4);
    QObject panel;
    int handedOver = 0;
    device_.duringSend = [&] {
        logic_.retire(&panel, [&] { ++handedOver; });
        QCoreApplication::processEvents(); // the step is still on the stack
        EXPECT_EQ(handedOver, 0);
    };
    pollAt(4000);
    const std::size_t sent = device_.sent.size();
    EXPECT_EQ(handedOver, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(handedOver, 1);
    EXPECT_FALSE(logic_.autoRunning());
    pollAt(8000);
    logic_.NextClick();
    EXPECT_EQ(device_.sent.size(), sent);
}

TEST_F(TransmittingSearchLogicTest, HidingTheWindowStopsSteppingAtOnce) {
    logic_.KeyPressed(kPower);
    logic_.AutoStartClick(4);
    device_.duringSend = [this] { logic_.WindowHidden(); };
    pollAt(4000); // the step under way finishes its packet
    const std::size_t sent = device_.sent.size();
    EXPECT_FALSE(logic_.autoRunning());
    pollAt(8000);
    QCoreApplication::processEvents();
    EXPECT_EQ(device_.sent.size(), sent);
    EXPECT_TRUE(logic_.enabling().picking);
}

} // namespace
