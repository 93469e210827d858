#pragma once

#include "app/session/ProgramSession.h"

#include <QString>

#include <memory>

// Whole sessions of the program for tests, with short waits.
namespace apptest {

// A session's waits shortened to what a test can afford and a loaded machine
// still meets: the transfer dialog's timers and the transfers' answer waits
// and pauses.
app::SessionTimings QuickSessionTimings();

// A session started on the program folder with those waits, for USB remote
// models or the others; nullptr when it does not start.
std::unique_ptr<app::ProgramSession> StartQuickSession(const QString& programFolder, bool usbMode);

} // namespace apptest
