/*
 * Keeps tests from stalling. The current thread serves its Qt events while it polls a condition or
 * waits for work on a worker thread, and a watcher thread aborts the process when a guarded scope
 * outlasts its limit. RunWhileServingEvents polls through ServeEventsUntil, and HangGuard shares a
 * heap state between its destructor and its watcher.
 */
#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace testsupport {

bool ServeEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const QDeadlineTimer deadline(limit);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Each pass handles events for at most 10 ms, so `done` and the deadline are checked again
        // at least that often.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void RunWhileServingEvents(const std::function<void()>& work, std::chrono::milliseconds limit) {
    std::atomic<bool> done = false;
    std::thread worker([&] {
        work();
        done = true;
    });
    if (!ServeEventsUntil([&] { return done.load(); }, limit)) {
        std::fprintf(stderr, "work on another thread did not finish within %lld ms\n",
                     static_cast<long long>(limit.count()));
        // The process is aborted because the worker still refers to `work` and `done` on this
        // stack, so the thread can neither be joined nor left behind.
        std::abort();
    }
    worker.join();
    // Let the server finish what the client's last bytes started.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

struct HangGuard::State {
    std::mutex mutex;
    std::condition_variable left;
    bool done = false;
    std::thread watcher;
};

HangGuard::HangGuard(std::chrono::milliseconds limit, std::string what) : state_(std::make_unique<State>()) {
    // The watcher holds a raw pointer to the state; this is sound because the destructor joins the
    // watcher before state_ is freed.
    state_->watcher = std::thread([state = state_.get(), limit, what = std::move(what)] {
        std::unique_lock lock(state->mutex);
        if (!state->left.wait_for(lock, limit, [state] { return state->done; })) {
            std::fprintf(stderr, "hang: %s did not end within %lld ms\n", what.c_str(),
                         static_cast<long long>(limit.count()));
            std::abort();
        }
    });
}

HangGuard::~HangGuard() {
    {
        std::lock_guard lock(state_->mutex);
        state_->done = true;
    }
    state_->left.notify_all();
    // Joining here keeps the watcher from outliving the state it reads.
    state_->watcher.join();
}

} // namespace testsupport
