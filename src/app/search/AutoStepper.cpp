/*
 * Keeps the state of automatic stepping and decides on each turn whether the target steps. The
 * QTimer only emits pollDue and never steps by itself.
 */
#include "app/search/AutoStepper.h"

namespace app {

AutoStepper::AutoStepper(online::TickClock clock, int pollMs, QObject* parent)
    : QObject(parent), clock_(std::move(clock)), poll_(this) {
    poll_.setInterval(pollMs);
    connect(&poll_, &QTimer::timeout, this, &AutoStepper::pollDue);
}

void AutoStepper::start(int intervalMs) {
    stop();
    running_ = true;
    intervalMs_ = intervalMs;
    // Setting last_ one interval back makes the first difference equal the interval, so that turn
    // steps. At tick 1000 with 3000 ms, last_ wraps to 4294965296 and now - last_ is 3000.
    last_ = clock_() - static_cast<std::uint32_t>(intervalMs);
    poll_.start();
}

void AutoStepper::stop() {
    running_ = false;
    poll_.stop();
}

void AutoStepper::turn(StepTarget& target) {
    if (!running_)
        return;
    if (target.atEnd()) {
        end();
        return;
    }
    if (!target.mayStep())
        return;
    const std::uint32_t now = clock_();
    // Tick counts wrap: the difference is taken unsigned.
    if (now - last_ < static_cast<std::uint32_t>(intervalMs_))
        return;
    last_ = now;
    target.step();
    // running_ is checked again because step() may have called stop(), in which case no finished
    // is sent.
    if (running_ && target.atEnd())
        end();
}

void AutoStepper::end() {
    stop();
    QMetaObject::invokeMethod(this, &AutoStepper::finished, Qt::QueuedConnection);
}

} // namespace app
