#pragma once

#include "app/online/RememberedLogin.h"
#include "app/online/SecretStore.h"
#include "app/shared/DialogPort.h"
#include "app/shared/Prompts.h"
#include "app/shared/ShellPort.h"
#include "app/shared/TextPort.h"
#include "app/shared/WaitBoxPort.h"
#include "online/ConnectionSettings.h"
#include "online/ShareClient.h"
#include "online/ShareLogin.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

// The login to the share service: the remembered login filled in on showing
// (and a word when the desktop has no secret store to remember a password in),
// the throttle of repeated attempts, the checks of the typed texts, the
// request under the wait box, remembering the login after it succeeded, and
// the registration page of the service.
namespace app {

// Opens the login dialog; accepted after a successful login.
struct ShareLoginRequest : DialogRequest {};

// The longest a typed user name or password may be.
inline constexpr int kLoginFieldLength = 20;

// Whether the throttle lets a login attempt at `now` (ms, modulo 2^32) go to
// the service. While at most two requests have completed, every attempt goes
// and restarts the throttle's clock at two; after that an attempt needs five
// minutes per completed request since that restart.
bool AllowLoginAttempt(online::ShareLogin& login, std::uint32_t now);

class LoginView {
public:
    virtual ~LoginView() = default;
    // The remembered choice and user name, on showing.
    virtual void showRemembered(bool remember, const QString& userName) = 0;
    // The remembered password, once the secret store gave it.
    virtual void showRememberedPassword(const QString& password) = 0;
    // There is no secret store: "Remember me" is unchecked and `notice` says
    // that the password will not be remembered.
    virtual void showNoSecretStore(const QString& notice) = 0;
    // Ok is not taken while a request runs.
    virtual void setBusy(bool busy) = 0;
    // Closes the dialog with the OK result.
    virtual void acceptLogin() = 0;
};

class LoginDialogLogic : public QObject {
    Q_OBJECT

public:
    struct Ports {
        TextPort& texts;
        PromptPort& prompts;
        WaitBoxPort& waitBox;
        ShellPort& shell;
        SecretStore& secrets;
        online::ShareClient& share;
    };
    // `login` is the login the share client updates; `clock` is the throttle's.
    LoginDialogLogic(Ports ports, online::ShareLogin& login, online::TickClock clock,
                     std::function<online::ConnectionSettings()> connection, LoginView& view,
                     QObject* parent = nullptr);
    // A request still running is stopped: the login then stays as it was.
    ~LoginDialogLogic() override;

    void FormShow();
    // The Ok button with the texts of the two edits and the "Remember me" box.
    void btnOkClick(const QString& userName, const QString& password, bool remember);
    // The "Register new" label: the service's registration page in the browser.
    void Label3Click();

    bool busy() const { return !call_.isNull(); }

private:
    void loginEnded(const online::ShareAnswer& answer, const RememberedLogin& typed);

    Ports ports_;
    online::ShareLogin& login_;
    online::TickClock clock_;
    std::function<online::ConnectionSettings()> connection_;
    LoginView& view_;
    QPointer<online::NetworkCall> call_;
};

} // namespace app
