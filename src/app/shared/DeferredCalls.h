#pragma once

#include <QObject>

#include <deque>
#include <functional>

// The calls a window posts to itself (an automatic read, a code chosen in
// another window, a device change, a file handed over) run from the event loop
// once none of the window's handlers is running. A handler that lets events
// through while it works (the wait box paints itself, a dialog runs modally)
// would otherwise find the code set reloaded and its own controls deleted
// when it goes on; such a call waits until the outermost handler returned.
namespace app {

class DeferredCalls : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Marks one of the window's handlers as running for a scope; they nest.
    class Handling {
    public:
        explicit Handling(DeferredCalls& calls);
        ~Handling();
        Handling(const Handling&) = delete;
        Handling& operator=(const Handling&) = delete;

    private:
        DeferredCalls& calls_;
    };

    // Runs `call` after the caller returned, once no handler is running, in
    // the order of posting; the call counts as a handler itself.
    void post(std::function<void()> call);

    bool handling() const { return depth_ > 0; }
    // Calls posted that have not run yet.
    int pending() const { return static_cast<int>(calls_.size()); }

private:
    void schedule();
    void runWaiting();

    int depth_ = 0;
    bool scheduled_ = false;
    std::deque<std::function<void()>> calls_;
};

} // namespace app
