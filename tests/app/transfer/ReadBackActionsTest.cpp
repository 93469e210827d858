// Reading a remote back from the main window: which model the data are shown
// with, when the pages are decoded, what a damaged read says, and the
// automatic read when a remote arrives.
#include "app/support/FakePorts.h"
#include "app/support/FakeTransferActions.h"
#include "app/transfer/ReadBackIdentification.h"
#include "app/transfer/TransferActionsLogic.h"

#include "support/CodeSets.h"
#include "support/FakeMessageService.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

using app::ReadBackModel;
using app::TransferActionsLogic;
using apptest::FakeTexts;
using apptest::RecordingTransferHost;
using platform::MessageAnswer;

// Shared setup: a two-page code set marked USB, wired with the options into the context. The host
// treats 0x0A0B as the only known id. Table tests build a fresh Bench per case so no fake keeps
// state between rows.
struct Bench {
    Bench() : codes_(testsupport::CodeSetWithKeys(4, false)) {
        codes_.PageCount = 2;
        codes_.IsUsb = true;
        context_.codeSet = &codes_;
        context_.options = &options_;
        // The ids 0x0777 and 0x0001 in the cases below depend on being absent from this list.
        host_.known = {0x0A0B};
    }
    TransferActionsLogic& logic() {
        // The logic is built on first use, so a test can set codes_, options_ and the fakes before
        // it exists.
        if (!logic_)
            logic_ = std::make_unique<TransferActionsLogic>(
                context_,
                TransferActionsLogic::Ports{texts_, prompts_, device_, waitBox_, builders_, dialog_, ui_,
                                            decoder_},
                host_, calls_);
        return *logic_;
    }
    // The bytes are zeros because the fake decoder supplies the head and the result. The default
    // offset of 100 is the one later checked in decoder_.offsets.
    void read(int secondAreaOffset = 100) {
        const std::vector<std::uint8_t> data(200, 0);
        logic().ApplyReadBack(data, secondAreaOffset);
    }

    CodeSet codes_;
    app::RunOptions options_;
    app::AppContext context_;
    FakeTexts texts_;
    testsupport::FakeMessageService prompts_;
    apptest::FakeDevice device_;
    apptest::FakeWaitBox waitBox_;
    apptest::FakeImageBuilders builders_;
    apptest::FakeTransferDialog dialog_;
    apptest::FakeUiState ui_;
    apptest::FakeReadBackDecoder decoder_;
    RecordingTransferHost host_;
    app::DeferredCalls calls_;
    std::unique_ptr<TransferActionsLogic> logic_;
};

// Bench is a protected base so TEST_F bodies reach its fields directly. The case tables still make
// their own Bench per row.
class ReadBackActionsTest : public ::testing::Test, protected Bench {};

// With autoIdentify off the model is kept whatever the rest. With it on, Load needs a known id
// and, for USB, notCheck true. For example, {usb, auto, notCheck false, known} gives AskUser,
// while the same row without usb gives Load because notCheck is ignored there.
TEST(ReadBackIdentificationTest, ChoiceOfModel) {
    struct Case {
        bool usb, autoIdentify, notCheck, known;
        ReadBackModel expected;
    };
    for (const Case c : {
             Case{true, false, true, true, ReadBackModel::Keep},
             Case{false, false, false, false, ReadBackModel::Keep},
             Case{true, true, true, true, ReadBackModel::Load},
             Case{true, true, false, true, ReadBackModel::AskUser}, // known id, inverse does not match
             Case{true, true, true, false, ReadBackModel::AskUser},
             Case{false, true, false, true, ReadBackModel::Load}, // family 0 has no inverse check
             Case{false, true, false, false, ReadBackModel::AskUser},
         }) {
        // Streaming the four flags names the failing row.
        EXPECT_EQ(app::ChooseReadBackModel(c.usb, c.autoIdentify, c.notCheck, c.known), c.expected)
            << c.usb << c.autoIdentify << c.notCheck << c.known;
    }
}

// Runs ApplyReadBack with the fake decoder returning a complete head for the case's id. It then
// checks the one selection the host records, whether the question box appears, and whether the
// selector opened.
TEST_F(ReadBackActionsTest, IdentificationTableCaseByCase) {
    using Selection = RecordingTransferHost::Selection;
    struct Case {
        const char* name;
        bool usb, autoIdentify, notCheck;
        std::uint16_t id;
        MessageAnswer answer; // to the question, when asked
        bool asked;
        // The id and the two flags the host was asked to select with. Only a Load gives true for
        // both.
        Selection selection;
        // Opened once when the user answers Yes to the question, and not at all on No or when
        // nothing is asked.
        int selectorOpened;
    };
    const std::vector<Case> cases{
        {"off: the current model stays",
         true,
         false,
         true,
         0x0A0B,
         MessageAnswer::Yes,
         false,
         {0x0A0B, false, false},
         0},
        {"on, family 1, known and inverse matches",
         true,
         true,
         true,
         0x0A0B,
         MessageAnswer::Yes,
         false,
         {0x0A0B, true, true},
         0},
        {"on, family 1, inverse does not match, Yes",
         true,
         true,
         false,
         0x0A0B,
         MessageAnswer::Yes,
         true,
         {0x0A0B, false, false},
         1},
        {"on, family 1, unknown id, No",
         true,
         true,
         true,
         0x0777,
         MessageAnswer::No,
         true,
         {0x0777, false, false},
         0},
        {"on, family 0, known without inverse",
         false,
         true,
         false,
         0x0A0B,
         MessageAnswer::Yes,
         false,
         {0x0A0B, true, true},
         0},
        {"on, family 0, unknown id",
         false,
         true,
         false,
         0x0001,
         MessageAnswer::Yes,
         true,
         {0x0001, false, false},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench t;
        t.codes_.IsUsb = c.usb;
        t.options_.AutoIdentify = c.autoIdentify;
        // The first field marks a complete head, then the id and the inverse check. The last flag,
        // when false, stops decoding, as the "test flag" case below shows.
        t.decoder_.headAnswer = {true, c.id, c.notCheck, true};
        // One answer is queued. Rows that never ask leave it unused.
        t.prompts_.answers = {c.answer};
        t.read();
        ASSERT_EQ(t.host_.selections.size(), 1u);
        EXPECT_EQ(t.host_.selections[0], c.selection);
        EXPECT_EQ(t.host_.selectorOpened, c.selectorOpened);
        if (c.asked) {
            ASSERT_EQ(t.prompts_.shown.size(), 1u);
            EXPECT_EQ(t.prompts_.shown[0].text, TransferActionsLogic::kUnidentifiedModel);
            EXPECT_EQ(t.prompts_.shown[0].caption, FakeTexts::DefaultText(44));
            EXPECT_EQ(t.prompts_.shown[0].buttons, platform::MessageButtons::YesNo);
        } else {
            EXPECT_TRUE(t.prompts_.shown.empty());
        }
        // The pages are decoded against whatever model is shown now.
        EXPECT_EQ(t.decoder_.offsets, std::vector<std::size_t>{100});
        EXPECT_EQ(t.host_.readResults, 1);
        // No dialog is running here, so no model selection is left pending for later.
        EXPECT_FALSE(t.logic().NeedModelSelect());
    }
}

// With loads false the model cannot be loaded. While the read dialog runs, the read only marks a
// pending selection. The selector opens once, after StartTransfer's dialog has returned, and that
// clears the mark.
TEST_F(ReadBackActionsTest, AModelThatDoesNotLoadOpensTheSelectorAfterTheDialog) {
    options_.AutoIdentify = true;
    host_.loads = false;
    dialog_.during = [this] {
        read();
        EXPECT_TRUE(logic().NeedModelSelect());
        EXPECT_EQ(host_.selectorOpened, 0);
    };
    logic().StartTransfer(TransferActionsLogic::kRead);
    ASSERT_EQ(dialog_.runs.size(), 1u);
    EXPECT_FALSE(dialog_.runs[0].isWrite);
    EXPECT_TRUE(dialog_.runs[0].isUsbModel);
    // A single activity text is recorded for the read.
    EXPECT_EQ(host_.activity, QStringList{FakeTexts::DefaultText(3)});
    EXPECT_EQ(host_.selectorOpened, 1);
    EXPECT_FALSE(logic().NeedModelSelect());
}

// An offset of 0 still decodes the head's pages (HeadOnly). A cleared last head flag selects the
// model but decodes nothing. Damaged and short data show the failed-read message. Every case
// reports one read result.
TEST_F(ReadBackActionsTest, WhatIsDecodedAndWhatADamagedReadSays) {
    struct Case {
        const char* name;
        app::ReadBackHeadInfo head;
        app::ReadBackResult result;
        int offset;
        bool decoded;
        bool message;
    };
    const std::vector<Case> cases{
        {"decoded", {true, 0x0A0B, true, true}, app::ReadBackResult::Decoded, 100, true, false},
        {"key area skipped: the head's page codes only",
         {true, 0x0A0B, true, true},
         app::ReadBackResult::HeadOnly,
         0,
         true,
         false},
        {"test flag: model selected, nothing decoded",
         {true, 0x0A0B, true, false},
         app::ReadBackResult::Decoded,
         100,
         false,
         false},
        {"damaged key area", {true, 0x0A0B, true, true}, app::ReadBackResult::Damaged, 100, true, true},
        {"data shorter than a head", {false, 0, false, false}, app::ReadBackResult::Decoded, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench t;
        t.decoder_.headAnswer = c.head;
        t.decoder_.result = c.result;
        t.read(c.offset);
        // The decoder is called once with the given offset, or not at all.
        EXPECT_EQ(t.decoder_.offsets.size(), c.decoded ? 1u : 0u);
        if (c.decoded) {
            EXPECT_EQ(t.decoder_.offsets[0], std::size_t(c.offset));
        }
        // A model is selected exactly when the head was complete.
        EXPECT_EQ(t.host_.selections.size(), c.head.Complete ? 1u : 0u);
        if (c.message) {
            ASSERT_EQ(t.prompts_.shown.size(), 1u);
            EXPECT_EQ(t.prompts_.shown[0].text, FakeTexts::DefaultText(56));
            EXPECT_EQ(t.prompts_.shown[0].caption, "Infomation");
        } else {
            EXPECT_TRUE(t.prompts_.shown.empty());
        }
        EXPECT_EQ(t.host_.readResults, 1);
    }
}

// A write that is showing is cancelled and learning is switched off on the device once before the
// read dialog runs.
TEST_F(ReadBackActionsTest, ReadingStopsAWriteThatIsShowing) {
    dialog_.writeShown = true;
    logic().StartTransfer(TransferActionsLogic::kRead);
    EXPECT_EQ(dialog_.cancels, 1);
    EXPECT_EQ(device_.learnSwitches, std::vector<bool>{false});
    ASSERT_EQ(dialog_.runs.size(), 1u);
}

// Two detections of one arrival give one read. That read runs from the event loop, not inside the
// change handler. The device object recreated during the dialog does not count its next detection
// as an arrival, while unplug then plug does.
TEST_F(ReadBackActionsTest, AnArrivalStartsOneAutomaticRead) {
    logic().setAutoReadArmed(true);
    device_.setChangeHandler([this](bool connected) { logic().UsbDeviceChanged(connected); });
    // The dialog's device object is replaced and finds the remote again.
    dialog_.during = [this] {
        device_.recreate(1);
        device_.open = true;
    };
    device_.open = true;
    device_.plug(true);
    // A second connected report while already connected queues nothing more.
    device_.plug(true);                // a second detection of the same remote
    EXPECT_TRUE(dialog_.runs.empty()); // the read waits until the handler has returned
    // Processing events runs the deferred read.
    QCoreApplication::processEvents();
    ASSERT_EQ(dialog_.runs.size(), 1u);
    EXPECT_FALSE(dialog_.runs[0].isWrite);
    // Arming survives the read, so later arrivals can read again.
    EXPECT_TRUE(logic().AutoReadArmed());
    // The recreated object's first detection after the dialog is no arrival.
    device_.plug(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog_.runs.size(), 1u);
    // The host is told of each device change, at least three so far.
    EXPECT_GE(host_.deviceStates, 3);
    // Leaving and coming back is a new arrival.
    device_.plug(false);
    device_.plug(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog_.runs.size(), 2u);
}

// Each Handling scope marks a window handler on the stack, and scopes nest. While any is alive,
// processed events do not start the read. Closing the outer scope does not start it either; only
// the next event pass does, and that ends one activity.
TEST_F(ReadBackActionsTest, AnAutomaticReadWaitsUntilTheWindowsHandlersReturned) {
    logic().setAutoReadArmed(true);
    device_.open = true;
    logic().UsbDeviceChanged(true);
    ASSERT_TRUE(logic().AutoReadPending());
    {
        // A handler whose wait box lets the events through, twice over.
        const app::DeferredCalls::Handling outer(calls_);
        {
            const app::DeferredCalls::Handling inner(calls_);
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog_.runs.empty());
        EXPECT_TRUE(logic().AutoReadPending());
    }
    EXPECT_TRUE(dialog_.runs.empty()); // not on the way out of the handler either
    QCoreApplication::processEvents();
    ASSERT_EQ(dialog_.runs.size(), 1u);
    EXPECT_FALSE(logic().AutoReadPending());
    EXPECT_EQ(host_.activitiesEnded, 1);
}

// An automatic read needs all four: armed, a USB model, an active main window and no modal dialog.
// Each row breaks exactly one, and the host is still told of the change once.
TEST_F(ReadBackActionsTest, NoAutomaticReadUnlessArmedActiveAndAUsbModel) {
    struct Case {
        const char* name;
        bool armed, usb, active, modal;
    };
    for (const Case c :
         {Case{"not armed", false, true, true, false}, Case{"family 0", true, false, true, false},
          Case{"window not active", true, true, false, false},
          Case{"modal dialog open", true, true, true, true}}) {
        SCOPED_TRACE(c.name);
        Bench t;
        t.logic().setAutoReadArmed(c.armed);
        t.codes_.IsUsb = c.usb;
        t.ui_.mainActive = c.active;
        t.ui_.modalOpen = c.modal;
        t.logic().UsbDeviceChanged(true);
        QCoreApplication::processEvents();
        EXPECT_TRUE(t.dialog_.runs.empty());
        EXPECT_EQ(t.host_.deviceStates, 1);
    }
    // A dialog that opens between the arrival and the read keeps the remote to itself.
    logic().setAutoReadArmed(true);
    logic().UsbDeviceChanged(true);
    // The modal dialog appears after the arrival was queued, so the check is repeated when the
    // deferred read comes due.
    ui_.modalOpen = true;
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog_.runs.empty());
}

// Learning is started with the device open. An arrival turns it off in the logic and on the
// device, and removes the learned-code handler.
TEST_F(ReadBackActionsTest, AnArrivalEndsLearningMode) {
    device_.open = true;
    logic().actLearnedExecute();
    ASSERT_TRUE(logic().learningOn());
    logic().UsbDeviceChanged(true);
    EXPECT_FALSE(logic().learningOn());
    EXPECT_FALSE(device_.learning);
    EXPECT_FALSE(device_.hasLearnedHandler());
}

} // namespace
