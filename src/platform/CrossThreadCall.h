#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class QEvent;
class QThread;

// A call that one thread hands to another and waits for: a message sent to a
// window of another thread, or a worker's call synchronised with the main
// thread. The receiving thread runs it from its event loop; a thread that waits
// for a worker's end runs the worker's blocked call itself (BlockedCallSlot), so
// the two never wait for each other. Whoever comes first runs it, once.
namespace platform {

class CrossThreadCall {
public:
    CrossThreadCall(std::function<std::intptr_t()> work, QThread* runOn);

    // Hands `work` to `runOn` and blocks until it ran there (or was abandoned):
    // `deliver` posts the event it is given to a receiver on that thread, or
    // returns false (and takes no ownership) when there is none. While blocked, a
    // worker shows the call in its slot. The result of the work, 0 when abandoned.
    static std::intptr_t Await(std::function<std::intptr_t()> work, QThread* runOn,
                               const std::function<bool(QEvent*)>& deliver);
    // For the event handler of a receiver: runs the call an event carries; false
    // when the event is no such call.
    static bool RunIfCallEvent(QEvent* event);

    // Runs the call on this thread unless it was run or abandoned already;
    // true when it ran here.
    bool runHere();
    // The receiver went away before running it: the caller gets 0.
    void abandon();
    // True once it was run, is running or was abandoned.
    bool taken() const;
    // Blocks until the call has run or was abandoned; its result, 0 when abandoned.
    std::intptr_t waitResult();

    QThread* thread() const { return runOn_; }

private:
    enum class State { Waiting, Running, Done };

    std::function<std::intptr_t()> work_;
    QThread* const runOn_;
    mutable std::mutex mutex_;
    std::condition_variable done_;
    State state_ = State::Waiting;
    std::intptr_t result_ = 0;
};

// Where a worker thread shows the call it is blocked in, so that a thread that
// waits for the worker's end can run that call instead of deadlocking.
class BlockedCallSlot {
public:
    void show(std::shared_ptr<CrossThreadCall> call);
    void clear();
    void markFinished();
    bool finished() const;

    // Blocks until the worker is finished, meanwhile running those of its
    // blocked calls that belong to the calling thread, and nothing else.
    void serveUntilFinished();

    // The slot of the worker running on this thread; nullptr on other threads.
    static BlockedCallSlot* current();
    static void setCurrent(BlockedCallSlot* slot);

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::shared_ptr<CrossThreadCall> pending_;
    bool finished_ = false;
};

// Runs `work` on the main thread (the thread of the application object) and waits
// for it; called on the main thread, or with no application object, it runs at once.
void RunOnMainThread(const std::function<void()>& work);

} // namespace platform
