#pragma once

#include "app/online/SecretStore.h"

#include <QString>

// The share service login the user asked the program to remember: the choice
// and the user name in the user's own settings store ("IRCenterRemb",
// "IRCenterUser"), the password in the desktop's secret store only. No file
// the program writes ever holds the password.
namespace app {

// The name of the remembered password in the secret store.
inline const QString kRememberedPasswordKey = QStringLiteral("IRCenterPswd");

struct RememberedLogin {
    bool remember = false;
    QString userName;
    QString password;
};

// The choice and the user name as remembered; the user name only when the
// choice is on. The password is asked of the secret store on its own.
RememberedLogin ReadRememberedChoice();

// Remembers the login as typed when `login.remember` is set, and forgets any
// remembered one otherwise (empty user name, no password in the store). False
// when the settings store could not be written; the secret store answers on
// its own and may keep nothing.
bool SaveRememberedLogin(const RememberedLogin& login, SecretStore& secrets);

} // namespace app
