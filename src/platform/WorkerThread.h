#pragma once

#include "platform/CrossThreadCall.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// A worker thread with the life cycle the program's background work needs:
// created idle, started, asked to terminate, waited for; optionally freeing
// itself when done. Derived classes put their work in run(), check terminated()
// at each step, sleep with sleepFor() (which wakes early when asked to stop),
// and hand work to the main thread with synchronize() or SendToTarget.
//
// Stopping a worker from the main thread while the worker waits for the main
// thread is safe: waitFor() runs the worker's pending sends and synchronised
// calls meant for the waiting thread (and nothing else) until the worker ends.
namespace platform {

class WorkerThread {
public:
    WorkerThread();
    // Asks a running worker to stop and waits for it. A derived class whose run()
    // uses its own members calls stopAndWait() in its destructor instead, before
    // those members are gone.
    virtual ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Runs run() on a new thread; only once per object.
    void start();
    // Asks run() to stop: terminated() turns true and sleepFor() returns at once.
    void terminate();
    bool terminated() const { return terminated_.load(); }
    // True once run() and the termination handler have ended.
    bool finished() const;
    // Blocks until the worker has finished (at once when it never started), serving
    // meanwhile the worker's blocked calls that belong to the calling thread.
    void waitFor();
    // terminate() then waitFor(): the one way to stop a worker from a window.
    void stopAndWait();

    // A self-freeing worker deletes itself once finished; it is then neither waited
    // for nor touched by its creator after start().
    void setFreeOnTerminate(bool on) { freeOnTerminate_ = on; }
    // Runs on the main thread after run() has ended, before waitFor() returns.
    void setOnTerminate(std::function<void()> handler) { onTerminate_ = std::move(handler); }

protected:
    virtual void run() = 0;
    // Sleeps up to `duration`; false when woken because the worker was asked to stop.
    bool sleepFor(std::chrono::milliseconds duration);
    // Runs `work` on the main thread and waits for it.
    static void synchronize(const std::function<void()>& work) { RunOnMainThread(work); }

private:
    void body();

    std::thread thread_;
    std::mutex startMutex_;
    std::atomic<bool> terminated_ = false;
    std::mutex sleepMutex_;
    std::condition_variable wake_;
    bool started_ = false;
    bool freeOnTerminate_ = false;
    std::function<void()> onTerminate_;
    BlockedCallSlot slot_;
};

} // namespace platform
