/*
 * Drives the browser's share parts: the login label's caption and clicks, the shared list loaded
 * from a download reply or from the saved index file, and the badge for new shared remotes. The
 * constructor installs VisitSharedPage on the browser's hooks, so the browser calls it when the
 * shared page is entered. ports_.login holds the login state that the dialogs change.
 */
#include "app/browser/SharedPageLogic.h"

#include "app/online/LoginDialogLogic.h"
#include "app/online/ShareDownloadLogic.h"
#include "data/LanguageTexts.h"
#include "online/ShareIndex.h"
#include "platform/FileBytes.h"

namespace app {

namespace {

constexpr int kLoginText = 1100;  // "Login"
constexpr int kLogoutText = 1101; // "Logout %s Score:%s"

} // namespace

SharedPageLogic::SharedPageLogic(Ports ports, CodeBrowserLogic& browser, SharedPageView& view)
    : ports_(ports), browser_(browser), view_(view) {
    browser_.hooks().visitSharedPage = [this] { return VisitSharedPage(); };
}

void SharedPageLogic::labLoginClick() {
    // While logged out, a click runs the login dialog instead of logging out.
    if (!ports_.login.LoggedIn) {
        LogInIfNeeded();
        return;
    }
    ports_.login.LogOut();
    UpdateLoginLabel();
}

void SharedPageLogic::UpdateLoginLabel() {
    const online::ShareLogin& login = ports_.login;
    // One pass over the pattern, so a user name holding "%s" stays as it is.
    view_.setLoginCaption(login.LoggedIn ? FillTextArgs(ports_.texts.text(kLogoutText),
                                                        {login.UserName, QString::number(login.Score)})
                                         : ports_.texts.text(kLoginText));
}

bool SharedPageLogic::LogInIfNeeded() {
    if (!ports_.login.LoggedIn) {
        ShareLoginRequest request;
        if (ports_.dialogs.run(request))
            UpdateLoginLabel();
    }
    // The result is read from ports_.login after the dialog, not from the dialog's return value.
    return ports_.login.LoggedIn;
}

void SharedPageLogic::LoadShareList(const QByteArray* reply) {
    std::vector<online::ShareItem> items;
    if (reply != nullptr)
        online::LoadShareIndex(platform::ByteSpan(*reply), items);
    else
        online::LoadShareIndexFile(items);
    browser_.ShareListLoaded(std::move(items));
}

bool SharedPageLogic::VisitSharedPage() {
    // A non-empty brand list means a list is already shown; false tells the browser nothing was
    // done.
    if (browser_.brands(BrowserPage::Shared).rowCount() > 0)
        return false;
    // The saved list shows while the new one downloads.
    LoadShareList();
    // The badge is cleared only after a successful download; a cancelled or failed one leaves the
    // badge and the saved list as they are.
    if (downloadList())
        showBadge(false);
    return true;
}

void SharedPageLogic::SpeedButton1Click() {
    downloadList();
}

bool SharedPageLogic::downloadList() {
    ShareDownloadRequest request;
    request.mode = ShareDownloadMode::List;
    if (!ports_.dialogs.run(request))
        return false;
    LoadShareList(&request.result);
    return true;
}

void SharedPageLogic::ShowShareNewBadge(int serverCount) {
    // The saved index holds 115 and the server reports 120 while the page lists no brands: the
    // badge shows. With 120 or more saved, or once the page lists brands, nothing changes. This
    // method never hides the badge.
    if (serverCount < 0 || browser_.brands(BrowserPage::Shared).rowCount() > 0 ||
        online::GetShareIndexCount() >= serverCount)
        return;
    showBadge(true);
}

void SharedPageLogic::showBadge(bool shown) {
    badgeShown_ = shown;
    view_.showNewBadge(shown);
}

} // namespace app
