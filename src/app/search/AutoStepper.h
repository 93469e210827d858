#pragma once

#include "online/ShareLogin.h"

#include <QObject>
#include <QTimer>

#include <cstdint>

// Automatic stepping through the candidates of the transmitting search, on the
// main thread: while running, a poll every half second asks the owner to take
// a turn; a turn ends the stepping when there is nothing left to step to, and
// otherwise steps once the interval has passed since the start of the previous
// step (so a step that takes long shortens the pause after it). The end is
// looked at again right after each step. The clock is injected, so tests move
// time by hand and call turn() themselves.
namespace app {

// What the stepper steps through.
class StepTarget {
public:
    virtual ~StepTarget() = default;
    // Nothing more to step to: stepping ends.
    virtual bool atEnd() const = 0;
    // False while a step must wait (the device is taken elsewhere); the turn
    // does nothing then and stepping goes on.
    virtual bool mayStep() const = 0;
    virtual void step() = 0;
};

class AutoStepper : public QObject {
    Q_OBJECT

public:
    static constexpr int kPollMs = 500;

    explicit AutoStepper(online::TickClock clock, int pollMs = kPollMs, QObject* parent = nullptr);

    // Starts stepping (stopping what runs) with the interval already passed,
    // so that the first turn steps at once. The owner takes that turn.
    void start(int intervalMs);
    // Stops without announcing it: no turn steps after this, also when it is
    // called from inside a step.
    void stop();
    bool running() const { return running_; }
    int intervalMs() const { return intervalMs_; }

    // One turn over the target; nothing while stopped.
    void turn(StepTarget& target);

signals:
    // A poll is due: the owner takes a turn when none of its handlers runs.
    void pollDue();
    // Stepping ended by itself (the target's end); sent from the event loop,
    // after the turn that ended it returned.
    void finished();

private:
    void end();

    online::TickClock clock_;
    QTimer poll_;
    bool running_ = false;
    int intervalMs_ = 0;
    std::uint32_t last_ = 0;
};

} // namespace app
