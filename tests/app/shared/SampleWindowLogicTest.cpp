// The sample window's logic and grid model, driven through the port fakes with
// no widget: the pattern every window's tests follow.
#include "app/support/SampleWindowLogic.h"
#include "app/support/FakePorts.h"

#include "support/CodeSets.h"
#include "support/FakeMessageService.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

using apptest::FakeTexts;
using apptest::SampleWindowLogic;

// Records what the logic asks of its view: each device state text in order, and how many times it
// asked to close.
class RecordingView : public apptest::SampleView {
public:
    void showDeviceState(const QString& text) override { states.push_back(text); }
    void closeWindow() override { ++closes; }
    QStringList states;
    int closes = 0;
};

class SampleWindowTest : public ::testing::Test {
protected:
    // Four keys on two pages with key 2 hidden, each caption naming its page and key, such as
    // P1K3; the grid should then list keys 0, 1 and 3 only.
    SampleWindowTest() : codes_(testsupport::CodeSetWithKeys(4, false)) {
        codes_.PageCount = 2;
        codes_.KeyList[2].Visible = false;
        for (int page = 0; page < 2; ++page) {
            codes_.Keys[std::size_t(page)].resize(4);
            for (int key = 0; key < 4; ++key)
                codes_.Keys[std::size_t(page)][std::size_t(key)].Caption =
                    "P" + std::to_string(page) + "K" + std::to_string(key);
        }
        // The logic reaches the code set through the context, so its edits show up in codes_.
        context_.codeSet = &codes_;
    }

    // Replaces any earlier logic; deviceWaitMs is how long the window waits for a device before
    // closing, and 60000 keeps that close out of the way of the other tests.
    SampleWindowLogic& makeLogic(int deviceWaitMs = 60000) {
        logic_ = std::make_unique<SampleWindowLogic>(
            context_, SampleWindowLogic::Ports{texts_, prompts_, device_, waitBox_}, view_, deviceWaitMs);
        return *logic_;
    }
    // One pass of the event loop runs the calls the logic queued, such as device changes.
    static void RunQueuedCalls() { QCoreApplication::processEvents(); }

    CodeSet codes_;
    app::AppContext context_;
    FakeTexts texts_;
    testsupport::FakeMessageService prompts_;
    apptest::FakeDevice device_;
    apptest::FakeWaitBox waitBox_;
    RecordingView view_;
    std::unique_ptr<SampleWindowLogic> logic_;
};

TEST_F(SampleWindowTest, GridListsTheVisibleKeysOfThePage) {
    SampleWindowLogic& logic = makeLogic();
    QAbstractItemModelTester tester(&logic.keys(), QAbstractItemModelTester::FailureReportingMode::Warning);
    const auto cells = [&] {
        QStringList rows;
        for (int r = 0; r < logic.keys().rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < logic.keys().columnCount(); ++c)
                cells.push_back(logic.keys().index(r, c).data().toString());
            rows.push_back(cells.join(u'|'));
        }
        return rows;
    };
    // Each row is number, key name and caption; the hidden key 2 leaves a gap, so row 3 shows K3.
    EXPECT_EQ(cells(), (QStringList{"1|K0|P0K0", "2|K1|P0K1", "3|K3|P0K3"}));
    EXPECT_EQ(logic.keys().headerData(1, Qt::Horizontal).toString(), FakeTexts::DefaultText(37));
    // keyOfRow maps a row back to its key, here row 2 to key 3, and gives -1 for a row past the
    // end.
    EXPECT_EQ(logic.keys().keyOfRow(2), 3);
    EXPECT_EQ(logic.keys().keyOfRow(3), -1);

    logic.PageChanged(1);
    EXPECT_EQ(cells(), (QStringList{"1|K0|P1K0", "2|K1|P1K1", "3|K3|P1K3"}));
    // With two pages, page 2 does not exist, so the call is ignored and page 1 stays.
    logic.PageChanged(2); // beyond the model's pages: stays
    EXPECT_EQ(logic.page(), 1);

    // Only the caption is edited, and it goes into the code set of the page shown.
    EXPECT_FALSE(logic.keys().setData(logic.keys().index(1, 1), QStringLiteral("x")));
    // Row 2 on page 1 is key 3, so the caption lands in Keys[1][3] and page 0 keeps its own.
    EXPECT_TRUE(logic.keys().setData(logic.keys().index(2, 2), QStringLiteral("Mute")));
    EXPECT_EQ(codes_.Keys[1][3].Caption, "Mute");
    EXPECT_EQ(codes_.Keys[0][3].Caption, "P0K3");
}

TEST_F(SampleWindowTest, ClearAsksFirstAndWorksUnderTheWaitBox) {
    SampleWindowLogic& logic = makeLogic();
    // No is answered first and Yes second, each to its own ClearClick.
    for (platform::MessageAnswer answer : {platform::MessageAnswer::No, platform::MessageAnswer::Yes}) {
        prompts_.answers = {answer};
        logic.ClearClick();
    }
    ASSERT_EQ(prompts_.shown.size(), 2u);
    EXPECT_EQ(prompts_.shown[0].text, FakeTexts::DefaultText(17));
    EXPECT_EQ(prompts_.shown[0].caption, FakeTexts::DefaultText(44));
    EXPECT_EQ(prompts_.shown[0].buttons, platform::MessageButtons::YesNo);

    // The first answer (No) changed nothing; the second cleared page 0 only.
    ASSERT_EQ(waitBox_.events.size(), 2u);
    // Both wait box events come from the one clear that went ahead: shown with text 15, and hidden
    // again by the end.
    EXPECT_TRUE(waitBox_.events[0].shown);
    EXPECT_EQ(waitBox_.events[0].text, FakeTexts::DefaultText(15));
    EXPECT_FALSE(waitBox_.visible);
    for (const ColumnCode& entry : codes_.Keys[0])
        EXPECT_EQ(entry.Caption, "");
    EXPECT_EQ(codes_.Keys[1][0].Caption, "P1K0");
    // The grid shows the cleared caption as well.
    EXPECT_EQ(logic.keys().index(0, 2).data().toString(), QString());
}

TEST_F(SampleWindowTest, DeviceChangesAreAnsweredAfterTheDeviceHasReturned) {
    int previousCalls = 0;
    // A handler set before the logic stands for whatever was there before; it must not be called
    // while the window owns the device changes.
    device_.setChangeHandler([&](bool) { ++previousCalls; });
    SampleWindowLogic& logic = makeLogic();
    logic.FormShow();
    ASSERT_EQ(view_.states, QStringList{FakeTexts::DefaultText(6)});

    device_.plug(true);
    // The change is only queued, so the view hears of it once the event loop runs it.
    EXPECT_EQ(view_.states.size(), 1); // not yet: queued
    RunQueuedCalls();
    EXPECT_EQ(view_.states.last(), FakeTexts::DefaultText(76));
    EXPECT_EQ(previousCalls, 0);

    // Closing puts the previous handler back; a change queued before the close is dropped.
    device_.plug(false);
    logic.FormClose();
    RunQueuedCalls();
    EXPECT_EQ(view_.states.size(), 2);
    device_.plug(true);
    // After the close, changes go to the earlier handler again.
    EXPECT_EQ(previousCalls, 1);
}

TEST_F(SampleWindowTest, ClosesWhenNoDeviceCameInTime) {
    for (bool arrives : {false, true}) {
        // A fresh view for each pass, so the close count starts at zero.
        view_ = RecordingView();
        device_.open = false;
        // A 30 ms wait, so the 200 ms of events below runs well past it.
        SampleWindowLogic& logic = makeLogic(30);
        logic.FormShow();
        if (arrives)
            device_.plug(true);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 200)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(view_.closes, arrives ? 0 : 1) << arrives;
        // When no device came, the window closed and gave its change handler back; this test set
        // no earlier handler, so none is left.
        EXPECT_EQ(device_.hasChangeHandler(), arrives) << "the handler is given back on the way out";
        logic.FormClose();
    }
}

} // namespace
