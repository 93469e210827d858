// The browser's shared page in a program folder of the test's own: the saved
// list shown before the first download, a cancelled download not repeated,
// "Update", and the badge that tells of new shared remotes.
#include "app/browser/SharedPageLogic.h"
#include "QuietBrowserView.h"
#include "app/online/LoginDialogLogic.h"
#include "app/online/ShareDownloadLogic.h"
#include "app/support/FakePorts.h"

#include "ShareFixtures.h"
#include "online/ShareIndex.h"
#include "platform/FileBytes.h"
#include "support/FakeMessageService.h"
#include "support/ScopedAppPath.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using app::BrowserPage;

// A list reply of `count` shared remotes of two brands.
QByteArray ListOf(int count) {
    // Remotes alternate by index: even ones are DVD by Brightline and odd ones are TV by Orbis, so
    // any count from 2 up yields two brands. Four gives two remotes per brand, and seven gives
    // four Brightline and three Orbis.
    std::vector<testservice::FixtureRemote> remotes;
    for (int i = 0; i < count; ++i)
        remotes.push_back({200 + i,
                           i % 2 ? QStringLiteral("TV") : QStringLiteral("DVD"),
                           i % 2 ? QStringLiteral("Orbis") : QStringLiteral("Brightline"),
                           QStringLiteral("M-%1").arg(i),
                           QStringLiteral("tester"),
                           {}});
    return testservice::ListReplyBytes(remotes);
}

class SharedPageLogicTest : public ::testing::Test {
protected:
    SharedPageLogicTest() { browser.FormCreate(); }

    // The list is saved under the temporary program folder set by appPath. A failed ASSERT here
    // leaves only this helper, not the calling test.
    void saveIndex(int count) { ASSERT_TRUE(online::SaveShareIndex(platform::ByteSpan(ListOf(count)))); }
    int sharedBrands() { return browser.brands(BrowserPage::Shared).rowCount(); }
    // The list download answers with `reply` (accepted) or is cancelled (none).
    void answerDownload(std::optional<QByteArray> reply) {
        // The reply is captured by value, so the handler still holds it after the call returns.
        // Returning false stands for a cancelled download.
        dialogs.answer<app::ShareDownloadRequest>([this, reply](app::ShareDownloadRequest& request) {
            EXPECT_EQ(request.mode, app::ShareDownloadMode::List);
            // This records how many brands the shared page lists while the dialog is open, which
            // shows what was on screen before the download finished.
            brandsWhenDownloading.push_back(sharedBrands());
            if (!reply)
                return false;
            request.result = *reply;
            return true;
        });
    }

    // Members are built in declaration order: the folder, then the app path that points at it,
    // then the catalogues the context refers to. The browser needs the context and the fakes, and
    // the shared page needs the browser.
    QTemporaryDir folder;
    testsupport::ScopedAppPath appPath{folder.path()};
    CodeCatalogue factory;
    MyDatabaseCatalogue index;
    std::string ignored;
    // Empty factory and My Database pages.
    app::AppContext context = browsertest::ContextOf(factory, index, ignored);
    apptest::FakeTexts texts;
    testsupport::FakeMessageService prompts;
    apptest::FakeDialogs dialogs;
    apptest::FakeWaitBox waitBox;
    online::ShareLogin login;
    browsertest::QuietBrowserView view;
    app::CodeBrowserLogic browser{context, {texts, prompts, dialogs, waitBox}, view};
    app::SharedPageLogic sharedPage{{texts, dialogs, login}, browser, view};
    // The download handler writes here through its captured this pointer.
    std::vector<int> brandsWhenDownloading;
};

TEST_F(SharedPageLogicTest, TheFirstVisitShowsTheSavedListBeforeItDownloadsAndACancelIsNotRepeated) {
    saveIndex(4);
    answerDownload(std::nullopt);
    browser.PageControl1Change(int(BrowserPage::Shared));
    // With four saved remotes the page shows two brands, and the cancelled download leaves that
    // list in place.
    EXPECT_EQ(brandsWhenDownloading, std::vector<int>{2}) << "the saved list shows while the download runs";
    EXPECT_EQ(browser.grid(BrowserPage::Shared).rowCount(), 2) << "the first brand's remotes";
    EXPECT_TRUE(view.actions.updateShareList);

    browser.PageControl1Change(int(BrowserPage::Factory));
    // The update action is enabled only while the shared page is current.
    EXPECT_FALSE(view.actions.updateShareList);
    browser.PageControl1Change(int(BrowserPage::Shared));
    EXPECT_EQ(dialogs.count<app::ShareDownloadRequest>(), 1) << "a later visit downloads nothing";

    // "Update" downloads again, and the new list replaces the saved one.
    answerDownload(ListOf(7));
    sharedPage.SpeedButton1Click();
    EXPECT_EQ(dialogs.count<app::ShareDownloadRequest>(), 2);
    // The seven-remote list gives four Brightline remotes, which are the four rows expected here.
    EXPECT_EQ(browser.grid(BrowserPage::Shared).rowCount(), 4);
}

TEST_F(SharedPageLogicTest, AFirstVisitWithoutASavedListDownloadsItAndHidesTheBadge) {
    // Saving an empty list means the first visit starts with no brands on the page.
    saveIndex(0);
    sharedPage.ShowShareNewBadge(3);
    EXPECT_TRUE(sharedPage.badgeShown());
    answerDownload(ListOf(3));
    browser.PageControl1Change(int(BrowserPage::Shared));
    EXPECT_EQ(brandsWhenDownloading, std::vector<int>{0});
    EXPECT_EQ(sharedBrands(), 2);
    EXPECT_FALSE(sharedPage.badgeShown());
    EXPECT_EQ(view.badges, (std::vector<bool>{true, false}));
}

TEST_F(SharedPageLogicTest, TheBadgeShowsOnlyWhenTheServiceHoldsMoreThanTheSavedListAndThePageIsEmpty) {
    const struct {
        int saved;
        int onService;
        bool pageShown;
        bool badge;
    } cases[] = {
        {10, 10, false, false}, {9, 10, false, true}, {9, 10, true, false},
        {10, 9, false, false},  {0, 1, false, true},  {0, -1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.saved << " saved, " << c.onService << " on the service");
        saveIndex(c.saved);
        // An empty list is handed to the browser so that each case starts from an empty shared
        // page.
        browser.ShareListLoaded({});
        if (c.pageShown)
            sharedPage.LoadShareList();
        // The badge log is cleared before a new logic object is built, so each case checks only
        // what that object reports. The expected log is a single true, or nothing at all.
        view.badges.clear();
        app::SharedPageLogic fresh{{texts, dialogs, login}, browser, view};
        fresh.ShowShareNewBadge(c.onService);
        EXPECT_EQ(fresh.badgeShown(), c.badge);
        EXPECT_EQ(view.badges, c.badge ? std::vector<bool>{true} : std::vector<bool>{});
    }
}

} // namespace
