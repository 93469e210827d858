#include "online/ShareLogin.h"

#include <QElapsedTimer>

namespace online {

ShareLogin CurrentShareLogin;

void ShareLogin::LogOut() {
    UserName.clear();
    Password.clear();
    LoggedIn = false;
    Score = 0;
}

std::uint32_t SystemTicks() {
    // The monotonic clock counts from the start of the system.
    QElapsedTimer clock;
    clock.start();
    return static_cast<std::uint32_t>(clock.msecsSinceReference());
}

} // namespace online
