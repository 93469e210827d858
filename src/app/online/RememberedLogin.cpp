/*
 * Reads and saves the login choice that "Remember me" keeps. The choice and the user name are kept
 * as stored strings, and the password is kept in the secret store.
 */
#include "app/online/RememberedLogin.h"

#include "data/AppGlobals.h"

namespace app {

RememberedLogin ReadRememberedChoice() {
    RememberedLogin login;
    QString remember;
    ReadRegString(u"IRCenterRemb", remember);
    // Only the exact string "1" counts as remembered; the user name is read only in that case.
    login.remember = remember == QLatin1String("1");
    if (login.remember)
        ReadRegString(u"IRCenterUser", login.userName);
    return login;
}

bool SaveRememberedLogin(const RememberedLogin& login, SecretStore& secrets) {
    // The user name is cleared when it is not remembered, and it is written only if the first
    // write succeeds.
    const bool saved =
        WriteRegString(u"IRCenterRemb", login.remember ? QStringLiteral("1") : QStringLiteral("0")) &&
        WriteRegString(u"IRCenterUser", login.remember ? login.userName : QString());
    if (login.remember)
        secrets.write(kRememberedPasswordKey, login.password);
    else
        secrets.remove(kRememberedPasswordKey);
    // The result covers only the two stored strings, not the secret store.
    return saved;
}

} // namespace app
