/*
 * Tests the transfer dialog's logic against a fake device, fake transfers, history, read-back
 * receiver and a recording view, with timings of a few milliseconds driven by serving the Qt event
 * loop. show prepares and shows the dialog for one direction and family; started then waits until
 * the fake transfers hold a run, and tests drive that run by emitting its signals, followed by
 * processEvents so the deliveries reach the logic. The view records status texts, pictures,
 * progress, the button text and the close result, and a test runs the close query itself after a
 * close, as the view's close would.
 */
#include "app/transfer/TransferDialogLogic.h"
#include "app/support/FakePorts.h"
#include "app/support/FakeTransfers.h"

#include "support/CodeSets.h"
#include "support/EventLoop.h"
#include "support/FakeMessageService.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

using app::TransferPicture;
using apptest::FakeTexts;
using namespace std::chrono_literals;

// Family 1's not-connected status joins texts 67 and 76 with a carriage return; family 0 shows
// text 6 alone.
const QString kFamily1NotConnected = FakeTexts::DefaultText(67) + QChar(13) + FakeTexts::DefaultText(76);
const QString kFamily0NotConnected = FakeTexts::DefaultText(6);

class TransferDialogLogicTest : public ::testing::Test {
protected:
    TransferDialogLogicTest() {
        codes = testsupport::CodeSetWithKeys(4, false);
        // A five-byte image so a write request can be compared with the set's image.
        codes.ImageData = {1, 2, 3, 4, 5};
        context.codeSet = &codes;
        context.options = &options;
    }

    // The dialog as the main window shows it, with short timings.
    app::TransferDialogLogic& show(bool isWrite, bool family1) {
        // IsUsb follows family1 so the code set matches the family passed to Prepare; each call
        // replaces any earlier logic.
        codes.IsUsb = family1;
        logic.emplace(context,
                      app::TransferDialogLogic::Ports{texts, prompts, device, transfers, history, readBack},
                      view, app::TransferDialogTimings{5, 10, 5, 2});
        logic->Prepare(isWrite, family1);
        logic->FormShow();
        return *logic;
    }
    bool started() {
        // A run counts as started once the fake transfers hold one; waits up to 2 s.
        return testsupport::ServeEventsUntil([&] { return transfers.current() != nullptr; }, 2s);
    }
    // Lets the dialog's timers run for a while.
    void serveFor(std::chrono::milliseconds time) {
        const auto end = std::chrono::steady_clock::now() + time;
        // Serves events until the time has passed, with one second of slack on the wait's own
        // limit.
        testsupport::ServeEventsUntil([&] { return std::chrono::steady_clock::now() >= end; }, time + 1s);
    }

    CodeSet codes;
    app::RunOptions options;
    app::AppContext context;
    FakeTexts texts;
    testsupport::FakeMessageService prompts;
    apptest::FakeDevice device;
    apptest::FakeTransfers transfers;
    apptest::FakeHistory history;
    apptest::FakeReadBackReceiver readBack;
    apptest::RecordingTransferView view;
    std::optional<app::TransferDialogLogic> logic;
};

TEST(ErrorCodeText, ListsTheAnswerBytesInHexWithABlankAfterEach) {
    const struct {
        QByteArray answer;
        QString text;
    } cases[] = {
        {QByteArray::fromHex("AA0000"), QStringLiteral("Error Code:AA 00 00 ")},
        {QByteArray(), QStringLiteral("Error Code:")},
        {QByteArray::fromHex("0fff7e"), QStringLiteral("Error Code:0F FF 7E ")},
    };
    // Each byte becomes two upper-case hex digits and a blank, so the lower-case "0fff7e" still
    // shows as "0F FF 7E "; an empty answer leaves only the prefix.
    for (const auto& c : cases)
        EXPECT_EQ(app::ErrorCodeText(c.answer), c.text) << c.answer.toHex().toStdString();
}

// Family 0 with the device present shows text 5, the DevicePresent picture, a status 186 wide and
// the adapter at once; the run starts only after the delay, reads with IgnoreKey taken from the
// options, carries no image and never filters or re-creates the device.
TEST_F(TransferDialogLogicTest, Family0TransferStartsAfterTheDelayOnTheDeviceAsItIs) {
    device.open = true;
    options.IgnoreKey = false;
    show(false, false);
    EXPECT_EQ(view.statusTexts, std::vector<QString>{FakeTexts::DefaultText(5)});
    EXPECT_EQ(view.pictures, std::vector<TransferPicture>{TransferPicture::DevicePresent});
    EXPECT_EQ(view.statusWidth, 186);
    EXPECT_TRUE(view.adapterVisible);
    EXPECT_TRUE(transfers.requests.empty()) << "started before the delay";

    ASSERT_TRUE(started());
    const app::TransferRequest& request = transfers.requests.at(0);
    EXPECT_TRUE(request.readMode);
    EXPECT_FALSE(request.family1);
    EXPECT_FALSE(request.ignoreKey);
    EXPECT_TRUE(request.image.empty());
    EXPECT_TRUE(device.filters.empty());
    EXPECT_TRUE(device.recreated.empty());
    EXPECT_TRUE(logic->threadRunning());
}

// Family 1 shows a 394-wide status without the adapter; before the run the device is filtered to
// product 1 and re-created once, and the request writes the set's image while the status shows
// text 15.
TEST_F(TransferDialogLogicTest, Family1TransferSelectsRemotesAndReplacesTheDeviceObjectFirst) {
    device.open = true;
    show(true, true);
    EXPECT_EQ(view.statusWidth, 394);
    EXPECT_FALSE(view.adapterVisible);
    ASSERT_TRUE(started());
    EXPECT_EQ(device.filters, std::vector<int>{1});
    EXPECT_EQ(device.recreated, std::vector<int>{1});
    const app::TransferRequest& request = transfers.requests.at(0);
    EXPECT_FALSE(request.readMode);
    EXPECT_TRUE(request.family1);
    EXPECT_EQ(request.image, codes.ImageData);
    EXPECT_EQ(view.statusTexts.back(), FakeTexts::DefaultText(15));
}

TEST_F(TransferDialogLogicTest, WithoutADeviceTheNotConnectedTextShowsAtOnceAndUntilTheDeviceArrives) {
    for (bool family1 : {false, true}) {
        SCOPED_TRACE(family1 ? "family 1" : "family 0");
        // The view, device and requests are reset per family so counts and texts of the first pass
        // do not carry over.
        view = {};
        device = {};
        transfers.requests.clear();
        const QString notConnected = family1 ? kFamily1NotConnected : kFamily0NotConnected;
        show(true, family1);
        EXPECT_EQ(view.statusTexts, std::vector<QString>{notConnected});
        EXPECT_EQ(view.pictures, std::vector<TransferPicture>{TransferPicture::DeviceAbsent});

        // A few polls of the 10 ms timer, however busy the machine is.
        const auto polled = [&] {
            return std::count(view.statusTexts.begin(), view.statusTexts.end(), notConnected) >= 3 &&
                   (!family1 || device.filters.size() >= 3);
        };
        EXPECT_TRUE(testsupport::ServeEventsUntil(polled, 10s));
        EXPECT_TRUE(transfers.requests.empty());
        EXPECT_EQ(view.statusTexts.back(), notConnected);

        // Opening the device lets the next poll start the run; only family 1 re-creates the
        // device, once.
        device.open = true;
        ASSERT_TRUE(started());
        EXPECT_EQ(view.statusTexts.back(), FakeTexts::DefaultText(family1 ? 15 : 5));
        EXPECT_EQ(device.recreated.size(), family1 ? 1u : 0u);
        if (family1) { // every poll selects the remotes again
            EXPECT_GE(device.filters.size(), 3u);
        }
        // Runs the close query before the next pass replaces the logic.
        logic->FormCloseQuery();
    }
}

TEST_F(TransferDialogLogicTest, CancelWhileWaitingClosesAndNoTransferEverStarts) {
    // Cancelled during the start delay, during the wait for a remote (family 1)
    // and during the wait for the device (family 0).
    for (bool family1 : {false, true}) {
        for (bool duringDelay : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "family1 " << family1 << " delay " << duringDelay);
            view = {};
            device = {};
            show(false, family1);
            if (!duringDelay)
                serveFor(20ms);
            logic->Button1Click();
            EXPECT_EQ(view.closed, std::optional<bool>(false));
            EXPECT_TRUE(logic->cancelled());
            logic->FormCloseQuery(); // the view's close passes here
            // Opening the device after the cancel and serving 30 ms checks that nothing starts
            // late and the device is not re-created.
            device.open = true;
            serveFor(30ms);
            EXPECT_TRUE(transfers.requests.empty());
            EXPECT_TRUE(device.recreated.empty());
        }
    }
}

TEST_F(TransferDialogLogicTest, SuccessfulWriteRecordsTheCodeSetOnceAndClosesAccepted) {
    device.open = true;
    show(true, true);
    ASSERT_TRUE(started());
    // PageCount is changed after the run started and is recorded as 2, so history takes the code
    // set as it stands when the write finishes.
    codes.PageCount = 2;
    emit transfers.current()->finished(120, {}, 0);
    QCoreApplication::processEvents();

    // A finished write shows text 41 and the Finished picture, records once and closes accepted
    // without any read-back.
    EXPECT_EQ(view.statusTexts.back(), FakeTexts::DefaultText(41));
    EXPECT_EQ(view.pictures.back(), TransferPicture::Finished);
    ASSERT_EQ(history.recorded.size(), 1u);
    EXPECT_EQ(history.recorded[0].PageCount, 2);
    EXPECT_EQ(history.recorded[0].ImageData, codes.ImageData);
    EXPECT_EQ(view.closed, std::optional<bool>(true));
    EXPECT_TRUE(readBack.calls.empty());
}

TEST_F(TransferDialogLogicTest, SuccessfulReadHandsOverTheBytesAndTheirKeyAreaOffsetAndCloses) {
    device.open = true;
    show(false, false);
    ASSERT_TRUE(started());
    const QByteArray data = QByteArray::fromHex("0102030405060708");
    // The count says how many of the bytes were read.
    emit transfers.current()->finished(6, data, 4);
    QCoreApplication::processEvents();

    ASSERT_EQ(readBack.calls.size(), 1u);
    EXPECT_EQ(readBack.calls[0].data, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(readBack.calls[0].secondAreaOffset, 4);
    EXPECT_EQ(view.closed, std::optional<bool>(false));
    EXPECT_TRUE(history.recorded.empty());
}

// A failed transfer stops and stays open showing why: the transfer's reason,
// else the failure text of its direction, the failure picture, and a button
// that closes the dialog. Nothing is recorded or handed over.
TEST_F(TransferDialogLogicTest, FailedTransferStopsAndShowsWhyUntilClosed) {
    struct Case {
        bool isWrite;
        QString reason;
        QString shown;
    };
    // Without a reason a write shows text 1050 and a read text 1053; a reason from failed is shown
    // as it is.
    for (const Case& c : {Case{true, QString(), FakeTexts::DefaultText(1050)},
                          Case{false, QString(), FakeTexts::DefaultText(1053)},
                          Case{true, QStringLiteral("holds other data from 0x0317"),
                               QStringLiteral("holds other data from 0x0317")}}) {
        SCOPED_TRACE(c.shown.toStdString());
        device.open = true;
        view = {};
        transfers.stops = 0;
        show(c.isWrite, false);
        ASSERT_TRUE(started());
        apptest::FakeTransferRun* run = transfers.current();
        // A status text before the failure must not remain the final status.
        emit run->statusText(QStringLiteral("Cannt be Identified!"));
        if (!c.reason.isEmpty())
            emit run->failed(c.reason);
        emit run->finished(0, QByteArray(44, '\0'), 0);
        QCoreApplication::processEvents();

        EXPECT_FALSE(view.closed.has_value()) << "the dialog stays open";
        EXPECT_EQ(view.statusTexts.back(), c.shown);
        EXPECT_EQ(view.pictures.back(), TransferPicture::Failed);
        // Text 42 on the button after the failure; the run was stopped exactly once.
        EXPECT_EQ(view.buttonText, FakeTexts::DefaultText(42));
        EXPECT_FALSE(logic->threadRunning());
        EXPECT_EQ(transfers.stops, 1);
        EXPECT_TRUE(history.recorded.empty());
        EXPECT_TRUE(readBack.calls.empty());
        // The animation no longer runs over the failure.
        const std::size_t pictures = view.pictures.size();
        serveFor(60ms);
        EXPECT_EQ(view.pictures.size(), pictures);

        logic->Button1Click();
        EXPECT_EQ(view.closed, std::optional<bool>(false));
        EXPECT_TRUE(prompts.shown.empty()) << "a failed write says so already";
        logic->FormCloseQuery();
    }
}

// A write the user stops after it began to change the remote's memory leaves
// part of an image there, and the user is told; a write stopped before, a read,
// or a write that came to its end, say nothing.
TEST_F(TransferDialogLogicTest, StoppingAWriteThatBeganTellsTheRemoteIsIncomplete) {
    struct Case {
        const char* name;
        bool isWrite;
        bool begun;
        bool ended;
        bool told;
    };
    // Only a write whose remote memory began to change and that did not end makes the close report
    // text 1054; every case closes without acceptance.
    for (const Case& c :
         {Case{"write under way", true, true, false, true},
          Case{"write not begun", true, false, false, false}, Case{"write ended", true, true, true, false},
          Case{"read", false, false, false, false}}) {
        SCOPED_TRACE(c.name);
        device.open = true;
        view = {};
        prompts.shown.clear();
        show(c.isWrite, false);
        ASSERT_TRUE(started());
        if (c.begun)
            transfers.current()->noteWriteBegun();
        if (c.ended)
            transfers.current()->noteEnded();
        logic->Button1Click();
        logic->FormCloseQuery();
        if (c.told) {
            ASSERT_EQ(prompts.shown.size(), 1u);
            EXPECT_EQ(prompts.shown[0].text, FakeTexts::DefaultText(1054));
        } else {
            EXPECT_TRUE(prompts.shown.empty());
        }
        EXPECT_EQ(view.closed, std::optional<bool>(false));
    }
}

TEST_F(TransferDialogLogicTest, UnitResultsAndProgressReachTheView) {
    device.open = true;
    show(true, false);
    ASSERT_TRUE(started());
    apptest::FakeTransferRun& run = *transfers.current();

    // unitAccepted shows text 66 as the unit result, and a rejected answer replaces it with
    // ErrorCodeText of its bytes.
    emit run.unitAccepted();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.unitResult, FakeTexts::DefaultText(66));
    emit run.answerRejected(QByteArray::fromHex("AA0000"));
    QCoreApplication::processEvents();
    EXPECT_EQ(view.unitResult, QStringLiteral("Error Code:AA 00 00 "));

    // The progress maximum and position reach the view unchanged.
    emit run.progressMaximum(11);
    emit run.progressPosition(3);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.progressMaximum, 11);
    EXPECT_EQ(view.progressPosition, 3);
}

TEST_F(TransferDialogLogicTest, RunningPicturesAlternateWhileTheTransferRuns) {
    device.open = true;
    show(true, false);
    ASSERT_TRUE(started());
    // Cleared so only pictures after the start are checked: each differs from the one before, and
    // every one is Running or DevicePresent.
    view.pictures.clear();
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return view.pictures.size() >= 4; }, 2s));
    for (std::size_t i = 1; i < view.pictures.size(); ++i)
        EXPECT_NE(view.pictures[i], view.pictures[i - 1]);
    for (TransferPicture picture : view.pictures)
        EXPECT_TRUE(picture == TransferPicture::Running || picture == TransferPicture::DevicePresent);

    // The device leaves: the not-connected state comes back.
    device.open = false;
    ASSERT_TRUE(testsupport::ServeEventsUntil(
        [&] { return view.pictures.back() == TransferPicture::DeviceAbsent; }, 2s));
    EXPECT_EQ(view.statusTexts.back(), kFamily0NotConnected);
}

TEST_F(TransferDialogLogicTest, SignalsOfAStoppedTransferAreIgnored) {
    device.open = true;
    show(false, false);
    ASSERT_TRUE(started());
    apptest::FakeTransferRun* run = transfers.current();
    const std::size_t texts = view.statusTexts.size();
    // These signals are still queued when the run is stopped, so on delivery they must change no
    // status and hand no bytes to the receiver.
    emit run->statusText(QStringLiteral("late"));
    emit run->finished(8, QByteArray(8, '\1'), 0);
    logic->Button1Click(); // before the queued signals are delivered
    logic->FormCloseQuery();
    QCoreApplication::processEvents();

    // The stop happens once and leaves the fake transfers without a current run.
    EXPECT_EQ(transfers.stops, 1);
    EXPECT_EQ(transfers.current(), nullptr);
    EXPECT_EQ(view.statusTexts.size(), texts);
    EXPECT_TRUE(readBack.calls.empty());
    EXPECT_FALSE(logic->threadRunning());
}

// The change handler set before showing is gone after the close query.
TEST_F(TransferDialogLogicTest, ClosingClearsTheDeviceChangeHandler) {
    device.open = true;
    device.setChangeHandler([](bool) {});
    show(true, false);
    logic->FormCloseQuery();
    EXPECT_FALSE(device.hasChangeHandler());
}

} // namespace
