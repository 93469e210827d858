/*
 * Starts a program session whose waits are all cut short: QuickSessionTimings fills the transfer
 * dialog's timers and the transfers' answer waits and pauses, and StartQuickSession passes them to
 * ProgramSession::Start with a command line that only sets the USB mode.
 */
#include "app/support/QuickSession.h"

namespace apptest {

app::SessionTimings QuickSessionTimings() {
    app::SessionTimings timings;
    timings.dialog = app::TransferDialogTimings{5, 10, 5, 2};
    TransferTimings& t = timings.transfers;
    t.answerMs = 150;
    t.family1ReadMs = 150;
    // The chained assignment gives all four pauses the same 5 ms.
    t.badAnswerPauseMs = t.goneReadPauseMs = t.goneWritePauseMs = t.failedWritePauseMs = 5;
    t.endOfReadGapMs = 1;
    t.headToDataMs = t.headAttemptMs = t.retryMs = t.devicePollMs = 5;
    t.notIdentifiedMs = 5;
    return timings;
}

std::unique_ptr<app::ProgramSession> StartQuickSession(const QString& programFolder, bool usbMode) {
    app::CommandLine line;
    line.usbMode = usbMode;
    return app::ProgramSession::Start(programFolder, line, QuickSessionTimings());
}

} // namespace apptest
