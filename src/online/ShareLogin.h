#pragma once

#include <QString>

#include <cstdint>
#include <functional>

// The login to the share service for one run of the program. Nothing of it is
// ever written to disk.
namespace online {

struct ShareLogin {
    QString UserName;
    QString Password;
    bool LoggedIn = false;
    int Score = 0;
    // The login throttle: the tick of the first login attempt, or of the last
    // restart of its clock (0 = no login tried yet), and the login requests
    // that completed.
    std::uint32_t FirstTick = 0;
    int Attempts = 0;

    // Forgets the user and the score; the throttle stays as it is.
    void LogOut();
};

// The login of the running program.
extern ShareLogin CurrentShareLogin;

// Milliseconds since the system started, modulo 2^32, as the throttle counts.
using TickClock = std::function<std::uint32_t()>;
std::uint32_t SystemTicks();

} // namespace online
