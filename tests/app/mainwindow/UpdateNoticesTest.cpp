// The main window's side of the updates: the busy answer the background check
// waits on, the question when an update is offered, and the update dialog run
// once that question's handler returned.
#include "app/mainwindow/UpdateNotices.h"
#include "app/online/UpdateDialogLogic.h"
#include "app/support/FakePorts.h"
#include "app/support/LocalShareService.h"

#include "support/EventLoop.h"
#include "support/FakeMessageService.h"
#include "support/ScopedAppPath.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using app::UpdateNotices;
using apptest::FakeTexts;
using platform::MessageAnswer;
using namespace std::chrono_literals;

class UpdateNoticesTest : public ::testing::Test {
protected:
    UpdateNoticesTest() {
        // Every update dialog request is answered with dialogResult after recording its autoStart
        // flag and whether the background check was still running when the dialog ran.
        dialogs.answer<app::UpdateDataRequest>([this](app::UpdateDataRequest& request) {
            autoStarted = request.autoStart;
            checkingDuringDialog = notices.checking();
            return dialogResult;
        });
    }

    QTemporaryDir folder;
    testsupport::ScopedAppPath appPath{folder.path()};
    FakeTexts texts;
    testsupport::FakeMessageService prompts;
    apptest::FakeDialogs dialogs;
    apptest::FakeUiState uiState;
    int closed = 0;
    bool dialogResult = false;
    bool autoStarted = false;
    // Starts true so a test expecting false fails if the dialog never ran.
    bool checkingDuringDialog = true;
    // Declared last, so everything it refers to is already built; each window close it asks for
    // increments `closed`.
    UpdateNotices notices{{texts, prompts, dialogs, uiState}, [this] { ++closed; }};
};

TEST_F(UpdateNoticesTest, TheMainWindowIsBusyWhileADialogIsOpenOrItIsNotActive) {
    const struct {
        bool active;
        bool modal;
        int busy;
    } cases[] = {{true, false, 0}, {true, true, 1}, {false, false, 1}};
    for (const auto& c : cases) {
        uiState.mainActive = c.active;
        uiState.modalOpen = c.modal;
        EXPECT_EQ(notices.QueryBusy(), c.busy) << c.active << c.modal;
    }
}

TEST_F(UpdateNoticesTest, AnOfferedUpdateIsAskedForAndYesRunsTheDialogAfterTheQuestion) {
    const struct {
        const char* name;
        online::BackgroundCheckReport report;
        MessageAnswer answer;
        QString asked; // empty: no question
        bool updated;
    } cases[] = {
        {"no update", {false, "New codes", 12}, MessageAnswer::Yes, {}, false},
        {"a blank message", {true, "  ", 12}, MessageAnswer::Yes, FakeTexts::DefaultText(27), true},
        {"the index's message", {true, "New codes", -1}, MessageAnswer::Yes, "New codes", true},
        {"declined", {true, "New codes", -1}, MessageAnswer::No, "New codes", false},
    };
    std::vector<int> shareCounts;
    // The handler receives each report's count, whether an update is offered or not.
    notices.setShareCountHandler([&shareCounts](int count) { shareCounts.push_back(count); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.shown.clear();
        prompts.answers = {c.answer};
        dialogs.shown.clear();
        notices.AutoUpdateNotify(c.report);
        // AutoUpdateNotify never opens the dialog itself; the question and dialog come only once
        // events are processed.
        EXPECT_EQ(dialogs.count<app::UpdateDataRequest>(), 0) << "not inside the report";
        QCoreApplication::processEvents();
        if (c.asked.isEmpty()) {
            EXPECT_TRUE(prompts.shown.empty());
        } else {
            ASSERT_EQ(prompts.shown.size(), 1u);
            EXPECT_EQ(prompts.shown[0].text, c.asked);
            EXPECT_EQ(prompts.shown[0].caption, FakeTexts::DefaultText(44));
            EXPECT_EQ(prompts.shown[0].buttons, platform::MessageButtons::YesNo);
        }
        EXPECT_EQ(dialogs.count<app::UpdateDataRequest>(), c.updated ? 1 : 0);
    }
    // The last dialog run was asked to start on its own.
    EXPECT_TRUE(autoStarted);
    // dialogResult stays false in this test, so no run asks for the window to close.
    EXPECT_EQ(closed, 0) << "the dialog did not end with OK";
    EXPECT_EQ(shareCounts, (std::vector<int>{12, 12, -1, -1})) << "every report's count, update or not";
}

TEST_F(UpdateNoticesTest, UpdateEndsTheBackgroundCheckAndClosesTheWindowOnlyAfterOk) {
    apptest::LocalShareService service;
    ASSERT_TRUE(service.listening());
    notices.StartUpdateCheck(std::make_unique<online::BackgroundUpdateCheck>(
        service.network, service.share, [](const QString&) { return QString(); }, [] { return false; },
        online::BackgroundCheckTimes{.startDelay = 10s}));
    ASSERT_TRUE(notices.checking());
    notices.UpdateCatlogure1Click();
    // The first click's dialog returns false and the window stays open; after dialogResult becomes
    // true a second click closes it once.
    EXPECT_FALSE(checkingDuringDialog) << "the check ended before the dialog";
    EXPECT_EQ(closed, 0);
    dialogResult = true;
    notices.UpdateCatlogure1Click();
    EXPECT_EQ(closed, 1);
}

TEST_F(UpdateNoticesTest, TheCheckReportsOnceTheMainWindowIsNoLongerBusy) {
    apptest::LocalShareService service;
    ASSERT_TRUE(service.listening());
    service.service.handle(online::kUpdateServicePath + "up.txt", [](const auto&) {
        return testservice::ServiceAnswer::Text("remoteCount=1\nsoftid=27\nmsg=A new program is ready\n");
    });
    // A modal dialog makes QueryBusy return 1, so the check's busy callback holds back its
    // question and retries every 20 ms.
    uiState.modalOpen = true;
    prompts.answers = {MessageAnswer::No};
    notices.StartUpdateCheck(std::make_unique<online::BackgroundUpdateCheck>(
        service.network, service.share, [](const QString&) { return QString(); },
        [this] { return notices.QueryBusy() != 0; },
        online::BackgroundCheckTimes{.startDelay = 0ms, .busyRetry = 20ms}));
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return service.requests("GetShareFileCounts") > 0; }));
    // After the counts request, 200 ms more pass with the dialog still open, and no question may
    // appear.
    testsupport::ServeEventsUntil([] { return false; }, 200ms);
    EXPECT_TRUE(prompts.shown.empty()) << "no question while a dialog is open";
    uiState.modalOpen = false;
    // Once the dialog closes, the question shows the service's msg field; the No answer keeps the
    // update dialog from running.
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return !prompts.shown.empty(); }));
    EXPECT_EQ(prompts.shown[0].text, "A new program is ready");
}

} // namespace
