// Programming a remote, the one-key test and the learning mode of the main
// window, with fake builders, device, dialog and window.
#include "app/transfer/TransferActionsLogic.h"
#include "app/support/FakePorts.h"
#include "app/support/FakeTransferActions.h"
#include "app/transfer/ProgramPreparation.h"

#include "support/CodeSets.h"
#include "support/FakeMessageService.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using app::TransferActionsLogic;
using apptest::FakeTexts;

// Key count of one page in the bench's code set; the split test expects the merged page to have
// exactly this many entries, and the linked-key test makes pages twice this long to reach the
// shift layer at kKeys + 3.
constexpr int kKeys = 4;

// Builders that let a test look at the code set as the builder sees it.
class WatchedBuilders : public apptest::FakeImageBuilders {
public:
    // Runs the test's watch on the code set before delegating, so a test sees the keys exactly as
    // the family-0 builder receives them, for example while split pages are merged.
    bool buildFamily0Image(CodeSet& codes) override {
        if (watch)
            watch(codes);
        return FakeImageBuilders::buildFamily0Image(codes);
    }
    // Left empty by default, in which case the build runs unobserved.
    std::function<void(const CodeSet&)> watch;
};

// Pid and ProtocolName follow from the format, so Coded(5, 0x50) gives "PID5" and "P5"; tests
// compare them to check that a whole key was copied, not only its format.
ColumnCode Coded(std::int32_t format, std::int64_t firstParam) {
    ColumnCode key;
    key.FormatIndex = format;
    key.Pid = "PID" + std::to_string(format);
    key.ProtocolName = "P" + std::to_string(format);
    key.Params[0] = firstParam;
    return key;
}

// Everything the actions reach, as fakes; a test makes one per case.
struct Bench {
    // Two pages of kKeys entries with only entry 0 of page 0 coded (format 3, first parameter
    // 0x11), so by default programming has one key to send and gets past the check for a key with
    // a code.
    Bench() : codes_(testsupport::CodeSetWithKeys(kKeys, false)) {
        codes_.PageCount = 2;
        for (auto& page : codes_.Keys)
            page.resize(kKeys);
        codes_.Keys[0][0] = Coded(3, 0x11);
        context_.codeSet = &codes_;
    }

    // The logic is created on first use, so a test can change the bench's fields before
    // construction; later calls reuse the same instance and whatever state it holds, such as
    // learning mode.
    TransferActionsLogic& logic() {
        if (!logic_)
            logic_ = std::make_unique<TransferActionsLogic>(
                context_,
                TransferActionsLogic::Ports{texts_, prompts_, device_, waitBox_, builders_, dialog_, ui_,
                                            decoder_},
                host_, calls_);
        return *logic_;
    }

    // Only the texts of the shown messages, in order, so a test can compare them with a whole
    // list.
    QStringList shownTexts() const {
        QStringList texts;
        for (const auto& shown : prompts_.shown)
            texts << shown.text;
        return texts;
    }

    CodeSet codes_;
    app::AppContext context_;
    FakeTexts texts_;
    testsupport::FakeMessageService prompts_;
    apptest::FakeDevice device_;
    apptest::FakeWaitBox waitBox_;
    WatchedBuilders builders_;
    apptest::FakeTransferDialog dialog_;
    apptest::FakeUiState ui_;
    apptest::FakeReadBackDecoder decoder_;
    apptest::RecordingTransferHost host_;
    app::DeferredCalls calls_;
    std::unique_ptr<TransferActionsLogic> logic_;
};

// Tests share this fixture's bench across their loops; table cases that need a clean state build a
// local Bench instead.
class TransferActionsTest : public ::testing::Test, protected Bench {};

TEST_F(TransferActionsTest, ImagesUpToTheFamilysLimitGoToTheDialogLargerOnesAreRefused) {
    struct Case {
        bool usb;
        bool macros;
        int size;
        bool accepted;
    };
    // Each pair of cases puts the image at the largest size a family takes and one byte beyond it:
    // family 0 takes 4097 with or without macros, family 1 takes 7921 without macros and 15617
    // with them.
    for (const Case c :
         {Case{false, false, 4097, true}, Case{false, false, 4098, false}, Case{false, true, 4098, false},
          Case{true, false, 7921, true}, Case{true, false, 7922, false}, Case{true, true, 15617, true},
          Case{true, true, 15618, false}}) {
        SCOPED_TRACE(testing::Message() << "usb " << c.usb << " macros " << c.macros << " size " << c.size);
        codes_.IsUsb = c.usb;
        codes_.HasMac = c.macros;
        builders_.imageSize = c.size;
        // The logic and fakes persist over the loop, so recorded messages and dialog runs are
        // cleared per case.
        prompts_.shown.clear();
        dialog_.runs.clear();
        logic().actReadExecute(TransferActionsLogic::kProgram);
        // Only USB code sets go through the family-1 builder; both counters are reset right away
        // so the next case is judged on its own builds.
        EXPECT_EQ(builders_.family1Builds > 0, c.usb);
        builders_.family0Builds = builders_.family1Builds = 0;
        EXPECT_FALSE(waitBox_.visible);
        if (c.accepted) {
            ASSERT_EQ(dialog_.runs.size(), 1u);
            EXPECT_TRUE(dialog_.runs[0].isWrite);
            EXPECT_EQ(dialog_.runs[0].isUsbModel, c.usb);
            EXPECT_TRUE(prompts_.shown.empty());
        } else {
            EXPECT_TRUE(dialog_.runs.empty());
            // A refused size shows text 16 in an Info box once and never runs the dialog.
            ASSERT_EQ(prompts_.shown.size(), 1u);
            EXPECT_EQ(prompts_.shown[0].text, FakeTexts::DefaultText(16));
            EXPECT_EQ(prompts_.shown[0].caption, "Info");
        }
    }
}

// A family-1 code set that does not fit an image at all is too large for the
// remote as much as an image beyond its memory; a build that fails for another
// reason stays silent.
TEST_F(TransferActionsTest, Family1CodeSetBeyondTheImagesLimitsIsRefusedAsTooLarge) {
    codes_.IsUsb = true;
    for (const bool beyondLimits : {true, false}) {
        SCOPED_TRACE(beyondLimits ? "beyond limits" : "failed");
        // Both passes fail the build; only beyondLimits decides whether the failure is reported as
        // too large or passes silently.
        builders_.beyondLimits = beyondLimits;
        builders_.succeed = false;
        prompts_.shown.clear();
        logic().actReadExecute(TransferActionsLogic::kProgram);
        EXPECT_TRUE(dialog_.runs.empty());
        EXPECT_FALSE(waitBox_.visible);
        if (beyondLimits) {
            ASSERT_EQ(prompts_.shown.size(), 1u);
            EXPECT_EQ(prompts_.shown[0].text, FakeTexts::DefaultText(16));
            EXPECT_EQ(prompts_.shown[0].caption, "Info");
        } else {
            EXPECT_TRUE(prompts_.shown.empty());
        }
    }
}

TEST_F(TransferActionsTest, RefusalsBeforeAnyBuild) {
    struct Case {
        const char* name;
        std::function<void(Bench&)> arrange;
        int text;
        QString caption;
    };
    // Each case arranges one refusal; programming must then show exactly one message, call no
    // builder, touch the wait box not at all and run no dialog.
    const std::vector<Case> cases{
        {"learning mode on",
         [](Bench& t) {
             t.device_.open = true;
             t.logic().actLearnedExecute();
         },
         53, FakeTexts::DefaultText(10)},
        {"no key has a code", [](Bench& t) { t.codes_.Keys[0][0].FormatIndex = -1; }, 14, "Error"},
        {"raw learned waves",
         [](Bench& t) {
             // A single raw wave on page 1 is enough to refuse programming with text 54.
             t.codes_.RawWaves[1].push_back({38000, {9000, -4500}});
         },
         54, "Info"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh bench per case, so learning mode switched on in the first case cannot reach the
        // later ones.
        Bench t;
        c.arrange(t);
        t.logic().actReadExecute(TransferActionsLogic::kProgram);
        ASSERT_EQ(t.prompts_.shown.size(), 1u);
        EXPECT_EQ(t.prompts_.shown[0].text, FakeTexts::DefaultText(c.text));
        EXPECT_EQ(t.prompts_.shown[0].caption, c.caption);
        EXPECT_EQ(t.builders_.family0Builds + t.builders_.family1Builds, 0);
        EXPECT_TRUE(t.waitBox_.events.empty());
        EXPECT_TRUE(t.dialog_.runs.empty());
    }
    // Learning mode refuses a read as well.
    device_.open = true;
    logic().actLearnedExecute();
    // For the read only the absence of a dialog run is checked, not any message.
    logic().actReadExecute(TransferActionsLogic::kRead);
    EXPECT_TRUE(dialog_.runs.empty());
}

// For both families and both build outcomes the first wait-box event shows text 15 and the box is
// hidden again when the action returns.
TEST_F(TransferActionsTest, WaitBoxIsHiddenOnEveryPathOutOfTheBuild) {
    for (const bool usb : {false, true}) {
        for (const bool succeed : {false, true}) {
            SCOPED_TRACE(testing::Message() << "usb " << usb << " succeed " << succeed);
            codes_.IsUsb = usb;
            builders_.succeed = succeed;
            waitBox_.events.clear();
            // The dialog runs with the box already hidden.
            dialog_.during = [this] { EXPECT_FALSE(waitBox_.visible); };
            logic().actReadExecute(TransferActionsLogic::kProgram);
            ASSERT_FALSE(waitBox_.events.empty());
            EXPECT_EQ(waitBox_.events[0].text, FakeTexts::DefaultText(15));
            EXPECT_FALSE(waitBox_.visible);
        }
    }
    // A refused size hides the box before the message.
    builders_.succeed = true;
    // The loop left the code set USB, so 9000 bytes exceeds the family-1 limit of 7921 seen in the
    // size test and is refused.
    builders_.imageSize = 9000;
    prompts_.shown.clear();
    waitBox_.events.clear();
    logic().actReadExecute(TransferActionsLogic::kProgram);
    ASSERT_EQ(prompts_.shown.size(), 1u);
    ASSERT_GE(waitBox_.events.size(), 2u);
    // The second wait-box event is the hide that follows the show.
    EXPECT_FALSE(waitBox_.events[1].shown);
}

// One programming run switches the device's learning off once, reports text 4 as the host's
// activity and ends it, and reads the tabs back after the dialog is accepted.
TEST_F(TransferActionsTest, ProgrammingSwitchesLearningOffAndRunsTheDialogWithTheDeviceChangesDetached) {
    int windowChanges = 0;
    // The window's own change handler, which must be absent while the dialog runs and present
    // again afterwards.
    device_.setChangeHandler([&](bool) { ++windowChanges; });
    bool detached = false;
    dialog_.during = [&] { detached = !device_.hasChangeHandler(); };
    logic().actReadExecute(TransferActionsLogic::kProgram);
    EXPECT_TRUE(detached);
    ASSERT_TRUE(device_.hasChangeHandler());
    // Plugging after the action counts one change, showing the handler put back is the window's.
    device_.plug(true);
    EXPECT_EQ(windowChanges, 1); // the window's own handler is back
    EXPECT_EQ(device_.learnSwitches, std::vector<bool>{false});
    EXPECT_EQ(host_.activity, QStringList{FakeTexts::DefaultText(4)});
    EXPECT_EQ(host_.activitiesEnded, 1); // the status bar names the page again
    EXPECT_EQ(host_.tabsRead, 1);

    // A dialog that is cancelled shows nothing of the remote, and the status
    // bar no longer says the remote is being programmed.
    dialog_.accept = false;
    logic().actReadExecute(TransferActionsLogic::kProgram);
    EXPECT_EQ(host_.tabsRead, 1);
    EXPECT_EQ(host_.activitiesEnded, 2);
    EXPECT_TRUE(device_.hasChangeHandler());
}

TEST_F(TransferActionsTest, LinkedKeysTakePageZerosCodeOnlyWhenSomeKeyIsHidden) {
    // Key 3 is linked to key 1 (key code 11), on a model with a shift layer.
    codes_ = testsupport::CodeSetWithKeys(kKeys, true);
    codes_.PageCount = 2;
    for (auto& page : codes_.Keys)
        page.resize(2 * kKeys);
    // PageAssign 11 links key 3 to key 1, whose page-0 code (format 7, parameter 0x42) linked
    // entries take.
    codes_.KeyList[3].PageAssign = 11;
    codes_.Keys[0][1] = Coded(7, 0x42);
    // A code on page 1 of a key that is not linked, which the copy must leave as it is.
    codes_.Keys[1][0] = Coded(2, 1);
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "a key is hidden" : "every key is visible");
        // Each pass works on its own copy, so the hidden case does not start from the visible
        // case's results.
        CodeSet codes = codes_;
        codes.KeyList[3].Visible = !hidden;
        codes.VisibleKeyCount = hidden ? kKeys - 1 : kKeys;
        app::CopyLinkedKeys(codes);
        for (const std::size_t page : {0u, 1u}) {
            // Entry 3 and its shift-layer entry kKeys + 3 are both copied on each page when a key
            // is hidden; with every key visible they stay uncoded (format -1, parameter 0).
            for (const std::size_t entry : {std::size_t(3), std::size_t(kKeys + 3)}) {
                EXPECT_EQ(codes.Keys[page][entry].FormatIndex, hidden ? 7 : -1) << page << "/" << entry;
                EXPECT_EQ(codes.Keys[page][entry].Params[0], hidden ? 0x42 : 0);
            }
        }
        // Keys that are not linked keep their codes; pages beyond the model are left alone.
        EXPECT_EQ(codes.Keys[1][0].FormatIndex, 2);
        EXPECT_EQ(codes.Keys[1][1].FormatIndex, -1);
        // Page 2 lies beyond PageCount 2 and keeps its uncoded entry.
        EXPECT_EQ(codes.Keys[2][3].FormatIndex, -1);
    }
}

// With SplitCount 2 the builder sees page 1's entries appended after page 0's first two: page 1
// entry 0 (format 5) lands at seen[2], entry 1 (format 6) at seen[3], and entry 2 (format 9) finds
// no room in page 0's kKeys = 4 entries.
TEST_F(TransferActionsTest, SplitPagesAreMergedForTheBuildAndClearedAfterwardsWhateverItsOutcome) {
    codes_.SplitCount = 2;
    codes_.Keys[1][0] = Coded(5, 0x50);
    codes_.Keys[1][1] = Coded(6, 0x60);
    codes_.Keys[1][2] = Coded(9, 0x90); // beyond page 0's entries after the split
    for (const bool succeed : {true, false}) {
        SCOPED_TRACE(succeed ? "built" : "failed");
        builders_.succeed = succeed;
        std::vector<ColumnCode> seen;
        // Copies page 0 as the builder holds it, so the merged view can be checked after the
        // action returns.
        builders_.watch = [&](const CodeSet& codes) { seen = codes.Keys[0]; };
        logic().actReadExecute(TransferActionsLogic::kProgram);
        ASSERT_EQ(seen.size(), std::size_t(kKeys));
        EXPECT_EQ(seen[0].FormatIndex, 3);
        EXPECT_EQ(seen[2].FormatIndex, 5);
        EXPECT_EQ(seen[2].Pid, "PID5");
        EXPECT_EQ(seen[2].ProtocolName, "P5");
        EXPECT_EQ(seen[3].FormatIndex, 6);
        EXPECT_EQ(seen[3].Params[0], 0x60);
        // After a build that succeeded or failed, the merged entries 2 and 3 are uncoded again
        // while page 0's own key 0 stays.
        EXPECT_EQ(codes_.Keys[0][0].FormatIndex, 3);
        EXPECT_EQ(codes_.Keys[0][2].FormatIndex, -1);
        EXPECT_EQ(codes_.Keys[0][3].FormatIndex, -1);
        EXPECT_EQ(codes_.Keys[1][0].FormatIndex, 5); // page 1 keeps its keys
    }
}

// The largest test packet sent is 561 bytes; a 562-byte packet is not sent and the fixed message
// appears under Info instead.
TEST_F(TransferActionsTest, TestKeyPacketsUpTo561BytesAreSent) {
    device_.open = true;
    // Eight parameters so the request's last one, Params[7], can be checked as passed through.
    codes_.Keys[0][0].Params = {1, 2, 3, 4, 5, 6, 7, 8};
    for (const int size : {561, 562}) {
        SCOPED_TRACE(size);
        builders_.packetSize = size;
        device_.sent.clear();
        prompts_.shown.clear();
        logic().TransmitKey(0, 0);
        EXPECT_FALSE(waitBox_.visible);
        // Every transmission first shows wait-box text 78 and hides the box before returning.
        EXPECT_EQ(waitBox_.events[0].text, FakeTexts::DefaultText(78));
        if (size == 561) {
            ASSERT_EQ(device_.sent.size(), 1u);
            EXPECT_EQ(device_.sent[0].size(), 561u);
            EXPECT_TRUE(prompts_.shown.empty());
        } else {
            EXPECT_TRUE(device_.sent.empty());
            ASSERT_EQ(prompts_.shown.size(), 1u);
            EXPECT_EQ(prompts_.shown[0].text, "Sorry! Cannt Transmitte.");
            EXPECT_EQ(prompts_.shown[0].caption, "Info");
        }
    }
    // The request of the last pass carries the bench key's format 3, mode 2, the full code rather
    // than the code alone, and its parameters.
    const app::KeyPacketRequest& request = builders_.packetRequests.back();
    EXPECT_EQ(request.FormatIndex, 3);
    EXPECT_EQ(request.Mode, 2);
    EXPECT_FALSE(request.CodeOnly);
    EXPECT_EQ(request.Params[7], 8);

    // A packet that cannot be built sends nothing and says so.
    builders_.succeed = false;
    device_.sent.clear();
    prompts_.shown.clear();
    logic().TransmitKey(0, 0);
    EXPECT_TRUE(device_.sent.empty());
    EXPECT_EQ(shownTexts(), QStringList{"Sorry! Cannt Transmitte."});
    EXPECT_FALSE(waitBox_.visible);
}

TEST_F(TransferActionsTest, TestKeyErrors) {
    struct Case {
        const char* name;
        bool open;
        bool learner;
        bool usb;
        int entry;
        int text; // 0: nothing shown
    };
    // A closed device is named by family (text 67 for USB, 6 otherwise), an open device that is
    // not a learner gives text 77, a key without a code text 84, and no case requests a packet.
    for (const Case c : {Case{"closed, USB model", false, true, true, 0, 67},
                         Case{"closed, other model", false, true, false, 0, 6},
                         Case{"not a learning device", true, false, false, 0, 77},
                         Case{"key without code", true, true, false, 1, 84},
                         Case{"entry beyond the page", true, true, false, kKeys, 0}}) {
        SCOPED_TRACE(c.name);
        Bench t;
        t.device_.open = c.open;
        t.device_.learner = c.learner;
        t.codes_.IsUsb = c.usb;
        t.logic().TransmitKey(0, c.entry);
        EXPECT_TRUE(t.device_.sent.empty());
        EXPECT_TRUE(t.builders_.packetRequests.empty());
        if (c.text == 0) {
            EXPECT_TRUE(t.prompts_.shown.empty());
        } else {
            ASSERT_EQ(t.prompts_.shown.size(), 1u);
            EXPECT_EQ(t.prompts_.shown[0].text, FakeTexts::DefaultText(c.text));
            EXPECT_EQ(t.prompts_.shown[0].caption, "Error");
        }
    }
}

// Without an open device actLearnedUpdate is false and executing does nothing; once open, each
// execute toggles learning, setting and clearing the device's learned handler.
TEST_F(TransferActionsTest, LearningModeOffLetsTheRemoteLeaveLearningByItsProduct) {
    EXPECT_FALSE(logic().actLearnedUpdate());
    logic().actLearnedExecute(); // no device: nothing
    EXPECT_FALSE(logic().learningOn());
    device_.open = true;
    EXPECT_TRUE(logic().actLearnedUpdate());
    for (const int product : {TransferActionsLogic::kExitReportProduct, 3}) {
        SCOPED_TRACE(product);
        device_.matched = product;
        // The bench persists over both products, so exit counters are reset per pass.
        device_.exits = 0;
        host_.exitWaits = 0;
        logic().actLearnedExecute();
        EXPECT_TRUE(logic().learningOn());
        EXPECT_TRUE(device_.learning);
        EXPECT_TRUE(device_.hasLearnedHandler());
        logic().actLearnedExecute();
        EXPECT_FALSE(logic().learningOn());
        EXPECT_FALSE(device_.learning);
        EXPECT_FALSE(device_.hasLearnedHandler());
        // Leaving learning on a device matched to kExitReportProduct calls the device's exit once;
        // any other product, 3 here, makes the host wait instead.
        const bool exitReport = product == TransferActionsLogic::kExitReportProduct;
        EXPECT_EQ(device_.exits, exitReport ? 1 : 0);
        EXPECT_EQ(host_.exitWaits, exitReport ? 0 : 1);
    }
}

} // namespace
