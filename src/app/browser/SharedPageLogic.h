#pragma once

#include "app/browser/CodeBrowserLogic.h"
#include "app/shared/DialogPort.h"
#include "app/shared/TextPort.h"
#include "online/ShareLogin.h"

#include <QByteArray>
#include <QString>

// The browser's share service parts: the login label on its panel, the list of
// shared remotes on the "Internet Shared Database" page (the saved list shown
// at once, the download on the first visit and on "Update"), and the badge on
// the database tab strip that tells of new shared remotes.
namespace app {

class SharedPageView {
public:
    virtual ~SharedPageView() = default;
    // The caption of the login label.
    virtual void setLoginCaption(const QString& caption) = 0;
    // The new-entry badge, placed at the right end of the database tabs when shown.
    virtual void showNewBadge(bool shown) = 0;
};

class SharedPageLogic {
public:
    struct Ports {
        TextPort& texts;
        DialogPort& dialogs;
        // The login the share client updates.
        online::ShareLogin& login;
    };

    // Takes the browser's first visit of the shared page.
    SharedPageLogic(Ports ports, CodeBrowserLogic& browser, SharedPageView& view);

    // The login label: logs out without a request, or shows the login dialog.
    void labLoginClick();
    // "Logout <user> Score:<n>" while logged in, else "Login" (language texts
    // 1101 and 1100).
    void UpdateLoginLabel();
    // The login dialog when nobody is logged in; true when logged in afterwards.
    bool LogInIfNeeded();

    // The shared list from a list reply, or from the saved share index without
    // one, shown on the shared page.
    void LoadShareList(const QByteArray* reply = nullptr);
    // The first visit of the shared page (its brand list empty): the saved list
    // at once, then the list downloaded. False when the list was already shown.
    bool VisitSharedPage();
    // "Update": the list downloaded again.
    void SpeedButton1Click();

    // The count of shared remotes on the service, from the update check: the
    // badge shows when the saved list holds fewer and the shared page shows
    // none yet. A negative count (not known) changes nothing.
    void ShowShareNewBadge(int serverCount);
    bool badgeShown() const { return badgeShown_; }

private:
    // The list download dialog; true when it succeeded.
    bool downloadList();
    void showBadge(bool shown);

    Ports ports_;
    CodeBrowserLogic& browser_;
    SharedPageView& view_;
    bool badgeShown_ = false;
};

} // namespace app
