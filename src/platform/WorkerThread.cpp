#include "platform/WorkerThread.h"

namespace platform {

WorkerThread::WorkerThread() = default;

WorkerThread::~WorkerThread() {
    if (thread_.joinable())
        stopAndWait();
}

void WorkerThread::start() {
    std::lock_guard lock(startMutex_);
    if (started_)
        return;
    started_ = true;
    thread_ = std::thread([this] { body(); });
}

void WorkerThread::body() {
    // A self-freeing worker detaches its own thread object: wait until start()
    // has finished storing it.
    { std::lock_guard lock(startMutex_); }
    BlockedCallSlot::setCurrent(&slot_);
    try {
        run();
    } catch (...) {
        // A worker that fails ends like one that finished; nobody could catch it here.
    }
    if (onTerminate_)
        synchronize(onTerminate_);
    BlockedCallSlot::setCurrent(nullptr);
    if (freeOnTerminate_) {
        thread_.detach();
        delete this;
        return;
    }
    slot_.markFinished(); // the waiter may free this object from here on
}

void WorkerThread::terminate() {
    {
        std::lock_guard lock(sleepMutex_);
        terminated_ = true;
    }
    wake_.notify_all();
}

bool WorkerThread::finished() const {
    return slot_.finished();
}

void WorkerThread::waitFor() {
    if (!thread_.joinable())
        return;
    slot_.serveUntilFinished();
    thread_.join();
}

void WorkerThread::stopAndWait() {
    terminate();
    waitFor();
}

bool WorkerThread::sleepFor(std::chrono::milliseconds duration) {
    std::unique_lock lock(sleepMutex_);
    return !wake_.wait_for(lock, duration, [this] { return terminated_.load(); });
}

} // namespace platform
