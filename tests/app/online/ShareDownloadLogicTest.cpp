// The download dialog's logic against the local test service: the list saved
// as the share index, one shared remote's key-map text, and failures and the
// abort that leave nothing behind.
#include "app/online/ShareDownloadLogic.h"
#include "app/support/FakePorts.h"
#include "app/support/LocalShareService.h"

#include "online/ShareIndex.h"
#include "platform/FileBytes.h"
#include "support/EventLoop.h"
#include "support/ScopedAppPath.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using app::ShareDownloadMode;
using apptest::FakeTexts;
using apptest::LocalShareService;
using testservice::ServiceFault;
using testservice::ShareOperations;
using namespace std::chrono_literals;

// Runs the share download logic, for the list and for one shared remote, against the local share
// service, with a view that records every status, every progress pair, the close button text and
// the accept count. download builds a fresh logic for each call, calls FormCreate then FormShow,
// and serves events until one of the two endings: the view was accepted, or it offers a close
// button. logInAs marks the service's login record as logged in before file downloads. The tests
// then compare the logic's result and succeeded flag with the share index file and the fixtures.
struct RecordingDownloadView : app::ShareDownloadView {
    void showStatus(const QString& text) override { statuses.push_back(text); }
    void showProgress(qint64 received, qint64 total) override { progress.push_back({received, total}); }
    void showCloseButton(const QString& text) override { closeText = text; }
    void acceptDownload() override { ++accepted; }

    QStringList statuses;
    std::vector<std::pair<qint64, qint64>> progress;
    QString closeText;
    int accepted = 0;
};

class ShareDownloadLogicTest : public ::testing::Test {
protected:
    // A service that did not bind stops the test here instead of a long wait for the download's
    // end.
    void SetUp() override { ASSERT_TRUE(service.listening()); }

    // Shows the dialog and waits until it closed with OK or offers to be closed.
    void download(ShareDownloadMode mode, const QString& shareId = {}) {
        logic = std::make_unique<app::ShareDownloadLogic>(
            app::ShareDownloadLogic::Ports{texts, service.share}, mode, shareId, view, 0ms);
        logic->FormCreate();
        logic->FormShow();
        // Success accepts the view and failure only sets the close text, so this waits for either
        // one.
        EXPECT_TRUE(testsupport::ServeEventsUntil([&] {
            return view.accepted > 0 || !view.closeText.isEmpty();
        })) << "the download never ended";
    }

    void logInAs(const QString& user, const QString& password) {
        service.login.UserName = user;
        service.login.Password = password;
        service.login.LoggedIn = true;
    }

    QTemporaryDir folder;
    testsupport::ScopedAppPath appPath{folder.path()};
    LocalShareService service;
    FakeTexts texts;
    RecordingDownloadView view;
    std::unique_ptr<app::ShareDownloadLogic> logic;
};

TEST_F(ShareDownloadLogicTest, TheListIsSavedAsTheShareIndexAndTheDialogClosesWithOk) {
    download(ShareDownloadMode::List);
    EXPECT_EQ(view.accepted, 1);
    EXPECT_TRUE(logic->succeeded());
    // Exactly two statuses, text 71 and then text 72; a failure would leave a different second
    // one.
    EXPECT_EQ(view.statuses, QStringList({FakeTexts::DefaultText(71), FakeTexts::DefaultText(72)}));
    EXPECT_TRUE(view.closeText.isEmpty());

    const auto saved = platform::ReadFileBytes(online::ShareIndexPath());
    ASSERT_TRUE(saved.has_value());
    // The saved index must be the exact bytes the logic returns as its result, converted here from
    // the file's byte vector to a QByteArray.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(saved->data()), qsizetype(saved->size())),
              logic->result());
    std::vector<online::ShareItem> items;
    online::LoadShareIndexFile(items);
    // Loading the saved index gives one item per remote in the service's fixtures.
    EXPECT_EQ(items.size(), service.operations.fixtures().remotes.size());

    ASSERT_FALSE(view.progress.empty());
    // The last progress report has received equal to total.
    EXPECT_EQ(view.progress.back().first, view.progress.back().second) << "the progress reaches its end";
}

TEST_F(ShareDownloadLogicTest, AFileDownloadGivesTheSharedRemotesTextAndTheScore) {
    logInAs(QStringLiteral("tester"), QStringLiteral("secret"));
    // The share id must name a fixture remote; the check at 394 stops the test if none has id 103.
    download(ShareDownloadMode::File, QStringLiteral("103"));
    ASSERT_EQ(view.accepted, 1);
    const auto& remotes = service.operations.fixtures().remotes;
    const auto remote =
        std::find_if(remotes.begin(), remotes.end(), [](const auto& r) { return r.id == 103; });
    ASSERT_NE(remote, remotes.end());
    EXPECT_EQ(logic->result(), remote->keyText);
    // The logged-in user's score is updated from the service by the file download.
    EXPECT_EQ(service.login.Score, service.operations.score(QStringLiteral("tester")));
    EXPECT_EQ(view.statuses.back(), FakeTexts::DefaultText(72));
    EXPECT_FALSE(QFile::exists(online::ShareIndexPath())) << "a file download is no list";
}

TEST_F(ShareDownloadLogicTest, AFailedDownloadStaysOpenWithCloseAndKeepsNothing) {
    struct Case {
        const char* name;
        ShareDownloadMode mode;
        QString shareId;
        ServiceFault fault;
        QString status; // empty: any message but the success text
    };
    // The fault goes on the path of the mode's own operation, so it hits the request the download
    // makes.
    const QString listPath = ShareOperations::Path("GetShareList");
    const QString filePath = ShareOperations::Path("GetShareFile");
    // The cut reply ends after 40 bytes of body. The last case sets no fault: id 999 is absent
    // from the fixtures, so the service itself refuses it with that message.
    const std::vector<Case> cases = {
        {"a service error", ShareDownloadMode::List, {}, {.status = 500}, {}},
        {"a broken connection", ShareDownloadMode::List, {}, {.breakConnection = true}, {}},
        {"a cut reply", ShareDownloadMode::List, {}, {.cutBodyAt = 40}, {}},
        {"the service's refusal",
         ShareDownloadMode::File,
         QStringLiteral("999"),
         {},
         QStringLiteral("No shared remote has the id 999.")},
    };
    // Logged in once for all cases; the loop resets only the view and the faults.
    logInAs(QStringLiteral("tester"), QStringLiteral("secret"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view = {};
        // A fault from one case would otherwise break the next case's request.
        service.service.clearFaults();
        const bool faulty = c.status.isEmpty();
        if (faulty)
            service.service.setFault(c.mode == ShareDownloadMode::List ? listPath : filePath, c.fault);
        download(c.mode, c.shareId);
        EXPECT_EQ(view.accepted, 0);
        EXPECT_FALSE(logic->succeeded());
        EXPECT_TRUE(logic->result().isEmpty());
        EXPECT_EQ(view.closeText, FakeTexts::DefaultText(42));
        // Two statuses: the starting one and the failure's message.
        ASSERT_EQ(view.statuses.size(), 2u);
        if (faulty)
            EXPECT_FALSE(view.statuses[1].isEmpty());
        else
            EXPECT_EQ(view.statuses[1], c.status);
        // Text 72 is the success status, which a failure must not show even though the message
        // varies.
        EXPECT_NE(view.statuses[1], FakeTexts::DefaultText(72));
        // Checked per case, so even a cut reply leaves no partial index file.
        EXPECT_FALSE(QFile::exists(online::ShareIndexPath()));
    }
}

TEST_F(ShareDownloadLogicTest, AbortStopsTheDownloadAndKeepsNothing) {
    service.service.setFault(ShareOperations::Path("GetShareList"), {.delay = 300ms});
    // Built here rather than through download, which would wait for an end that the abort
    // prevents.
    logic = std::make_unique<app::ShareDownloadLogic>(app::ShareDownloadLogic::Ports{texts, service.share},
                                                      ShareDownloadMode::List, QString(), view, 0ms);
    logic->FormCreate();
    logic->FormShow();
    // Aborts only once the request has reached the service, so the abort hits a request in flight.
    ASSERT_TRUE(testsupport::ServeEventsUntil([&] { return service.requests("GetShareList") == 1; }));
    logic->BitBtn1Click();
    // 500 ms outlasts the 300 ms delay, so a reply that was still handled would have been saved by
    // now.
    testsupport::ServeEventsUntil([] { return false; }, 500ms);
    EXPECT_EQ(view.accepted, 0);
    EXPECT_FALSE(logic->succeeded());
    EXPECT_FALSE(QFile::exists(online::ShareIndexPath()));
}

} // namespace
