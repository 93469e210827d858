/*
 * Logic of the share login dialog, separated from its widgets by the LoginView interface. FormShow
 * reads the remembered choice and, asynchronously, asks the secret store whether it is available
 * and for the stored password. btnOkClick checks the throttle and the typed texts, then starts
 * CheckShareUser under the wait box. loginEnded clears that request, then saves the login and
 * accepts the dialog, or shows the error. Label3Click opens the registration page.
 */
#include "app/online/LoginDialogLogic.h"

#include "data/LanguageTexts.h"
#include "online/ServiceUrl.h"

#include <QLoggingCategory>

namespace app {
namespace {

Q_LOGGING_CATEGORY(loginLog, "quztool.sharelogin")

constexpr std::uint32_t kMsPerAttempt = 5 * 60 * 1000;

} // namespace

bool AllowLoginAttempt(online::ShareLogin& login, std::uint32_t now) {
    // A FirstTick of 0 allows the attempt and leaves the login unchanged.
    if (login.FirstTick == 0)
        return true;
    if (login.Attempts <= 2) {
        // With two or fewer attempts counted, the count is held at 2 and the clock restarts at
        // `now`, so the next check measures from this attempt.
        login.Attempts = 2;
        login.FirstTick = now;
        return true;
    }
    const std::uint32_t elapsed = now - login.FirstTick; // wraps as the tick count does
    // Example: Attempts 4 and 1,200,000 ms elapsed give 300,000 per attempt, which allows the
    // attempt; at 1,199,999 ms it is refused.
    return elapsed / static_cast<std::uint32_t>(login.Attempts) >= kMsPerAttempt;
}

LoginDialogLogic::LoginDialogLogic(Ports ports, online::ShareLogin& login, online::TickClock clock,
                                   std::function<online::ConnectionSettings()> connection, LoginView& view,
                                   QObject* parent)
    : QObject(parent), ports_(ports), login_(login), clock_(std::move(clock)),
      connection_(std::move(connection)), view_(view) {}

LoginDialogLogic::~LoginDialogLogic() {
    if (!call_)
        return;
    call_->abort();
    // The wait box that btnOkClick showed for the request is hidden here as well.
    ports_.waitBox.hide();
}

void LoginDialogLogic::FormShow() {
    const RememberedLogin remembered = ReadRememberedChoice();
    view_.showRemembered(remembered.remember, remembered.userName);
    // Without a store "Remember me" would keep the user name and silently
    // forget the password; the user is told instead, and never a file keeps it.
    ports_.secrets.checkAvailable(this, [this](bool available) {
        if (!available)
            view_.showNoSecretStore(ports_.texts.text(1102));
    });
    if (!remembered.remember)
        return;
    // The secret store is read only when "Remember me" was saved; the result goes to the view if
    // it holds a password.
    ports_.secrets.read(kRememberedPasswordKey, this, [this](const std::optional<QString>& password) {
        if (password)
            view_.showRememberedPassword(*password);
    });
}

void LoginDialogLogic::btnOkClick(const QString& userName, const QString& password, bool remember) {
    if (busy())
        return;
    // The throttle is checked before the typed texts, so a refused attempt shows text 70 even when
    // a field is empty.
    if (!AllowLoginAttempt(login_, clock_())) {
        Inform(ports_.prompts, ports_.texts.text(70), ports_.texts.text(10));
        return;
    }
    const QString user = userName.trimmed();
    const QString secret = password.trimmed();
    if (user.isEmpty()) {
        Inform(ports_.prompts, ports_.texts.text(57), ports_.texts.text(10));
        return;
    }
    if (secret.isEmpty()) {
        Inform(ports_.prompts, ports_.texts.text(58), ports_.texts.text(10));
        return;
    }
    ports_.waitBox.show(ports_.texts.text(15));
    view_.setBusy(true);
    // The server gets the trimmed texts, but the texts are remembered exactly as the user typed
    // them.
    const RememberedLogin typed{remember, userName, password};
    // While call_ is set, busy() is true. The callback captures the typed login by value, so the
    // value is still there when the answer arrives.
    call_ = ports_.share.CheckShareUser(
        user, secret, this, [this, typed](const online::ShareAnswer& answer) { loginEnded(answer, typed); });
}

void LoginDialogLogic::loginEnded(const online::ShareAnswer& answer, const RememberedLogin& typed) {
    // call_ is cleared first so busy() is false again. On a failed answer the dialog stays open
    // and the user can try again.
    call_.clear();
    ports_.waitBox.hide();
    view_.setBusy(false);
    if (!answer.ok) {
        ShowErrorBox(ports_.prompts, answer.reply);
        return;
    }
    // A failure to save is only logged; the login is still accepted.
    if (!SaveRememberedLogin(typed, ports_.secrets))
        qCWarning(loginLog) << "the remembered login could not be saved in the user's folder";
    view_.acceptLogin();
}

void LoginDialogLogic::Label3Click() {
    const online::ConnectionSettings settings = connection_();
    // The settings are checked before the URL is built, and any problem they have is shown instead
    // of opening a page.
    const QString problem = online::SettingsProblem(settings);
    if (!problem.isEmpty()) {
        ShowErrorBox(ports_.prompts, problem);
        return;
    }
    const QString page =
        online::OperationUrl(settings.service, online::kShareRegistrationPath, {}).toString();
    // When the page cannot be opened, text 1092 is shown with the page's address.
    ports_.shell.openUrl(page,
                         ErrorBoxOnFailure(ports_.prompts, FillTextArgs(ports_.texts.text(1092), {page})));
}

} // namespace app
